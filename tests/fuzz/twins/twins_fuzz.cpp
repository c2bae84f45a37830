// A few command lines on both builds of the programs: once with the real
// program files (.COM, run by the processor), once with the host-built
// programs, each on a freshly booted machine with the same files on drive
// A:.  After every command the two must have printed the same bytes, ended
// with the same code, and show the same files, memory chain, screen (text
// and attributes, graphic planes, palette), BIOS shift, key and display
// bytes and, with the driver resident, WorkArea; the driver's removal is
// compared too.
//
// The input is cut at kSeparator.  The first part: one byte picking the
// program (low 7 bits), whether the driver is installed first (bit 7) and
// whether the real side runs the host-built driver under its real clients
// (bit 6), then the command tail.  A further part that starts with '!' is
// a further command (a pick byte and a tail, up to four commands in all);
// one that starts with '?' holds keys (PC-98 scan codes) typed one at a
// time whenever a program waits for a key, where 80h holds SHIFT and GRPH
// down (so that the driver's keyboard hook takes the keys) and 81h lets
// them go; every other part is a file for
// the drive: its name up to the first newline, then its bytes.
//
// Differences that are the builds' own and so allowed (see twin_snapshot):
// - the size of a program's own memory block (its image) and of the free
//   block after it, and the segments of everything (blocks move with them);
// - where in the driver's image its data lies;
// - what depends on virtual time, in which real code is slower: the
//   driver's count of interrupts the cursor frame has been shown, its
//   calendar reading after the grabber (which polls for as long as it
//   waits), and how far a command stopped at the time limit got (compared
//   as far as both got, and nothing after it).
// Both drives hold the .COM files; input files are never program files
// (.COM, .EXE), and an input whose commands write over one is not compared,
// since the real side would go on with what was written.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "platform/bios/bios_data.h"
#include "tests/fuzz/fuzz_rig.h"
#include "tests/fuzz/twins/twin_snapshot.h"

namespace fuzz {
namespace {

const char* const kPrograms[] = {"NEZMO", "NZMUT", "NCG", "NZMMK", "NZMDEC"};
const char* const kComFiles[] = {"NEZMO.COM", "NZMUT.COM", "NCG.COM", "NZMMK.COM", "NZMDEC.COM"};

// Virtual time one command may take: the grabber waits for clicks that
// come every 100 ms, and a program that never ends must not hold the run.
constexpr size_t kMaxCommands = 4;
// Key bytes that hold and let go the shift keys of keyboard control.
constexpr uint8_t kHoldShifts = 0x80;
constexpr uint8_t kReleaseShifts = 0x81;
constexpr uint8_t kControlShifts[2] = {pc98::bios::kScanShift, pc98::bios::kScanShift + 3};  // SHIFT, GRPH
constexpr pc98::Nanos kRunLimit = 1'500'000'000;

std::string ReadHostFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) Fail("no program file " + path);
    std::string bytes;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    std::fclose(f);
    return bytes;
}

const std::vector<std::string>& ComImages() {
    static const std::vector<std::string> images = [] {
        std::vector<std::string> v;
        for (const char* name : kComFiles) v.push_back(ReadHostFile(std::string(NZ_TWIN_COM_DIR) + "/" + name));
        return v;
    }();
    return images;
}

std::string Picture() {
    std::string p(256, '\0');
    for (int i = 0; i < 256; ++i) p[i] = char(i % 17 == 16 ? 0xFF : i % 16);
    return p;
}

// An 8.3 name (double-byte characters and lower case allowed); no program
// file, so that both drives run the same programs.
bool FileNameFits(const std::string& name) {
    size_t dot = name.find('.');
    std::string base = name.substr(0, dot), ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3 || ext.find('.') != std::string::npos) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        uint8_t c = uint8_t(name[i]);
        if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < name.size() && name[i + 1] != '.') {
            ++i;  // a double-byte character: its second byte may be 5Ch
            continue;
        }
        if (c <= ' ' || c == 0x7F || std::strchr("/\\:*?\"<>|+,;=[]", c)) return false;
    }
    for (char& c : ext) c = char(std::toupper(uint8_t(c)));
    return ext != "COM" && ext != "EXE";
}

// A click (with a little motion) every 100 ms of virtual time, `count`
// times, while *on.
void ClickEvery100ms(pc98::Machine& m, std::shared_ptr<bool> on, int count) {
    if (count <= 0) return;
    m.schedule(m.now() + 100'000'000, [&m, on, count] {
        if (!*on) return;
        m.queueMouseMotion(5, 3);
        m.queueMouseButton(0, true);
        m.queueMouseButton(0, false);
        ClickEvery100ms(m, on, count - 1);
    });
}

// Strokes typed while SHIFT and GRPH, the driver's default keyboard-control
// keys, are held (from a kHoldShifts byte to a kReleaseShifts byte) go with
// the first stroke typed without them: the driver takes them, so the program
// goes on waiting for that one.  Its mouse interrupt turns the last key it
// took into motion at every tick, so that how far a key moves the pointer
// depends on the ticks between its press and its release; the two builds
// reach each wait at other phases of the ticks, so each of these key events
// comes half way between two ticks, one to a tick, on both.
class HeldKeys {
public:
    explicit HeldKeys(pc98::Machine& m) : m_(m) {}
    ~HeldKeys() { *live_ = false; }
    bool pending() const { return *pending_ > 0; }
    // Schedules the stretch of `keys` from `next` on; moves `next` past it.
    void type(const std::string& keys, size_t& next) {
        struct Event {
            uint8_t scan;
            bool down;
            bool stroke;  // the stroke the program waits for: press and release, paced as any
        };
        std::vector<Event> events;
        bool holding = false;
        while (next < keys.size()) {
            const uint8_t code = uint8_t(keys[next++]);
            if (code == kHoldShifts || code == kReleaseShifts) {
                holding = code == kHoldShifts;
                for (uint8_t shift : kControlShifts) events.push_back({shift, holding, false});
                continue;
            }
            if (!holding) {
                events.push_back({uint8_t(code & 0x7F), true, true});
                break;
            }
            events.push_back({uint8_t(code & 0x7F), true, false});
            events.push_back({uint8_t(code & 0x7F), false, false});
        }
        // After the release of the stroke before, which may still be queued.
        const pc98::Nanos from = m_.now() + 2 * pc98::Machine::kEventSpacing;
        const pc98::Nanos period = m_.mouseInterruptPeriod();
        pc98::Nanos tick = m_.nextMouseInterrupt();
        if (tick == 0) tick = from;
        if (tick < from) tick += (from - tick + period - 1) / period * period;
        *pending_ = int(events.size());
        pc98::Nanos at = tick + period / 2;
        for (const Event& e : events) {
            m_.schedule(at, [&m = m_, live = live_, pending = pending_, e] {
                if (!*live) return;
                if (e.stroke) {
                    m.queueKey(e.scan, true);
                    m.queueKey(e.scan, false);
                } else {
                    m.setInputPacing(0, false);
                    m.queueKey(e.scan, e.down);
                    m.setInputPacing(pc98::Machine::kEventSpacing, false);
                }
                --*pending;
            });
            at += period;
        }
    }
    // Drops what a command left unsent, so that it cannot reach the next.
    void drop() {
        *live_ = false;
        live_ = std::make_shared<bool>(true);
        *pending_ = 0;
    }

private:
    pc98::Machine& m_;
    std::shared_ptr<bool> live_ = std::make_shared<bool>(true);
    std::shared_ptr<int> pending_ = std::make_shared<int>(0);
};

struct Command {
    int program;
    std::string tail;
    std::string Line() const { return std::string(kPrograms[program]) + (tail.empty() ? "" : " " + tail); }
};

struct Input {
    bool resident = false;
    bool hostDriver = false;  // on the real side too
    std::vector<Command> commands;
    std::string keys;  // scan codes, one stroke each time a program waits for a key
    std::vector<std::pair<std::string, std::string>> files;
};

// A pick byte and a command tail, cut to what a DOS command tail holds.
Command DecodeCommand(const std::string& bytes) {
    uint8_t pick = bytes.empty() ? 0 : uint8_t(bytes[0]);
    Command c{(pick & 0x7F) % 5, bytes.size() > 1 ? bytes.substr(1, 126) : ""};
    for (char& ch : c.tail)
        if (ch == '\r' || ch == '\n' || ch == '\0') ch = ' ';
    return c;
}

Input Decode(const uint8_t* data, size_t size) {
    Input in;
    std::vector<std::string> parts = SplitParts(data, size);
    const std::string& head = parts[0];
    uint8_t pick = head.empty() ? 0 : uint8_t(head[0]);
    in.resident = (pick & 0x80) != 0;
    in.hostDriver = (pick & 0x40) != 0;
    in.commands.push_back(DecodeCommand(head));
    in.files = {{"A.NZS", "VER=01\r\nN=2\r\nCUR(0)=A.CUR\r\nCUR(1)=A.CUR\r\nNEXT(1)=-1\r\n"},
                {"A.CUR", Picture()},
                {"A.SNC", "0,0,1,1,38,3,4,3,8,7,16,409,40,0,0,0,409,0,0\r\n"}};
    for (size_t i = 1; i < parts.size(); ++i) {
        if (parts[i].compare(0, 1, "!") == 0) {
            if (in.commands.size() < kMaxCommands) in.commands.push_back(DecodeCommand(parts[i].substr(1)));
            continue;
        }
        if (parts[i].compare(0, 1, "?") == 0) {
            in.keys += parts[i].substr(1, 64);
            continue;
        }
        size_t eol = parts[i].find('\n');
        std::string name = parts[i].substr(0, eol);
        if (eol == std::string::npos || !FileNameFits(name)) continue;
        in.files.push_back({name, parts[i].substr(eol + 1)});
    }
    return in;
}

struct Side {
    bool real;
    std::vector<TwinSnapshot> steps;
    bool programFileChanged = false;  // the command wrote over a .COM
};

// Runs the input on a fresh machine; one snapshot per command run.
Side RunSide(const Input& in, bool real) {
    Rig& rig = Rig::Instance();
    pc98::System& sys = rig.Boot();
    std::string console;
    sys.setConsoleSink([&console](int, const char* bytes, size_t n) {
        if (console.size() < 65536) console.append(bytes, n);
    });
    sys.setRunLimit(kRunLimit);
    sys.machine().setGuestCallLimit(kRunLimit);  // a resident handler that never returns
    // The sink and the hook below see this function's locals.
    struct Unhook {
        pc98::System& s;
        ~Unhook() {
            s.setKeyWaitHook(nullptr);
            s.setConsoleSink({});
        }
    } unhook{sys};
    // A stroke only when a program waits for one, so that both builds get
    // each key at the same point of their work, whatever their speed.
    size_t nextKey = 0;
    HeldKeys held(sys.machine());
    sys.setKeyWaitHook([&] {
        if (held.pending()) return true;
        if (nextKey >= in.keys.size()) return false;
        const uint8_t code = uint8_t(in.keys[nextKey]);
        if (code != kHoldShifts && code != kReleaseShifts) {
            ++nextKey;
            sys.machine().queueKey(code & 0x7F, true);
            sys.machine().queueKey(code & 0x7F, false);
            return true;
        }
        held.type(in.keys, nextKey);
        return true;
    });
    // Both drives hold the program files, so that a command reading one
    // sees the same bytes; the host side names the built-ins with Z:.
    for (size_t i = 0; i < 5; ++i) rig.WriteFile(kComFiles[i], ComImages()[i]);
    for (const auto& [name, bytes] : in.files) rig.WriteFile(name, bytes);
    auto realRun = [&](const std::string& line) {
        return real && !(in.hostDriver && line.compare(0, 5, "NEZMO") == 0);
    };
    Side side{real, {}, false};
    bool polled = false;  // the grabber polls the driver while it waits for clicks
    auto run = [&](const std::string& line, bool clicking) {
        console.clear();
        uint64_t before = sys.machine().guestInstructions();
        auto clicks = std::make_shared<bool>(clicking);
        if (clicking) {
            ClickEvery100ms(sys.machine(), clicks, 20);
            polled = true;
        }
        int code = sys.run((realRun(line) ? "" : "Z:") + line);
        held.drop();
        // Each side must have run what it stands for.
        if ((sys.machine().guestInstructions() != before) != realRun(line))
            Fail("\"" + line + "\" ran " + (realRun(line) ? "no real code" : "real code where it should not"));
        {
            pc98::MachineScope scope(sys.machine());
            if (clicking) {
                // The real grabber takes longer in virtual time, so it may end
                // between a click's press and its release: the clicks stop with
                // the program and what is queued reaches the driver on both sides.
                *clicks = false;
                sys.machine().runFor(100'000'000);
            }
            // So may a key's release still be on its way, which the slower
            // side would take in the next command: it arrives before the
            // snapshot, as it would at the prompt.
            for (int i = 0; i < 100 && sys.machine().inputPending(); ++i)
                sys.machine().runFor(pc98::Machine::kEventSpacing);
        }
        side.steps.push_back(TakeSnapshot(sys, rig.Drive(), console, code, polled));
        if (std::getenv("NZ_TWINS_SHOW")) {
            const TwinSnapshot& t = side.steps.back();
            std::fprintf(stderr, "%s %s: exit %d, %llu instructions, at %llu ms\n%s\n%s%s%s\n", real ? "real" : "host",
                         line.c_str(), code,
                         (unsigned long long)(sys.machine().guestInstructions() - before),
                         (unsigned long long)(sys.machine().now() / 1000000), console.c_str(), t.display.c_str(),
                         t.bios.c_str(), t.workArea.c_str());
        }
    };
    if (in.resident) run("NEZMO", false);
    for (const Command& c : in.commands) {
        run(c.Line(), c.program == 2);
        // A command that wrote over a program file ends the comparison: the
        // real side would run what it wrote.
        for (size_t i = 0; i < 5; ++i)
            if (ReadHostFile(rig.Drive() + "/" + kComFiles[i]) != ComImages()[i]) side.programFileChanged = true;
        if (side.programFileChanged) return side;
    }
    if (!side.steps.back().workArea.empty()) run("NEZMO R", false);
    return side;
}

}  // namespace
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in = fuzz::Decode(data, size);
    fuzz::Side real = fuzz::RunSide(in, true);
    fuzz::Side host = fuzz::RunSide(in, false);
    if (real.programFileChanged || host.programFileChanged) return 0;
    size_t steps = std::min(real.steps.size(), host.steps.size());
    for (size_t i = 0; i < steps; ++i) {
        const fuzz::TwinSnapshot &r = real.steps[i], &h = host.steps[i];
        if (r.exitCode == pc98::System::kRunStopped || h.exitCode == pc98::System::kRunStopped) {
            // Stopped at the time limit, the slower real code has done less:
            // what it printed must be where the other's output starts, and
            // nothing after this command can be compared.
            const std::string& shorter = r.console.size() < h.console.size() ? r.console : h.console;
            const std::string& longer = r.console.size() < h.console.size() ? h.console : r.console;
            if (longer.compare(0, shorter.size(), shorter) != 0)
                fuzz::Fail("the builds differ at command " + std::to_string(i + 1) +
                           ": stopped at the time limit, one console is not the start of the other");
            break;
        }
        std::string why = fuzz::CompareSnapshots(r, h);
        if (!why.empty()) fuzz::Fail("the builds differ at command " + std::to_string(i + 1) + ": " + why);
    }
    return 0;
}
