// The cursor file tools under DOS faults: the compiler with pictures and a
// comment, the decompiler, and the grabber writing its picture.
#include "tests/faults/fault_rig.h"

namespace faults {
namespace {

const std::string kScript =
    "VER=01\r\nN=3\r\nCMT=X.CMT\r\nCUR(0)=A.CUR\r\nCUR(1)=B.CUR\r\nCUR(2)=A.CUR\r\nNEXT(2)=-2\r\n";

TEST(ToolFaults, EveryFaultPointIsReportedAndNoPartialResultPassesAsDone) {
    const std::vector<FaultCase> cases = {
        {"compile", {{"X.NZS", kScript}, {"A.CUR", PictureFile()}, {"B.CUR", PictureFile(3)},
                     {"X.CMT", "a comment\r\n\x1A"}},
         {}, "NZMMK X.NZS", {"ERROR!", "コンパイルできません"}, "コンパイル終了."},
        // A picture that cannot be written is reported and the next ones
        // follow, but the run fails: no piece may go missing unnoticed.
        {"decompile", {{"X.NZM", SetFile(3)}}, {}, "NZMDEC X.NZM", {"ERROR!"}, "逆コンパイル終了."},
        {"grab", {}, {"NEZMO"}, "NCG /O100,50 OUT.CUR", {"に保存できねっす"}, "", false, {}, {0, 1, 255}},
        // Over the files of an earlier run: a failure may cost none of them.
        {"compile over a set", {{"X.NZS", kScript}, {"A.CUR", PictureFile()}, {"B.CUR", PictureFile(3)},
                                {"X.CMT", "a comment\r\n\x1A"}, {"X.NZM", SetFile(2, 5)}},
         {}, "NZMMK X.NZS", {"ERROR!", "コンパイルできません"}, "コンパイル終了."},
        {"decompile over pieces", {{"X.NZM", SetFile(3)}, {"X.NZS", "old script\r\n"}, {"X.CMT", "old\x1A"},
                                   {"X.000", PictureFile(5)}, {"X.002", PictureFile(6)}},
         {}, "NZMDEC X.NZM", {"ERROR!"}, "逆コンパイル終了."},
        {"grab over a picture", {{"OUT.CUR", PictureFile(9)}}, {"NEZMO"}, "NCG /O100,50 OUT.CUR",
         {"に保存できねっす"}, "", false, {}, {0, 1, 255}},
    };
    FaultRig rig;
    rig.CheckAll(cases, "tools");
}

}  // namespace
}  // namespace faults
