// The sync parameter editor end to end: keys typed at the EDIT program on a
// booted machine, the saved file's bytes, the text screen and the display.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/editor/editor_machine.h"

namespace {

using namespace editor_test;

constexpr uint8_t kAnyKey = 0x10;   // 'q': no command in the main loop
// The 19 values in row order, starting on screen row 3: LF, the twelfth, stands on row 14. The
// saved file ends without a line break.
const std::string kDefaults = "0,0,1,1,38,3,4,3,8,7,25,400,40,0,0,0,400,0,0";

// The screen rows at the first console write that finds `marker` on screen.
struct ScreenAt {
    explicit ScreenAt(std::string text, int onRow = -1) : marker(std::move(text)), row(onRow) {}
    std::string marker;
    int row;
    bool taken = false;
    std::vector<std::string> rows;
    int displayLines = 0;

    void watch(EditorMachine& m) {
        // Keeps a callback already installed working, so several watchers can share one machine.
        // The lambda holds this, so the watcher must stay in place until the run is over.
        auto previous = m.onWrite;
        m.onWrite = [this, &m, previous](const std::string& s) {
            if (previous) previous(s);
            if (taken) return;
            // The whole screen is searched rather than the written text, because a message may
            // reach the console in several writes. The first match freezes the rows; later writes
            // return at taken.
            for (int r = 0; r < 25; ++r) {
                if ((row >= 0 && r != row) || m.row(r).find(marker) == std::string::npos) continue;
                taken = true;
                for (int i = 0; i < 25; ++i) rows.push_back(m.row(i));
                displayLines = m.machine().displayLines();
                return;
            }
        };
    }
    int rowOf(const std::string& text) const {
        for (size_t r = 0; r < rows.size(); ++r) {
            if (rows[r].find(text) != std::string::npos) return int(r);
        }
        return -1;
    }
};

// Return on the selected row, the old value deleted, digits typed, Return.
void Edit(EditorMachine& m, const std::string& digits) {
    // The main loop must be waiting for a command. Six deletions clear even the longest value,
    // 65535, and DEL at the end of the text does nothing, so shorter values need no other count.
    m.press(kReturn);
    m.press(kDel, 6);
    m.type(digits);
    m.press(kReturn);
}

// The two start messages of a new file without the palette keeper.
void PassStartMessages(EditorMachine& m) { m.press(kAnyKey, 2); }

void SaveNew(EditorMachine& m) {
    // One key answers the saved message. If a file of that name existed, the overwrite question
    // would come first and take this key instead.
    m.press(kScanS);
    m.press(kAnyKey);
}

void SaveOver(EditorMachine& m) {
    m.press(kScanS);
    m.press(kReturn);
    m.press(kAnyKey);
}

// Moves are relative to the first parameter: 11 down is LF, 5 more is the seventeenth value, and 6
// up from there is the eleventh. These three are the ones that differ from the defaults in the
// saved line.
TEST(SyncEditor, NewFileIsEditedAndSavedWithoutAsking) {
    EditorMachine m;
    ScreenAt saved("セーブしたよ");
    saved.watch(m);
    PassStartMessages(m);
    m.press(kDown, 11);
    Edit(m, "409");
    m.press(kDown, 5);
    Edit(m, "409");
    m.press(kUp, 6);
    Edit(m, "16");
    SaveNew(m);
    m.press(kEsc);
    ASSERT_EQ(m.run("EDIT NEW"), 0);

    EXPECT_EQ(m.readFile("NEW.SNC"), "0,0,1,1,38,3,4,3,8,7,16,409,40,0,0,0,409,0,0");
    std::string out = m.console();
    EXPECT_NE(out.find("新規作成します.[hit any key]\n"), std::string::npos);
    EXPECT_NE(out.find("画面を保存出来ませんでした 常駐パレットがありません.\n"), std::string::npos);
    EXPECT_EQ(out.find("もう既にファイルがあるよ"), std::string::npos);
    ASSERT_TRUE(saved.taken);
    EXPECT_EQ(saved.rowOf("セーブしたよ.[hit any key]"), 23);
    // Taken while the editor still ran: the 409 entered before the save is on the display, and
    // leaving the editor brings back 400.
    EXPECT_EQ(saved.displayLines, 409);
    EXPECT_EQ(saved.rows[1], "           file name>NEW.SNC");
    EXPECT_EQ(saved.rows[14].substr(0, 28), "        [LF  ][0-1023]  =409");
    EXPECT_EQ(m.machine().displayLines(), 400);
    EXPECT_EQ(m.row(13), std::string(22, ' ') + "また会おうね！ばいばい(;_;)/~~~");
}

// A parameter row up to the help box: label, the "=" at column 24, value.
std::string ParameterRow(const std::string& left, const std::string& value) {
    // left must not exceed 24 characters nor value 15, as the subtractions are unsigned. The label
    // of row 3 has 19, so five blanks follow, then = and 0, then 14 blanks up to column 40.
    std::string row = left + std::string(24 - left.size(), ' ') + "=" + value;
    return row + std::string(40 - row.size(), ' ');
}

TEST(SyncEditor, ScreenShowsTitleParametersGroupsAndHelp) {
    EditorMachine m;
    // The same border also stands on row 3, where it could match before the box below it is
    // complete; row 20 is the box's last line.
    ScreenAt shown("+-------------------------------------+", 20);
    shown.watch(m);
    m.writeFile("A.SNC", kDefaults);
    m.press(kAnyKey);
    m.press(kEsc);
    ASSERT_EQ(m.run("EDIT A"), 0);
    ASSERT_TRUE(shown.taken);
    const auto& r = shown.rows;
    EXPECT_EQ(r[0], "       NZMUT version 0.04F by T,K with Kobaru  Grphic GDC SYNCコマンド設定");
    EXPECT_EQ(r[1], "           file name>A.SNC");
    EXPECT_EQ(r[2], "");
    struct Row {
        int row;
        std::string left, value;
    };
    const Row rows[] = {
        {3, "SYNC    [I   ][0-1]", "0"},      {7, "        [CR  ][0-254]", "38"},
        {10, "        [HBP ][1-63]", "3"},    {14, "        [LF  ][0-1023]", "400"},
        {15, "PITCH   [P   ][0-511]", "40"},  {16, "ZOOM    [ZR  ][0-15]", "0"},
        {17, "CSRFORM [L/R ][0-31]", "0"},   {18, "SCROLL  [SAD1][0-65535]", "0"},
    };
    // Columns 0 to 39 hold ASCII here, so cutting the UTF-8 text by bytes hits the right column;
    // the Japanese text begins further right.
    for (const Row& x : rows) EXPECT_EQ(r[size_t(x.row)].substr(0, 40), ParameterRow(x.left, x.value)) << x.row;
    EXPECT_EQ(r[21], "        [DAD1][0-1]     =0");
    EXPECT_EQ(r[3].substr(40), "+-------------------------------------+");
    EXPECT_EQ(r[5].substr(40), "|   ↑↓  :カーソル移動               |");
    EXPECT_EQ(r[13].substr(40), "| スペース:グラフィックのON/OFF       |");
    EXPECT_EQ(r[20].substr(40), "+-------------------------------------+");
}

// CR decides the result: it goes from 38 to 40, back to 38 with the defaults and to 40 again by
// the second undo. HS ends at 3 because its own edit was undone before.
TEST(SyncEditor, UndoTakesBackOnlyTheLastEditAndDefaultsCanBeUndone) {
    EditorMachine m;
    m.writeFile("U.SNC", kDefaults);
    m.press(kAnyKey);                  // no palette keeper
    m.press(kDown, 4);
    Edit(m, "40");                     // CR
    m.press(kDown);
    Edit(m, "5");                      // HS
    m.press(kScanU);                   // HS back to 3, CR stays 40
    m.press(kScanX);                   // everything to the defaults ...
    m.press(kScanU);                   // ... and back
    SaveOver(m);
    m.press(kEsc);
    ASSERT_EQ(m.run("EDIT U.SNC"), 0);
    EXPECT_EQ(m.readFile("U.SNC"), "0,0,1,1,40,3,4,3,8,7,25,400,40,0,0,0,400,0,0");
}

// A refused value leaves the cursor on SAD1, so the next Edit needs no move. 65536 is one above
// the maximum and -1 is refused the same way, each with a message that takes a key; 65535 goes in.
// Eight rows up is HBP, where 0 is accepted below the minimum.
TEST(SyncEditor, TypedValuesAreCheckedAgainstTheMaximumOnly) {
    EditorMachine m;
    ScreenAt overflow("オーバーフロウしてるよ");
    overflow.watch(m);
    PassStartMessages(m);
    m.press(kDown, 15);                // SAD1
    Edit(m, "65536");
    m.press(kAnyKey);
    Edit(m, "-1");
    m.press(kAnyKey);
    Edit(m, "65535");
    m.press(kUp, 8);                   // HBP: its minimum 1 is not checked here
    Edit(m, "0");
    m.press(kDown);                    // VS
    Edit(m, "x");                      // no digits: 0
    SaveNew(m);
    m.press(kEsc);
    ASSERT_EQ(m.run("EDIT O"), 0);
    EXPECT_EQ(m.readFile("O.SNC"), "0,0,1,1,38,3,4,0,0,7,25,400,40,0,0,65535,400,0,0");
    ASSERT_TRUE(overflow.taken);
    EXPECT_EQ(overflow.rows[22], "オーバーフロウしてるよ(T_T)[hit any key]");
    std::string out = m.console();
    size_t first = out.find("オーバーフロウ");
    ASSERT_NE(first, std::string::npos);
    size_t second = out.find("オーバーフロウ", first + 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(out.find("オーバーフロウ", second + 1), std::string::npos);
}

TEST(SyncEditor, EscapeDoesNotCancelAnEdit) {
    EditorMachine m;
    PassStartMessages(m);
    m.press(kReturn);
    // One DEL is enough for the value 0, and the 1 typed in its place reaches the file.
    m.press(kDel);
    m.type("1");
    m.press(kEsc);                     // ends the input, keeps the value
    SaveNew(m);
    m.press(kEsc);
    ASSERT_EQ(m.run("EDIT E"), 0);
    EXPECT_EQ(m.readFile("E.SNC"), "1,0,1,1,38,3,4,3,8,7,25,400,40,0,0,0,400,0,0");
}

// Five values are given: the first four are kept, 300 exceeds the 254 allowed for CR and becomes
// 38, and the 14 absent ones are filled in. L reads the file again, so HS is 3 and not 9 in the
// saved line.
TEST(SyncEditor, ShortAndOutOfRangeFilesTakeDefaults) {
    EditorMachine m;
    ScreenAt loaded("ロードしたよ");
    loaded.watch(m);
    m.writeFile("S.SNC", "1,1,0,0,300\r\n");           // CR above its maximum
    m.press(kAnyKey);                                  // no palette keeper
    m.press(kDown, 5);
    Edit(m, "9");                                      // HS, then thrown away by L
    m.press(kScanL);
    m.press(kAnyKey);
    m.press(kScanF);                                   // save under another name
    // Five deletions for S.SNC; the extension is added to OUT. That file does not exist yet, so
    // saving asks nothing.
    m.press(kDel, 5);
    m.type("OUT");
    m.press(kReturn);
    SaveNew(m);
    m.press(kEsc);
    ASSERT_EQ(m.run("EDIT S"), 0);
    EXPECT_EQ(m.readFile("OUT.SNC"), "1,1,0,0,38,3,4,3,8,7,25,400,40,0,0,0,400,0,0");
    EXPECT_NE(m.console().find("パラメーターは19個必要です.\n"), std::string::npos);
    ASSERT_TRUE(loaded.taken);
    EXPECT_EQ(loaded.rows[22], "パラメーターは19個必要だよ.");
    EXPECT_EQ(loaded.rows[23], "ロードしたよ.[hit any key]");
    EXPECT_EQ(loaded.rows[1], "           file name>S.SNC");
}

// Eight deletions empty KEEP.SNC. The name 0X is dropped for the old one, which the save then
// shows; gone is accepted although no such file exists, and fails on loading.
TEST(SyncEditor, FileNameChangeIsUndoneByALeadingZero) {
    EditorMachine m;
    ScreenAt missing("ロードするファイルがないよ");
    missing.watch(m);
    PassStartMessages(m);
    m.press(kScanF);
    m.press(kDel, 8);
    m.type("0X");
    m.press(kReturn);                                  // undone: KEEP.SNC again
    SaveNew(m);
    m.press(kScanF);
    m.press(kDel, 8);
    m.type("gone");
    m.press(kReturn);
    m.press(kScanL);                                   // no such file
    m.press(kAnyKey);
    m.press(kEsc);
    ASSERT_EQ(m.run("EDIT KEEP"), 0);
    EXPECT_EQ(m.readFile("KEEP.SNC"), kDefaults);
    EXPECT_FALSE(m.fileExists("0X.SNC"));
    EXPECT_FALSE(m.fileExists("0X"));
    ASSERT_TRUE(missing.taken);
    EXPECT_EQ(missing.rows[22], "ロードするファイルがないよ.[hit any key]");
    EXPECT_EQ(missing.rows[1], "           file name>gone.SNC");
}

TEST(SyncEditor, OverwriteIsAskedAndCanBeDeclined) {
    EditorMachine m;
    ScreenAt declined("セーブしないよ");
    declined.watch(m);
    m.writeFile("K.SNC", kDefaults);
    m.press(kAnyKey);
    // Makes the values differ from the file, so a save despite the refusal would show.
    Edit(m, "1");
    m.press(kScanS);
    m.press(kScanN);
    m.press(kAnyKey);
    m.press(kEsc);
    ASSERT_EQ(m.run("EDIT K"), 0);
    EXPECT_EQ(m.readFile("K.SNC"), kDefaults);
    ASSERT_TRUE(declined.taken);
    EXPECT_EQ(declined.rows[22], "もう既にファイルがあるよ上書きする？[Y:ret/N:･･･]");
    EXPECT_EQ(declined.rows[23], "セーブしないよ.[hit any key]");
}

TEST(SyncEditor, AFileThatCannotBeCreatedIsReportedNotSaved) {
    EditorMachine m;
    ScreenAt failed("セーブできなかったよ");
    failed.watch(m);
    // Fails the first file creation, which is the one made by the save.
    m.system().injectFault(pc98::DosFault::Create, 1);
    PassStartMessages(m);
    SaveNew(m);
    m.press(kEsc);
    ASSERT_EQ(m.run("EDIT F"), 0);
    EXPECT_FALSE(m.fileExists("F.SNC"));
    ASSERT_TRUE(failed.taken);
    EXPECT_EQ(failed.rows[23], "セーブできなかったよ.[hit any key]");
    EXPECT_EQ(m.console().find("セーブしたよ"), std::string::npos);
}

TEST(SyncEditor, AFailedSaveKeepsTheFileThatStood) {
    EditorMachine m;
    ScreenAt failed("セーブできなかったよ");
    failed.watch(m);
    m.writeFile("K.SNC", kDefaults);
    m.press(kAnyKey);
    Edit(m, "1");
    m.system().injectFault(pc98::DosFault::ShortWrite, 1);  // the disk is full
    SaveOver(m);
    m.press(kEsc);
    ASSERT_EQ(m.run("EDIT K"), 0);
    // The edit made the new contents differ, so this comparison proves that the old bytes survived
    // the failed write.
    EXPECT_EQ(m.readFile("K.SNC"), kDefaults);
    ASSERT_TRUE(failed.taken);
    EXPECT_EQ(failed.rows[23], "セーブできなかったよ.[hit any key]");
}

// Each letter command answers to its upper case, lower case and kana forms.
TEST(SyncEditor, LettersWorkInEveryCase) {
    enum Form { kLower, kUpper, kKana };
    for (Form form : {kLower, kUpper, kKana}) {
        SCOPED_TRACE(form);
        EditorMachine m;
        // The first four values differ from the defaults, so the final comparison needs both X and
        // S to have worked.
        m.writeFile("C.SNC", "1,1,0,0,38,3,4,3,8,7,25,400,40,0,0,0,400,0,0");
        m.press(kAnyKey);
        auto letter = [&](uint8_t scan) {
            if (form == kUpper) m.pressShifted(scan);
            else m.press(scan);
        };
        if (form == kKana) m.toggleKana();
        letter(kScanX);                 // defaults
        letter(kScanS);
        m.press(kReturn);
        m.press(kAnyKey);
        if (form == kKana) m.toggleKana();
        m.press(kEsc);
        ASSERT_EQ(m.run("EDIT C"), 0);
        EXPECT_EQ(m.readFile("C.SNC"), kDefaults);
    }
}

TEST(SyncEditor, SpaceTogglesTheGraphicDisplay) {
    EditorMachine m;
    std::vector<bool> shown;
    m.onWrite = [&](const std::string&) { shown.push_back(m.machine().graphicDisplayOn()); };
    PassStartMessages(m);
    m.press(kSpace);
    m.press(kSpace);
    m.press(kEsc);
    ASSERT_EQ(m.run("EDIT G"), 0);
    // The cursor is placed before every key, so each Space shows in the
    // writes: on, off after the first, on again after the second.
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    // Guards the iterator arithmetic below. The last three states are compared, since others from
    // the start-up may precede them.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(std::vector<bool>(shown.end() - 3, shown.end()), (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(m.machine().graphicDisplayOn());
}

}  // namespace
