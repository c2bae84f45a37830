// nzmut: finds the resident driver, checks its version and carries out the
// options of its command line from left to right.
#include "common/console_screen.h"
#include "common/private_function.h"
#include "platform/program_image.h"
#include "util/nzmut.h"

// The extern declarations in util/nzmut.h give these constants external linkage; a const defined
// without one would stay private to this source.
const char kDosMemoryFailed[] = "ＤＯＳメモリーが確保できませんでした.";
const char kOk[] = "ＯＫ！\n";
const char kFailed[] = "失敗しました.\n";

namespace {

constexpr char kBanner[] = "NZMUT version 0.04G by T,K with Kobaru\n";
constexpr char kNotInstalled[] = "NEZMOが組み込まれていません.\n";
// First half of the removal message; Remove adds kSucceeded or kFailed to it.
constexpr char kRemovalPrefix[] = "常駐解除に";
constexpr char kSucceeded[] = "成功しました.\n";

// The closing null pointer marks the end, as ShowHelpPaged is given no count.
constexpr const char* kUsage[] = {
    "\n",
    "Usage :nzmut [(/ or -)option]\n",
    "\tR                  :NEZMO常駐解除\n",
    "\tM[n]               :n=1 - 6\n",
    "\t                   :特殊機能の状態を表示します\n",
    "\tM[n]+              :n=1 - 6\n",
    "\t                   :特殊機能をＯＮにします\n",
    "\tM[n]-              :n=1 - 6\n",
    "\t                   :特殊機能をＯＦＦにします\n",
    "\tMK[n],[nn]         :n=4 - 5\n",
    "\t                   :nn=１６進でモード制御用キーの設定\n",
    "\tC[filename.NZM]    :カーソルデータを登録します\n",
    "\t                   :拡張子を省略すると.NZMが補完されます\n",
    "\tV[n][filename.SNC] :GDCに与えるSYNCコマンドのパラメーター\n",
    "\t                   :n='4'なら409LINEにするさいの設定値\n",
    "\t                   :n='D'なら元に戻すさいの設定値\n",
    "\t                   :n='M'メニュー形式で.SNCファイル作成\n",
    "\t                   :拡張子を省略すると.SNCが補完されます\n",
    "\tZ[n]               :n=0 - 3\n",
    "\t                   :割り込み周期の設定\n",
    "\tI                  :すべての設定値を起動時の状態に戻します\n",
    "\tK[nn,nn,nn,nn,nn,nn,nn,nn]\n",
    "\t                   :キーコードを変更します。nnは16進\n",
    "\tU                  :データ用メモリ確保先をＵＭＢに変更する\n",
    "\tL                  :↑をメインメモリーに戻す\n",
    "\t1                  :カーソルを表示します\n",
    "\t2                  :カーソルを消去します\n",
    "\tany opsions        :help\n",
    "\n",
    nullptr,
};

// Finds the driver and takes its WorkArea address; 0 when it answers as
// the version this utility was made for.
int ConnectToDriver() {
    // The tests go from general to particular. Another mouse driver can pass this one, but is told
    // apart below by its answer to the private call, which must be AX = 0 with the private
    // function code in BX.
    if (!MouseDriverPresent()) {
        rt::printf("%s", kNotInstalled);
        return 1;
    }
    Regs presence = CallPrivate(kPrivPresence);
    if (presence.ax != 0 || presence.bx != kPrivateFunctionCode) {
        rt::printf("%s", kNotInstalled);
        return 1;
    }
    Regs address = CallPrivate(kPrivWorkArea);
    // The answer is segment in BX, offset in DX. A refused call becomes a null pointer, so both
    // kinds of failure share one test.
    FarPtr work = address.ax == 0 ? MakeFar(address.bx, address.dx) : FarPtr{};
    if (work.isNull()) {
        rt::printf("%s%s", "ワークアドレス取得に", kFailed);
        return 1;
    }
    // Stored before the version check, because the WorkGet calls read through this address.
    Nzmut().work = work;
    // The start values built into the utility serve as the expected version; NzmutMain must have
    // filled them in by now.
    const WorkArea& start = Nzmut().startup;
    if (WorkGet16(WORK_FIELD(version)) != start.version ||
        WorkGet8(WORK_FIELD(versionLetter)) != start.versionLetter) {
        rt::printf("NEZMOのバージョンが違います\n");
        return 1;
    }
    return 0;
}

// Copies a NUL-terminated text of at most `size` bytes out of the WorkArea.
void CopyWorkText(char* out, size_t offset, size_t size) {
    sys::copyFromFar(out, WorkAt(offset), size);
    // The NUL goes after the `size` bytes copied, so `out` needs room for size + 1.
    out[size] = 0;
}

void PrintVersionLine() {
    char signature[sizeof(WorkArea::signature) + 1];
    char credit[sizeof(WorkArea::credit) + 1];
    CopyWorkText(signature, WORK_FIELD(signature), sizeof(WorkArea::signature));
    CopyWorkText(credit, WORK_FIELD(credit), sizeof(WorkArea::credit));
    unsigned version = WorkGet16(WORK_FIELD(version));
    // The version is held in hundredths: 123 gives "1.23" and 4 gives "0.04".
    char versionText[5] = {char('0' + version / 100 % 10), '.', char('0' + version / 10 % 10),
                           char('0' + version % 10), 0};
    rt::printf("NZM is >%s version %s%c       %s\n", signature, versionText,
               WorkGet8(WORK_FIELD(versionLetter)), credit);
}

int Remove() {
    Regs r = CallPrivate(kPrivRemove);
    bool removed = r.ax == 0 && r.bx == kPrivateFunctionCode;
    rt::printf("%s%s", kRemovalPrefix, removed ? kSucceeded : kFailed);
    return removed ? 0 : 1;
}

// Usage is kept apart from Failed because an unknown letter shows the help and ends with 0, a
// failed option with 1.
enum class Outcome { Done, Failed, Usage };

Outcome RunOption(const char* arg) {
    int failed = 0;
    // The letter is the second character; the first is not looked at, so "/k" and "-k" do the
    // same.
    switch (rt::toupper(uint8_t(arg[1]))) {
        case '1':
        case '2': failed = OptionShowHide(arg); break;
        case 'C': failed = LoadCursorSet(arg + 2); break;
        case 'D': failed = OptionD(arg); break;
        case 'G': failed = OptionG(arg); break;
        case 'I': failed = OptionI(arg); break;
        case 'K': failed = OptionK(arg); break;
        // L and U only set a flag, so they act on the options to their right: in "/U /Ca" the
        // cursor block may come from upper memory, in "/Ca /U" it does not.
        case 'L': Nzmut().useUpperMemory = 0; break;
        case 'M': failed = OptionM(arg); break;
        case 'R': failed = Remove(); break;
        case 'S': failed = OptionS(arg); break;
        case 'U': Nzmut().useUpperMemory = 1; break;
        case 'V': failed = OptionV(arg); break;
        case 'Z': failed = OptionZ(arg); break;
        default: return Outcome::Usage;
    }
    return failed ? Outcome::Failed : Outcome::Done;
}

// The first test keeps an empty argument from being read past its NUL.
bool AsksForRemoval(const char* arg) { return arg[0] != 0 && (arg[1] == 'R' || arg[1] == 'r'); }

int NzmutMain(int argc, char** argv) {
    NzmutData& data = Nzmut();
    rt::memset(&data, 0, sizeof data);
    // Must follow the memset, which would wipe the values, and precede ConnectToDriver, which
    // compares the driver's version with them.
    FillWorkAreaStartValues(data.startup);

    rt::printf("%s", kBanner);
    if (ConnectToDriver() != 0) return 1;
    PrintVersionLine();
    // Done before the arguments are counted, so a run without options also sets this flag and
    // resets the driver. The reset comes second, so that the driver takes up the new flag.
    WorkSet8(WORK_FIELD(userCursorFlag), 1);
    ResetDriver();

    if (argc < 2) {
        ShowHelpPaged(kUsage);
        return 1;
    }
    // A removal anywhere on the line wins: with "/Z1 /R" the driver is removed and Z is not
    // carried out.
    for (int i = 1; i < argc; ++i)
        if (AsksForRemoval(argv[i])) return Remove();

    for (int i = 1; i < argc; ++i) {
        rt::printf("%2u:%s\n", unsigned(i), argv[i]);
        switch (RunOption(argv[i])) {
            case Outcome::Done: break;
            // The first failure ends the run; options already carried out stay in force and those
            // to the right are not tried.
            case Outcome::Failed: return 1;
            case Outcome::Usage: ShowHelpPaged(kUsage); return 0;
        }
    }
    return 0;
}

void Entry() { rt::Start(NzmutMain); }

}  // namespace

// A const at namespace scope is private to its source by default; extern makes this one visible to
// others. The last member is the size of the near data that Nzmut() hands out.
extern const pc98::ProgramImage kNzmutProgram = {"NZMUT", &Entry, sizeof(NzmutData)};
