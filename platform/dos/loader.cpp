// Program start and end as DOS does them: the environment copy and the
// program's block from conventional memory (first fit, whatever strategy a
// program left set), the PSP, the program's entry run with the program as
// the current context, and the release of everything it owned unless it
// stayed resident.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/dos/kernel.h"
#include "platform/dos/program_file.h"
#include "platform/dos/records.h"

namespace pc98::dos {

namespace {

// Marks the bottom of a program's context frames so that run() can drop
// whatever a program that ended from deep inside left pushed.
constexpr uint16_t kContextMark = 0xFFFF;
constexpr int kJobFileTableSize = 20;

// A regular file's bytes (nothing else on the drive is a program: a folder
// or a FIFO is passed over), at most what conventional memory could hold.
bool ReadRegularFile(const std::string& path, std::vector<uint8_t>* bytes) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // Room for the file and one byte more (so that a file that grew shows
    // as too big), not for the most there could be: programs started one
    // inside the other read their file at each level.
    constexpr size_t kMost = 0x110000;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    bytes->resize(ec ? kMost + 1 : size_t(std::min<uintmax_t>(size, kMost) + 1));
    in.read(reinterpret_cast<char*>(bytes->data()), std::streamsize(bytes->size()));
    bytes->resize(size_t(in.gcount()));
    return true;
}

}  // namespace

void Kernel::registerProgram(const ProgramImage& image) {
    for (ProgramImage& p : programs_) {
        if (SameName(p.name, image.name)) {
            p = image;
            return;
        }
    }
    programs_.push_back(image);
}

void Kernel::setEnv(const std::string& name, const std::string& value) {
    std::string key = UpperCase(name);
    auto it = std::find_if(env_.begin(), env_.end(), [&](const auto& e) { return e.first == key; });
    if (value.empty()) {
        if (it != env_.end()) env_.erase(it);
    } else if (it != env_.end()) {
        it->second = value;
    } else {
        env_.emplace_back(key, value);
    }
}

void AppendProgramPath(std::vector<uint8_t>& env, const std::string& programPath) {
    env.push_back(1);
    env.push_back(0);
    env.insert(env.end(), programPath.begin(), programPath.end());
    env.push_back(0);
}

// "NAME=VALUE\0...\0" and the empty string that ends them (so an empty
// environment is one NUL), then the count word 1 and the program's path.
std::vector<uint8_t> Kernel::environmentFor(const std::string& programPath) const {
    std::vector<uint8_t> out;
    for (const auto& [name, value] : env_) {
        std::string s = name + "=" + value;
        out.insert(out.end(), s.begin(), s.end());
        out.push_back(0);
    }
    out.push_back(0);
    AppendProgramPath(out, programPath);
    return out;
}

void Kernel::buildPsp(uint16_t psp, uint16_t top, uint16_t env, uint16_t parent, const std::string& tail) {
    g_.fill(psp, 0, 0, sizeof(Psp));
    g_.w8(psp, 0, 0xCD);
    g_.w8(psp, 1, 0x20);
    g_.w16(psp, kPspMemoryTop, top);
    for (int i = 0; i < 3; ++i) {
        FarPtr v = m_.vector(uint8_t(0x22 + i));
        g_.w16(psp, uint16_t(kPspTerminate + 4 * i), v.off);
        g_.w16(psp, uint16_t(kPspTerminate + 4 * i + 2), v.seg);
    }
    g_.w16(psp, kPspParent, parent);
    const uint8_t standard[5] = {0, 0, 0, 1, 2};  // CON CON CON AUX PRN
    g_.fill(psp, kPspHandles, 0xFF, kJobFileTableSize);
    g_.write(psp, kPspHandles, standard, sizeof standard);
    g_.w16(psp, kPspEnvironment, env);
    g_.w16(psp, kPspHandleCount, kJobFileTableSize);
    g_.w16(psp, kPspHandleTable, kPspHandles);
    g_.w16(psp, kPspHandleTable + 2, psp);
    const uint8_t call[3] = {0xCD, 0x21, 0xCB};
    g_.write(psp, kPspDosCall, call, sizeof call);
    g_.fill(psp, kPspFcb1 + 1, ' ', 11);
    g_.fill(psp, kPspFcb2 + 1, ' ', 11);
    size_t n = std::min<size_t>(tail.size(), kMaxTail);
    g_.w8(psp, kPspTailLength, uint8_t(n));
    g_.write(psp, kPspTail, tail.data(), n);
    g_.w8(psp, uint16_t(kPspTail + n), 0x0D);
}

std::vector<std::pair<uint32_t, uint32_t>> Kernel::endProgram(uint16_t psp) {
    drive_.closeAllOf(psp);
    std::vector<std::pair<uint32_t, uint32_t>> freed;
    arena_.releaseAllOf(psp, &freed);
    for (const auto& [first, last] : freed) m_.unbindRange(first, last);
    return freed;
}

// Finds the program file a command word names on drive A: (NAME.COM, then
// NAME.EXE, when no extension is given).  1: loaded into *file; 0: no such
// file; -1: a file that cannot be loaded (*why says so).
int Kernel::findProgramFile(const std::string& word, bool extensionGiven, ProgramFile* file, std::string* fileName,
                            std::string* why) const {
    std::vector<std::string> candidates;
    if (extensionGiven) candidates.push_back(word);
    else candidates = {word + ".COM", word + ".EXE"};
    for (const std::string& candidate : candidates) {
        std::string host;
        if (drive_.resolve(candidate, false, &host) != kOk) continue;
        std::vector<uint8_t> bytes;
        if (!ReadRegularFile(host, &bytes)) continue;
        *fileName = UpperCase(candidate.substr(NameStart(candidate)));
        return ParseProgramFile(bytes, file, why) ? 1 : -1;
    }
    return 0;
}

// Puts a program file's image into its block and says where it starts:
// a .COM at PSP:0100 with SP at the block's top (at most FFFEh) and a zero
// word there, so that RET reaches the INT 20h at PSP:0000; an .EXE at
// PSP+10h with its segment words relocated and its own SS:SP and CS:IP.
// A stack that runs down into the image has run away.  For an .EXE that is
// the part of its load module below SP in the stack's segment; a stack that
// lies inside the load module (SP at or below its end) has nothing below it
// known to be no stack, and gets no such floor.
GuestStart Kernel::loadImage(const ProgramFile& file, uint16_t psp, uint32_t paragraphs) {
    GuestStart s;
    s.regs = Regs{};
    s.regs.ds = s.regs.es = psp;
    s.regs.cx = 0x00FF;
    s.regs.dx = psp;
    if (!file.exe) {
        g_.write(psp, 0x100, file.image.data(), file.image.size());
        const uint32_t bytes = paragraphs * 16u;
        s.cs = s.ss = psp;
        s.ip = 0x100;
        s.sp = uint16_t(bytes >= 0x10000 ? 0xFFFE : bytes - 2);
        g_.w16(psp, s.sp, 0);
        s.stackFloor = uint16_t(0x100 + file.image.size());
        return s;
    }
    const uint16_t start = uint16_t(psp + 0x10);
    std::memcpy(m_.memory() + uint32_t(start) * 16u, file.image.data(), file.image.size());
    for (const ProgramFile::Fixup& f : file.fixups) {
        uint16_t seg = uint16_t(start + f.segment);
        g_.w16(seg, f.offset, uint16_t(g_.r16(seg, f.offset) + start));
    }
    s.cs = uint16_t(start + file.cs);
    s.ip = file.ip;
    s.ss = uint16_t(start + file.ss);
    s.sp = file.sp;
    const uint32_t imageEnd = uint32_t(start) * 16u + uint32_t(file.image.size());
    const uint32_t stackBase = uint32_t(s.ss) * 16u;
    const uint32_t stackTop = s.sp != 0 ? s.sp : 0x10000u;
    if (imageEnd > stackBase && imageEnd - stackBase < stackTop) s.stackFloor = uint16_t(imageEnd - stackBase);
    return s;
}

// "NEZMO.COM: invalid opcode at 1234:0567", named after the program whose
// block holds the code (else the program that was running).
std::string Kernel::describeFault(const GuestFault& f, uint16_t running) const {
    const uint32_t linear = f.at.linear();
    uint16_t owner = running;
    for (const MemoryArena::Link& b : arena_.allLinks()) {
        const uint32_t first = (uint32_t(b.mcb) + 1) * 16u;
        if (b.owner != 0 && linear >= first && linear < first + uint32_t(b.size) * 16u) owner = b.owner;
    }
    std::string name = "guest code";
    if (auto it = programNames_.find(owner); it != programNames_.end()) name = it->second;
    char at[16];
    std::snprintf(at, sizeof at, "%04X:%04X", f.at.seg, f.at.off);
    return name + ": " + f.what() + " at " + at;
}

int Kernel::run(const std::string& commandLine) {
    size_t start = commandLine.find_first_not_of(" \t");
    if (start == std::string::npos) return lastExit_;
    size_t end = commandLine.find_first_of(" \t/", start);
    if (end == std::string::npos) end = commandLine.size();
    std::string word = commandLine.substr(start, end - start);
    std::string tail = commandLine.substr(end);
    // "Z:NAME" is the built-in program even when drive A: holds a file of
    // that name.
    const bool builtinOnly = OnBuiltInDrive(word);
    if (builtinOnly) word = word.substr(2);
    std::string name = word.substr(NameStart(word));  // '/' ends the word: it starts a switch
    std::string extension = ".COM";
    bool extensionGiven = false;
    if (size_t dot = name.find('.'); dot != std::string::npos) {
        extension = UpperCase(name.substr(dot));
        name = name.substr(0, dot);
        extensionGiven = true;
        if (extension != ".COM" && extension != ".EXE") name.clear();
    }
    auto refuse = [this](const std::string& message) {
        std::string line = message + "\r\n";
        output(1, reinterpret_cast<const uint8_t*>(line.data()), line.size());
        lastExit_ = -1;
        return -1;
    };
    ProgramFile file;
    std::string fileName;
    bool fromFile = false;
    if (!builtinOnly && !name.empty()) {
        std::string why;
        int found = findProgramFile(word, extensionGiven, &file, &fileName, &why);
        if (found < 0) return refuse(why);
        fromFile = found > 0;
    }
    const ProgramImage* image = nullptr;
    if (!fromFile) {
        for (const ProgramImage& p : programs_)
            if (!name.empty() && SameName(name, p.name)) image = &p;
        if (!image) return refuse("Bad command or file name");
        fileName = UpperCase(image->name) + extension;
    }

    std::vector<uint8_t> env = environmentFor("A:\\" + fileName);
    if (launch(image, fromFile ? &file : nullptr, fileName, env, tail) != kOk)
        return refuse("Program too big to fit in memory");
    return lastExit_;
}

// Interrupts held back while the program had them off are taken once DOS
// is done with it.  A resident handler that faults there (one that never
// returns, say) is reported as a program's fault is, and the caller goes
// on; the interrupts after it wait for the next boundary.
void Kernel::deliverHeldInterrupts() {
    MachineScope scope(m_);
    try {
        m_.setInterruptFlag(true);
    } catch (const GuestFault& f) {
        m_.setInterruptFlagDeferred(true);
        if (faultListener_) faultListener_(describeFault(f, currentPsp_));
    } catch (const DispatchOverflow& o) {
        m_.setInterruptFlagDeferred(true);
        if (faultListener_) faultListener_(o.describe());
    }
}

// Starts a built-in program (`image`) or a program file in a new block with
// the environment bytes `env` (strings, count word, path) and the command
// tail, and runs it to its end.  `root`: the program is its own parent (the
// shell the machine was started with).  Returns kErrNoMemory when the
// blocks cannot be had; else lastExit_ holds the program's result.
uint16_t Kernel::launch(const ProgramImage* image, const ProgramFile* fileToLoad, const std::string& fileName,
                        const std::vector<uint8_t>& env, const std::string& tail, bool root) {
    const bool fromFile = fileToLoad != nullptr;
    static const ProgramFile kNoFile{};
    const ProgramFile& file = fromFile ? *fileToLoad : kNoFile;
    std::string programName = fromFile ? fileName.substr(0, fileName.find('.')) : UpperCase(image->name);
    uint16_t envParagraphs = uint16_t((env.size() + 15) / 16);
    // A built-in program's block holds its near data and a stack; a file
    // gets all free memory (.COM) or what its header asks for (.EXE).
    uint32_t need = (uint32_t(sys::kProgramNearOffset) + (image ? image->nearDataSize : 0) + 15) / 16 + kProgramSlack;
    uint32_t want = need;
    if (fromFile && !file.exe) {
        need = (0x100u + uint32_t(file.image.size()) + 0x100u + 15) / 16;
        want = 0xFFFF;
    } else if (fromFile) {
        uint32_t module = 0x10 + uint32_t((file.image.size() + 15) / 16);
        need = module + file.minParagraphs;
        want = std::min<uint32_t>(0xFFFF, module + file.maxParagraphs);
    }
    // The host runs each program inside the one that started it: deeper
    // than this DOS has no memory for the next, as it would once the
    // blocks run out.
    if (depth_ >= kMaxNesting) {
        if (!nestingNoted_) std::fprintf(stderr, "pc98: programs nested %d deep: DOS starts no more inside them\n", depth_);
        nestingNoted_ = true;
        return kErrNoMemory;
    }
    uint16_t saved = arena_.strategy(), envSeg = 0, psp = 0, largest = 0;
    uint32_t paragraphs = want;
    arena_.setStrategy(0);
    bool ok = need <= 0xFFFF && arena_.allocate(envParagraphs, shellPsp_, &envSeg, &largest) == kOk;
    if (ok && want > need && arena_.allocate(uint16_t(want), shellPsp_, &psp, &largest) != kOk)
        paragraphs = std::max<uint32_t>(need, largest);
    if (ok && psp == 0 && arena_.allocate(uint16_t(paragraphs), shellPsp_, &psp, &largest) != kOk) {
        freeBlock(envSeg);
        ok = false;
    }
    arena_.setStrategy(saved);
    if (!ok) return kErrNoMemory;
    arena_.setOwner(envSeg, psp);
    arena_.setOwner(psp, psp);
    arena_.setName(psp, programName.substr(0, kMcbNameLength).c_str());
    programNames_[psp] = fileName;
    g_.fill(envSeg, 0, 0, envParagraphs * 16u);
    g_.write(envSeg, 0, env.data(), env.size());
    std::memset(m_.memory() + uint32_t(psp) * 16u, 0, paragraphs * 16u);
    buildPsp(psp, uint16_t(psp + paragraphs), envSeg, root ? psp : currentPsp_, tail);
    if (!root && depth_ > 0) inheritStandard(psp, currentPsp_);
    GuestStart entry;
    if (fromFile) entry = loadImage(file, psp, paragraphs);
    std::vector<FarPtr> vectorsAtStart(256);  // on the heap: programs nest deep
    for (int v = 0; v < 256; ++v) vectorsAtStart[size_t(v)] = m_.vector(uint8_t(v));

    uint16_t parent = currentPsp_;
    FarPtr parentDta = dta_;
    currentPsp_ = psp;
    dta_ = MakeFar(psp, kPspTailLength);
    returnCode_ = 0;
    ProgramEnd ending{0, false};
    bool faulted = false;
    const bool nested = depth_++ > 0;
    if (!nested) stopReason_.clear();
    if (!nested && runLimit_ != 0) {
        // A program that waits for input that never comes (polling the
        // mouse, say) is taken out once its time is up, as the STOP key
        // would, together with any program it started.
        uint64_t generation = ++runGeneration_;
        m_.schedule(m_.now() + runLimit_, [this, generation] {
            if (runGeneration_ == generation && depth_ > 0) throw ProgramEnd{0, false, true};
        });
    }
    if (nested && execListener_) execListener_(programName, true);
    {
        MachineScope scope(m_);
        m_.pushContext(ProgramContext{kContextMark});
        m_.pushContext(ProgramContext{psp});
        try {
            // A program starts with interrupts on, also one started from
            // inside its parent's DOS call.
            m_.setInterruptFlag(true);
            if (fromFile) m_.runProgram(entry);
            else image->start();
        } catch (const ProgramEnd& e) {
            ending = e;
        } catch (const GuestFault& f) {
            faulted = true;
            lastFault_ = describeFault(f, psp);
        } catch (const DispatchOverflow& o) {
            ending = ProgramEnd{0, false, true};
            stopReason_ = o.describe() + "; program stopped";
        }
        for (int i = 0; i < 4096 && m_.context().segment != kContextMark; ++i) m_.popContext();
        m_.popContext();
        m_.setInterruptFlagDeferred(true);
    }
    // However it ended, the program's terminate, break and critical-error
    // handlers go: the vectors come back from its PSP, which holds the
    // parent's.
    for (int i = 0; i < 3; ++i)
        m_.setVector(uint8_t(0x22 + i), MakeFar(g_.r16(psp, uint16_t(kPspTerminate + 4 * i + 2)),
                                                g_.r16(psp, uint16_t(kPspTerminate + 4 * i))));
    currentPsp_ = parent;
    dta_ = parentDta;
    --depth_;
    if (!nested) ++runGeneration_;
    if (nested && execListener_) execListener_(programName, false);
    if (faulted) {
        // A program stopped in the middle leaves no vector pointing into
        // the memory it had.
        const std::vector<std::pair<uint32_t, uint32_t>> owned = endProgram(psp);
        for (int v = 0; v < 256; ++v) {
            const uint32_t at = m_.vector(uint8_t(v)).linear();
            for (const auto& [first, last] : owned)
                if (at >= first && at < last) m_.setVector(uint8_t(v), vectorsAtStart[size_t(v)]);
        }
        lastExit_ = System::kRunFaulted;
        // Its parent goes on and may never say why the child ended.
        if (nested && faultListener_) faultListener_(lastFault_);
        deliverHeldInterrupts();
        return kOk;
    }
    if (!ending.resident) endProgram(psp);
    lastExit_ = ending.stopped ? System::kRunStopped : ending.code;
    deliverHeldInterrupts();
    if (nested && ending.stopped) throw ending;  // the program that started it goes too
    return kOk;
}

}  // namespace pc98::dos
