// nzmdec end to end: the pieces it writes and what stays on disk when it fails.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/messages.h"
#include "tests/tools/tool_fixture.h"

namespace {

// Runs NZMDEC on a temporary drive and compares the script (.NZS), the comment file (.CMT), the
// numbered pictures and the console text with expected bytes. Sets are built in memory from the
// fixture's frames, and bad ones are made by changing or cutting those bytes. Run returns the exit
// code and refills out, so out must be checked before the next Run. The later tests cover what a
// failed run leaves on disk, set names that collide with a piece, and pieces reached through
// symbolic links.
const std::string kBanner = "NZMDEC version 0.01b by T,K with Kobaru\n";
const std::string kBroken = "ERROR! broken nzm file\n";

std::string ScriptHead(const std::string& set) {
    return std::string("\r\n") + msg::kDecompilerComment + "\r\nVER=01\r\nFILENAME=" + set + "\r\n";
}

class Nzmdec : public ToolTest {
protected:
    // The order is picture, delay, hotX, hotY, next. Negative numbers and 32767, the largest
    // signed 16-bit value, make a wrong width or sign show in the script. NEXT is a step from the
    // frame itself: frame 2 with -2 goes back to frame 0.
    std::vector<FrameSpec> frames{{PictureBytes(0), 3, 1, 2, 1},
                                  {PictureBytes(1), -1, 15, 0, 1},
                                  {PictureBytes(2), 32767, -4, 7, -2}};
    // The byte offsets in the tests below rest on this layout: 32 header bytes, then a comment of
    // 3 bytes with its 1Ah, so the table header starts at byte 35. Another default comment length
    // would make those patches hit the wrong byte.
    std::string Set(const std::string& comment = "hi\x1A") const {
        return SetBytes(HeaderBytes("PC98", "USER"), comment, frames);
    }
};

TEST_F(Nzmdec, WritesScriptCommentAndOnePicturePerFrame) {
    Write("CURS/ARROW.NZM", Set());
    ASSERT_EQ(Run("NZMDEC CURS\\ARROW"), 0);
    EXPECT_EQ(out, kBanner + msg::kDecompiled);
    std::string script = ScriptHead("CURS\\ARROW.NZM") + "USER=USER" + std::string(14, ' ') +
                         "\r\nSAVER=PC98\r\nCMT=CURS\\ARROW.CMT\r\nN=3\r\n";
    for (int i = 0; i < 3; ++i) {
        std::string n = std::to_string(i);
        const FrameSpec& f = frames[i];
        script += "CUR(" + n + ")=CURS\\ARROW.00" + n + "\r\n" + "HOT_X(" + n + ")=" + std::to_string(f.hotX) +
                  "\r\nHOT_Y(" + n + ")=" + std::to_string(f.hotY) + "\r\nNEXT(" + n + ")=" +
                  std::to_string(f.next) + "\r\nDELAY(" + n + ")=" + std::to_string(f.delay) + "\r\n";
        EXPECT_EQ(Read("CURS/ARROW.00" + n), f.picture);
    }
    script += "\r\n;[END]\r\n";
    EXPECT_EQ(Read("CURS/ARROW.NZS"), script);
    EXPECT_EQ(Read("CURS/ARROW.CMT"), "hi\x1A");
}

TEST_F(Nzmdec, ANameEndingInAFirstByteOfShiftJisKeepsItsPiecesBesideIt) {
    // 83h opens a two-byte character in Shift-JIS. Code that skips the byte after it without a
    // look would step over the dot here, or over the end of the name in the command below, and
    // misplace the extension.
    Write("AB\x83.NZM", Set());
    ASSERT_EQ(Run("NZMDEC AB\x83"), 0) << out;
    for (const char* piece : {"AB\x83.NZS", "AB\x83.CMT", "AB\x83.000", "AB\x83.002"}) {
        SCOPED_TRACE(piece);
        EXPECT_TRUE(Exists(piece));
    }
    // The set, script, comment and three pictures make 6, so a leftover temporary file would show.
    EXPECT_EQ(FileCount(), 6);
    EXPECT_NE(Read("AB\x83.NZS")->find("FILENAME=AB\x83.NZM\r\nUSER"), std::string::npos);
    ASSERT_EQ(Run("NZMMK AB\x83"), 0) << out;
    EXPECT_EQ(Read("AB\x83.NZM"), Set());
}

TEST_F(Nzmdec, HeaderFieldsAsScriptValues) {
    // Texts with a NUL inside are built with an explicit length; a plain literal would stop at the
    // NUL and lose the bytes behind it.
    struct Case { const char* what; std::string saver, user, lines; };
    const Case cases[] = {
        {"short texts keep their padding", "AB", "abcd", "USER=abcd" + std::string(14, ' ') + "\r\nSAVER=AB  \r\n"},
        {"a NUL ends a field", std::string("P\0", 2), std::string("ab\0cd", 5), "USER=ab\r\nSAVER=P\r\n"},
        // Bytes that would end the script's line or the script end the value.
        {"line ends and 1Ah end a field", "P\x1A", "ab\rc\nd", "USER=ab\r\nSAVER=P\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("S.NZM", SetBytes(HeaderBytes(c.saver, c.user), "\x1A", {frames[0]}));
        ASSERT_EQ(Run("NZMDEC S.NZM"), 0);
        std::string script = *Read("S.NZS");
        // The line end in front and the CMT line behind pin both ends of the values, so one
        // padding blank too many or too few fails the search. AB in the 4-byte SAVER field gives
        // AB and two blanks.
        EXPECT_NE(script.find("\r\n" + c.lines + "CMT=S.CMT\r\nN=1\r\n"), std::string::npos) << script;
    }
}

TEST_F(Nzmdec, FailuresAndWhatStaysOnDisk) {
    const std::string head = ScriptHead("S.NZM");
    // The script after a good header, when the run fails at the comment file or further on in the
    // set: there is no N line yet.
    const std::string toCmt = head + "USER=USER" + std::string(14, ' ') + "\r\nSAVER=PC98\r\nCMT=S.CMT\r\n";
    std::string badTable = Set();
    badTable[32 + 3 + 1] = 1;  // byte 1 of the table header
    std::string notASet = Set();
    notASet[5] = '2';
    std::string mismatch = Set();
    mismatch[32 + 3 + 3] = 4;  // says 4 frames, 3 follow
    std::string tooMany = Set() + std::string(176, '\0');
    struct Case {
        const char* what;
        std::string set;           // empty: no set file
        int createFault;           // nth file creation that fails, 0 none
        int exit;
        std::string message;
        std::string script;        // expected script, or "-" for none
        bool comment;              // the comment file exists
        bool pictures;             // S.000 exists
        int shortWrite = 0;        // nth DOS write that is cut short, 0 none
    };
    // File creations count in the order script, comment, pictures, so faults 1, 2 and 3 hit S.NZS,
    // S.CMT and S.000. The cuts follow the layout: 20 bytes end inside the 32-byte header, 34 keep
    // the text hi but lose its 1Ah, and 38 leave 3 bytes of the table header.
    const Case cases[] = {
        {"no set file", "", 0, 1, "ERROR! no nzm file\n", "-", false, false},
        {"script cannot be created", Set(), 1, 1, "ERROR! nzs file handle\n", "-", false, false},
        {"wrong magic", notASet, 0, 1, "ERROR! not NZMC01 file\n", head, false, false},
        {"not even a header", "NZM", 0, 1, "ERROR! not NZMC01 file\n", head, false, false},
        {"set ends inside the header", Set().substr(0, 20), 0, 1, kBroken, head, false, false},
        {"comment cannot be created", Set(), 2, 1, "ERROR! cmt file handle\n", toCmt, false, false},
        {"table header not supported", badTable, 0, 1, msg::kUnsupportedSet, toCmt, true, false},
        {"comment without its end", Set().substr(0, 34), 0, 1, kBroken, toCmt, true, false},
        {"set ends inside the table header", Set().substr(0, 38), 0, 1, kBroken, toCmt, true, false},
        {"set ends inside the records", Set().substr(0, Set().size() - 1), 0, 1, kBroken, toCmt, true, false},
        {"count byte disagrees with the records", mismatch, 0, 1, kBroken, toCmt, true, false},
        {"more records than the count byte", tooMany, 0, 1, kBroken, toCmt, true, false},
        // A missing picture: the other pieces are still written, but the run
        // neither closes with its message nor ends with status 0.
        {"a picture cannot be created", Set(), 3, 1, "ERROR!<cur file handle>\n", "", true, false},
        // Writes: one per picture; the comment file's (held until the run
        // has succeeded) and the script's come after them.
        {"a picture cannot be written whole", Set(), 0, 1, "ERROR!<cur file write>\n", "", true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Pieces of the previous case must go first, or the existence checks would see them
        // instead of this run's output.
        for (const char* name : {"S.NZM", "S.NZS", "S.CMT", "S.000", "S.001", "S.002"}) Remove(name);
        if (!c.set.empty()) Write("S.NZM", c.set);
        system->clearFaults();
        if (c.createFault) system->injectFault(pc98::DosFault::Create, c.createFault);
        if (c.shortWrite) system->injectFault(pc98::DosFault::ShortWrite, c.shortWrite);
        EXPECT_EQ(Run("NZMDEC S"), c.exit);
        EXPECT_EQ(out, kBanner + c.message);
        // An empty text here does not mean an empty script. It marks the runs that go on after a
        // failed picture, where the script must still list frame 0 although S.000 is missing.
        if (c.script == "-") {
            EXPECT_FALSE(Exists("S.NZS"));
        } else if (!c.script.empty()) {
            EXPECT_EQ(Read("S.NZS"), c.script);
        } else {
            EXPECT_NE(Read("S.NZS")->find("CUR(0)=S.000\r\n"), std::string::npos);
        }
        EXPECT_EQ(Exists("S.CMT"), c.comment);
        EXPECT_EQ(Exists("S.000"), c.pictures);
        if (c.shortWrite) {  // no half picture is left; the run went on
            EXPECT_EQ(Read("S.002"), frames[2].picture);
        }
    }
    system->clearFaults();
    // A set that bears the extension of a piece is refused, in lower case too, before it can be
    // overwritten. S.359 is refused although this set has three pictures: the name alone decides,
    // up to the last of 360 frames.
    for (const char* name : {"S.NZS", "S.cmt", "S.000", "S.359"}) {
        SCOPED_TRACE(name);
        Write(name, Set());
        EXPECT_EQ(Run(std::string("NZMDEC ") + name), 1);
        EXPECT_EQ(out, kBanner + "ERROR! nzm file has the name of an output file\n");
        EXPECT_EQ(Read(name), Set());
        Remove(name);
    }
    // A piece's name that leads to the set through a symbolic link (the set
    // has three pictures: S.000 to S.002).
    for (const char* piece : {"S.NZS", "S.CMT", "S.000", "S.002"}) {
        SCOPED_TRACE(piece);
        Remove(piece);
        Write("S.NZM", Set());
        std::filesystem::create_symlink("S.NZM", dir / piece);
        EXPECT_EQ(Run("NZMDEC S"), 1);
        EXPECT_EQ(out, kBanner + "ERROR! nzm file has the name of an output file\n");
        EXPECT_EQ(Read("S.NZM"), Set());
        // A link left here would get the next name refused for the wrong reason.
        Remove(piece);
    }
    // No picture of a set is named past .359: such a set is taken apart.
    for (const char* name : {"T.360", "T.1234", "T.12"}) {
        SCOPED_TRACE(name);
        Write(name, Set());
        EXPECT_EQ(Run(std::string("NZMDEC ") + name), 0) << out;
        EXPECT_EQ(Read(name), Set());
        EXPECT_EQ(Read("T.002"), frames[2].picture);
        Remove(name);
    }
    EXPECT_EQ(Run("NZMDEC"), 1);
    EXPECT_EQ(out, kBanner + "Usage :NZMDEC [filename.NZM]\n");
}

TEST_F(Nzmdec, AFailedRunReplacesNoPieceThatStood) {
    std::string badTable = Set();
    badTable[32 + 3 + 1] = 1;
    const struct {
        const char* what;
        std::string set;
    } cases[] = {
        {"set cut inside the records", Set().substr(0, 300)},
        {"set cut inside the table header", Set().substr(0, 38)},
        {"table header not supported", badTable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write("KEEP2.NZM", c.set);
        Write("KEEP2.NZS", "old script");
        Write("KEEP2.CMT", "old comment");
        Write("KEEP2.000", "old picture");
        EXPECT_EQ(Run("NZMDEC KEEP2.NZM"), 1);
        // The same kinds of failure leave a partial script and a comment file where none stood
        // before; here the old bytes must come through unchanged.
        EXPECT_EQ(Read("KEEP2.NZS"), "old script");
        EXPECT_EQ(Read("KEEP2.CMT"), "old comment");
        EXPECT_EQ(Read("KEEP2.000"), "old picture");
    }
    Write("KEEP2.NZM", Set());
    EXPECT_EQ(Run("NZMDEC KEEP2.NZM"), 0) << "a run that succeeds replaces them";
    EXPECT_EQ(Read("KEEP2.CMT"), "hi\x1A");
    EXPECT_EQ(Read("KEEP2.000"), frames[0].picture);
}

TEST_F(Nzmdec, APieceThroughASymbolicLinkIsWrittenWhereTheLinkLeads) {
    Write("S.NZM", Set());
    Write("KEPT/S.CMT", "old comment");
    std::filesystem::create_symlink("KEPT/S.CMT", dir / "S.CMT");
    std::filesystem::create_symlink("KEPT/NEW.000", dir / "S.000");  // leads to no file yet
    ASSERT_EQ(Run("NZMDEC S"), 0) << out;
    // A piece written aside and then renamed over the link would turn it into a plain file and
    // leave the file in KEPT as it was.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "S.CMT"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "S.000"));
    EXPECT_EQ(Read("KEPT/S.CMT"), "hi\x1A");
    EXPECT_EQ(Read("KEPT/NEW.000"), frames[0].picture);
}

}  // namespace
