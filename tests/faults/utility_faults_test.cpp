// The utility under DOS faults: loading and replacing a cursor set, the
// 409-line blocks, the reset that frees them, and both sync tables.  Every
// allocation, open, read and write is made to fail (or come up short) in
// turn; the rig checks the message, the exit code, the blocks and the
// WorkArea against the clean run.
#include "tests/faults/fault_rig.h"

namespace faults {
namespace {

const std::vector<std::string> kSetFailures = {
    "がオープンできませんでした", "のファイル形式が違います", "のファイル形式に対応していません",
    "が壊れている可能性があります", "メモリーが確保できませんでした"};
const std::vector<std::string> kSyncFailures = {"がオープンできませんでした", "パラメーターは19個必要です",
                                                "para over"};
const std::vector<std::string> kDriverBlocks = {"NEZMO409", "RARUVARO"};

TEST(UtilityFaults, EveryFaultPointIsReportedAndLeavesTheDriverSound) {
    const std::vector<FaultCase> cases = {
        {"load a set", {{"A.NZM", SetFile(3)}}, {"NEZMO"}, "NZMUT /CA.NZM", kSetFailures, "ＯＫ！", true},
        {"replace a loaded set", {{"A.NZM", SetFile(3)}, {"B.NZM", SetFile(5, 1)}},
         {"NEZMO", "NZMUT /CA.NZM"}, "NZMUT /CB.NZM", kSetFailures, "ＯＫ！", true},
        {"409-line blocks", {}, {"NEZMO"}, "NZMUT /M5+", {"ＤＯＳメモリーが確保できませんでした."}, "", true,
         kDriverBlocks},
        {"reset frees the blocks", {{"A.NZM", SetFile(2)}}, {"NEZMO", "NZMUT /CA.NZM", "NZMUT /M5+"},
         "NZMUT /I", {}, ""},
        {"load into upper memory", {{"A.NZM", SetFile(4)}}, {"NEZMO"}, "NZMUT /U /CA.NZM", kSetFailures, "ＯＫ！",
         true},
        {"409-line table", {{"S.SNC", SyncFile()}}, {"NEZMO"}, "NZMUT /V4S.SNC", kSyncFailures, "ＯＫ！", true},
        {"400-line table", {{"S.SNC", SyncFile()}}, {"NEZMO"}, "NZMUT /VDS.SNC", kSyncFailures, "ＯＫ！", true},
    };
    FaultRig rig;
    rig.CheckAll(cases, "utility");
}

}  // namespace
}  // namespace faults
