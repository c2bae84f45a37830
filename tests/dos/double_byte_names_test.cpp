// Names with double-byte characters whose second byte is also an ASCII
// character that means something in a path: '\' (5Ch, as in ソ 83 5C),
// '|' (7Ch), '[' and ']' (5Bh, 5Dh) or a lower-case letter (61h-7Ah, as in
// ツ 83 63).  Each is one character of its name in every service that takes
// names apart: open, create, true name, find first/next, load and execute,
// the runner's command line and the shell's DIR.
#include <cstring>

#include "platform/api.h"
#include "platform/dos_abi/exec_block.h"
#include "platform/program_image.h"
#include "tests/dos/dos_fixture.h"

extern const pc98::ProgramImage kCommandProgram;

namespace pc98::testing {
namespace {

constexpr uint16_t kScratch = 0x8100;

// The parent's near data: the program's path, an empty tail and the
// parameter block.
struct ParentData {
    char path[40];
    uint8_t tail[2];
    dos::ExecBlock block;
};

const char* gPath = "";
Regs gExec;  // the frame 4Bh returned, and 4Dh's code in bx

void Parent() {
    ParentData& d = sys::ProgramData<ParentData>();
    std::memset(&d, 0, sizeof d);
    std::strcpy(d.path, gPath);
    d.tail[1] = '\r';
    FarPtr p = sys::farOf(d.path), b = sys::farOf(&d.block);
    d.block.tail = sys::farOf(d.tail);
    gExec = Regs{};
    gExec.ax = 0x4B00, gExec.ds = p.seg, gExec.dx = p.off, gExec.es = b.seg, gExec.bx = b.off;
    sys::intr(0x21, gExec);
    Regs r;
    r.ax = 0x4D00;
    sys::intr(0x21, r);
    gExec.bx = r.ax;
}

void Child() {
    Regs r;
    r.ax = 0x4C07;
    sys::intr(0x21, r);
}

class DoubleByteNamesTest : public DosTest {
protected:
    enum class Op { Open, Create, TrueName, Find, Exec, Run, Dir };

    void SetUp() override {
        DosTest::SetUp();
        std::filesystem::create_directory(drive() / "\x83\x5C");  // ソ
        WriteHostFile("\x83\x5C/A.TXT", "in so");
        WriteHostFile("\x83\x5C" "A.TXT", "");
        WriteHostFile("\x95\x5C", "hyo");                        // 表
        WriteHostFile("\x83\x7C.TXT", "po");                     // ポ
        WriteHostFile("\x83\x5B\x83\x5D.TXT", "");               // ゼゾ
        WriteHostFile("\x83\x63.TXT", "tsu");                    // ツ
        WriteHostFile("\x83\x43.TXT", "i");                      // イ: ツ with its second byte in capitals
        WriteHostFile("AB\x83", "lone");                         // a first byte without a second one
        WriteHostFile("ABCDEFG\x83", "");
        const std::string exit42 = "\xB8\x2A\x4C\xCD\x21";      // mov ax,4C2Ah; int 21h
        WriteHostFile("\x83\x5C.COM", exit42);
        WriteHostFile("\x83\x63.COM", exit42);
        sys().registerProgram({"PARENT", Parent, sizeof(ParentData)});
        sys().registerProgram({"CHILD", Child, 16});
        sys().registerProgram(kCommandProgram);
        sys().setExecListener([this](const std::string& name, bool starts) {
            if (starts) started_ += " " + name;
        });
    }

    static std::string Error(const Regs& r) { return "error " + std::to_string(r.ax); }

    std::string Do(Op op, const std::string& name) {
        FarPtr p = Text(name);
        switch (op) {
            case Op::Open: {
                Regs r = Dos(0x3D00, 0, 0, p.off, p.seg);
                if (r.carry()) return Error(r);
                uint16_t h = r.ax;
                r = Dos(0x3F00, h, 16, 0, kScratch);
                Dos(0x3E00, h);
                return std::string(reinterpret_cast<char*>(mem() + kScratch * 16u), r.ax);
            }
            case Op::Create: {
                Regs r = Dos(0x3C00, 0, 0, p.off, p.seg);
                if (r.carry()) return Error(r);
                Dos(0x3E00, r.ax);
                return "created";
            }
            case Op::TrueName: {
                Regs r;
                r.ax = 0x6000, r.ds = p.seg, r.si = p.off, r.es = kScratch, r.di = 0;
                r = Int(0x21, r);
                if (r.carry()) return Error(r);
                return reinterpret_cast<char*>(mem() + kScratch * 16u);
            }
            case Op::Find: {
                Dos(0x1A00, 0, 0, 0, kScratch);
                std::string names;
                Regs r = Dos(0x4E00, 0, 0x10, p.off, p.seg);
                for (; !r.carry(); r = Dos(0x4F00))
                    names += (names.empty() ? "" : " ") + std::string(reinterpret_cast<char*>(mem() + kScratch * 16u + 0x1E));
                return names.empty() ? Error(r) : names;
            }
            case Op::Exec: {
                gPath = name.c_str();
                started_.clear();
                sys().run("parent");
                if (gExec.carry()) return Error(gExec);
                return "exit " + std::to_string(gExec.bx & 0xFF) + started_;
            }
            case Op::Run: {
                out_.clear();
                int code = sys().run(name);
                return code < 0 ? out_.substr(0, out_.find('\r')) : "exit " + std::to_string(code);
            }
            case Op::Dir: {
                out_.clear();
                sys().run("command /c dir " + name);
                return Listed(out_);
            }
        }
        return "";
    }

    // The names in a DIR listing ("NAME.EXT", one blank between them): the
    // lines after the heading's blank line, up to the count of files.
    static std::string Listed(const std::string& listing) {
        std::string names;
        size_t at = listing.find("\r\n\r\n");
        for (size_t end; at != std::string::npos && (end = listing.find("\r\n", at += 2)) != std::string::npos; at = end) {
            std::string line = listing.substr(at, end - at);
            if (line.empty()) continue;
            if (line == "File not found") return line;
            if (line.find("file(s)") != std::string::npos || line.size() < 12) break;
            auto trim = [](std::string s) { return s.substr(0, s.find_last_not_of(' ') + 1); };
            std::string base = trim(line.substr(0, 8)), ext = trim(line.substr(9, 3));
            names += (names.empty() ? "" : " ") + base + (ext.empty() ? "" : "." + ext);
        }
        return names;
    }

    std::string started_;
};

TEST_F(DoubleByteNamesTest, SecondBytesAreNeverSeparatorsForbiddenCharactersOrLetters) {
    struct Case {
        Op op;
        std::string name, want;
    } cases[] = {
        {Op::Open, "\x95\x5C", "hyo"},                       // a name that ends in 5Ch
        {Op::Open, "a:\\\x83\x5C\\a.txt", "in so"},         // ...as a folder on the way
        {Op::Open, "\x83\x5C", "error 5"},                   // ...which is no file
        {Op::Open, "\x83\x7C.txt", "po"},                    // 7Ch is no '|'
        {Op::Open, "\x83\x63.txt", "tsu"},                   // 63h is no 'c' to fold
        {Op::Open, "ab\x83", "lone"},
        {Op::TrueName, "\x95\x5C", "A:\\\x95\x5C"},
        {Op::TrueName, "ab\x83", "A:\\AB\x83"},
        {Op::Find, "*.*",
         "ABCDEFG\x83 AB\x83 \x83\x43.TXT \x83\x5B\x83\x5D.TXT \x83\x5C \x83\x5C.COM \x83\x5C" "A.TXT \x83\x63.COM \x83\x63.TXT "
         "\x83\x7C.TXT \x95\x5C"},
        {Op::Find, "\x83\x63.*", "\x83\x63.COM \x83\x63.TXT"},
        {Op::Find, "\x95\x5C", "\x95\x5C"},
        {Op::Find, "a:\x83\x5C\\*.*", "A.TXT"},
        {Op::Find, "ab\x83", "AB\x83"},
        {Op::Find, "abcdefg\x83\x41", "error 18"},  // the pattern's name is ABCDEFG: half of ア is none of it
        {Op::Exec, "A:\\\x83\x5C.COM", "exit 42 \x83\x5C"},
        {Op::Exec, "\x83\x63.com", "exit 42 \x83\x63"},
        {Op::Exec, "A:\\\x83\x5C" "CHILD.COM", "error 2"},  // no file, and not the built-in CHILD
        {Op::Run, "\x83\x5C", "exit 42"},
        {Op::Run, "\x83\x5C" "child", "Bad command or file name"},
        {Op::Dir, "\x83\x5C\\", "A.TXT"},
        {Op::Dir, "\x83\x5C", "A.TXT"},                      // the folder ソ, not ソ's first byte
        {Op::Dir, "\x83\x5C.*", "\x83\x5C \x83\x5C.COM"},   // the names ソ.*, not ソ*.*
        {Op::Create, "\x94\x5C", "created"},                 // 能
        {Op::Create, "\x83\x5C\\\x83\x7C", "created"},
    };
    for (const Case& c : cases) {
        static const char* const kOps[] = {"open", "create", "true name", "find", "exec", "run", "dir"};
        SCOPED_TRACE(std::string(kOps[int(c.op)]) + " " + c.name);
        EXPECT_EQ(Do(c.op, c.name), c.want);
    }
    EXPECT_EQ(ReadHostFile("\x94\x5C"), "");
    EXPECT_TRUE(std::filesystem::is_regular_file(drive() / "\x83\x5C" / "\x83\x7C"));
}

}  // namespace
}  // namespace pc98::testing
