#include "host/runner/script.h"

#include "host/text/keys.h"

#include <cctype>
#include <charconv>

namespace host {
namespace {

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' ||
                          s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

std::string Lower(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> out;
    for (;;) {
        s = TrimLeft(s);
        if (s.empty()) return out;
        size_t end = s.find_first_of(" \t");
        out.push_back(s.substr(0, end));
        if (end == std::string_view::npos) return out;
        s.remove_prefix(end);
    }
}

// Parses the whole of `s` as an unsigned number of at most `maxValue`.
bool Unsigned(std::string_view s, int base, uint32_t maxValue, uint32_t& out) {
    if (s.empty() || s.size() > 10) return false;
    uint64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    if (ec != std::errc() || p != s.data() + s.size() || v > maxValue) return false;
    out = uint32_t(v);
    return true;
}

bool Signed(std::string_view s, int limit, int& out) {
    bool negative = !s.empty() && (s.front() == '-' || s.front() == '+');
    uint32_t v = 0;
    if (!Unsigned(negative ? s.substr(1) : s, 10, uint32_t(limit), v)) return false;
    out = s.front() == '-' ? -int(v) : int(v);
    return true;
}

bool Hex(std::string_view s, uint32_t maxValue, uint32_t& out) {
    return Unsigned(s, 16, maxValue, out);
}

bool FarAddress(std::string_view s, FarPtr& out) {
    size_t colon = s.find(':');
    uint32_t seg = 0, off = 0;
    if (colon == std::string_view::npos || !Hex(s.substr(0, colon), 0xFFFF, seg) ||
        !Hex(s.substr(colon + 1), 0xFFFF, off))
        return false;
    out = MakeFar(uint16_t(seg), uint16_t(off));
    return true;
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// "YYYY-MM-DD HH:MM:SS" with the years the calendar clock can hold.
bool ParseClock(std::string_view s, pc98::WallClock& c) {
    if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' ||
        s[16] != ':')
        return false;
    uint32_t f[6];
    const size_t at[6] = {0, 5, 8, 11, 14, 17}, width[6] = {4, 2, 2, 2, 2, 2};
    for (int i = 0; i < 6; ++i)
        if (!Unsigned(s.substr(at[i], width[i]), 10, 9999, f[i])) return false;
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (f[0] < 1980 || f[0] > 2079 || f[1] < 1 || f[1] > 12 || f[3] > 23 || f[4] > 59 ||
        f[5] > 59)
        return false;
    int days = kDays[f[1] - 1] + (f[1] == 2 && IsLeapYear(int(f[0])) ? 1 : 0);
    if (f[2] < 1 || int(f[2]) > days) return false;
    c = {int(f[0]), int(f[1]), int(f[2]), int(f[3]), int(f[4]), int(f[5])};
    return true;
}

ParseResult Fail(std::string why) {
    ParseResult r;
    r.ok = false;
    r.error = std::move(why);
    return r;
}

ParseResult Ok(Directive d) {
    ParseResult r;
    r.directive = std::move(d);
    return r;
}

bool SetRegister(Regs& r, std::string_view name, uint16_t v) {
    struct Slot {
        const char* name;
        uint16_t Regs::*field;
    };
    static const Slot kSlots[] = {{"ax", &Regs::ax}, {"bx", &Regs::bx}, {"cx", &Regs::cx},
                                  {"dx", &Regs::dx}, {"si", &Regs::si}, {"di", &Regs::di},
                                  {"bp", &Regs::bp}, {"ds", &Regs::ds}, {"es", &Regs::es}};
    std::string lower = Lower(name);
    for (const Slot& s : kSlots)
        if (lower == s.name) {
            r.*s.field = v;
            return true;
        }
    return false;
}

ParseResult ParseDirective(std::string_view name, std::string_view rest) {
    Directive d;
    std::vector<std::string_view> w = Words(rest);
    const std::string n = Lower(name);
    auto noArgs = [&](Op op) {
        if (!w.empty()) return Fail("." + n + " takes no arguments");
        d.op = op;
        return Ok(d);
    };

    if (n == "mouse") {
        if (w.size() != 2 || !Signed(w[0], 32767, d.dx) || !Signed(w[1], 32767, d.dy))
            return Fail("usage: .mouse DX DY (decimal counts)");
        d.op = Op::Mouse;
        return Ok(d);
    }
    if (n == "button") {
        static const char* kNames[] = {"left", "right", "middle"};
        d.button = -1;
        if (w.size() == 2)
            for (int i = 0; i < 3; ++i)
                if (Lower(w[0]) == kNames[i]) d.button = i;
        std::string edge = w.size() == 2 ? Lower(w[1]) : "";
        if (d.button < 0 || (edge != "down" && edge != "up"))
            return Fail("usage: .button left|right|middle down|up");
        d.down = edge == "down";
        d.op = Op::Button;
        return Ok(d);
    }
    if (n == "key") {
        uint32_t code = 0;
        std::string edge = w.size() == 2 ? Lower(w[1]) : "";
        if (w.empty() || w.size() > 2 || !Hex(w[0], 0x7F, code) ||
            (w.size() == 2 && edge != "down" && edge != "up"))
            return Fail("usage: .key CODE [down|up] (scan code 00-7F, hexadecimal)");
        d.code = uint8_t(code);
        d.edge = w.size() == 1 ? KeyEdge::Stroke : edge == "down" ? KeyEdge::Down : KeyEdge::Up;
        d.op = Op::Key;
        return Ok(d);
    }
    if (n == "type" || n == "echo") {
        // The text runs to the end of the line, spaces included, after the one
        // blank that separates it from the directive.
        std::string_view text = rest.empty() ? rest : rest.substr(1);
        if (n == "type") {
            if (text.empty()) return Fail("usage: .type TEXT");
            KeyStroke k;
            for (char c : text)
                if (!AsciiKey(c, k))
                    return Fail("no key types the character '" + std::string(1, c) + "'");
        }
        d.text = std::string(text);
        d.op = n == "type" ? Op::Type : Op::Echo;
        return Ok(d);
    }
    if (n == "wait") {
        std::string_view arg = w.size() == 1 ? w[0] : std::string_view();
        bool ms = arg.size() > 2 && Lower(arg.substr(arg.size() - 2)) == "ms";
        if (ms) arg.remove_suffix(2);
        if (w.size() != 1 || !Unsigned(arg, 10, 100'000'000, d.count))
            return Fail("usage: .wait N or .wait Nms (decimal)");
        d.op = ms ? Op::WaitMs : Op::Wait;
        return Ok(d);
    }
    if (n == "int") {
        uint32_t v = 0;
        if (w.empty() || !Hex(w[0], 0xFF, v))
            return Fail("usage: .int NN [AX=hhhh BX=hhhh ...]");
        d.code = uint8_t(v);
        d.regs = Regs{};
        for (size_t i = 1; i < w.size(); ++i) {
            size_t eq = w[i].find('=');
            uint32_t value = 0;
            if (eq == std::string_view::npos || !Hex(w[i].substr(eq + 1), 0xFFFF, value) ||
                !SetRegister(d.regs, w[i].substr(0, eq), uint16_t(value)))
                return Fail("bad register setting '" + std::string(w[i]) +
                            "' (AX BX CX DX SI DI BP DS ES = 0000-FFFF)");
        }
        d.op = Op::Int;
        return Ok(d);
    }
    if (n == "peek") {
        if (w.size() != 2 || !FarAddress(w[0], d.address) || !Hex(w[1], 0x10000, d.count) ||
            d.count == 0)
            return Fail("usage: .peek SSSS:OOOO LEN (hexadecimal, LEN 1-10000)");
        d.op = Op::Peek;
        return Ok(d);
    }
    if (n == "fill") {
        uint32_t b = 0;
        if (w.size() != 3 || !FarAddress(w[0], d.address) || !Hex(w[1], 0x10000, d.count) ||
            d.count == 0 || !Hex(w[2], 0xFF, b))
            return Fail("usage: .fill SSSS:OOOO LEN BB (hexadecimal, LEN 1-10000)");
        d.bytes.push_back(uint8_t(b));
        d.op = Op::Fill;
        return Ok(d);
    }
    if (n == "poke") {
        if (w.size() < 2 || !FarAddress(w[0], d.address))
            return Fail("usage: .poke SSSS:OOOO BB [BB ...]");
        for (size_t i = 1; i < w.size(); ++i) {
            uint32_t b = 0;
            if (!Hex(w[i], 0xFF, b)) return Fail("bad byte '" + std::string(w[i]) + "'");
            d.bytes.push_back(uint8_t(b));
        }
        d.op = Op::Poke;
        return Ok(d);
    }
    if (n == "out" || n == "in") {
        uint32_t port = 0;
        if (w.empty() || !Hex(w[0], 0xFFFF, port) || (n == "in" && w.size() != 1) ||
            (n == "out" && w.size() < 2))
            return Fail(n == "in" ? "usage: .in PORT" : "usage: .out PORT BB [BB ...]");
        for (size_t i = 1; i < w.size(); ++i) {
            uint32_t b = 0;
            if (!Hex(w[i], 0xFF, b)) return Fail("bad byte '" + std::string(w[i]) + "'");
            d.bytes.push_back(uint8_t(b));
        }
        d.port = uint16_t(port);
        d.op = n == "in" ? Op::In : Op::Out;
        return Ok(d);
    }
    if (n == "vector") {
        uint32_t v = 0;
        if (w.size() != 1 || !Hex(w[0], 0xFF, v)) return Fail("usage: .vector NN");
        d.code = uint8_t(v);
        d.op = Op::Vector;
        return Ok(d);
    }
    if (n == "env") {
        std::string_view text = TrimLeft(rest);
        size_t eq = text.find('=');
        if (eq == 0 || eq == std::string_view::npos) return Fail("usage: .env NAME=VALUE");
        d.text = std::string(text.substr(0, eq));
        d.value = std::string(text.substr(eq + 1));
        if (d.text.find_first_of(" \t") != std::string::npos)
            return Fail("usage: .env NAME=VALUE (no blanks in NAME)");
        d.op = Op::Env;
        return Ok(d);
    }
    if (n == "clock") {
        if (!ParseClock(TrimLeft(rest), d.clock))
            return Fail("usage: .clock YYYY-MM-DD HH:MM:SS (a valid date, 1980-2079)");
        d.op = Op::Clock;
        return Ok(d);
    }
    if (n == "screenshot") {
        d.text = std::string(TrimLeft(rest));
        // --text: the text screen over the graphics, as the window shows them.
        if (d.text == "--text" || d.text.rfind("--text ", 0) == 0) {
            d.down = true;
            d.text = std::string(TrimLeft(std::string_view(d.text).substr(6)));
        }
        if (d.text.empty()) return Fail("usage: .screenshot [--text] FILE.png");
        d.op = Op::Screenshot;
        return Ok(d);
    }
    if (n == "umb") {
        std::string v = w.size() == 1 ? Lower(w[0]) : "";
        if (v != "on" && v != "off") return Fail("usage: .umb on|off");
        d.down = v == "on";
        d.op = Op::Umb;
        return Ok(d);
    }
    if (n == "class") {
        if (w.size() != 1 || !Hex(w[0], 0xFFFF, d.count)) return Fail("usage: .class hhhh");
        d.op = Op::Class;
        return Ok(d);
    }
    if (n == "trace") {
        if (w.size() == 1 && Lower(w[0]) == "off") {
            d.op = Op::Trace;
            return Ok(d);
        }
        if (w.size() != 1 || !Unsigned(w[0], 10, 100'000'000, d.count) || d.count == 0)
            return Fail("usage: .trace N (decimal instructions, 1-100000000) or .trace off");
        d.op = Op::Trace;
        return Ok(d);
    }
    if (n == "pace") {
        std::string_view arg = w.size() == 1 ? w[0] : std::string_view();
        bool ms = arg.size() > 2 && Lower(arg.substr(arg.size() - 2)) == "ms";
        if (ms) arg.remove_suffix(2);
        if (w.size() != 1 || !ms || !Unsigned(arg, 10, 1000, d.count) || d.count == 0)
            return Fail("usage: .pace Nms (decimal, 1-1000)");
        d.op = Op::Pace;
        return Ok(d);
    }
    if (n == "when") {
        const std::string mode = w.size() == 1 ? Lower(w[0]) : "";
        if (mode != "polled" && mode != "queued") return Fail("usage: .when polled|queued");
        d.down = mode == "polled";
        d.op = Op::When;
        return Ok(d);
    }
    if (n == "cpu") return noArgs(Op::Cpu);
    if (n == "mcb") return noArgs(Op::Mcb);
    if (n == "exit") return noArgs(Op::Exit);
    if (n == "gdc") return noArgs(Op::Gdc);
    if (n == "text") return noArgs(Op::Text);
    return Fail("unknown directive '." + std::string(name) + "'");
}

}  // namespace

ParseResult ParseLine(std::string_view line) {
    std::string_view s = TrimLeft(line);
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    if (TrimRight(s).empty() || s.front() == '#') return Ok(Directive{});

    if (s.front() == '.') {
        s = TrimRight(s);
        size_t end = s.find_first_of(" \t");
        std::string_view name = s.substr(1, end == std::string_view::npos ? end : end - 1);
        std::string_view rest = end == std::string_view::npos ? "" : s.substr(end);
        if (name.empty()) return Fail("a directive needs a name after '.'");
        return ParseDirective(name, rest);
    }

    Directive d;
    if (Lower(TrimRight(s)) == "exit") {
        d.op = Op::Quit;
        return Ok(d);
    }
    d.op = Op::Command;
    d.text = std::string(s);
    return Ok(d);
}

}  // namespace host
