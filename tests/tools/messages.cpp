// Compiled with the programs' text flags, so these are Shift-JIS bytes.
#include "tests/tools/messages.h"

namespace msg {

// Constants that tests join to a banner and compare with a program's captured output, so a changed
// space or line end here fails them; including messages.h gives these const arrays external
// linkage.
const char kCannotCompile[] = "\nコンパイルできません\n\n";
const char kUnsupportedVersion[] = "サポートしていないバージョンです";
const char kCompiled[] = "コンパイル終了.\n";
const char kNoUser[] = ">謎<";
const char kDecompiled[] = "逆コンパイル終了.\n";
// No line end of its own: ScriptHead in nzmdec_test.cpp adds CR LF on both sides.
const char kDecompilerComment[] = ";逆コンパイラ<NZMDEC ver0.01b> output data.";
const char kUnsupportedSet[] = "ERROR! 未対応 nzm file\n";
const char kNcgNoname[] = "<noname??.cur>で保存するっす.\n";
const char kNcgNoDriver[] = "まうすどらいばーがないっす(T_T)/\n";
const char kNcgAllTaken[] = "100を越えてるのでセーブできねっす.(T_T)\n";
const char kNcgHelp[] =
    "\n"
    ".CUR fileを保存します.\n\n"
    "Usage :NCG [(/ or -)option] [filename]\n"
    "\tM[n]        :マスク色指定\n"
    "\t            :n=0 - 15\n"
    "\tMP          :マスクプレーンあり\n"
    "\t            :0番がマスク指定であるとして\n"
    "\t            :0番のカラーをマスクカラーとして座標を別指定できる\n"
    "\tO[x,y]      :カーソル座標指定\n"
    "\tP[x,y]      :マスク座標指定\n"
    "\tH,?         :this help.\n"
    "\n";
const char kNcgCannotSave[] = "<%s>に保存できねっす.(T_T)\n";

}  // namespace msg
