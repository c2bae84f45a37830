// The script's kept lines in far memory: loading and key look-up.
#include <string>

#include "rt/rt.h"
#include "tests/rt/dos_fixture.h"
#include "tools/nzmmk/script.h"

namespace {

using ScriptTable = RtDos;

TEST_F(ScriptTable, LookupTakesTheFirstExactMatchUntrimmed) {
    WriteHostFile("S.NZS", "; a comment\r\nver=02\r\nCUR(10)=ten.cur\r\nCUR(1)=a.cur ; arrow\r\n"
                           "CUR(1)=second.cur\r\nVER=01 \r\nCURSOR=x\r\n");
    Run("", [&](int, char**) {
        KeyLineTable table;
        EXPECT_EQ(LoadScript("S.NZS", table), kScriptLoaded);
        EXPECT_EQ(table.count, 5);
        char value[64];
        EXPECT_EQ(LookupKey(table, "CUR(1)=", value, sizeof value), 1);
        EXPECT_EQ(std::string(value), "a.cur ; arrow");
        EXPECT_EQ(LookupKey(table, "VER=", value, sizeof value), 1);
        EXPECT_EQ(std::string(value), "01 ");
        EXPECT_EQ(LookupKey(table, "CUR(01)=", value, sizeof value), 0);
        EXPECT_EQ(LookupKey(table, "N=", value, sizeof value), 0);
        EXPECT_EQ(LookupKey(table, "CURSOR=", value, sizeof value), 0);   // not a kept line
        // A key that is not "NAME=" is a plain prefix of the line.
        EXPECT_EQ(LookupKey(table, "CUR(1", value, sizeof value), 1);
        EXPECT_EQ(std::string(value), "0)=ten.cur");

        char small[4];
        EXPECT_EQ(LookupKey(table, "CUR(10)=", small, sizeof small), 1);
        EXPECT_EQ(std::string(small), "ten");
        return 0;
    });
}

// Enough lines to fill several chunks and table batches; each key finds its
// own line and an earlier line always wins over a later one.
TEST_F(ScriptTable, EveryLineOfALargeScriptIsFound) {
    constexpr int kLines = 4000;
    std::string script;
    for (int i = 0; i < kLines; ++i) script += "CUR(" + std::to_string(i) + ")=picture" + std::to_string(i) + "\r\n";
    script += "CUR(7)=late\r\nN=9\r\n";
    WriteHostFile("BIG.NZS", script);
    Run("", [&](int, char**) {
        KeyLineTable table;
        EXPECT_EQ(LoadScript("BIG.NZS", table), kScriptLoaded);
        EXPECT_EQ(table.count, kLines + 2);
        char key[24], value[64];
        for (int i = 0; i < kLines; ++i) {
            rt::snprintf(key, sizeof key, "CUR(%d)=", i);
            if (LookupKey(table, key, value, sizeof value) != 1 || value != "picture" + std::to_string(i)) {
                ADD_FAILURE() << key << " gave " << value;
                break;
            }
        }
        EXPECT_EQ(LookupKey(table, "N=", value, sizeof value), 1);
        EXPECT_EQ(std::string(value), "9");
        EXPECT_EQ(LookupKey(table, "CUR(4000)=", value, sizeof value), 0);
        return 0;
    });
}

}  // namespace
