/*
 * Directive lines are checked here and tied to the code that carries them out. Each table row
 * joins an operation with its name, help text, rule for guest code, parser and Runner method, so a
 * new directive needs a row and, if it takes words, a parser. Parsers fill only the fields they
 * use and expect a freshly initialised Directive. They return false for a bad line and set *why
 * only when they can say more than that the form is wrong.
 */
#include "host/runner/directives.h"

#include "host/runner/script_words.h"
#include "host/text/keys.h"

namespace host {
namespace {

bool ParseMouse(const DirectiveArgs& a, Directive& d, std::string*) {
    const auto& w = a.words;
    return w.size() == 2 && Signed(w[0], 32767, d.dx) && Signed(w[1], 32767, d.dy);
}

// "down" or "up" as a press (true) or a release.
bool Edge(std::string_view word, bool& down) {
    // An unknown word also leaves `down` false, so only the return value tells it from "up".
    const std::string e = Lower(word);
    down = e == "down";
    return down || e == "up";
}

bool ParseButton(const DirectiveArgs& a, Directive& d, std::string*) {
    static const char* kNames[] = {"left", "right", "middle"};
    if (a.words.size() != 2) return false;
    // The button is an index into kNames: 0 left, 1 right, 2 middle. Starting at -1 lets the
    // return below notice a name that matched none.
    d.button = -1;
    for (int i = 0; i < 3; ++i)
        if (Lower(a.words[0]) == kNames[i]) d.button = i;
    return d.button >= 0 && Edge(a.words[1], d.down);
}

bool ParseKey(const DirectiveArgs& a, Directive& d, std::string*) {
    const auto& w = a.words;
    uint32_t code = 0;
    bool down = false;
    // Edge is tried only when there is a second word; with one word, `down` stays unused and the
    // key is a full stroke.
    if (w.empty() || w.size() > 2 || !Hex(w[0], 0x7F, code) || (w.size() == 2 && !Edge(w[1], down)))
        return false;
    d.code = uint8_t(code);
    // "1C" alone is pressed and released, "1C down" stays pressed until a later "1C up".
    d.edge = w.size() == 1 ? KeyEdge::Stroke : down ? KeyEdge::Down : KeyEdge::Up;
    return true;
}

// The text runs to the end of the line, spaces included, after the one blank
// that separates it from the directive.
std::string_view Text(const DirectiveArgs& a) { return a.rest.empty() ? a.rest : a.rest.substr(1); }

// Refuses the whole line at the first character without a key, before any of it is queued.
// Runner::queueText relies on this check. The key stroke found here is thrown away and looked up
// again there.
bool ParseType(const DirectiveArgs& a, Directive& d, std::string* why) {
    d.text = std::string(Text(a));
    if (d.text.empty()) return false;
    KeyStroke k;
    for (char c : d.text)
        if (!AsciiKey(c, k)) {
            *why = "no key types the character '" + std::string(1, c) + "'";
            return false;
        }
    return true;
}

bool ParseEcho(const DirectiveArgs& a, Directive& d, std::string*) {
    // Unlike .type, an empty text is accepted and prints an empty line.
    d.text = std::string(Text(a));
    return true;
}

// A decimal count, at most `most`, with "ms" after it when `ms` is given.
bool Count(const DirectiveArgs& a, uint32_t most, bool* ms, uint32_t& count) {
    // With no word or several, the argument is left empty and the size test in the return refuses
    // the line; "250 ms" with a blank fails this way.
    std::string_view arg = a.words.size() == 1 ? a.words[0] : std::string_view();
    // At least one character must stand before the suffix. "250ms" is cut to "250", while a bare
    // "ms" is left whole for Unsigned to refuse.
    const bool inMs = arg.size() > 2 && Lower(arg.substr(arg.size() - 2)) == "ms";
    if (inMs) arg.remove_suffix(2);
    if (ms) *ms = inMs;
    return a.words.size() == 1 && Unsigned(arg, 10, most, count);
}

bool ParseWait(const DirectiveArgs& a, Directive& d, std::string*) {
    return Count(a, 100'000'000, &d.milliseconds, d.count);
}

bool ParsePace(const DirectiveArgs& a, Directive& d, std::string*) {
    bool ms = false;
    // The unit is compulsory here, unlike in .wait, and zero is refused: "20ms" passes, "20" and
    // "0ms" do not.
    return Count(a, 1000, &ms, d.count) && ms && d.count != 0;
}

bool ParseInt(const DirectiveArgs& a, Directive& d, std::string* why) {
    const auto& w = a.words;
    uint32_t v = 0;
    if (w.empty() || !Hex(w[0], 0xFF, v)) return false;
    d.code = uint8_t(v);
    // Cleared first, so that registers the line does not name enter the interrupt as 0.
    d.regs = Regs{};
    for (size_t i = 1; i < w.size(); ++i) {
        size_t eq = w[i].find('=');
        uint32_t value = 0;
        // The order matters: without an equals sign, eq + 1 would wrap round to 0 and the whole
        // word would be read as the value. For "AX=4C00", eq is 2, the name is "AX" and the value
        // 4C00h.
        if (eq == std::string_view::npos || !Hex(w[i].substr(eq + 1), 0xFFFF, value) ||
            !SetRegister(d.regs, w[i].substr(0, eq), uint16_t(value))) {
            *why = "bad register setting '" + std::string(w[i]) + "' (AX BX CX DX SI DI BP DS ES = 0000-FFFF)";
            return false;
        }
    }
    return true;
}

// An address and a length of 1 to 10000h bytes.
bool Span(const DirectiveArgs& a, Directive& d) {
    // The length is hexadecimal, so "10" means 16 bytes. The limit 10000h is one more than 16 bits
    // hold, which is why the length goes into the wider count and not into a 16-bit field. Further
    // words are left for the caller to check.
    return a.words.size() >= 2 && FarAddress(a.words[0], d.address) && Hex(a.words[1], 0x10000, d.count) &&
           d.count != 0;
}

bool ParsePeek(const DirectiveArgs& a, Directive& d, std::string*) { return a.words.size() == 2 && Span(a, d); }

bool ParseFill(const DirectiveArgs& a, Directive& d, std::string*) {
    uint32_t b = 0;
    // Span accepts extra words, so the exact number is checked here first; that also makes reading
    // words[2] valid.
    if (a.words.size() != 3 || !Span(a, d) || !Hex(a.words[2], 0xFF, b)) return false;
    d.bytes.push_back(uint8_t(b));
    return true;
}

// The words from `first` on as bytes.
bool Bytes(const DirectiveArgs& a, size_t first, Directive& d, std::string* why) {
    // Bytes are appended in the order written. A bad word stops the loop with the earlier ones
    // already in d.bytes, so the directive must not be used after a false.
    for (size_t i = first; i < a.words.size(); ++i) {
        uint32_t b = 0;
        if (!Hex(a.words[i], 0xFF, b)) {
            *why = "bad byte '" + std::string(a.words[i]) + "'";
            return false;
        }
        d.bytes.push_back(uint8_t(b));
    }
    return true;
}

bool ParsePoke(const DirectiveArgs& a, Directive& d, std::string* why) {
    // The size test demands at least one byte after the address, since Bytes alone would accept an
    // empty list.
    return a.words.size() >= 2 && FarAddress(a.words[0], d.address) && Bytes(a, 1, d, why);
}

// Reads only the first word; .in and .out each check the number of words themselves.
bool Port(const DirectiveArgs& a, Directive& d) {
    uint32_t port = 0;
    if (a.words.empty() || !Hex(a.words[0], 0xFFFF, port)) return false;
    d.port = uint16_t(port);
    return true;
}

bool ParseOut(const DirectiveArgs& a, Directive& d, std::string* why) {
    return Port(a, d) && a.words.size() >= 2 && Bytes(a, 1, d, why);
}

bool ParseIn(const DirectiveArgs& a, Directive& d, std::string*) { return Port(a, d) && a.words.size() == 1; }

bool ParseVector(const DirectiveArgs& a, Directive& d, std::string*) {
    uint32_t v = 0;
    if (a.words.size() != 1 || !Hex(a.words[0], 0xFF, v)) return false;
    d.code = uint8_t(v);
    return true;
}

bool ParseEnv(const DirectiveArgs& a, Directive& d, std::string* why) {
    // Works on the raw rest of the line and not on the words, so that the value may contain
    // blanks.
    std::string_view text = TrimLeft(a.rest);
    // The first equals sign divides the line: "OPTS=A=B C" sets OPTS to "A=B C". An empty value is
    // accepted, an empty name is not.
    size_t eq = text.find('=');
    if (eq == 0 || eq == std::string_view::npos) return false;
    d.text = std::string(text.substr(0, eq));
    d.value = std::string(text.substr(eq + 1));
    // This also catches a blank just before the equals sign, as in "NAME =1".
    if (d.text.find_first_of(" \t") != std::string::npos) {
        *why = "usage: .env NAME=VALUE (no blanks in NAME)";
        return false;
    }
    return true;
}

bool ParseClockLine(const DirectiveArgs& a, Directive& d, std::string*) {
    return ParseClock(TrimLeft(a.rest), d.clock);
}

bool ParseScreenshot(const DirectiveArgs& a, Directive& d, std::string*) {
    d.text = std::string(TrimLeft(a.rest));
    // Calling rfind with position 0 tests for a prefix. The blank belongs to it, so that a file
    // called --textual.png is still taken as a file name.
    if (d.text == "--text" || d.text.rfind("--text ", 0) == 0) {
        d.down = true;
        // Six is the length of "--text". When nothing follows it, the name comes out empty and the
        // line is refused below.
        d.text = std::string(TrimLeft(std::string_view(d.text).substr(6)));
    }
    return !d.text.empty();
}

// The one word as one of two choices: the first (true) or the second.
bool Choice(const DirectiveArgs& a, const char* first, const char* second, bool& isFirst) {
    // A wrong number of words becomes an empty string, which matches neither choice.
    const std::string v = a.words.size() == 1 ? Lower(a.words[0]) : "";
    isFirst = v == first;
    return isFirst || v == second;
}

bool ParseUmb(const DirectiveArgs& a, Directive& d, std::string*) { return Choice(a, "on", "off", d.down); }

bool ParseWhen(const DirectiveArgs& a, Directive& d, std::string*) {
    // "polled" is stored as true in d.down, which Runner::carryPacing takes over as its flag for
    // input that waits to be asked for.
    return Choice(a, "polled", "queued", d.down);
}

bool ParseClass(const DirectiveArgs& a, Directive& d, std::string*) {
    // The class is hexadecimal although it travels in d.count; the limit FFFFh lets
    // Runner::carryReboot narrow it to 16 bits without loss.
    return a.words.size() == 1 && Hex(a.words[0], 0xFFFF, d.count);
}

bool ParseTrace(const DirectiveArgs& a, Directive& d, std::string*) {
    if (a.words.size() == 1 && Lower(a.words[0]) == "off") return true;  // count 0
    // A written 0 is refused, because a count of 0 is what stands for "off".
    return a.words.size() == 1 && Unsigned(a.words[0], 10, 100'000'000, d.count) && d.count != 0;
}

constexpr FromGuest kRuns = FromGuest::Runs;

}  // namespace

// A friend of the runner, so that the rows can name its actions.
struct DirectiveRows {
    // Declared without a size, which the rows below supply; until then sizeof cannot be applied to
    // it.
    static const DirectiveForm kAll[];
    static const size_t kCount;
};

// A row with no parser: the directive takes no words.
const DirectiveForm DirectiveRows::kAll[] = {
    {Op::Mouse, "mouse", ".mouse DX DY (decimal counts)", "mouse motion", kRuns, ParseMouse,
     &Runner::queueInput},
    {Op::Button, "button", ".button left|right|middle down|up", "a mouse button pressed or released", kRuns,
     ParseButton, &Runner::queueInput},
    {Op::Key, "key", ".key CODE [down|up] (scan code 00-7F, hexadecimal)",
     "a key struck, or only pressed or released", kRuns, ParseKey, &Runner::queueInput},
    {Op::Type, "type", ".type TEXT", "the keys that type the text (all after one blank)", kRuns, ParseType,
     &Runner::queueInput},
    {Op::Wait, "wait", ".wait N or .wait Nms (decimal)",
     "N mouse-interrupt periods or N ms of virtual time pass (cut to --limit)", kRuns, ParseWait,
     &Runner::carryWait},
    {Op::Int, "int", ".int NN [AX=hhhh BX=hhhh ...]",
     "a software interrupt with these registers (the rest 0); prints those it leaves", kRuns, ParseInt,
     &Runner::printInt},
    {Op::Peek, "peek", ".peek SSSS:OOOO LEN (hexadecimal, LEN 1-10000)", "prints memory, 16 bytes a line", kRuns,
     ParsePeek, &Runner::printPeek},
    {Op::Poke, "poke", ".poke SSSS:OOOO BB [BB ...]", "writes the bytes to memory", kRuns, ParsePoke,
     &Runner::carryPoke},
    {Op::Fill, "fill", ".fill SSSS:OOOO LEN BB (hexadecimal, LEN 1-10000)", "writes LEN copies of the byte",
     kRuns, ParseFill, &Runner::carryFill},
    {Op::Out, "out", ".out PORT BB [BB ...]", "writes the bytes to the port in turn", kRuns, ParseOut,
     &Runner::carryPortWrites},
    {Op::In, "in", ".in PORT", "prints the byte the port gives: PPPP=BB", kRuns, ParseIn, &Runner::printIn},
    {Op::Mcb, "mcb", ".mcb", "prints DOS's chain of memory blocks", kRuns, nullptr, &Runner::printMcb},
    {Op::Vector, "vector", ".vector NN", "prints an interrupt vector: NN=SSSS:OOOO", kRuns, ParseVector,
     &Runner::printVector},
    {Op::Exit, "exit", ".exit", "prints the last program's exit code: exit=N", kRuns, nullptr,
     &Runner::printExit},
    {Op::Gdc, "gdc", ".gdc", "prints the display's lines and the commands its controller was given", kRuns,
     nullptr, &Runner::printGdc},
    {Op::Env, "env", ".env NAME=VALUE", "sets a variable of DOS's environment (kept over reboots)", kRuns,
     ParseEnv, &Runner::carryEnv},
    {Op::Clock, "clock", ".clock YYYY-MM-DD HH:MM:SS (a valid date, 1980-2079)",
     "sets the calendar clock (kept over reboots)", kRuns, ParseClockLine, &Runner::carryClock},
    {Op::Screenshot, "screenshot", ".screenshot [--text] FILE.png",
     "writes the graphics screen (--text: with the text screen over it, as the window shows them)",
     FromGuest::DriveFile, ParseScreenshot, &Runner::carryScreenshot},
    {Op::Text, "text", ".text", "prints the text screen's 25 rows as text VRAM holds them (UTF-8)", kRuns,
     nullptr, &Runner::printText},
    {Op::Echo, "echo", ".echo TEXT", "prints the text (all after one blank)", kRuns, ParseEcho,
     &Runner::printEcho},
    {Op::Cpu, "cpu", ".cpu", "prints the processor and the instructions it has run: cpu=386:16 instructions=N",
     kRuns, nullptr, &Runner::printCpu},
    {Op::Trace, "trace", ".trace N (decimal instructions, 1-100000000) or .trace off",
     "the next N instructions, INTs and port accesses of real code as trace: lines on standard error", kRuns,
     ParseTrace, &Runner::carryTrace},
    {Op::Umb, "umb", ".umb on|off", "reboots with or without upper memory (keeping .env and .clock)",
     FromGuest::Reboots, ParseUmb, &Runner::carryReboot},
    {Op::Class, "class", ".class hhhh", "reboots with this DOS product class (keeping .env and .clock)",
     FromGuest::Reboots, ParseClass, &Runner::carryReboot},
    {Op::Pace, "pace", ".pace Nms (decimal, 1-1000)", "the spacing of the input lines that follow (10 ms at first)",
     kRuns, ParsePace, &Runner::carryPacing},
    {Op::When, "when", ".when polled|queued",
     "polled: each input line waits until the program asks its device; queued: not", kRuns, ParseWhen,
     &Runner::carryPacing},
};
// Has to follow the array's definition and grows with it, so that adding a row needs no change
// here.
const size_t DirectiveRows::kCount = sizeof kAll / sizeof kAll[0];

// Hands out the table itself, not a copy: the rows are constant, last as long as the program and
// are not the caller's to free.
const DirectiveForm* Directives(size_t* count) {
    *count = DirectiveRows::kCount;
    return DirectiveRows::kAll;
}

const DirectiveForm* FindDirective(std::string_view name) {
    // Only the name asked for is lowered, so the names in the table must be written in lower case
    // to be found.
    const std::string n = Lower(name);
    for (const DirectiveForm& f : DirectiveRows::kAll)
        if (n == f.name) return &f;
    return nullptr;
}

// Null means that the operation has no row. RunShellDirective counts on that for an empty line, so
// callers must test the result before using it.
const DirectiveForm* FormOf(Op op) {
    for (const DirectiveForm& f : DirectiveRows::kAll)
        if (f.op == op) return &f;
    return nullptr;
}

std::string DirectiveList() {
    std::string list;
    // Each directive takes two lines, the usage indented by two blanks and the explanation by six,
    // in the order of the table.
    for (const DirectiveForm& f : DirectiveRows::kAll)
        list += std::string("  ") + f.usage + "\n      " + f.about + "\n";
    return list;
}

}  // namespace host
