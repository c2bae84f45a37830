// The real programs' runs as a user meets them, counted on the machine's
// processor: the set tools on sets of 45 to 360 frames (with the growth per
// doubling of the frame count, which is 2 for a tool that grows with its
// input), the sync editor's start until it waits for its first key and its
// leave, NCG's start until the user may choose an area, nzmut loading a
// 360-frame set, and the driver's installation.
#include <string>

#include "bench/dos/real_run.h"

namespace {

using realrun::BySize;
using realrun::Drive;
using realrun::FirstCall;

constexpr int kSmallestSet = 45;
constexpr int kPictures = 8;

// Eight pictures of every colour and transparency, and a comment file.
void AddSetSources(Drive& d) {
    for (int p = 0; p < kPictures; ++p) {
        std::string pixels(256, '\0');
        for (int i = 0; i < 256; ++i) pixels[i] = char((i * 7 + p * 5 + i / 16) % 17);
        d.write("F" + std::to_string(p) + ".CUR", pixels);
    }
    d.write("S.CMT", "a set for counting\r\n\x1A");
}

// A script that gives every key of every frame, the last frame leading back
// to the first: five kept lines a frame, looked up five times a frame.
std::string Script(int frames) {
    std::string s = "VER=01\r\nN=" + std::to_string(frames) + "\r\nCMT=S.CMT\r\nUSER=bench\r\n";
    for (int i = 0; i < frames; ++i) {
        std::string n = std::to_string(i);
        s += "CUR(" + n + ")=F" + std::to_string(i % kPictures) + ".CUR\r\n";
        s += "DELAY(" + n + ")=" + std::to_string(1 + i % 3) + "\r\n";
        s += "HOT_X(" + n + ")=" + std::to_string(i % 16) + "\r\n";
        s += "HOT_Y(" + n + ")=" + std::to_string(15 - i % 16) + "\r\n";
        s += "NEXT(" + n + ")=" + (i + 1 < frames ? std::string("1") : "-" + std::to_string(frames - 1)) + "\r\n";
    }
    return s;
}

// Compiles the set of that many frames with NZMMK.COM into S.NZM on `d`;
// what it took.
realrun::Cost CompileSet(Drive& d, int frames) {
    d.addCom("NZMMK");
    AddSetSources(d);
    d.write("S.NZS", Script(frames));
    return d.count("nzmmk S.NZS");
}

// Puts the set of that many frames, compiled on a drive of its own, on `d`
// as S.NZM, so that what `d` counts leaves the compiling out.
void AddCompiledSet(Drive& d, int frames) {
    Drive compiled;
    CompileSet(compiled, frames);
    d.copyFrom(compiled.dir() / "S.NZM");
}

BySize& CompileFigures() {
    static BySize sizes([](int frames) {
        Drive d;
        return CompileSet(d, frames);
    });
    return sizes;
}

BySize& DecompileFigures() {
    static BySize sizes([](int frames) {
        Drive d;
        d.addCom("NZMDEC");
        AddCompiledSet(d, frames);
        return d.count("nzmdec S.NZM");
    });
    return sizes;
}

void BM_NzmmkCom(benchmark::State& state) {
    int frames = int(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(CompileFigures().at(frames).instructions);
    CompileFigures().report(state, frames, kSmallestSet);
}
BENCHMARK(BM_NzmmkCom)->Arg(45)->Arg(90)->Arg(180)->Arg(360)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_NzmdecCom(benchmark::State& state) {
    int frames = int(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(DecompileFigures().at(frames).instructions);
    DecompileFigures().report(state, frames, kSmallestSet);
}
BENCHMARK(BM_NzmdecCom)->Arg(45)->Arg(90)->Arg(180)->Arg(360)->Iterations(1)->Unit(benchmark::kMillisecond);

// nzmut /VM on a sync file with the palette keeper resident: the screen is
// saved, the test grid drawn and the values shown; an ESC that waits in the
// key buffer then ends it at its first look for a key.
void BM_NzmutEditorCom(benchmark::State& state) {
    realrun::Cost ready, whole;
    for (auto _ : state) {
        Drive d;
        for (const char* name : {"NEZMO", "PAL98", "NZMUT"}) d.addCom(name);
        d.write("SYNC.SNC", "0,0,1,1,38,3,4,3,8,7,16,409,40,0,0,0,409,0,0");
        d.count("nezmo");
        d.count("pal98");
        pc98::Machine& m = d.system().machine();
        m.queueKey(0x00, true);
        m.queueKey(0x00, false);
        m.runFor(100'000'000);
        const realrun::Cost start = realrun::Now(m);
        FirstCall firstKeyLook(m, 0x18, [](const Regs& r) { return r.ah() == 0x05; });
        whole = d.count("nzmut /VMSYNC");
        if (!firstKeyLook.seen()) throw std::runtime_error("the editor never looked for a key");
        ready = firstKeyLook.since(start);
    }
    realrun::Report(state, ready);
    realrun::Report(state, whole, "with_leave_");
}
BENCHMARK(BM_NzmutEditorCom)->Iterations(1)->Unit(benchmark::kMillisecond);

// nzmut /C with a 360-frame set, the real driver resident.
void BM_NzmutLoadSet360Com(benchmark::State& state) {
    realrun::Cost n;
    for (auto _ : state) {
        Drive d;
        d.addCom("NEZMO");
        d.addCom("NZMUT");
        AddCompiledSet(d, 360);
        d.count("nezmo");
        n = d.count("nzmut /CS");
    }
    realrun::Report(state, n);
}
BENCHMARK(BM_NzmutLoadSet360Com)->Iterations(1)->Unit(benchmark::kMillisecond);

// NCG without a position, the real driver resident: until the text screen
// goes off for the choice with the mouse; a right click then cancels it.
void BM_NcgStartCom(benchmark::State& state) {
    realrun::Cost ready;
    for (auto _ : state) {
        Drive d;
        d.addCom("NEZMO");
        d.addCom("NCG");
        d.count("nezmo");
        pc98::Machine& m = d.system().machine();
        const realrun::Cost start = realrun::Now(m);
        FirstCall choosing(
            m, 0x18, [](const Regs& r) { return r.ax == 0x0D00; },
            [&m] {
                m.queueMouseButton(1, true);
                m.queueMouseButton(1, false);
            });
        constexpr int kCancelled = 255;
        d.count("ncg X.CUR", kCancelled);
        if (!choosing.seen()) throw std::runtime_error("NCG did not start a choice with the mouse");
        ready = choosing.since(start);
    }
    realrun::Report(state, ready);
}
BENCHMARK(BM_NcgStartCom)->Iterations(1)->Unit(benchmark::kMillisecond);

// NEZMO.COM from its start until it has gone resident.
void BM_NezmoInstallCom(benchmark::State& state) {
    realrun::Cost n;
    for (auto _ : state) {
        Drive d;
        d.addCom("NEZMO");
        n = d.count("nezmo");
    }
    realrun::Report(state, n);
}
BENCHMARK(BM_NezmoInstallCom)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
