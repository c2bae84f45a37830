// Program start and end as DOS does them: the environment copy and the
// program's block from conventional memory (first fit, whatever strategy a
// program left set), the PSP, the program's entry run with the program as
// the current context, and the release of everything it owned unless it
// stayed resident.
#include <algorithm>
#include <cstring>

#include "platform/dos/dos_errors.h"
#include "platform/dos/kernel.h"
#include "platform/dos/mcb.h"
#include "platform/dos/psp.h"

namespace pc98::dos {

namespace {

// Marks the bottom of a program's context frames so that run() can drop
// whatever a program that ended from deep inside left pushed.
constexpr uint16_t kContextMark = 0xFFFF;
constexpr int kJobFileTableSize = 20;

char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

std::string UpperCase(std::string s) {
    for (char& c : s) c = Upper(c);
    return s;
}

bool SameName(const std::string& a, const char* b) { return UpperCase(a) == UpperCase(b); }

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
    out.push_back(1);
    out.push_back(0);
    out.insert(out.end(), programPath.begin(), programPath.end());
    out.push_back(0);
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

void Kernel::endProgram(uint16_t psp) {
    drive_.closeAllOf(psp);
    for (bool found = true; found;) {
        found = false;
        for (const ArenaBlock& b : arena_.allBlocks()) {
            if (b.owner == psp && freeBlock(uint16_t(b.mcb + 1)) == kOk) {
                found = true;
                break;
            }
        }
    }
}

int Kernel::run(const std::string& commandLine) {
    size_t start = commandLine.find_first_not_of(" \t");
    if (start == std::string::npos) return lastExit_;
    size_t end = commandLine.find_first_of(" \t/", start);
    if (end == std::string::npos) end = commandLine.size();
    std::string word = commandLine.substr(start, end - start);
    std::string tail = commandLine.substr(end);
    size_t cut = word.find_last_of("\\:");
    std::string name = cut == std::string::npos ? word : word.substr(cut + 1);
    std::string extension = ".COM";
    if (size_t dot = name.find('.'); dot != std::string::npos) {
        extension = UpperCase(name.substr(dot));
        name = name.substr(0, dot);
        if (extension != ".COM" && extension != ".EXE") name.clear();
    }
    const ProgramImage* image = nullptr;
    for (const ProgramImage& p : programs_)
        if (!name.empty() && SameName(name, p.name)) image = &p;
    if (!image) {
        const char* message = "Bad command or file name\r\n";
        output(1, reinterpret_cast<const uint8_t*>(message), std::strlen(message));
        lastExit_ = -1;
        return -1;
    }

    std::vector<uint8_t> env = environmentFor("A:\\" + UpperCase(image->name) + extension);
    if (launch(*image, env, tail) != kOk) {
        const char* message = "Program too big to fit in memory\r\n";
        output(1, reinterpret_cast<const uint8_t*>(message), std::strlen(message));
        lastExit_ = -1;
        return -1;
    }
    return lastExit_;
}

// Starts `image` in a new block with the environment bytes `env` (strings,
// count word, path) and the command tail, and runs it to its end.  `root`:
// the program is its own parent (the shell the machine was started with).
// Returns kErrNoMemory when the blocks cannot be had; else lastExit_ holds
// the program's result.
uint16_t Kernel::launch(const ProgramImage& image, const std::vector<uint8_t>& env,
                        const std::string& tail, bool root) {
    std::string programName = UpperCase(image.name);
    uint16_t envParagraphs = uint16_t((env.size() + 15) / 16);
    uint32_t paragraphs = (uint32_t(sys::kProgramNearOffset) + image.nearDataSize + 15) / 16 + kProgramSlack;
    uint16_t saved = arena_.strategy(), envSeg = 0, psp = 0, largest = 0;
    arena_.setStrategy(0);
    bool ok = arena_.allocate(envParagraphs, shellPsp_, &envSeg, &largest) == kOk;
    if (ok && (paragraphs > 0xFFFF || arena_.allocate(uint16_t(paragraphs), shellPsp_, &psp, &largest) != kOk)) {
        freeBlock(envSeg);
        ok = false;
    }
    arena_.setStrategy(saved);
    if (!ok) return kErrNoMemory;
    arena_.setOwner(envSeg, psp);
    arena_.setOwner(psp, psp);
    arena_.setName(psp, programName.substr(0, kMcbNameLength).c_str());
    g_.fill(envSeg, 0, 0, envParagraphs * 16u);
    g_.write(envSeg, 0, env.data(), env.size());
    std::memset(m_.memory() + uint32_t(psp) * 16u, 0, paragraphs * 16u);
    buildPsp(psp, uint16_t(psp + paragraphs), envSeg, root ? psp : currentPsp_, tail);

    uint16_t parent = currentPsp_;
    FarPtr parentDta = dta_;
    currentPsp_ = psp;
    dta_ = MakeFar(psp, kPspTailLength);
    returnCode_ = 0;
    ProgramEnd ending{0, false};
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
        // A program starts with interrupts on, also one started from
        // inside its parent's DOS call.
        m_.setInterruptFlag(true);
        try {
            image.start();
        } catch (const ProgramEnd& e) {
            ending = e;
        } catch (const DispatchOverflow& o) {
            ending = ProgramEnd{0, false, true};
            stopReason_ = o.describe() + "; program stopped";
        }
        for (int i = 0; i < 4096 && m_.context().segment != kContextMark; ++i) m_.popContext();
        m_.popContext();
        // Interrupts held back while the program had them off are taken now,
        // and their handlers reach the machine through this scope.
        m_.setInterruptFlag(true);
    }
    currentPsp_ = parent;
    dta_ = parentDta;
    --depth_;
    if (!nested) ++runGeneration_;
    if (!ending.resident) endProgram(psp);
    lastExit_ = ending.stopped ? System::kRunStopped : ending.code;
    if (nested && execListener_) execListener_(programName, false);
    if (nested && ending.stopped) throw ending;  // the program that started it goes too
    return kOk;
}

}  // namespace pc98::dos
