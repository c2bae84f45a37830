/*
 * Fails a command's DOS calls one at a time and judges what each run leaves behind. Check first
 * has CountCalls make an undisturbed run, which gives both the number of calls of each kind and
 * the outcome to compare with. For every kind and call number it then boots again, takes a
 * snapshot, arms the fault, runs the command and hands the outcomes to Judge. Boot replaces
 * system_ and empties the drive folder, so a System reference is good only until the next Boot.
 * output_ also gathers what the earlier commands print, so it is cleared just before the command
 * under test.
 */
#include "tests/faults/fault_rig.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstddef>
#include <fstream>
#include <iterator>

#include "common/private_function.h"
#include "common/workarea.h"

namespace fs = std::filesystem;

namespace faults {
namespace {

// Check uses one index for this table and for the cast to pc98::DosFault, so the names must stay
// in the order of that enum.
const char* const kKindNames[kFaultKinds] = {"allocate", "create", "open", "read",
                                             "write", "short read", "short write"};

// Where the counting hook on INT 21h is bound: ROM space nothing else uses.
constexpr FarPtr kCountHook{0x0000, 0xFD00};
// The first handle of a file (0-4 are the standard devices).
constexpr uint16_t kFirstFileHandle = 5;

// The WorkArea's settings: what the utility's options write.  The rest is
// the driver's live state (pointer, buttons, the frame on show, the clock),
// which moves on its own.
struct Range { size_t begin, end; };
// Each range is half open: end is the offset of the first field left out. A field added to
// WorkArea inside a range is compared from then on, and one added between ranges is not.
constexpr Range kSettings[] = {
    {offsetof(WorkArea, mickeyRatioX), offsetof(WorkArea, lastKeyCode)},
    {offsetof(WorkArea, keyStep), offsetof(WorkArea, frameTick)},
    {offsetof(WorkArea, driverPsp), offsetof(WorkArea, showCount)},
    {offsetof(WorkArea, userFrame), offsetof(WorkArea, keyDown)},
    {offsetof(WorkArea, sync400), offsetof(WorkArea, clockFresh)},
    {offsetof(WorkArea, line409Active), offsetof(WorkArea, backgroundSaved)},
};

// Names of the files that differ between two runs, with their sizes.
std::string FileDifferences(const std::map<std::string, std::string>& a,
                            const std::map<std::string, std::string>& b) {
    // An empty result means the two runs left the same files; b is the one labelled "clean" in the
    // text.
    std::string d;
    auto size = [](const std::map<std::string, std::string>& m, const std::string& n) {
        auto it = m.find(n);
        return it == m.end() ? std::string("none") : std::to_string(it->second.size()) + " bytes";
    };
    // Holds the union of both name sets, so a file that only one run has is reported too, with
    // "none" as its size on the other side.
    std::map<std::string, bool> names;
    for (const auto& [n, _] : a) names[n] = true;
    for (const auto& [n, _] : b) names[n] = true;
    for (const auto& [n, _] : names) {
        auto x = a.find(n), y = b.find(n);
        if (x == a.end() || y == b.end() || x->second != y->second)
            d += " " + n + " (" + size(a, n) + ", clean " + size(b, n) + ")";
    }
    return d;
}

bool Contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// The cast matters because toupper is undefined for negative values, which a plain char above 7Fh
// can be.
std::string Upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Asks the driver itself through INT 33h, so Snapshot calls it only after DriverResident. A
// non-zero AX on return gives a null pointer.
FarPtr WorkAreaOf(pc98::System& s) {
    Regs r;
    r.ax = kPrivateFunctionCode;
    r.bx = kPrivWorkArea;
    pc98::MachineScope scope(s.machine());
    s.machine().softInterrupt(0x33, r);
    return r.ax == 0 ? FarPtr{r.dx, r.bx} : FarPtr{};
}

// The size word of the control block in front of a block.
uint16_t BlockParagraphs(pc98::Machine& m, uint16_t segment) {
    // The control block is the paragraph just before the block, with its size at offset 3, low
    // byte first. For segment 1234h it lies at linear 12330h, and the bytes 00 10 there mean 1000h
    // paragraphs.
    const uint8_t* mcb = m.memory() + (uint32_t(segment) - 1) * 16u;
    return uint16_t(mcb[3] | mcb[4] << 8);
}

// A matching name is not enough: a block with owner 0 is free.
bool DriverResident(pc98::System& s) {
    for (const pc98::McbInfo& b : s.memoryChain())
        if (b.name == "NEZMO04G" && b.owner != 0) return true;
    return false;
}

}  // namespace

FaultRig::FaultRig() : dir_("nz_faults") {}

FaultRig::~FaultRig() = default;

pc98::System& FaultRig::Boot(const FaultCase& c) {
    // The old machine goes first, so that it no longer uses the folder while its files are
    // removed.
    system_.reset();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir_.path(), ec)) fs::remove_all(e.path(), ec);
    pc98::SystemSettings settings;
    settings.driveDir = dir_.path().string();
    system_ = nz_test::BootSuite(settings, [this](int, const char* bytes, size_t n) { output_.append(bytes, n); });
    // Binary mode keeps CR LF and 1Ah bytes exactly as the case gives them. Each stream is a
    // temporary that closes at once, so the files are complete before the earlier commands run.
    for (const auto& [name, bytes] : c.files) std::ofstream(dir_.path() / name, std::ios::binary) << bytes;
    // EXPECT and not ASSERT, since a fatal assertion can only stand in a function that returns
    // void.
    for (const std::string& line : c.before) EXPECT_EQ(system_->run(line), 0) << line << "\n" << output_;
    return *system_;
}

Outcome FaultRig::Snapshot(pc98::System& s, int exit, const std::string& output) {
    Outcome o;
    o.exit = exit;
    o.output = output;
    for (const auto& e : fs::directory_iterator(dir_.path())) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        o.files[Upper(e.path().filename().string())] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (const pc98::McbInfo& b : s.memoryChain())
        if (b.owner != 0) o.blocks.push_back({b.name, b.owner, b.size});
    // Judge runs set_difference over these lists, which needs both sorted.
    std::sort(o.blocks.begin(), o.blocks.end());
    // Without a resident driver work stays empty, and Judge takes an empty one from before the run
    // as nothing to compare.
    if (DriverResident(s)) {
        FarPtr w = WorkAreaOf(s);
        if (!w.isNull()) o.work.assign(reinterpret_cast<const char*>(s.machine().memory() + w.linear()), sizeof(WorkArea));
    }
    return o;
}

// Counts by standing in front of DOS on INT 21h and passing every call on, so the command runs as
// usual and its outcome can serve as the clean one.
std::array<int, kFaultKinds> FaultRig::CountCalls(const FaultCase& c, Outcome* clean) {
    pc98::System& s = Boot(c);
    pc98::Machine& m = s.machine();
    std::array<int, kFaultKinds> counts{};
    FarPtr dos = m.vector(0x21);
    m.bind(kCountHook, [&m, &counts, dos](Regs& r) {
        // Means something only for 3Fh and 40h, where BX is the handle. Leaving out the standard
        // devices keeps console output from counting as file writes.
        bool file = r.bx >= kFirstFileHandle;
        switch (r.ah()) {
        case 0x48: ++counts[size_t(pc98::DosFault::Allocate)]; break;
        case 0x4A:
            // A resize counts as an allocation only when it grows the block: from 1000h paragraphs
            // to 200h is not counted, to 1200h is.
            if (r.bx > BlockParagraphs(m, r.es)) ++counts[size_t(pc98::DosFault::Allocate)];
            break;
        case 0x3C:
        case 0x5A: ++counts[size_t(pc98::DosFault::Create)]; break;
        case 0x3D: ++counts[size_t(pc98::DosFault::Open)]; break;
        // One read is two fault points, since it can fail outright or come up short; writes are
        // treated alike.
        case 0x3F: if (file) { ++counts[size_t(pc98::DosFault::Read)]; ++counts[size_t(pc98::DosFault::ShortRead)]; } break;
        case 0x40: if (file) { ++counts[size_t(pc98::DosFault::Write)]; ++counts[size_t(pc98::DosFault::ShortWrite)]; } break;
        }
        m.callFar(dos, r);
    }, kCountHook.seg);
    // Hooked only after Boot, so the case's earlier commands are not counted.
    m.setVector(0x21, kCountHook);
    output_.clear();
    int exit = s.run(c.command);
    // The hook refers to the local counts, so it must be off the vector before this function
    // returns.
    m.setVector(0x21, dos);
    *clean = Snapshot(s, exit, output_);
    return counts;
}

void FaultRig::CheckAll(const std::vector<FaultCase>& cases, const char* what) {
    Tally all;
    for (const FaultCase& c : cases) {
        Tally t = Check(c);
        all.points += t.points;
        all.failed += t.failed;
    }
    ::testing::Test::RecordProperty("fault_points", all.points);
    std::printf("%s: %d fault points, %d reported as failures\n", what, all.points, all.failed);
}

Tally FaultRig::Check(const FaultCase& c) {
    SCOPED_TRACE(c.name + ": " + c.command);
    Tally tally;
    Outcome clean;
    std::array<int, kFaultKinds> counts = CountCalls(c, &clean);
    EXPECT_EQ(clean.exit, 0) << clean.output;
    if (!c.success.empty()) {
        EXPECT_TRUE(Contains(clean.output, c.success)) << clean.output;
    }
    for (int k = 0; k < kFaultKinds; ++k) {
        auto kind = pc98::DosFault(k);
        // Goes one past the clean count: with 3 opens n runs from 1 to 4. The last round arms a
        // fault beyond the clean run's calls; it is judged like the others but left out of the
        // tally.
        for (int n = 1; n <= counts[size_t(k)] + 1; ++n) {
            SCOPED_TRACE(std::string(kKindNames[k]) + " fault at call " + std::to_string(n));
            pc98::System& s = Boot(c);
            // Taken after the earlier commands and before the fault is armed, as the state a
            // failed run is held to.
            Outcome before = Snapshot(s, 0, "");
            s.injectFault(kind, n);
            output_.clear();
            int exit = s.run(c.command);
            // Disarmed before the checks, so that a fault that never struck cannot disturb the
            // snapshot, which calls into the driver.
            s.clearFaults();
            std::string why;
            EXPECT_TRUE(s.checkMemoryChain(&why)) << why;
            Outcome run = Snapshot(s, exit, output_);
            Judge(c, clean, before, run, kind);
            if (n <= counts[size_t(k)]) {
                ++tally.points;
                if (run.exit != 0) ++tally.failed;
            }
        }
    }
    // Reads and writes count twice in the total: 2 allocate, 1 create, 1 open, 3 read and 2 write
    // make 4 + 2 * 5 = 14 points.
    std::printf("  %-24s %3d fault points (%d allocate, %d create, %d open, %d read, %d write, x2 short)\n",
                c.name.c_str(), tally.points, counts[0], counts[1], counts[2], counts[3], counts[4]);
    return tally;
}

// Exit 0 is held to the clean run, any other allowed exit to the state before it. An exit code the
// case does not list ends the judging at once.
void FaultRig::Judge(const FaultCase& c, const Outcome& clean, const Outcome& before,
                     const Outcome& run, pc98::DosFault kind) {
    ASSERT_NE(std::find(c.exits.begin(), c.exits.end(), run.exit), c.exits.end())
        << "exit code " << run.exit << "\n" << run.output;
    if (run.exit == 0) {
        // Worked despite the fault: only a short read may change what was
        // read (DOS reports it as the end of the file), and a failure the
        // program reports and goes on after; nothing else may differ from
        // the clean run.
        if (!c.success.empty()) {
            EXPECT_TRUE(Contains(run.output, c.success)) << run.output;
        }
        EXPECT_EQ(run.blocks, clean.blocks) << run.output;
        bool toldAndWentOn = std::any_of(c.goesOn.begin(), c.goesOn.end(),
                                         [&](const std::string& m) { return Contains(run.output, m); });
        if (kind != pc98::DosFault::ShortRead && !toldAndWentOn) {
            std::string diff = FileDifferences(run.files, clean.files);
            EXPECT_EQ(diff, "") << "files differ from the clean run\n" << run.output;
            EXPECT_EQ(run.output, clean.output);
        }
        return;
    }
    if (!c.success.empty()) {
        EXPECT_FALSE(Contains(run.output, c.success)) << run.output;
    }
    // With an empty failures list this is false, so such a case accepts no failed run at all.
    bool told = std::any_of(c.failures.begin(), c.failures.end(),
                            [&](const std::string& m) { return Contains(run.output, m); });
    EXPECT_TRUE(told) << "no failure message\n" << run.output;
    // Nothing leaked and nothing freed that was held before, save the blocks
    // the case allows a failed run to leave to the driver.
    std::vector<Block> extra, lost;
    // Blocks compare by name, owner and size, so one that was merely resized shows up both as
    // extra and as lost.
    std::set_difference(run.blocks.begin(), run.blocks.end(), before.blocks.begin(), before.blocks.end(),
                        std::back_inserter(extra));
    std::set_difference(before.blocks.begin(), before.blocks.end(), run.blocks.begin(), run.blocks.end(),
                        std::back_inserter(lost));
    for (const Block& b : extra)
        EXPECT_NE(std::find(c.mayRemain.begin(), c.mayRemain.end(), b.name), c.mayRemain.end())
            << "block " << b.name << " of " << b.size << " paragraphs left behind\n" << run.output;
    for (const Block& b : lost) ADD_FAILURE() << "block " << b.name << " lost\n" << run.output;
    // A file that stood before is as it was or as the clean run made it, never
    // half-made or gone; no file is left that the clean run does not make.
    for (const auto& [name, bytes] : run.files) {
        auto old = before.files.find(name), made = clean.files.find(name);
        bool asBefore = old != before.files.end() && old->second == bytes;
        bool asClean = made != clean.files.end() && made->second == bytes;
        if (old != before.files.end() && !asBefore && !asClean)
            ADD_FAILURE() << name << " stood before and was left with " << bytes.size() << " bytes\n" << run.output;
        if (old == before.files.end() && made == clean.files.end())
            ADD_FAILURE() << name << " left behind\n" << run.output;
    }
    // A file that the clean run removes as well may be gone.
    for (const auto& [name, bytes] : before.files)
        if (!run.files.count(name) && clean.files.count(name)) ADD_FAILURE() << name << " lost\n" << run.output;
    if (c.keepsWork && !before.work.empty()) {
        // Also catches a driver that is no longer resident, whose work is empty, before the loop
        // below indexes into it.
        ASSERT_EQ(before.work.size(), run.work.size());
        for (Range r : kSettings)
            for (size_t i = r.begin; i < r.end; ++i)
                if (before.work[i] != run.work[i]) {
                    // Moving i to the end of the range limits the report to the first changed byte
                    // of each range.
                    ADD_FAILURE() << "WorkArea byte " << std::hex << i << "h changed\n" << run.output;
                    i = r.end;
                }
    }
}

// Values 0 to 15 with FFh wherever i + seed is a multiple of 19: with seed 3, byte 0 is 3 and byte
// 16 is FFh.
std::string PictureFile(int seed) {
    std::string p(256, '\0');
    for (int i = 0; i < 256; ++i) p[i] = char((i + seed) % 19 == 0 ? 0xFF : (i + seed) % 16);
    return p;
}

// Builds 32 header bytes, 17 of text ending in 1Ah, 8 more with the frame count, then 176 per
// frame; 3 frames make 57 + 528 = 585 bytes.
std::string SetFile(int frames, int seed) {
    std::string h(32, ' ');
    h.replace(0, 8, "NZMC01  ");
    h.replace(8, 4, "PC98");
    h.replace(13, 6, "tester");
    std::string s = h + "NZM Maker V0.01A\x1A";
    // The brace form keeps the zero bytes, at which a C string would end. The count is stored in
    // one byte, so frames must not exceed 255.
    s += std::string{0, 0, 0, char(frames), char(176), 0, 0, 0};
    for (int i = 0; i < frames; ++i) {
        std::string f(176, '\0');
        for (int b = 0; b < 160; ++b) f[b] = char(b * 3 + i + seed);
        // The step is relative and stored low byte first: 3 frames get 1, 1 and -2, the last as FE
        // FF.
        int next = i + 1 < frames ? 1 : -i;  // the last one leads back to frame 0
        f[162] = 2;                          // delay
        f[168] = char(next & 0xFF);
        f[169] = char((next >> 8) & 0xFF);
        s += f;
    }
    return s;
}

std::string SyncFile() { return "0,0,1,1,38,3,4,3,8,7,16,409,40,0,0,0,409,0,0\r\n"; }

}  // namespace faults
