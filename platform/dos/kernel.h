// The DOS kernel of the simulated machine: INT 21h as the programs use it,
// the NEC extension INT DCh, program start and end, the memory arena, the
// console with its programmable keys and the text screen, and drive A:.
//
// Where DOS keeps things: its data and entry points in segment 0060h (list
// of lists, disk-buffer record, the bound INT 20h/21h/27h/DCh entries), the
// memory arena from segment 0100h: a DOS data block, the command shell's
// environment and PSP ("COMMAND", the parent of every program), then free
// memory up to 9FFFh; upper memory, when present, at D000h-DFFFh.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/bios/bios.h"
#include "platform/dos/arena.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/function_keys.h"
#include "platform/dos/guest_memory.h"
#include "platform/dos/host_drive.h"
#include "platform/dos/program_file.h"
#include "platform/dos/system.h"
#include "platform/dos/text_screen.h"

namespace pc98::dos {

constexpr uint16_t kDosSegment = 0x0060;
constexpr uint16_t kListOfLists = 0x0030;     // the record; ES:BX points 2 bytes in
constexpr uint16_t kDiskBufferInfo = 0x0080;
constexpr uint16_t kInt20Entry = 0x0100;
constexpr uint16_t kInt21Entry = 0x0110;
constexpr uint16_t kInt27Entry = 0x0120;
constexpr uint16_t kNecEntry = 0x0130;
constexpr uint16_t kBreakEntry = 0x00C0;      // the INT 23h handler DOS starts with
constexpr uint16_t kDirectiveEntry = 0x00D0;  // INT FEh: lines for the host runner
constexpr uint16_t kHostCallStack = 0x0A00;   // top of the stack of host code's calls into guest code (down to 0140h)
constexpr uint16_t kFirstMcb = 0x0100;
constexpr uint16_t kUpperStart = 0xD000;
constexpr uint16_t kUpperEnd = 0xE000;
// Programs running one inside the other at most (each is a level of the
// host's own stack; DOS with the smallest programs runs out of memory at
// about 1,900).
constexpr int kMaxNesting = 1024;
constexpr uint64_t kCallCost = 20'000;        // ns of virtual time per DOS call
// A walk of a chain longer than any DOS builds (kBlocksWalkedFree) costs
// time by its blocks past those, so that the run limit ends a program that
// keeps DOS walking a forged one.
constexpr uint64_t kBlockWalkCost = 2'500;     // ns per control block
constexpr uint16_t kMaxPathBytes = 128;       // a path with its NUL fits DOS's path buffer
constexpr uint16_t kProgramSlack = 0x80;      // paragraphs beyond a program's near data (its stack)

// How a program left: thrown by the ending DOS calls, caught by run().
struct ProgramEnd {
    uint8_t code;
    bool resident;
    bool stopped = false;   // taken out by the run time limit
};

// Ends an environment copy: the count word 1 and the program's path.
void AppendProgramPath(std::vector<uint8_t>& env, const std::string& programPath);

class Kernel {
public:
    using ConsoleSink = System::ConsoleSink;

    Kernel(Machine& machine, Bios& bios, const SystemSettings& settings);
    void boot();

    void registerProgram(const ProgramImage& image);
    int run(const std::string& commandLine);
    // Starts the program named "COMMAND" as the machine's shell: its own
    // parent, in place of the block that stood for it since boot.  Returns
    // when it ends; -1 when there is no such program.
    int runShell(const std::string& tail);
    // Told of each program that a program starts (DOS function 4Bh), with
    // its name, as it starts and when it has ended.
    using ExecListener = System::ExecListener;
    void setExecListener(ExecListener listener) { execListener_ = std::move(listener); }
    using FaultListener = System::FaultListener;
    void setFaultListener(FaultListener listener) { faultListener_ = std::move(listener); }
    using DirectiveHook = System::DirectiveHook;
    void setDirectiveHook(DirectiveHook hook) { directiveHook_ = std::move(hook); }
    int lastExitCode() const { return lastExit_; }
    // The report of the last program stopped by a fault of guest code.
    const std::string& lastFault() const { return lastFault_; }
    std::string describeFault(const GuestFault& f, uint16_t running) const;
    // Why the last run was stopped other than by its time limit ("" else).
    const std::string& stopReason() const { return stopReason_; }
    void setRunLimit(Nanos limit) { runLimit_ = limit; }

    void setEnv(const std::string& name, const std::string& value);
    void setConsoleSink(ConsoleSink sink) { sink_ = std::move(sink); }
    void output(int handle, const uint8_t* bytes, size_t n);
    const TextScreen& screen() const { return screen_; }
    const MemoryArena& arena() const { return arena_; }
    const HostDrive& drive() const { return drive_; }
    uint16_t currentPsp() const { return currentPsp_; }
    FunctionKeys& functionKeys() { return keys_; }

    void injectFault(DosFault kind, int nth);
    void clearFaults();

    void int21(Regs& r);
    void necExtension(Regs& r);

private:
    friend struct FileFunctions;  // kernel_files.cpp: the file functions, one each

    // INT 21h by area (kernel.cpp, kernel_console.cpp, kernel_files.cpp)
    bool consoleService(Regs& r);
    bool fileService(Regs& r);
    bool memoryService(Regs& r);
    bool processService(Regs& r);
    bool execService(Regs& r);    // kernel_exec.cpp: 4Bh
    bool searchService(Regs& r);  // kernel_search.cpp: DTA, 4Eh/4Fh, 36h
    bool folderService(Regs& r);  // kernel_folders.cpp: 39h-3Bh, 47h; 45h, 46h

    // The open file a standard handle (0-4) of the running program is
    // redirected to, 0 when it is the device (kernel_folders.cpp).
    uint16_t redirectedTo(uint16_t handle) const;
    // Output to a standard handle: to its file when redirected, else the console.
    void writeStandard(int handle, const uint8_t* bytes, size_t n);
    // A byte of redirected standard input (1Ah at its end); false when the
    // input is the keyboard.
    bool readRedirected(uint8_t* byte, bool* atEnd);
    bool readStandard(uint8_t* byte);  // readRedirected without the end
    void closeStandard(uint16_t handle);
    void inheritStandard(uint16_t child, uint16_t parent);

    // kernel_break.cpp: STOP, or Ctrl-C as the next key, ends the program in
    // the foreground through INT 23h (unless its handler says go on).
    void checkBreak(bool ctrlC);
    void breakIntoProgram();

    void directConsole(Regs& r);  // INT DCh CL=10h
    void moveTextCursor();
    bool consoleReady();
    bool consoleRead(bool wait, uint8_t* byte);
    // A DOS path at seg:off; false when no NUL ends it within kMaxPathBytes.
    bool readName(uint16_t seg, uint16_t off, std::string* name) const;
    bool fault(DosFault kind);
    static void fail(Regs& r, uint16_t error);

    uint16_t freeBlock(uint16_t segment);
    bool noProgramToEnd(const char* call);
    // Closes a program's files and frees its blocks; returns the linear
    // ranges those blocks held.
    std::vector<std::pair<uint32_t, uint32_t>> endProgram(uint16_t psp);
    void keepResident(uint16_t paragraphs);
    void deliverHeldInterrupts();
    uint16_t launch(const ProgramImage* image, const ProgramFile* file, const std::string& fileName,
                    const std::vector<uint8_t>& env, const std::string& tail, bool root = false);
    const ProgramImage* imageFor(const std::string& path, std::string* extension) const;
    std::vector<uint8_t> environmentOf(uint16_t envSegment, const std::string& programPath) const;
    std::vector<uint8_t> environmentFor(const std::string& programPath) const;
    void buildPsp(uint16_t psp, uint16_t top, uint16_t env, uint16_t parent, const std::string& tail);
    void setLinkFlag();
    int findProgramFile(const std::string& word, bool extensionGiven, ProgramFile* file, std::string* fileName,
                        std::string* why) const;
    GuestStart loadImage(const ProgramFile& file, uint16_t psp, uint32_t paragraphs);

    Machine& m_;
    Bios& bios_;
    SystemSettings settings_;
    GuestMemory g_;
    MemoryArena arena_;
    HostDrive drive_;
    TextScreen screen_;
    uint16_t shownCursor_ = 0;   // the text VRAM offset last given to the text controller's cursor
    bool cursorHidden_ = false;  // the console last hid it (ESC [ > 5 h)
    FunctionKeys keys_;
    ConsoleSink sink_;
    std::deque<uint8_t> pending_;  // bytes of a programmable key not yet read
    std::vector<ProgramImage> programs_;
    std::vector<std::pair<std::string, std::string>> env_;
    uint16_t shellPsp_ = 0;
    uint16_t currentPsp_ = 0;
    int lastExit_ = 0;
    std::string lastFault_;
    std::map<uint16_t, std::string> programNames_;  // PSP -> file name, for fault reports
    std::string stopReason_;
    Nanos runLimit_ = 0;          // virtual time a program may run; 0 = no limit
    uint64_t runGeneration_ = 0;  // tells a limit of an ended run from the current one
    int depth_ = 0;               // programs running, one inside the other
    bool nestingNoted_ = false;
    ExecListener execListener_;
    FaultListener faultListener_;
    DirectiveHook directiveHook_;
    FarPtr dta_{};                // disk transfer area of the running program
    std::vector<std::string> searchFolders_;  // host folders of find-first searches
    uint16_t returnCode_ = 0;  // function 4Dh: type high, code low
    std::array<int, 7> faultAt_{};
    std::array<int, 7> faultCalls_{};
    bool noted_[256] = {};
    bool necNoted_ = false;
};

}  // namespace pc98::dos
