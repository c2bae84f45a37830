/*
 * Runs a full-screen editor for display sync parameters and shows their effect on a test grid as
 * they change. EditSyncFile loads the values, saves the screen if it can, takes over the graphics
 * and enters MainLoop, where a key changes the values, path or file and the text is then redrawn.
 * One earlier set of values is kept for undo. A normal end and a break both go through PutBack;
 * EditorBreak carries what the break handler needs for that, and its running flag tells whether
 * the screens are still to be put back.
 */
#include "util/editor/sync_editor.h"

#include "common/break_handler.h"
#include "common/console_screen.h"
#include "common/fourth_plane.h"
#include "common/gdc_sync.h"
#include "common/sync_parameters.h"
#include "rt/rt.h"
#include "util/editor/editor_graphics.h"
#include "util/editor/line_input.h"
#include "util/editor/palette_program.h"
#include "util/editor/screen_io.h"
#include "util/editor/sync_file.h"

namespace {

constexpr int kPathLength = 79;
constexpr int kFirstParameterRow = 3;
constexpr int kValueColumn = 25;
constexpr int kHelpColumn = 40;
constexpr int kMessageRow = 22;
constexpr int kResultRow = 23;

// Key codes are compared whole, scan code in the high byte and character in the low one; the
// arrows have no character, so their low byte is 0.
constexpr uint16_t kKeyUp = 0x3A00;
constexpr uint16_t kKeyDown = 0x3D00;
constexpr uint16_t kKeyReturn = 0x1C0D;
constexpr uint16_t kKeySpace = 0x3420;
constexpr uint16_t kKeyEscape = 0x001B;
constexpr uint16_t kBreakHandlerOffset = 0x100;  // in the program's code window

enum Command { kNone, kUndo, kDefaults, kFileName, kLoad, kSave };

// The letter keys: upper case, lower case and the kana of the same key.
struct LetterKey {
    uint16_t values[3];
    Command command;
};
constexpr LetterKey kLetterKeys[] = {
    {{0x1655, 0x1675, 0x16C5}, kUndo},
    {{0x2A58, 0x2A78, 0x2ABB}, kDefaults},
    {{0x2046, 0x2066, 0x20CA}, kFileName},
    {{0x254C, 0x256C, 0x25D8}, kLoad},
    {{0x1E53, 0x1E73, 0x1EC4}, kSave},
};

const char* const kHelpBox[] = {
    "+-------------------------------------+",
    "|                (T_T)                |",
    "|   ↑↓  :カーソル移動               |",
    "|    L    :今のファイルから読み込む   |",
    "|    S    :セーブ                     |",
    "|    F    :ファイル名変更             |",
    "|    U    :一個前に戻す               |",
    "|    X    :9801初期値に設定           |",
    "| リターン:編集                       |",
    "|   ESC   :終了                       |",
    "| スペース:グラフィックのON/OFF       |",
    "|                                     |",
    "|         低機能よのう(T_T)           |",
    "|                                     |",
    "|         次までには何とかするね      |",
    "|                                     |",
    "|         何ともなんなかったりして    |",
    "+-------------------------------------+",
};

// Texts that LineInput edits: its field hands their far address around, so
// they live in the program's memory.
struct EditorTexts {
    char path[kPathLength + 1];
    // EditValue lets LineInput hold six bytes here, which leaves room for the NUL.
    char number[8];
    char drive[rt::kMaxDrive];
    char dir[rt::kMaxDir];
    char name[rt::kMaxFile];
    char ext[rt::kMaxExt];
};

// The state of one run. It starts zeroed, so without a saved screen the plane segments are 0 and
// PutBack has nothing to free.
struct Editor {
    EditorTexts* texts;
    uint16_t values[kSyncParameterCount];
    uint16_t previous[kSyncParameterCount];
    int selected;
    bool graphicShown;
    bool screenSaved;
    bool eightColours;   // the screen it found was in 8 colours
    FarPtr palette;
    ScreenCopy copy;
};

void Message(int row, const char* text) {
    PlaceCursor(0, row);
    rt::printf("%s", text);
}

// Splits the path, adds ".SNC" when it has no extension and keeps the parts.
void CompletePath(EditorTexts& t) {
    int parts = rt::fnsplit(t.path, t.drive, t.dir, t.name, t.ext);
    // A path such as "TEST" becomes "TEST.SNC"; one with its own extension keeps it.
    if ((parts & rt::kHasExtension) == 0) rt::strcpy(t.ext, ".SNC");
    rt::fnmerge(t.path, t.drive, t.dir, t.name, t.ext);
    t.path[kPathLength] = 0;
}

void ApplyValues(const uint16_t values[kSyncParameterCount]) {
    SelectSlowGdcClock();
    ApplySyncTable(values);
}

void CopyValues(uint16_t* dst, const uint16_t* src) {
    for (int i = 0; i < kSyncParameterCount; ++i) dst[i] = src[i];
}

// The layout is tied to the row and column constants: the title, file name and an empty line take
// rows 0-2, so the first parameter lands on row 3. With a name of up to 4 characters and a range
// text of up to 9, the tab stops at column 24; "=" goes there and the value starts at column 25,
// where EditValue opens its window.
void Redraw(const Editor& e) {
    ClearTextScreen();
    rt::printf("       NZMUT version 0.04F by T,K with Kobaru  Grphic GDC SYNCコマンド設定\n"
               "           file name>%s\n\n",
               e.texts->path);
    for (int i = 0; i < kSyncParameterCount; ++i) {
        const SyncParameterInfo& p = kSyncParameters[i];
        rt::printf("        [%-4s][%1u-%u]\t=%u\n", p.name, p.min, p.max, e.values[i]);
    }
    for (int i = 0; i < kSyncParameterCount; ++i) {
        // A group name is printed only beside the first of neighbouring parameters that share it,
        // so the table must keep a group's parameters together.
        if (i > 0 && rt::strcmp(kSyncParameters[i].group, kSyncParameters[i - 1].group) == 0) continue;
        PlaceCursor(0, kFirstParameterRow + i);
        rt::printf("%s", kSyncParameters[i].group);
    }
    int row = kFirstParameterRow;
    for (const char* line : kHelpBox) {
        // The box is 39 columns wide and fills columns 40-78, the last one PlaceCursor accepts.
        PlaceCursor(kHelpColumn, row++);
        ConsoleWrite(line);
    }
}

// Optional sign, then decimal digits; no digits gives 0.  Six characters
// at most, so the number cannot leave a long.
long ParseNumber(const char* s) {
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    long n = 0;
    while (rt::isdigit(uint8_t(*s))) n = n * 10 + (*s++ - '0');
    return negative ? -n : n;
}

void EditValue(Editor& e) {
    // The old values are kept before the input, even if the number is then refused; an undo after
    // a refusal therefore changes nothing.
    CopyValues(e.previous, e.values);
    rt::snprintf(e.texts->number, sizeof e.texts->number, "%u", e.values[e.selected]);
    LineInputField f{};
    f.text = sys::farOf(e.texts->number);
    f.maxLength = 6;
    f.left = kValueColumn;
    f.right = 31;
    f.row = uint8_t(kFirstParameterRow + e.selected);
    // The end key is not looked at: the text is taken as it stands, after Escape too.
    LineInput(f);
    long n = ParseNumber(e.texts->number);
    // The test is made on the long, before the number is narrowed to 16 bits: 65541 would
    // otherwise turn into 5 and pass. On a refusal the parameter keeps its old value.
    if (n < 0 || n > long(kSyncParameters[e.selected].max)) {
        Message(kMessageRow, "オーバーフロウしてるよ(T_T)[hit any key]");
        WaitKey();
        return;
    }
    e.values[e.selected] = uint16_t(n);
}

void ChangeFileName(Editor& e) {
    EditorTexts& t = *e.texts;
    LineInputField f{};
    f.text = sys::farOf(t.path);
    f.maxLength = kPathLength;
    // The window begins right behind the "file name>" that Redraw prints on row 1.
    f.left = 21;
    f.right = 78;
    f.row = 1;
    LineInput(f);
    if (t.path[0] == '0') {
        rt::fnmerge(t.path, t.drive, t.dir, t.name, t.ext);
        t.path[kPathLength] = 0;
    } else {
        CompletePath(t);
    }
}

void Load(Editor& e) {
    CopyValues(e.previous, e.values);
    int n = ReadSyncValues(e.texts->path, e.values);
    if (n < 0) {
        Message(kMessageRow, "ロードするファイルがないよ.[hit any key]\n");
        WaitKey();
        return;
    }
    // A short file is still accepted. This message and the next use separate rows, so both can be
    // read during the one wait.
    if (n < kSyncParameterCount) Message(kMessageRow, "パラメーターは19個必要だよ.\n");
    Message(kResultRow, "ロードしたよ.[hit any key]");
    WaitKey();
}

void Save(Editor& e) {
    if (rt::fileExists(e.texts->path)) {
        Message(kMessageRow, "もう既にファイルがあるよ上書きする？[Y:ret/N:･･･]\n");
        // Only Return overwrites the file; every other key, Y included, leaves it as it is.
        if (WaitKey() != kKeyReturn) {
            Message(kResultRow, "セーブしないよ.[hit any key]");
            WaitKey();
            return;
        }
    }
    if (!WriteSyncValues(e.texts->path, e.values)) {
        Message(kResultRow, "セーブできなかったよ.[hit any key]");
        WaitKey();
        return;
    }
    Message(kResultRow, "セーブしたよ.[hit any key]");
    WaitKey();
}

void OpenStartFile(Editor& e) {
    int n = ReadSyncValues(e.texts->path, e.values);
    // A missing file is no error here: the editor goes on with the defaults that EditSyncFile has
    // already set.
    if (n < 0) {
        rt::printf("新規作成します.[hit any key]\n");
        WaitKey();
    } else if (n < kSyncParameterCount) {
        rt::printf("パラメーターは19個必要です.\n");
    }
}

// Needs both the palette program, from whose block the colours are later put back, and memory for
// the planes. If either is missing, the user is told, screenSaved stays false and the editor still
// runs; PutBack then leaves a cleared screen.
void SaveScreenIfPossible(Editor& e) {
    e.palette = FindPaletteProgram();
    if (e.palette.isNull()) {
        rt::printf("画面を保存出来ませんでした 常駐パレットがありません.\n");
        WaitKey();
        return;
    }
    if (!AllocateScreenCopy(e.copy)) {
        rt::printf("画面を保存出来ませんでした memoryが足りません.\n");
        WaitKey();
        return;
    }
    SaveScreen(e.copy);
    e.screenSaved = true;
}

void SetUpGraphics(const Editor& e) {
    InitGraphicScreen();
    SetGraphicDisplayEnable(true);
    ClearPlanes409();
    DrawTestGrid();
    // The grid uses colours 0 and 15 only, so these two entries are enough: black and a dark grey
    // of level 5.
    SetPaletteEntry(0, 0, 0, 0);
    SetPaletteEntry(15, 5, 5, 5);
    ApplyValues(e.values);
}

// Screen, palette and display as they were before the editor, and its
// farewell; the end of a run, broken or not.  A screen found in 8 colours
// had no plane 3 to save, and goes back to 8 colours.
void PutBack(bool screenSaved, bool eightColours, ScreenCopy& copy, FarPtr palette) {
    // Clearing comes first because a restore may cover three planes or none; what it leaves out
    // must not keep the grid.
    ClearPlanes409();
    if (screenSaved) {
        RestoreScreen(copy, eightColours ? 3 : 4);
        RestorePaletteFrom(palette);
    }
    if (eightColours) SetEightColours();
    FreeScreenCopy(copy);
    // The timing ends at the defaults, whatever values the editor applied last.
    uint16_t defaults[kSyncParameterCount];
    SetDefaultSyncValues(defaults);
    ApplyValues(defaults);
    ClearTextScreen();
    PlaceCursor(22, 13);
    rt::printf("また会おうね！ばいばい(;_;)/~~~\n");
}

// The screens are the editor's from here on: a break now puts them back.
void NoteTakenOver(const Editor& e, EditorBreak& state) {
    state.screenSaved = e.screenSaved ? 1 : 0;
    state.eightColours = e.eightColours ? 1 : 0;
    state.palette = e.palette;
    for (int i = 0; i < 4; ++i) state.planes[i] = e.copy.planes[i];
    // Set last, so that a break in the middle of these lines does not use a half-filled state.
    state.running = 1;
}

Command LetterCommand(uint16_t key) {
    for (const LetterKey& k : kLetterKeys) {
        for (uint16_t v : k.values) {
            if (v == key) return k.command;
        }
    }
    return kNone;
}

void MainLoop(Editor& e) {
    Redraw(e);
    for (;;) {
        PlaceCursor(kValueColumn, kFirstParameterRow + e.selected);
        uint16_t key = WaitKey();
        if (key == kKeyEscape) return;
        if (key == kKeyUp) {
            if (e.selected > 0) --e.selected;
            continue;
        }
        if (key == kKeyDown) {
            if (e.selected < kSyncParameterCount - 1) ++e.selected;
            continue;
        }
        if (key == kKeySpace) {
            e.graphicShown = !e.graphicShown;
            SetGraphicDisplayEnable(e.graphicShown);
            continue;
        }
        // Stays true for what may change the values; a new file name or a save leaves the display
        // timing alone.
        bool apply = true;
        if (key == kKeyReturn) {
            EditValue(e);
        } else {
            switch (LetterCommand(key)) {
            case kUndo:
                // The current values are not kept, so a second undo does not bring them back.
                CopyValues(e.values, e.previous);
                break;
            case kDefaults:
                CopyValues(e.previous, e.values);
                SetDefaultSyncValues(e.values);
                break;
            case kLoad:
                Load(e);
                break;
            case kFileName:
                ChangeFileName(e);
                apply = false;
                break;
            case kSave:
                Save(e);
                apply = false;
                break;
            case kNone:
                // Goes to the next key, past both ApplyValues and Redraw, so an unknown key has no
                // effect.
                continue;
            }
        }
        if (apply) ApplyValues(e.values);
        // Also wipes the messages and input text that the command left on the screen.
        Redraw(e);
    }
}

}  // namespace

// Works from the state alone, as the Editor is a local of the interrupted EditSyncFile. The flag
// is cleared before PutBack so that another break does not put the screens back twice. The break
// is passed on to the previous handler in either case.
void EditorBroken(Regs& r, EditorBreak& state) {
    if (state.running) {
        state.running = 0;
        ScreenCopy copy;
        for (int i = 0; i < 4; ++i) copy.planes[i] = state.planes[i].get();
        PutBack(state.screenSaved != 0, state.eightColours != 0, copy, state.palette);
    }
    BreakGoesOn(r, state.previous);
}

int EditSyncFile(const char* fileName, EditorBreak& state, sys::Handler onBreak) {
    // Cleared before the handler is installed: a break during start-up finds nothing to put back
    // and is just passed on.
    state.running = 0;
    state.previous = TakeBreak(kBreakHandlerOffset, onBreak);
    Editor e{};
    e.graphicShown = true;
    e.texts = static_cast<EditorTexts*>(rt::calloc(1, sizeof(EditorTexts)));
    if (e.texts == nullptr) {
        rt::printf("memoryが足りません.\n");
        return 0;
    }
    // Comes before the file is read, so that a missing file still leaves a full set to edit.
    SetDefaultSyncValues(e.values);
    rt::strncpy(e.texts->path, fileName, kPathLength);
    e.texts->path[kPathLength] = 0;
    CompletePath(*e.texts);

    OpenStartFile(e);
    // Asked, like the screen copy below, before SetUpGraphics initialises and clears the graphic
    // screen.
    e.eightColours = !FourthPlaneMapped();
    SaveScreenIfPossible(e);
    // Makes an undo before the first edit return the starting values instead of zeros.
    CopyValues(e.previous, e.values);
    // Must come after the screen is saved, whose segments it copies, and before SetUpGraphics, so
    // that a break during the set-up already restores.
    NoteTakenOver(e, state);
    SetUpGraphics(e);
    MainLoop(e);
    // From here a break no longer calls PutBack, which would otherwise run a second time over
    // buffers being freed below.
    state.running = 0;
    PutBack(e.screenSaved, e.eightColours, e.copy, e.palette);
    rt::free(e.texts);
    return 0;
}
