// A booted PC-9801: the machine with its BIOS and MS-DOS, drive A: on a host
// folder, and the table of programs that the host has put on that drive.
// This is what host/ and the tests drive; programs never include it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/bios/bios.h"
#include "platform/machine/machine.h"
#include "platform/program_image.h"

namespace pc98 {

// One memory control block as the chain shows it.
struct McbInfo {
    uint16_t segment;          // of the control block itself (data at segment + 1)
    char kind;                 // 'M' or 'Z'
    uint16_t owner;            // 0 free, 8 DOS, else a PSP segment
    uint16_t size;             // paragraphs
    std::string name;          // the 8 name bytes up to the first NUL
};

struct WallClock {
    int year = 2026, month = 12, day = 20, hour = 12, minute = 0, second = 0;
};

struct SystemSettings {
    std::string driveDir = ".";        // host folder mounted as drive A:
    bool upperMemory = true;           // the DOS has upper memory blocks
    uint16_t productClass = 0x0105;    // INT DCh CL=12h answer (class 5: bit 8 set)
    WallClock clock;                   // the calendar clock at boot
    CpuModel cpu;                      // the processor that runs program files
    ShiftByteForm biosShift = ShiftByteForm::Bitmap;  // how the BIOS keeps 053Ah
};

// Fault injection for tests: the nth call (counting from 1) of a kind fails.
// Allocate counts 48h and the 4Ah calls that grow a block.
enum class DosFault { Allocate, Create, Open, Read, Write, ShortRead, ShortWrite };

class System {
public:
    explicit System(SystemSettings settings = {});
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    Machine& machine();

    void registerProgram(const ProgramImage& image);

    // Runs one DOS command line ("NZMUT /M1+") to its end or until the program
    // stays resident.  A program file on drive A: (NAME.COM, then NAME.EXE)
    // runs as real code and wins over the registered program of that name;
    // "Z:NAME" always runs the registered one.  Returns the exit code; a name
    // that is no program prints "Bad command or file name" and returns -1.
    int run(const std::string& commandLine);
    // Starts the shell program ("COMMAND") as the machine's own shell, with
    // `tail` as its command tail, and returns when it has ended (EXIT);
    // -1 when the drive has no shell.
    int runShell(const std::string& tail = "");
    // Told of every program a program starts, as it starts and as it ends.
    using ExecListener = std::function<void(const std::string& name, bool starts)>;
    void setExecListener(ExecListener listener);
    // Told of each fault that stops a program a program started (run()
    // returns the faults of the program it runs itself), and of one of a
    // resident handler met as a program ends, with its report as
    // lastFault() gives it.
    using FaultListener = std::function<void(const std::string& report)>;
    void setFaultListener(FaultListener listener);
    // Lines a program hands to the host through INT FEh (DS:DX, NUL-ended;
    // the shell does with the lines that begin with '.'): the hook's
    // answer comes back in AX.  Without a hook AX stays as it was.
    using DirectiveHook = std::function<uint16_t(const std::string& line)>;
    void setDirectiveHook(DirectiveHook hook);
    // The host file a DOS path on drive A: names, found as DOS finds a file
    // it creates: inside the drive's folder only, a last name that does not
    // exist yet taken as given.  0 or the DOS error that DOS would give.
    uint16_t driveFileForCreate(const std::string& dosPath, std::string* hostPath) const;
    // Writes bytes to the console as a program would (sink and text screen).
    void writeConsole(const std::string& bytes);
    // Virtual time a program may run before it is stopped (0, the start
    // value, means no limit); run() then returns kRunStopped.
    static constexpr int kRunStopped = -2;
    // A program stopped by a fault of its code (an invalid opcode, say):
    // run() returns this and lastFault() tells what and where.
    static constexpr int kRunFaulted = -3;
    std::string lastFault() const;
    // The report of a fault of guest code met outside any program run (a
    // resident handler's, during a wait): "NAME.COM: what at SSSS:OOOO".
    std::string describeFault(const GuestFault& f) const;
    void setRunLimit(Nanos limit);
    // Why the last kRunStopped run was stopped, when not by the time limit
    // (handlers nesting without end); "" otherwise.
    std::string stopReason() const;
    int lastExitCode() const;

    // Console bytes as programs write them: handle 1 stdout, 2 stderr.
    using ConsoleSink = std::function<void(int handle, const char* bytes, size_t n)>;
    void setConsoleSink(ConsoleSink sink);

    // The 80x25 text screen as text VRAM holds it, what the console wrote
    // and what programs wrote there themselves (Shift-JIS bytes per cell; a
    // double-byte character takes two cells; secret cells read as blanks).
    std::vector<std::string> textScreenRows() const;   // 25 rows of raw bytes, trailing blanks cut
    bool textScreenShown() const;                      // the text controller shows it
    // Where the console writes its next character, 0-based; the column is
    // 80 after a character written in the last column.
    struct TextCursor {
        int row, column;
    };
    TextCursor textScreenCursor() const;

    void setEnv(const std::string& name, const std::string& value);

    // Called when a program waits for a key and no input is queued: the host
    // may queue input and return true to go on waiting.  Without a hook, or
    // when it returns false, the wait ends after a virtual second with ESC
    // (scan 00h, character 1Bh), so a scripted run never hangs.
    using KeyWaitHook = std::function<bool()>;
    void setKeyWaitHook(KeyWaitHook hook);
    void setClock(const WallClock& c);

    std::vector<McbInfo> memoryChain() const;  // conventional chain, then upper memory if linked
    // Walks every chain and checks it; on a fault returns false and says why.
    bool checkMemoryChain(std::string* why) const;

    void injectFault(DosFault kind, int nthCall);
    void clearFaults();

    struct Impl;
    Impl& impl();

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace pc98
