// Folders of drive A: through INT 21h (make, remove, change, the current
// one, paths relative to it) and the redirection of the standard handles.
#include <filesystem>

#include "tests/dos/dos_fixture.h"

namespace pc98::testing {
namespace {

constexpr uint16_t kBuf = 0x8100;  // scratch segment for data

class FoldersTest : public DosTest {
protected:
    // A path function (39h-3Bh, 3Ch, 41h) on `name`: 0 or the DOS error.
    uint16_t Path(uint8_t function, const std::string& name) {
        FarPtr p = Text(name);
        Regs r = Dos(uint16_t(function << 8), 0, 0, p.off, p.seg);
        return r.carry() ? r.ax : 0;
    }
    std::string Current() {
        Regs r;
        r.ax = 0x4700, r.ds = kBuf, r.si = 0;
        r = Int(0x21, r);
        EXPECT_FALSE(r.carry());
        return reinterpret_cast<const char*>(mem() + kBuf * 16u);
    }
    uint16_t CreateFile(const std::string& name) {
        FarPtr p = Text(name);
        Regs r = Dos(0x3C00, 0, 0, p.off, p.seg);
        EXPECT_FALSE(r.carry()) << name;
        return r.ax;
    }
    void Write(uint16_t h, const std::string& bytes) {
        std::copy(bytes.begin(), bytes.end(), mem() + kBuf * 16u);
        Dos(0x4000, h, uint16_t(bytes.size()), 0, kBuf);
    }
};

TEST_F(FoldersTest, MakeChangeAndRemoveWithTheirErrors) {
    std::filesystem::create_directories(drive() / "Keep");
    WriteHostFile("Keep/NOTE.TXT", "x");
    WriteHostFile("FILE.TXT", "x");
    struct Case {
        uint8_t function;
        const char* name;
        uint16_t error;
        const char* currentAfter;
    } cases[] = {
        {0x39, "SUB", 0, ""},
        {0x39, "sub", 5, ""},           // the name is taken
        {0x39, "NONE\\DEEP", 3, ""},    // in a folder that is not there
        {0x39, "..\\OUT", 3, ""},       // above the root: outside the drive
        {0x3B, "FILE.TXT", 3, ""},      // a file is no folder
        {0x3B, "..", 3, ""},
        {0x3B, "A:\\SUB", 0, "SUB"},
        {0x39, "DEEP", 0, "SUB"},       // relative to the current folder
        {0x3B, "deep", 0, "SUB\\DEEP"},
        {0x3B, "..\\..\\..", 3, "SUB\\DEEP"},
        {0x3A, "\\SUB", 0x10, "SUB\\DEEP"},  // holds the current folder
        {0x3A, ".", 0x10, "SUB\\DEEP"},
        {0x3B, "\\", 0, ""},
        {0x3B, "B:\\", 3, ""},
        {0x3A, "KEEP", 5, ""},          // not empty
        {0x3A, "FILE.TXT", 3, ""},
        {0x3A, "SUB\\DEEP", 0, ""},
        {0x3A, "SUB", 0, ""},
        {0x3A, "SUB", 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, "MRC"[c.function - 0x39]) + "D " + c.name);
        EXPECT_EQ(Path(c.function, c.name), c.error);
        EXPECT_EQ(Current(), c.currentAfter);
    }
    EXPECT_FALSE(std::filesystem::exists(drive() / "SUB"));
    EXPECT_TRUE(std::filesystem::exists(drive() / "Keep" / "NOTE.TXT"));
}

TEST_F(FoldersTest, RelativeNamesAndSearchesStartFromTheCurrentFolder) {
    ASSERT_EQ(Path(0x39, "SUB"), 0);
    ASSERT_EQ(Path(0x3B, "SUB"), 0);
    Dos(0x3E00, CreateFile("IN.TXT"));
    EXPECT_TRUE(std::filesystem::exists(drive() / "SUB" / "IN.TXT"));
    Dos(0x3E00, CreateFile("\\TOP.TXT"));
    EXPECT_TRUE(std::filesystem::exists(drive() / "TOP.TXT"));
    Dos(0x1A00, 0, 0, 0, kBuf);
    FarPtr spec = Text("*.*");
    Regs r = Dos(0x4E00, 0, 0, spec.off, spec.seg);
    ASSERT_FALSE(r.carry());
    EXPECT_STREQ(reinterpret_cast<const char*>(mem() + kBuf * 16u + 0x1E), "IN.TXT");
    EXPECT_TRUE(Dos(0x4F00).carry());
    EXPECT_EQ(Path(0x41, "..\\TOP.TXT"), 0);
    EXPECT_FALSE(std::filesystem::exists(drive() / "TOP.TXT"));
}

// Find-next goes on after the name it found last: deleting each file as it
// is found reaches every one of them.
TEST_F(FoldersTest, FindNextSurvivesDeletingWhatItFound) {
    for (const char* n : {"A.TXT", "B.TXT", "C.TXT", "D.TXT"}) WriteHostFile(n, "x");
    Dos(0x1A00, 0, 0, 0, kBuf);
    FarPtr spec = Text("*.TXT", 0x8200);
    int found = 0;
    for (Regs r = Dos(0x4E00, 0, 0, spec.off, spec.seg); !r.carry(); r = Dos(0x4F00)) {
        ++found;
        std::string name(reinterpret_cast<const char*>(mem() + kBuf * 16u + 0x1E));
        EXPECT_EQ(Path(0x41, name), 0) << name;
    }
    EXPECT_EQ(found, 4);
    EXPECT_TRUE(std::filesystem::is_empty(drive()));
}

// Handle 1 made to stand for a file: writes to it, and the console output
// functions, go to the file; closing handle 1 gives the console back.
TEST_F(FoldersTest, StandardOutputRedirectedToAFileAndBack) {
    uint16_t file = CreateFile("OUT.TXT");
    Regs dup = Dos(0x4600, file, 1);
    ASSERT_FALSE(dup.carry());
    Write(1, "one ");
    Dos(0x0200, 0, 0, 'x');
    FarPtr dollar = Text("two$");
    Dos(0x0900, 0, 0, dollar.off, dollar.seg);
    EXPECT_EQ(Dos(0x4400, 1).dx & 0x80, 0);  // a file now
    Dos(0x3E00, 1);
    Write(1, "console");
    Dos(0x3E00, file);
    EXPECT_EQ(ReadHostFile("OUT.TXT"), "one xtwo");
    EXPECT_EQ(out_, "console");
    EXPECT_TRUE(Dos(0x4600, 0x30, 1).carry());  // no such file
    EXPECT_TRUE(Dos(0x4600, file, 9).carry());  // not a standard handle
}

}  // namespace
}  // namespace pc98::testing
