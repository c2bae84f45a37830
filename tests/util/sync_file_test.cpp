// Options VD and V4: .SNC files into the driver's two sync tables.
#include <cstring>

#include "common/private_function.h"
#include "tests/util/nzmut_fixture.h"

namespace nzmut_test {
namespace {

using SyncFile = NzmutTest;

// In file order: index i names both the number at that place in a .SNC file and the table entry it
// goes to, so the three must stay in step.
const char* const kNames[19] = {"I", "S", "D", "F", "CR", "HS", "HFP", "HBP", "VS", "VFP",
                                "VBP", "LF", "P", "ZR", "L/R", "SAD1", "SL1", "IM1", "DAD1"};

// Builds the text a successful load prints; v needs at least 19 entries. A CR of 38 gives "<CR  >
// is <38>".
std::string ListingOf(const std::vector<unsigned>& v) {
    std::string s = "GDC SYNCコマンド設定\n";
    char line[40];
    for (int i = 0; i < 19; ++i) {
        std::snprintf(line, sizeof line, "<%-4s> is <%u>\n", kNames[i], v[i]);
        s += line;
    }
    return s + "ＯＫ！\n";
}

// Copies the 19 entries out, so a table taken before a run can be compared with the one after it.
std::vector<unsigned> Table(const LeField<uint16_t>* t) {
    std::vector<unsigned> v;
    for (int i = 0; i < 19; ++i) v.push_back(t[i].get());
    return v;
}

TEST_F(SyncFile, StartValuesLoadUnchanged) {
    Install();
    WriteFile("START.SNC", "0,0,1,1,38,3,4,3,8,7,16,409,40,0,0,0,409,0,0");
    std::vector<unsigned> start = {0, 0, 1, 1, 38, 3, 4, 3, 8, 7, 16, 409, 40, 0, 0, 0, 409, 0, 0};
    EXPECT_EQ(Run("NZMUT /V4START"), 0);
    EXPECT_EQ(out_, kHead + " 1:/V4START\n" + ListingOf(start));
    EXPECT_EQ(Table(Work().sync409), start);
}

TEST_F(SyncFile, VDAndV4FillBothTablesAndTheDisplayFollows) {
    Install();
    // White space before numbers is skipped; a line end and text after the 19th are ignored.
    WriteFile("T.TXT", "0, 0,1,1,38,\t3,4,3,8,7,20,405,40,0,0,0,405,0,0\r\nmore text");
    std::vector<unsigned> want = {0, 0, 1, 1, 38, 3, 4, 3, 8, 7, 20, 405, 40, 0, 0, 0, 405, 0, 0};
    EXPECT_EQ(Run("NZMUT /VdT.TXT /V4T.TXT"), 0);
    EXPECT_EQ(out_, kHead + " 1:/VdT.TXT\n" + ListingOf(want) + " 2:/V4T.TXT\n" + ListingOf(want));
    EXPECT_EQ(Table(Work().sync400), want);
    EXPECT_EQ(Table(Work().sync409), want);
    // Filling the tables is half the job: switching with /M5++ must give the display the 405 lines
    // from the file.
    ASSERT_EQ(Run("NZMUT /M5++"), 0);
    EXPECT_EQ(system_->machine().displayLines(), 405);
}

TEST_F(SyncFile, RefusedFilesLeaveTheTableAsItWas) {
    struct Case {
        const char* content;
        std::string tail;
    } cases[] = {
        {"0,0,1,1,38,3,4,3,8,7,16,409,40,0,0,0,409,0", "パラメーターは19個必要です.\n"},
        {"", "パラメーターは19個必要です.\n"},
        {"abc", "パラメーターは19個必要です.\n"},
        {"0,0,1,1,38,3,4,0,8,7,16,409,40,0,0,0,409,0,0", "para over <HBP> is <0-63>\n"},
        {"0,0,1,1,255,3,4,3,8,7,16,409,40,0,0,0,409,0,0", "para over <CR> is <0-254>\n"},
        {"0,0,1,1,38,3,4,3,8,7,16,409,40,0,0,65536,409,0,0", "para over <SAD1> is <0-65535>\n"},
        {"2,0,1,1,38,3,4,3,8,7,16,1024,40,0,0,0,409,0,0", "para over <I> is <0-1>\n"},
        {"0,0,1,1,38,3,4,3,8,7,16,409,40,0,0,0,409,0,2", "para over <DAD1> is <0-1>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        system_.reset();
        Install();
        WriteFile("BAD.SNC", c.content);
        std::vector<unsigned> before = Table(Work().sync400);
        // /M2+ stands behind the bad file to show that a failed load ends the line.
        EXPECT_EQ(Run("NZMUT /VDBAD /M2+"), 1);
        EXPECT_EQ(out_, kHead + " 1:/VDBAD\nGDC SYNCコマンド設定\n" + c.tail);
        EXPECT_EQ(Table(Work().sync400), before);
        EXPECT_FALSE(Work().functionFlags & kFlagWrapAround);
    }
}

TEST_F(SyncFile, MissingFileAndOtherThirdCharacters) {
    Install();
    EXPECT_EQ(Run("NZMUT /V4NONE"), 1);
    EXPECT_EQ(out_, kHead + " 1:/V4NONE\nファイルNONE.SNCがオープンできませんでした.\n");
    // Neither X nor a missing third character picks a table, so the absent NONE.SNC is no error
    // and the run ends with 0.
    EXPECT_EQ(Run("NZMUT /VXNONE /V"), 0);
    EXPECT_EQ(out_, kHead + " 1:/VXNONE\n 2:/V\n");
}

TEST_F(SyncFile, VMRunsTheEditorAndGoesOn) {
    Install();
    system_->machine().queueKey(0x00, true);  // ESC leaves the editor
    system_->machine().queueKey(0x00, false);
    EXPECT_EQ(Run("NZMUT /VMNEW /M2+"), 0);
    // The first echo is 10 characters long, so with a silent editor the second would start at +10;
    // past +11 at least two characters lie between.
    EXPECT_GT(out_.find(" 2:/M2+\n"), out_.find(" 1:/VMNEW\n") + 11) << "the editor showed nothing";
    EXPECT_TRUE(Work().functionFlags & kFlagWrapAround);
}

}  // namespace
}  // namespace nzmut_test
