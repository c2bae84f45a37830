// Files that replace another only when complete: every way a replacement
// can end leaves either the whole new file or the old one, and nothing else
// in the directory.
#include <filesystem>
#include <optional>
#include <string>

#include "rt/rt.h"
#include "tests/rt/dos_fixture.h"

namespace {

// How a case lets go of the file it opened with freplacing: the first two go through freplace,
// Close through plain fclose, and ProgramEnd returns from the program with the file still open.
enum class Ending { Replace, ReplaceIfAbsent, Close, ProgramEnd };

// Each case runs on DOS with a freshly built SUB directory, then looks at it from the host: what
// OUT.BIN holds and how many entries there are.
TEST_F(RtDos, AReplacementLeavesTheWholeNewFileOrTheOldOne) {
    struct Case {
        const char* name;
        bool oldThere;
        std::optional<pc98::DosFault> fault;  // on the first call of its kind
        Ending ending;
        int result;                 // of freplace
        const char* left;           // SUB/OUT.BIN afterwards; nullptr: none
    } cases[] = {
        {"replaced", true, {}, Ending::Replace, 0, "new text"},
        {"made", false, {}, Ending::Replace, 0, "new text"},
        {"write fails", true, pc98::DosFault::Write, Ending::Replace, rt::kEof, "old"},
        {"disk full", true, pc98::DosFault::ShortWrite, Ending::Replace, rt::kEof, "old"},
        {"disk full, nothing there", false, pc98::DosFault::ShortWrite, Ending::Replace, rt::kEof, nullptr},
        {"closed", true, {}, Ending::Close, 0, "old"},
        {"left open", true, {}, Ending::ProgramEnd, 0, "old"},
        {"kept where a file stands", true, {}, Ending::ReplaceIfAbsent, 0, "old"},
        {"placed where none stands", false, {}, Ending::ReplaceIfAbsent, 0, "new text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leftovers of the case before would otherwise be counted among this one's entries.
        std::filesystem::remove_all(dir_ / "SUB");
        std::filesystem::create_directories(dir_ / "SUB");
        if (c.oldThere) WriteHostFile("SUB/OUT.BIN", "old");
        // No case expects -5, so a program that never reaches its ending fails the comparison
        // below.
        int result = -5;
        Run("", [&](int, char**) {
            rt::File* f = rt::freplacing("SUB\\OUT.BIN", "w");
            EXPECT_NE(f, nullptr);
            // Injected after the open, so that the fault falls on the writing of the new text and
            // not on freplacing.
            if (c.fault) system_->injectFault(*c.fault, 1);
            // The result of fputs is not looked at: a failed write has to show in what freplace
            // returns.
            rt::fputs("new text", f);
            if (c.ending == Ending::Replace) result = rt::freplace(f);
            if (c.ending == Ending::ReplaceIfAbsent) result = rt::freplace(f, rt::kReplaceIfAbsent);
            if (c.ending == Ending::Close) result = rt::fclose(f);
            // Nothing closes the file here; the 0 just matches the table, and the real test is
            // that the old text stands after the program has ended.
            if (c.ending == Ending::ProgramEnd) result = 0;
            system_->clearFaults();
            return 0;
        });
        EXPECT_EQ(result, c.result);
        // A work file left behind would make this 2 beside OUT.BIN, or 1 where nothing should be.
        int entries = int(std::distance(std::filesystem::directory_iterator(dir_ / "SUB"), {}));
        if (c.left) {
            EXPECT_EQ(ReadHostFile("SUB/OUT.BIN"), c.left);
            EXPECT_EQ(entries, 1);
        } else {
            EXPECT_EQ(entries, 0);
        }
    }
}

TEST_F(RtDos, ReplacingNeedsADirectoryAndAWriteMode) {
    std::filesystem::create_directories(dir_ / "TAKEN.BIN");
    WriteHostFile("KEPT.BIN", "kept");
    // Read permission alone on the host is what makes the file read-only for the program.
    std::filesystem::permissions(dir_ / "KEPT.BIN", std::filesystem::perms::owner_read);
    Run("", [&](int, char**) {
        EXPECT_EQ(rt::freplacing("TAKEN.BIN", "wb"), nullptr) << "a directory has the name";
        EXPECT_EQ(rt::freplacing("KEPT.BIN", "wb"), nullptr) << "a read-only file has the name";
        // The directory NONE does not exist, so there is nowhere to put the new file.
        EXPECT_EQ(rt::freplacing("NONE\\OUT.BIN", "wb"), nullptr);
        EXPECT_EQ(rt::freplacing("OUT.BIN", "r"), nullptr);
        EXPECT_EQ(rt::freplacing("OUT.BIN", "a"), nullptr);
        rt::File* plain = rt::fopen("PLAIN.BIN", "wb");
        EXPECT_EQ(rt::freplace(plain), rt::kEof) << "a file not opened to replace another";
        rt::fclose(plain);
        return 0;
    });
}

}  // namespace
