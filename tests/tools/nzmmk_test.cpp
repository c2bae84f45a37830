// nzmmk end to end: scripts against the exact set bytes and console output.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/messages.h"
#include "tests/tools/tool_fixture.h"

namespace {

// Compiles small scripts with NZMMK and compares the exit code, the console text and the whole set
// file with bytes built by the fixture's helpers. SetUp lays out the pictures and the USER
// variable that a script without those keys falls back on. The refused scripts show the order of a
// run: VER is judged first, then N, then the pictures, then the comment file. A missing comment
// file is special, as it leaves a bare header where no earlier set stood.
const std::string kBanner = "NZMMK version 0.01a by T,K with Kobaru\n";

class Nzmmk : public ToolTest {
protected:
    void SetUp() override {
        // The base goes first, since it makes the folder and the machine that the lines below use.
        ToolTest::SetUp();
        Write("A.CUR", PictureBytes(0));
        Write("B.CUR", PictureBytes(1));
        Write("noname00.cur", PictureBytes(2));
        Write("noname01.cur", PictureBytes(3));
        // 300 bytes, 44 more than a picture, with a tail of 07h that must not get into a set.
        Write("LONG.CUR", PictureBytes(1) + std::string(44, '\x07'));
        system->setEnv("USER", "tester");
    }
    std::string Compiled() const { return kBanner + msg::kCompiled; }
    // For faults in the VER and N lines. Picture, comment and file errors print their own text
    // right after the banner, without this lead.
    std::string Refused(const std::string& why) const { return kBanner + msg::kCannotCompile + why; }
};

TEST_F(Nzmmk, MinimalScriptTakesEveryDefault) {
    Write("TEST.NZS", "VER=01\r\nN=1\r\n");
    ASSERT_EQ(Run("NZMMK TEST"), 0);
    // NEXT is a step from the frame: frame 0 plus the default step 1 is frame 1, which a set of
    // one frame does not have. This is a warning and not a failure, so the exit code stays 0 and
    // the set is written.
    EXPECT_EQ(out, kBanner + "WARNING! NEXT(0)=1 leaves the set\n" + msg::kCompiled);
    EXPECT_EQ(Read("TEST.NZM"),
              SetBytes(HeaderBytes("PC98", "tester"), kDefaultCommentBytes, {{PictureBytes(2)}}));
}

using NzmmkWithoutUser = ToolTest;

TEST_F(NzmmkWithoutUser, UserFallsBackToItsOwnText) {
    // This test uses the plain fixture, so it has to write the default picture itself, and it
    // leaves USER unset.
    Write("noname00.cur", PictureBytes(2));
    Write("T.NZS", "VER=01\r\nN=1\r\nNEXT(0)=0\r\n");
    ASSERT_EQ(Run("NZMMK T.NZS"), 0);
    EXPECT_EQ(Read("T.NZM"), SetBytes(HeaderBytes("PC98", msg::kNoUser), kDefaultCommentBytes,
                                      {{PictureBytes(2), 1, 0, 0, 0}}));
}

TEST_F(Nzmmk, ScriptRules) {
    // The semicolon and 1028 letters make a line of exactly 1029 characters, so the N=1 joined to
    // it is read as the next line.
    const std::string longComment = ";" + std::string(1028, 'x');
    struct Case {
        const char* what;
        std::string script;
        std::string output;             // name of the set written
        std::string header;
        std::vector<FrameSpec> frames;
    };
    const std::string pc98 = HeaderBytes("PC98", "tester");
    // Numbers are read from the front and kept in 16 bits: 7x gives 7, and 65537, which is 65536 +
    // 1, gives 1 for HOT_Y as well as for N. Keys must match exactly, so CUR(01) does not name
    // frame 1, which then takes noname01.cur, the bytes of PictureBytes(3).
    const Case cases[] = {
        {"first line of a key counts", "VER=01\r\nN=2\r\nCUR(0)=A.CUR\r\nCUR(0)=B.CUR\r\nCUR(1)=B.CUR\r\nNEXT(1)=-1\r\n",
         "S.NZM", pc98, {{PictureBytes(0)}, {PictureBytes(1), 1, 0, 0, -1}}},
        {"keys in another case act as absent; bare LF", "VER=01\nN=1\ncur(0)=A.CUR\nNEXT(0)=0\n",
         "S.NZM", pc98, {{PictureBytes(2), 1, 0, 0, 0}}},
        {"numbers", "VER=01\r\nN=1\r\nDELAY(0)= -5\r\nHOT_X(0)=7x\r\nHOT_Y(0)=65537\r\nNEXT(0)=0\r\n",
         "S.NZM", pc98, {{PictureBytes(2), -5, 7, 1, 0}}},
        {"N with trailing text; keys past N and with leading zeros unused",
         "VER=01\r\nN=2abc\r\nCUR(01)=A.CUR\r\nCUR(2)=A.CUR\r\nNEXT(5)=9\r\nNEXT(1)=-1\r\n",
         "S.NZM", pc98, {{PictureBytes(2)}, {PictureBytes(3), 1, 0, 0, -1}}},
        {"N in its low 16 bits", "VER=01\r\nN=65537\r\nNEXT(0)=0\r\n", "S.NZM", pc98,
         {{PictureBytes(2), 1, 0, 0, 0}}},
        {"comments, empty and unknown lines", "; VER=02\r\n\r\nXYZ=1\r\nVER=01\r\nN=1\r\nNEXT(0)=0\r\n",
         "S.NZM", pc98, {{PictureBytes(2), 1, 0, 0, 0}}},
        {"a line cut at 1029 characters goes on as the next",
         longComment + "N=1\r\nVER=01\r\nNEXT(0)=0\r\n", "S.NZM", pc98, {{PictureBytes(2), 1, 0, 0, 0}}},
        {"output name gets its extension", "VER=01\r\nN=1\r\nFILENAME=OUT\r\nNEXT(0)=0\r\n",
         "OUT.NZM", pc98, {{PictureBytes(2), 1, 0, 0, 0}}},
        {"output name with its own extension", "VER=01\r\nN=1\r\nFILENAME=OUT.BIN\r\nNEXT(0)=0\r\n",
         "OUT.BIN", pc98, {{PictureBytes(2), 1, 0, 0, 0}}},
        {"a longer picture file gives its first 256 bytes", "VER=01\r\nN=1\r\nCUR(0)=LONG.CUR\r\nNEXT(0)=0\r\n",
         "S.NZM", pc98, {{PictureBytes(1), 1, 0, 0, 0}}},
        {"SAVER and USER keys", "VER=01\r\nN=1\r\nSAVER=AB\r\nUSER=me\r\nNEXT(0)=0\r\n", "S.NZM",
         HeaderBytes("AB", "me"), {{PictureBytes(2), 1, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("S.NZS", c.script);
        ASSERT_EQ(Run("NZMMK S"), 0) << out;
        // No warning is expected, so the last frame of each script needs a NEXT that stays inside
        // the set: -1 for frame 1 of 2, or 0 for a single frame.
        EXPECT_EQ(out, Compiled());
        EXPECT_EQ(Read(c.output), SetBytes(c.header, kDefaultCommentBytes, c.frames));
        // Without this, a later run that wrote nothing could pass on the set of an earlier case.
        Remove(c.output);
    }
}

TEST_F(Nzmmk, RefusedScriptsLeaveNoSet) {
    struct Case { const char* what; std::string script; std::string output; };
    const std::string noCur = "ERROR!<no cur file>\n";
    Write("SHORT.CUR", PictureBytes(0).substr(0, 255));
    // The comment of 1030 characters is cut after 1029, and the next line then reads xN=1 and not
    // N=1, so N counts as absent. In the untrimmed row the blank, the semicolon and the word arrow
    // belong to the file name, and no such file exists.
    const Case cases[] = {
        {"VER absent", "N=1\r\n", Refused("<macro \"VER=[n]>\"\n")},
        {"VER in lower case", "ver=01\r\nN=1\r\n", Refused("<macro \"VER=[n]>\"\n")},
        {"VER=1", "VER=1\r\nN=1\r\n", Refused(msg::kUnsupportedVersion)},
        {"VER=01 with a blank", "VER=01 \r\nN=1\r\n", Refused(msg::kUnsupportedVersion)},
        {"N absent", "VER=01\r\n", Refused("<macro \"N=[n]>\"\n")},
        {"Ctrl-Z ends the script", "VER=01\r\n\x1AN=1\r\n", Refused("<macro \"N=[n]>\"\n")},
        {"a line over 1029 characters", ";" + std::string(1029, 'x') + "N=1\r\nVER=01\r\n",
         Refused("<macro \"N=[n]>\"\n")},
        {"N=0", "VER=01\r\nN=0\r\n", Refused("<macro \"N=[1-360]>\"\n")},
        {"N=-3", "VER=01\r\nN=-3\r\n", Refused("<macro \"N=[1-360]>\"\n")},
        {"N=361", "VER=01\r\nN=361\r\n", Refused("<macro \"N=[1-360]>\"\n")},
        {"N=abc", "VER=01\r\nN=abc\r\n", Refused("<macro \"N=[1-360]>\"\n")},
        {"value kept untrimmed", "VER=01\r\nN=1\r\nCUR(0)=A.CUR ; arrow\r\n", kBanner + noCur},
        {"leading zeros do not name a frame", "VER=01\r\nN=3\r\nCUR(02)=A.CUR\r\n", kBanner + noCur},
        {"short picture", "VER=01\r\nN=1\r\nCUR(0)=SHORT.CUR\r\n", kBanner + "ERROR!<cur file read>\n"},
        // Several faults: the first step that fails decides the message.
        {"bad VER before a missing N", "N=0\r\nVER=02\r\n", Refused(msg::kUnsupportedVersion)},
        {"bad N before missing pictures", "VER=01\r\nN=400\r\nCUR(0)=NONE.CUR\r\n",
         Refused("<macro \"N=[1-360]>\"\n")},
        {"a missing picture before a missing comment",
         "VER=01\r\nN=1\r\nCMT=NONE.CMT\r\nCUR(0)=NONE.CUR\r\n", kBanner + noCur},
        {"missing picture of frame 3 of 5",
         "VER=01\r\nN=5\r\nCUR(0)=A.CUR\r\nCUR(1)=A.CUR\r\nCUR(2)=A.CUR\r\nCUR(3)=NONE.CUR\r\nCUR(4)=A.CUR\r\n",
         kBanner + noCur},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("S.NZS", c.script);
        EXPECT_EQ(Run("NZMMK S"), 1);
        EXPECT_EQ(out, c.output);
        EXPECT_FALSE(Exists("S.NZM"));
    }
}

TEST_F(Nzmmk, CommentFiles) {
    struct Case { const char* what; std::string comment; int exit; std::string message; std::string inSet; };
    // The last row's literal is split because a hex escape takes in all hex digits that follow,
    // and b is one of them. A missing 1Ah is added, but bytes after a 1Ah are refused and not cut
    // off.
    const Case cases[] = {
        {"copied as it is", "\x83\x65\x83\x58\x83\x67 ok\r\n\x1A", 0, msg::kCompiled,
         "\x83\x65\x83\x58\x83\x67 ok\r\n\x1A"},
        {"only the end byte", "\x1A", 0, msg::kCompiled, "\x1A"},
        {"the end byte is added", "plain text\r\n", 0, msg::kCompiled, "plain text\r\n\x1A"},
        {"bytes after the end byte", "a\x1A" "b", 1, "ERROR! cmt file format\n", ""},
    };
    Write("S.NZS", "VER=01\r\nN=1\r\nCMT=NOTE.CMT\r\nNEXT(0)=0\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("NOTE.CMT", c.comment);
        EXPECT_EQ(Run("NZMMK S"), c.exit);
        EXPECT_EQ(out, kBanner + c.message);
        if (c.exit == 0) {
            EXPECT_EQ(Read("S.NZM"), SetBytes(HeaderBytes("PC98", "tester"), c.inSet,
                                              {{PictureBytes(2), 1, 0, 0, 0}}));
        } else {
            EXPECT_FALSE(Exists("S.NZM"));
        }
        Remove("S.NZM");
    }
    Remove("NOTE.CMT");
    EXPECT_EQ(Run("NZMMK S"), 1);
    EXPECT_EQ(out, kBanner + "ERROR! cmt file handle\n");
    // Unlike a comment of bad form, which leaves no file, a missing one leaves the header: the set
    // is begun before the comment is opened.
    EXPECT_EQ(Read("S.NZM"), HeaderBytes("PC98", "tester"));
    // The header is left only where no set stood: an earlier set stays whole.
    Write("S.NZM", "an earlier set");
    EXPECT_EQ(Run("NZMMK S"), 1);
    EXPECT_EQ(out, kBanner + "ERROR! cmt file handle\n");
    EXPECT_EQ(Read("S.NZM"), "an earlier set");
}

// The new set is written under a name DOS makes up (00000001 is the first
// on a fresh drive) until it is whole.  A comment file of that name that is
// not there must not be read from the half-written set itself.
TEST_F(Nzmmk, MissingCommentNamedLikeTheNewSetsTemporaryFile) {
    Write("S.NZS", "VER=01\r\nN=1\r\nCMT=00000001\r\nNEXT(0)=0\r\n");
    EXPECT_EQ(Run("NZMMK S"), 1);
    EXPECT_EQ(out, kBanner + "ERROR! cmt file handle\n");
    EXPECT_EQ(Read("S.NZM"), HeaderBytes("PC98", "tester"));
    // The temporary name must be gone too; the header stands under S.NZM instead.
    EXPECT_FALSE(Exists("00000001"));
}

TEST_F(Nzmmk, OutputNeverOverwritesAnInput) {
    const std::string script = "VER=01\r\nN=1\r\nCUR(0)=A.CUR\r\nCMT=NOTE.CMT\r\nNEXT(0)=0\r\n";
    Write("NOTE.CMT", "note\x1A");
    // Other names of the same files: symbolic links on the drive.
    std::filesystem::create_directories(dir / "SUB");
    std::filesystem::create_symlink("NOTE.CMT", dir / "OUT.NZM");
    // The target starts from the link's own folder, so ../A.CUR is the picture in the drive's
    // root. LINKDIR\PIC.NZM below passes through two links, to SUB and then to A.CUR. HARD.NZM is
    // a second, equal name of NOTE.CMT with no link to follow, so comparing resolved paths would
    // not be enough.
    std::filesystem::create_symlink("../A.CUR", dir / "SUB" / "PIC.NZM");
    std::filesystem::create_symlink("SUB", dir / "LINKDIR");
    std::filesystem::create_hard_link(dir / "NOTE.CMT", dir / "HARD.NZM");
    // The same files under other names DOS resolves to them.
    for (const char* name : {"S.NZS", "s.nzs", "a.cur", "NOTE.CMT", "A:S.NZS", ".\\a.cur", "A:\\NOTE.CMT",
                             "/s.nzs", "X\\..\\S.NZS", "OUT.NZM", "sub\\pic.nzm", "LINKDIR\\PIC.NZM", "HARD.NZM"}) {
        SCOPED_TRACE(name);
        Write("S.NZS", script + "FILENAME=" + name + "\r\n");
        EXPECT_EQ(Run("NZMMK S"), 1);
        EXPECT_EQ(out, kBanner + "ERROR! nzm file is an input file\n");
        EXPECT_EQ(Read("A.CUR"), PictureBytes(0));
        EXPECT_EQ(Read("NOTE.CMT"), "note\x1A");
        EXPECT_EQ(Read("S.NZS"), script + "FILENAME=" + name + "\r\n");
    }
}

TEST_F(Nzmmk, AtMostTenThousandKeptLines) {
    std::string script = "VER=01\r\nN=1\r\nNEXT(0)=0\r\n";
    // Three lines are kept already, so counting from 3 to 9999 brings the total to 10000, the most
    // allowed. DELAY(7) lies past N=1 and sets nothing, yet its lines count.
    for (int i = 3; i < 10000; ++i) script += "DELAY(7)=1\r\n";
    script += "; comments, empty lines and unknown lines do not count\r\n\r\nX=1\r\n";
    Write("S.NZS", script);
    EXPECT_EQ(Run("NZMMK S"), 0) << out;
    Remove("S.NZM");
    Write("S.NZS", script + "delay(7)=1\r\n");
    EXPECT_EQ(Run("NZMMK S"), 1);
    EXPECT_EQ(out, kBanner + "ERROR! no nzs file\n");
    EXPECT_FALSE(Exists("S.NZM"));
}

TEST_F(Nzmmk, CommandLineAndSystemFailures) {
    EXPECT_EQ(Run("NZMMK"), 1);
    EXPECT_EQ(out, kBanner + "Usage :NZMMK [filename.NZS]\n");
    EXPECT_EQ(Run("NZMMK NONE"), 1);
    EXPECT_EQ(out, kBanner + "ERROR! no nzs file\n");

    Write("S.NZS", "VER=01\r\nN=1\r\nNEXT(0)=0\r\n");
    // The first file a run creates is the new set, so this fault stops it before any output is on
    // disk.
    system->injectFault(pc98::DosFault::Create, 1);
    EXPECT_EQ(Run("NZMMK S"), 1);
    EXPECT_EQ(out, kBanner + "ERROR! nzm file handle\n");
    EXPECT_FALSE(Exists("S.NZM"));

    system->clearFaults();
    system->injectFault(pc98::DosFault::ShortWrite, 1);
    EXPECT_EQ(Run("NZMMK S"), 1);
    EXPECT_EQ(out, kBanner + "ERROR! nzm file write\n");
    system->clearFaults();

    // A folder of the output's name cannot be written over.
    std::filesystem::create_directories(dir / "S.NZM");
    // Counted with the folder in place, as folders are not included; the same count after the run
    // means that it left no temporary file.
    int files = FileCount();
    EXPECT_EQ(Run("NZMMK S"), 1);
    EXPECT_EQ(out, kBanner + "ERROR! nzm file handle\n");
    EXPECT_EQ(FileCount(), files);
}

TEST_F(Nzmmk, NoMemoryForLinesOrFramesStopsBeforeAnyOutput) {
    Write("S.NZS", "VER=01\r\nN=1\r\nNEXT(0)=0\r\n");
    // Fails the first, second and third memory request in turn; each must end with the same
    // message and no set.
    for (int nth = 1; nth <= 3; ++nth) {
        SCOPED_TRACE(nth);
        system->clearFaults();
        system->injectFault(pc98::DosFault::Allocate, nth);
        EXPECT_EQ(Run("NZMMK S"), 1);
        EXPECT_EQ(out, kBanner + "ERROR! not enough memory\n");
        EXPECT_FALSE(Exists("S.NZM"));
    }
    system->clearFaults();
}

}  // namespace
