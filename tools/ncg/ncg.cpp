// NCG: grabs a 16x16 area of the graphic screen into a cursor picture file.
// Pixels of the mask colour, or the pixels whose counterpart in a second
// mask area has colour 0, become transparent.  Areas come from the command
// line or are chosen with the mouse.
#include "common/break_handler.h"
#include "common/console_screen.h"
#include "common/gdc_sync.h"
#include "formats/cursor_picture.h"
#include "platform/dos_abi/le.h"
#include "platform/program_image.h"
#include "rt/rt.h"
#include "tools/ncg/ncg.h"

namespace {

constexpr int kDefaultMaskColour = 14;
constexpr int kMaskPlaneMode = -1;     // mask colour setting: mask from a second area
constexpr int kExitHelpOrCancel = 255;
constexpr uint16_t kBreakHandlerOffset = 0x100;  // in the code window

struct NcgData {
    char name[rt::kMaxPath];
    CursorPicture picture;
    PickState pick;         // what a choice in progress has changed on the screens
    FarField previousBreak;  // INT 23h before NCG's
};

// STOP or Ctrl-C in the middle of a choice: the screens come back as the
// choice's end would leave them.
void OnBreak(Regs& r) {
    NcgData& d = sys::ProgramData<NcgData>();
    UndoPick(d.pick);
    BreakGoesOn(r, d.previousBreak);
}

struct Settings {
    int maskColour = kDefaultMaskColour;  // 0-15, or kMaskPlaneMode
    bool cursorGiven = false;
    int cursorX = 0, cursorY = 0;
    bool maskGiven = false;
    int maskX = 0, maskY = 0;
    const char* name = nullptr;
};

const char* const kHelp[] = {
    "\n",
    ".CUR fileを保存します.\n\n",
    "Usage :NCG [(/ or -)option] [filename]\n",
    "\tM[n]        :マスク色指定\n",
    "\t            :n=0 - 15\n",
    "\tMP          :マスクプレーンあり\n",
    "\t            :0番がマスク指定であるとして\n",
    "\t            :0番のカラーをマスクカラーとして座標を別指定できる\n",
    "\tO[x,y]      :カーソル座標指定\n",
    "\tP[x,y]      :マスク座標指定\n",
    "\tH,?         :this help.\n",
    "\n",
    nullptr,
};

// A decimal number with an optional sign; no digits give 0.  `text` is left
// after it.
int ReadNumber(const char*& text) {
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    int value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        if (value < 10000) value = value * 10 + (*text - '0');
    }
    return negative ? -value : value;
}

// "x,y"; a coordinate that is missing reads as 0.
void ReadPosition(const char* text, int& x, int& y) {
    x = ReadNumber(text);
    y = 0;
    if (*text == ',') y = ReadNumber(++text);
}

// false when the help text is asked for.
bool ReadOption(const char* arg, Settings& s) {
    char letter = arg[1];
    switch (letter) {
    case '?': case 'H': case 'h':
        return false;
    case 'M': case 'm': {
        if (arg[2] == 'P' || arg[2] == 'p') {
            s.maskColour = kMaskPlaneMode;
            break;
        }
        const char* text = arg + 2;
        int n = ReadNumber(text);
        if (n >= 0 && n <= 15) s.maskColour = n;
        break;
    }
    case 'O': case 'o':
        s.cursorGiven = true;
        ReadPosition(arg + 2, s.cursorX, s.cursorY);
        break;
    case 'P': case 'p':
        s.maskGiven = true;
        ReadPosition(arg + 2, s.maskX, s.maskY);
        break;
    default:
        break;
    }
    return true;
}

// Lets the user choose a 16x16 area; 0 when chosen, else the exit status.
int ChooseArea(int& x, int& y) {
    if (!MouseDriverPresent()) {
        rt::printf("まうすどらいばーがないっす(T_T)/\n");
        return 1;
    }
    MouseReading start = ReadMouse();
    x = start.x;
    y = start.y;
    if (PickArea(x, y, kPictureSide, kPictureSide, sys::ProgramData<NcgData>().pick) != kPickChosen) {
        rt::printf("EXIT!\n");
        return kExitHelpOrCancel;
    }
    return 0;
}

void Grab(CursorPicture& picture, int x, int y) {
    for (int r = 0; r < kPictureSide; ++r)
        for (int c = 0; c < kPictureSide; ++c)
            picture.pixels[PictureOffset(c, r)] = uint8_t(ReadScreenPixel(x + c, y + r));
}

void Mask(CursorPicture& picture, int x, int y, int maskValue) {
    for (int r = 0; r < kPictureSide; ++r)
        for (int c = 0; c < kPictureSide; ++c)
            if (ReadScreenPixel(x + c, y + r) == maskValue)
                picture.pixels[PictureOffset(c, r)] = kTransparentPixel;
}

int Save(const NcgData& d) {
    // A new file that takes the old one's place only when whole.
    rt::File* f = rt::freplacing(d.name, "wb");
    bool saved = f != nullptr;
    if (saved) {
        saved = rt::fwrite(d.picture.pixels, 1, kPictureBytes, f) == size_t(kPictureBytes);
        if (!saved) rt::fclose(f);
        else if (rt::freplace(f) != 0) saved = false;
    }
    if (!saved) {
        rt::printf("<%s>に保存できねっす.(T_T)\n", d.name);
        return 1;
    }
    return 0;
}

int Main(int argc, char** argv) {
    NcgData& d = sys::ProgramData<NcgData>();
    d.pick.active = 0;
    d.previousBreak = TakeBreak(kBreakHandlerOffset, OnBreak);
    rt::printf("\nNzm Cur Get version 0.01b    by T,K with Kobaru\n\n");
    InitGraphicScreen();
    SetGraphicDisplayEnable(true);

    Settings s;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '/' || argv[i][0] == '-') {
            if (!ReadOption(argv[i], s)) {
                ShowHelpPaged(kHelp);
                return kExitHelpOrCancel;
            }
        } else {
            s.name = argv[i];
        }
    }

    if (s.name != nullptr) {
        if (rt::strlen(s.name) >= sizeof d.name) {
            rt::printf("<%s>に保存できねっす.(T_T)\n", s.name);
            return 1;
        }
        rt::strcpy(d.name, s.name);
    } else {
        rt::printf("<noname??.cur>で保存するっす.\n");
        if (FindFreeNumberedName("noname.cur", 2, d.name) < 0) {
            rt::printf("100を越えてるのでセーブできねっす.(T_T)\n");
            return 1;
        }
    }
    rt::printf("\nsave file is <%s>.\n", d.name);

    int x = s.cursorX, y = s.cursorY;
    if (!s.cursorGiven) {
        if (int status = ChooseArea(x, y)) return status;
    }
    Grab(d.picture, x, y);

    int maskX = x, maskY = y;
    int maskValue = s.maskColour;
    if (s.maskColour == kMaskPlaneMode) {
        maskValue = 0;
        maskX = s.maskX;
        maskY = s.maskY;
        if (!s.maskGiven) {
            if (int status = ChooseArea(maskX, maskY)) return status;
        }
    }
    Mask(d.picture, maskX, maskY, maskValue);
    return Save(d);
}

void Entry() { rt::Start(Main); }

}  // namespace

extern const pc98::ProgramImage kNcgProgram = {"NCG", Entry, sizeof(NcgData)};
