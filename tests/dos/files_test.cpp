// Drive A: through INT 21h: names without regard to case, separators, the
// refusal to leave the folder, binary reads and writes, faults.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "tests/dos/dos_fixture.h"

namespace pc98::testing {
namespace {

// Linear address 81000h, 4096 bytes above segment 8000h where the names are put, so data and names
// do not overwrite each other.
constexpr uint16_t kBuf = 0x8100;  // scratch segment for data

class FilesTest : public DosTest {
protected:
    // The mode goes into AL: 0 to read, 1 to write, 2 for both. All registers are returned, so a
    // caller can check either the handle or the error, both of which come in AX.
    Regs Open(const std::string& name, uint8_t mode = 0) {
        FarPtr p = Text(name);
        return Dos(uint16_t(0x3D00 | mode), 0, 0, p.off, p.seg);
    }
    Regs Create(const std::string& name) {
        FarPtr p = Text(name);
        return Dos(0x3C00, 0, 0, p.off, p.seg);
    }
    // A failure is recorded but does not stop the test, and the value returned is then an error
    // code instead of a handle.
    uint16_t OpenOk(const std::string& name, uint8_t mode = 0) {
        Regs r = Open(name, mode);
        EXPECT_FALSE(r.carry()) << name << " error " << r.ax;
        return r.ax;
    }
    // The string is as long as AX says, not as long as was asked, so Read(h, 10) on a file of
    // three bytes gives three. Building it by length also keeps zero bytes.
    std::string Read(uint16_t h, uint16_t n) {
        Regs r = Dos(0x3F00, h, n, 0, kBuf);
        EXPECT_FALSE(r.carry());
        return std::string(reinterpret_cast<char*>(mem() + kBuf * 16u), r.ax);
    }
    // Uses the same buffer as Read and overwrites what that left there. The count must fit 16
    // bits.
    Regs Write(uint16_t h, const std::string& bytes) {
        std::copy(bytes.begin(), bytes.end(), mem() + kBuf * 16u);
        return Dos(0x4000, h, uint16_t(bytes.size()), 0, kBuf);
    }
    void Close(uint16_t h) { EXPECT_FALSE(Dos(0x3E00, h).carry()); }
};

TEST_F(FilesTest, NamesMatchWithoutCaseAndEitherSeparator) {
    std::filesystem::create_directories(drive() / "Sets");
    WriteHostFile("Sets/Arrow.Nzm", "abc");
    for (const char* name : {"A:\\SETS\\ARROW.NZM", "sets/arrow.nzm", "a:Sets\\Arrow.Nzm", "\\sets\\.\\ARROW.nzm",
                             "sets\\..\\SETS\\arrow.nzm"}) {
        SCOPED_TRACE(name);
        uint16_t h = OpenOk(name);
        EXPECT_EQ(Read(h, 10), "abc");
        Close(h);
    }
    // Create reuses the existing file of that name, whatever its case...
    uint16_t h = Create("SETS\\ARROW.NZM").ax;
    EXPECT_FALSE(Write(h, "xy").carry());
    Close(h);
    // The file held three bytes, so "xy" and not "xyc" shows that creating it again cut it to
    // nothing first.
    EXPECT_EQ(ReadHostFile("Sets/Arrow.Nzm"), "xy");
    // ...and otherwise makes the name as it was given.
    h = Create("sets\\New.Cur").ax;
    Close(h);
    EXPECT_TRUE(std::filesystem::exists(drive() / "Sets" / "New.Cur"));
    // Two entries, Arrow.Nzm and New.Cur: creating under another case made no second file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drive() / "Sets"), {}), 2);
}

TEST_F(FilesTest, ShiftJisNamesKeepTheirSecondBytes) {
    WriteHostFile("\x83\x5C.TXT", "so");     // ソ: its second byte is 5Ch
    WriteHostFile("\x83\x41.TXT", "a");      // ア
    // The extension is in lower case to force a match by folding, while the 5Ch inside the
    // character must not be taken for a backslash.
    uint16_t h = OpenOk("\x83\x5C.txt");
    EXPECT_EQ(Read(h, 4), "so");
    Close(h);
    // 61h is 41h + 20h, so folding byte by byte would wrongly match the file 83h 41h made above.
    Regs r = Open("\x83\x61.TXT");  // ャ: second byte 61h is not a letter here
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax, 2);
}

TEST_F(FilesTest, NameWithoutAnEndWithinThePathBufferIsRefusedNotCut) {
    // With 128 characters the NUL falls just past a buffer of 128 bytes. The host file bears
    // exactly the name a cut would leave, so a cut name would be found rather than refused.
    const std::string name(128, 'a');
    WriteHostFile(name, "x");
    for (Regs r : {Open(name), Create(name + "bbb")}) {
        EXPECT_TRUE(r.carry());
        EXPECT_EQ(r.ax, 3);
    }
    // Had the longer name been cut to 128 characters, Create would have emptied this file.
    EXPECT_EQ(ReadHostFile(name), "x");
    const std::string fits(127, 'a');  // with its NUL, just the size of the buffer
    WriteHostFile(fits, "y");
    uint16_t h = OpenOk(fits);
    EXPECT_EQ(Read(h, 2), "y");
    Close(h);
}

TEST_F(FilesTest, NothingOutsideTheFolderCanBeReached) {
    std::filesystem::create_directories(drive() / "sub");
    // Lies next to the drive's folder, one level up. The braces around the stream close it, so the
    // text is written before the cases run.
    std::filesystem::path outside = drive().parent_path() / "secret.txt";
    { std::ofstream(outside) << "no"; }
    std::filesystem::create_symlink(outside, drive() / "link.txt");
    // The target does not exist, so a check that looks only at existing files would let a create
    // through the link make it outside.
    std::filesystem::create_symlink(drive().parent_path() / "planted.txt", drive() / "dangling.txt");
    struct Case {
        const char* path;
        uint16_t error;
    } cases[] = {
        {"..\\secret.txt", 3},
        {"sub\\..\\..\\secret.txt", 3},
        {"../secret.txt", 3},
        {"B:\\secret.txt", 3},
        {"link.txt", 3},
        {"missing\\x.txt", 3},
        {"missing.txt", 2},
        {"sub", 5},
        {"A:", 3},
    };
    // Error 3 stands for a path that leaves the drive or has a missing folder, 2 for a missing
    // file in a folder that is there, and 5 for a folder opened as a file.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.path);
        Regs r = Open(k.path);
        EXPECT_TRUE(r.carry());
        EXPECT_EQ(r.ax, k.error);
    }
    // An absolute host path is a name on drive A:, not the host's file.
    std::string absolute = outside.string();
    Regs r = Create(absolute);
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax, 3);
    EXPECT_EQ(Create("..\\made.txt").ax, 3);
    EXPECT_FALSE(std::filesystem::exists(drive().parent_path() / "made.txt"));
    EXPECT_EQ(Create("DANGLING.TXT").ax, 3) << "a link to a file not there yet leads outside too";
    EXPECT_FALSE(std::filesystem::exists(drive().parent_path() / "planted.txt"));
}

TEST_F(FilesTest, OnlyRegularFilesAndFoldersAreEntriesOfTheDrive) {
    // A pipe nobody writes would block an open or a read for ever.
    ASSERT_EQ(::mkfifo((drive() / "P.NZM").c_str(), 0644), 0);
    // The link's target is relative and stays inside the drive, so the refusals below come from
    // the kind of file and not from where it lies.
    std::filesystem::create_symlink("P.NZM", drive() / "LINK.NZM");
    struct Case {
        const char* what;
        Regs r;
        uint16_t error;
    };
    FarPtr pipe = Text("p.nzm");
    FarPtr link = Text("LINK.NZM");
    // The calls are made while this array is built, from top to bottom; the loop below only checks
    // the saved registers.
    const Case cases[] = {
        {"open for reading", Open("p.nzm"), 2},
        {"open for writing", Open("P.NZM", 1), 2},
        {"open through a link", Open("LINK.NZM", 2), 2},
        {"create over it", Create("P.NZM"), 5},
        {"create through a link", Create("link.nzm"), 5},
        {"attributes", Dos(0x4300, 0, 0, pipe.off, pipe.seg), 2},
        {"delete", Dos(0x4100, 0, 0, link.off, link.seg), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.r.carry());
        EXPECT_EQ(c.r.ax, c.error);
    }
    // The pipe is still there, so neither the creates nor the delete replaced or removed it.
    EXPECT_EQ(std::filesystem::status(drive() / "P.NZM").type(), std::filesystem::file_type::fifo);
}

TEST_F(FilesTest, BinaryReadWriteSeekTruncateDelete) {
    uint16_t h = Create("DATA.BIN").ax;
    // Seven bytes that a text mode could change or stop at: CR LF, 1Ah, zero and FFh. The zero is
    // added as a character because a literal would end at it.
    std::string bytes = std::string("a\r\nb\x1A") + '\0' + "\xFF";
    EXPECT_EQ(Write(h, bytes).ax, bytes.size());
    // The offset is CX:DX, and AL picks the origin: 0 the start, 2 the end.
    Regs pos = Dos(0x4200, h, 0, 2);  // from the start
    EXPECT_EQ(pos.ax, 2);
    EXPECT_EQ(Read(h, 3), "\nb\x1A");
    // FFFF:FFFF is -1 as a signed 32-bit offset, so the position becomes 7 - 1 = 6.
    pos = Dos(0x4202, h, 0xFFFF, 0xFFFF);  // one before the end
    EXPECT_EQ(pos.ax, bytes.size() - 1);
    Dos(0x4200, h, 0, 3);
    EXPECT_EQ(Write(h, "").ax, 0);  // a write of nothing cuts the file here
    Close(h);
    EXPECT_EQ(ReadHostFile("DATA.BIN"), "a\r\n");

    Regs attr = Dos(0x4300, 0, 0, Text("data.bin").off, 0x8000);
    EXPECT_FALSE(attr.carry());
    // Bit 0 marks a read-only file and bit 4 a folder; a plain file has neither.
    EXPECT_EQ(attr.cx & 0x11, 0);
    EXPECT_TRUE(Dos(0x3E00, h).carry()) << "closed twice";
    // Handle 99 was not opened, and error 6 is DOS's code for an invalid handle.
    EXPECT_EQ(Dos(0x3F00, 99, 1, 0, kBuf).ax, 6);
    EXPECT_FALSE(Dos(0x4100, 0, 0, Text("Data.Bin").off, 0x8000).carry());
    EXPECT_FALSE(std::filesystem::exists(drive() / "DATA.BIN"));
}

TEST_F(FilesTest, RenameRefusesAnExistingNameAndOtherDrives) {
    std::filesystem::create_directories(drive() / "Sub");
    WriteHostFile("OLD.TXT", "old");
    WriteHostFile("TAKEN.TXT", "taken");
    // Function 56h takes the old name in DS:DX and the new one in ES:DI, so both must be in memory
    // together. The second goes to segment 8080h, 2048 bytes above the first.
    auto Rename = [&](const std::string& from, const std::string& to) {
        FarPtr a = Text(from, 0x8000);
        FarPtr b = Text(to, 0x8080);
        Regs r;
        r.ax = 0x5600, r.ds = a.seg, r.dx = a.off, r.es = b.seg, r.di = b.off;
        return Int(0x21, r);
    };
    struct Case {
        const char* from;
        const char* to;
        uint16_t error;  // 0: renamed
    } cases[] = {
        {"old.txt", "taken.txt", 5},  // DOS never replaces a file by renaming
        {"old.txt", "OLD.TXT", 5},
        {"missing.txt", "new.txt", 2},
        {"old.txt", "B:NEW.TXT", 0x11},
        {"old.txt", "nowhere\\new.txt", 3},
        {"sub", "dir2", 5},
        {"old.txt", "..\\out.txt", 3},
        {"old.txt", "sub\\moved.txt", 0},
    };
    // The cases share old.txt and run in order, so the one that succeeds has to come last; after
    // it the name is gone.
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.from) + " -> " + k.to);
        Regs r = Rename(k.from, k.to);
        EXPECT_EQ(r.carry(), k.error != 0);
        if (k.error) {
            EXPECT_EQ(r.ax, k.error);
        }
    }
    EXPECT_EQ(ReadHostFile("Sub/moved.txt"), "old");
    EXPECT_EQ(ReadHostFile("TAKEN.TXT"), "taken");
    EXPECT_FALSE(std::filesystem::exists(drive() / "OLD.TXT"));
    // A file replaced by delete and rename keeps the spelling of its name.
    WriteHostFile("Sub/Arrow.nzm", "was");
    EXPECT_FALSE(Dos(0x4100, 0, 0, Text("SUB\\ARROW.NZM").off, 0x8000).carry());
    EXPECT_FALSE(Rename("taken.txt", "sub\\ARROW.NZM").carry());
    EXPECT_EQ(ReadHostFile("Sub/Arrow.nzm"), "taken");
}

TEST_F(FilesTest, CreateUniqueGivesEachCallANewNameInItsDirectory) {
    std::filesystem::create_directories(drive() / "Sub");
    // Function 5Ah appends the name it made to the folder in the caller's own buffer, so the full
    // path is read back from the address that was passed in.
    auto CreateUnique = [&](const std::string& dir) {
        FarPtr p = Text(dir);
        Regs r = Dos(0x5A00, 0, 0, p.off, p.seg);
        std::string made;
        for (uint32_t i = p.seg * 16u + p.off; mem()[i] != 0; ++i) made += char(mem()[i]);
        return std::make_pair(r, made);
    };
    struct Case {
        const char* dir;
        const char* prefix;  // of the name DOS leaves in the buffer, 8 hex digits following
    } cases[] = {{"", ""}, {"A:\\SUB\\", "A:\\SUB\\"}, {"sub", "sub\\"}, {"sub", "sub\\"}};
    std::vector<std::string> names;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.dir);
        // "sub" comes back with a separator added: the prefix "sub\" has 4 characters and the name
        // 8, 12 in all.
        auto [r, made] = CreateUnique(k.dir);
        ASSERT_FALSE(r.carry()) << r.ax;
        EXPECT_EQ(made.substr(0, std::strlen(k.prefix)), k.prefix);
        EXPECT_EQ(made.size(), std::strlen(k.prefix) + 8) << made;
        EXPECT_FALSE(Write(r.ax, "x").carry());
        Close(r.ax);
        // Opening the returned name and finding the byte just written shows that it names the same
        // file as the handle.
        uint16_t h = OpenOk(made);
        EXPECT_EQ(Read(h, 2), "x");
        Close(h);
        names.push_back(made);
    }
    // These two came from the same folder argument, with the first file still there at the second
    // call.
    EXPECT_NE(names[2], names[3]);
    EXPECT_EQ(CreateUnique("missing\\").first.ax, 3);
}

TEST_F(FilesTest, TrueNameIsOneForEveryNameOfAFile) {
    std::filesystem::create_directories(drive() / "Sets");
    WriteHostFile("Sets/Arrow.nzm", "set");
    std::filesystem::create_symlink("Sets/Arrow.nzm", drive() / "link.nzm");
    std::filesystem::create_symlink("Sets", drive() / "dirlink");
    // Function 60h reads the name at DS:SI and writes the full one to ES:DI. A failure becomes a
    // text such as "error 3", so callers compare names and errors in the same way.
    auto TrueName = [&](const std::string& name) {
        FarPtr p = Text(name);
        Regs r;
        r.ax = 0x6000, r.ds = p.seg, r.si = p.off, r.es = 0x8100, r.di = 0;
        r = Int(0x21, r);
        if (r.carry()) return "error " + std::to_string(r.ax);
        return std::string(reinterpret_cast<char*>(mem() + 0x8100 * 16u));
    };
    for (const char* name : {"sets\\arrow.nzm", "A:/Sets/./ARROW.NZM", "link.nzm", "DIRLINK\\Arrow.Nzm"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(TrueName(name), "A:\\SETS\\ARROW.NZM");
    }
    EXPECT_EQ(TrueName("dirlink\\new.cur"), "A:\\SETS\\NEW.CUR") << "a file not made yet";
    WriteHostFile("Sets/Note.cmt", "note");
    // Neither hard link is the original, so one has to be chosen: A:\HARD.CMT sorts before
    // A:\SETS\NOTE.CMT, and both names must give it.
    std::filesystem::create_hard_link(drive() / "Sets/Note.cmt", drive() / "hard.cmt");
    EXPECT_EQ(TrueName("Sets\\note.cmt"), "A:\\HARD.CMT") << "the least name of its hard links";
    EXPECT_EQ(TrueName("hard.cmt"), "A:\\HARD.CMT");
    // The x is raised to X, but the 5Ch before it belongs to the character and starts no folder.
    EXPECT_EQ(TrueName("\x83\x5Cx.cur"), "A:\\\x83\x5CX.CUR");
    EXPECT_EQ(TrueName("missing\\x.cur"), "error 3");
    EXPECT_EQ(TrueName("..\\x.cur"), "error 3");
}

TEST_F(FilesTest, StandardHandlesWriteToTheConsole) {
    // Handles 1 and 2 are open from the start, with no call to open them.
    Write(1, "out");
    Write(2, "err");
    EXPECT_EQ(out_, "out");
    EXPECT_EQ(err_, "err");
    // Function 4400h sets bit 7 of DX for a device and clears it for a file on disk.
    EXPECT_EQ(Dos(0x4400, 1).dx & 0x80, 0x80);
    uint16_t h = Create("F").ax;
    EXPECT_EQ(Dos(0x4400, h).dx & 0x80, 0);
    Close(h);
}

TEST_F(FilesTest, InjectedFaultsHitTheNthCall) {
    WriteHostFile("IN.BIN", "0123456789");
    struct Case {
        DosFault kind;
        int nth;
    } cases[] = {{DosFault::Open, 1}, {DosFault::Create, 2}, {DosFault::Read, 2},
                 {DosFault::Write, 1}, {DosFault::ShortRead, 1}, {DosFault::ShortWrite, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.kind));
        // Drops a fault that the last case may have left waiting, so that it cannot strike in this
        // one.
        sys().clearFaults();
        sys().injectFault(k.kind, k.nth);
        Regs open = Open("IN.BIN");
        if (k.kind == DosFault::Open) {
            EXPECT_TRUE(open.carry());
            continue;
        }
        // The file is created twice so that a fault on the second create can be told from one on
        // the first; both handles stay open.
        Regs first = Create("OUT.BIN");
        Regs second = Create("OUT.BIN");
        if (k.kind == DosFault::Create) {
            EXPECT_FALSE(first.carry());
            EXPECT_TRUE(second.carry());
            Close(first.ax);
            Close(open.ax);
            continue;
        }
        // Two reads of 4 take at most 8 of the file's 10 bytes, so a short count comes from the
        // fault and not from the end of the file.
        Regs r1 = Dos(0x3F00, open.ax, 4, 0, kBuf);
        Regs r2 = Dos(0x3F00, open.ax, 4, 0, kBuf);
        Regs w = Write(second.ax, "abcd");
        switch (k.kind) {
            case DosFault::Read:
                EXPECT_FALSE(r1.carry());
                EXPECT_TRUE(r2.carry());
                break;
            case DosFault::ShortRead:
                // The fault halves one read, 2 bytes of 4, and the next is whole again.
                EXPECT_EQ(r1.ax, 2);
                EXPECT_EQ(r2.ax, 4);
                break;
            case DosFault::Write: EXPECT_TRUE(w.carry()); break;
            case DosFault::ShortWrite:
                // A short write is no error to DOS; only the count in AX tells that 2 of the 4
                // bytes were written.
                EXPECT_FALSE(w.carry());
                EXPECT_EQ(w.ax, 2);
                break;
            default: break;
        }
        for (uint16_t h : {open.ax, first.ax, second.ax}) Close(h);
    }
}

}  // namespace
}  // namespace pc98::testing
