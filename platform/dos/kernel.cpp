/*
 * Sets up the simulated DOS in guest memory and answers INT 21h and INT DCh. boot() must run
 * first: it binds host handlers to the interrupt vectors, lays out the memory arena and makes the
 * shell's PSP the current one. int21() then offers the registers to one service group after
 * another until one returns true; errors go back as carry plus a code in AX. Calls that end a
 * program set the return code where they have one and throw ProgramEnd, so nothing after them
 * runs. Memory calls also drop host handlers bound inside memory that a program gives up.
 */
#include "platform/dos/kernel.h"

#include <cstdio>

#include "platform/dos/records.h"

namespace pc98::dos {

namespace {

constexpr uint16_t kDosDataParagraphs = 0x40;
constexpr uint16_t kShellEnvParagraphs = 0x10;
constexpr uint16_t kShellParagraphs = 0x40;
constexpr uint16_t kMinimumResident = 6;  // paragraphs DOS keeps at least on 31h

}  // namespace

Kernel::Kernel(Machine& machine, Bios& bios, const SystemSettings& settings)
    : m_(machine), bios_(bios), settings_(settings), g_(machine.memory()), arena_(machine.memory()),
      drive_(settings.driveDir), screen_(machine.memory()) {
    env_ = {{"PATH", "A:\\"}, {"COMSPEC", "A:\\COMMAND.COM"}};
}

void Kernel::boot() {
    // Returns the address it bound, so that one expression can bind the handler and point the
    // vector at it.
    auto bindAt = [this](uint16_t off, std::function<void(Regs&)> h) {
        FarPtr at = MakeFar(kDosSegment, off);
        m_.bind(at, std::move(h), kDosSegment);
        return at;
    };
    m_.setVector(0x20, bindAt(kInt20Entry, [this](Regs&) {
        if (noProgramToEnd("INT 20h")) return;
        throw ProgramEnd{0, false};
    }));
    m_.setVector(0x21, bindAt(kInt21Entry, [this](Regs& r) { int21(r); }));
    m_.setVector(0x27, bindAt(kInt27Entry, [this](Regs& r) {
        if (noProgramToEnd("INT 27h")) return;
        // INT 27h gives a size in bytes, rounded up here to paragraphs: DX=0101h is 257 bytes and
        // keeps 17. The sum is made in 32 bits because DX=FFFFh would wrap in 16 and keep almost
        // nothing; it gives 1000h.
        keepResident(uint16_t((uint32_t(r.dx) + 15) / 16));
        throw ProgramEnd{0, true};
    }));
    m_.setVector(0xDC, bindAt(kNecEntry, [this](Regs& r) { necExtension(r); }));
    // Without a handler of its own a program is ended by a break.
    m_.setVector(0x23, bindAt(kBreakEntry, [](Regs& r) { r.setCarry(true); }));
    bios_.setBreakHook([this] { checkBreak(false); });
    m_.setVector(kDirectiveVector, bindAt(kDirectiveEntry, [this](Regs& r) {
        std::string line;
        // AX changes only when a hook is set and the line has its NUL within the path limit;
        // otherwise the caller gets its registers back untouched.
        if (directiveHook_ && readName(r.ds, r.dx, &line)) r.ax = directiveHook_(line);
    }));
    m_.setHostCallStack(MakeFar(kDosSegment, kHostCallStack));

    ArenaLayout layout;
    layout.first = kFirstMcb;
    layout.upper = settings_.upperMemory;
    layout.upperStart = kUpperStart;
    layout.upperEnd = kUpperEnd;
    // Has to come before the carve() calls and before firstUpperBlock() is read for the
    // disk-buffer record below.
    arena_.format(layout);

    // List of lists and the disk-buffer record it leads to.
    g_.fill(kDosSegment, kListOfLists, 0, sizeof(ListOfLists));
    g_.w16(kDosSegment, kListOfLists + kLolFirstMcb, kFirstMcb);
    g_.w16(kDosSegment, kListOfLists + kLolSectorSize, 1024);
    g_.w16(kDosSegment, kListOfLists + kLolDiskBufferInfo, kDiskBufferInfo);
    g_.w16(kDosSegment, kListOfLists + kLolDiskBufferInfo + 2, kDosSegment);
    g_.w8(kDosSegment, kListOfLists + kLolBlockDevices, 1);
    g_.w8(kDosSegment, kListOfLists + kLolLastDrive, 1);
    // The name follows the device header's four-byte link and three words, hence the 10; it is
    // padded with blanks to eight characters.
    g_.write(kDosSegment, kListOfLists + kLolNulDevice + 10, "NUL     ", 8);
    g_.fill(kDosSegment, kDiskBufferInfo, 0, sizeof(DiskBufferInfo));
    g_.w16(kDosSegment, kDiskBufferInfo + kDbiFirstUmb, arena_.firstUpperBlock());
    setLinkFlag();

    // DOS's own data block, then the command shell that parents every program.
    arena_.carve(kDosDataParagraphs, kOwnerDos, "SD");
    std::vector<uint8_t> env = environmentFor("A:\\COMMAND.COM");
    // The environment is carved before the PSP that will own it exists, so both blocks start out
    // as DOS's and are handed to the shell once its segment is known.
    uint16_t shellEnv = arena_.carve(kShellEnvParagraphs, kOwnerDos, "");
    shellPsp_ = arena_.carve(kShellParagraphs, kOwnerDos, "COMMAND");
    arena_.setOwner(shellEnv, shellPsp_);
    arena_.setOwner(shellPsp_, shellPsp_);
    g_.fill(shellEnv, 0, 0, kShellEnvParagraphs * 16u);
    // The copy is cut at the block's 256 bytes, so a long environment cannot run into the control
    // block that follows.
    g_.write(shellEnv, 0, env.data(), std::min<size_t>(env.size(), kShellEnvParagraphs * 16u));
    // The shell is its own parent, which ends the chain of parents here.
    buildPsp(shellPsp_, uint16_t(shellPsp_ + kShellParagraphs), shellEnv, shellPsp_, "");
    currentPsp_ = shellPsp_;
    dta_ = MakeFar(shellPsp_, kPspTailLength);
    depth_ = 0;
    lastExit_ = 0;
    returnCode_ = 0;
    pending_.clear();
    screen_.reset();
    shownCursor_ = screen_.cursorOffset();  // where the BIOS left the text cursor, shown
    cursorHidden_ = false;
    keys_.reset();
}

// The command shell parents every program and has no one to return to: an
// ending call made outside any program (from the host, or from a resident
// handler between programs) is refused and said so.
bool Kernel::noProgramToEnd(const char* call) {
    // The current PSP decides this, not the nesting depth, so function 50h can change the answer.
    if (currentPsp_ != shellPsp_) return false;
    std::fprintf(stderr, "dos: %s with no program running: nothing to end\n", call);
    return true;
}

void Kernel::setLinkFlag() {
    g_.w8(kDosSegment, kDiskBufferInfo + kDbiUmbLinked, arena_.linked() ? 1 : 0);
}

void Kernel::fail(Regs& r, uint16_t error) {
    r.ax = error;
    r.setCarry(true);
}

// At most 127 characters fit, since the NUL must be among the 128 bytes read. Offsets wrap within
// the segment. On false, the name holds the bytes read so far and is not a usable path.
bool Kernel::readName(uint16_t seg, uint16_t off, std::string* name) const {
    name->clear();
    for (uint16_t i = 0; i < kMaxPathBytes; ++i) {
        uint8_t c = g_.r8(seg, uint16_t(off + i));
        if (c == 0) return true;
        name->push_back(char(c));
    }
    return false;
}

// ---- faults for tests -------------------------------------------------------------

void Kernel::injectFault(DosFault kind, int nth) {
    // Counts from this call on: 1 fails the next matching request, 3 lets two through first, and 0
    // disarms.
    faultAt_[size_t(kind)] = nth;
    faultCalls_[size_t(kind)] = 0;
}

void Kernel::clearFaults() {
    faultAt_.fill(0);
    faultCalls_.fill(0);
}

bool Kernel::fault(DosFault kind) {
    size_t k = size_t(kind);
    if (faultAt_[k] <= 0) return false;
    if (++faultCalls_[k] != faultAt_[k]) return false;
    // A fault fires once and then disarms itself, so a retry by the program can succeed.
    faultAt_[k] = 0;
    return true;
}

// ---- INT 21h -------------------------------------------------------------------------

void Kernel::int21(Regs& r) {
    m_.charge(kCallCost);
    // Carry is cleared up front, so a service only has to touch it to report an error.
    r.setCarry(false);
    // 06h and 07h are the console calls that leave Ctrl-C to the program.
    if (r.ah() != 0x06 && r.ah() != 0x07) checkBreak(true);
    const bool served = consoleService(r) || fileService(r) || memoryService(r) || processService(r) ||
                        execService(r) || searchService(r) || folderService(r);
    // Charged whether or not a service took the call, since a failed walk costs time too.
    if (uint64_t walked = arena_.takeBlocksWalked()) m_.charge(walked * kBlockWalkCost);
    if (served) return;
    // The message appears once for each function number, but the call fails every time.
    if (!noted_[r.ah()]) {
        noted_[r.ah()] = true;
        std::fprintf(stderr, "dos: INT 21h function %02Xh is not modelled\n", r.ah());
    }
    fail(r, kErrInvalidFunction);
}

uint16_t Kernel::freeBlock(uint16_t segment) {
    MemoryArena::Link b{};
    // The size has to be read before the release, as it gives the range to unbind: segment 2000h
    // with 10h paragraphs covers linear 20000h up to, not including, 20100h.
    if (!arena_.findLink(segment, &b)) return kErrInvalidBlock;
    uint16_t err = arena_.release(segment);
    if (err == kOk) m_.unbindRange(uint32_t(segment) * 16u, (uint32_t(segment) + b.size) * 16u);
    return err;
}

bool Kernel::memoryService(Regs& r) {
    uint16_t segment = 0, largest = 0, err = kOk;
    switch (r.ah()) {
        case 0x48:
            if (fault(DosFault::Allocate)) {
                // No block of FFFFh paragraphs can exist, so this request takes nothing; it is
                // made only to learn the largest free size, which a failing 48h reports in BX.
                arena_.allocate(0xFFFF, currentPsp_, &segment, &largest);
                err = kErrNoMemory;
            } else {
                err = arena_.allocate(r.bx, currentPsp_, &segment, &largest);
            }
            if (err == kOk) r.ax = segment;
            else {
                fail(r, err);
                if (err == kErrNoMemory) r.bx = largest;
            }
            return true;
        case 0x49:
            if ((err = freeBlock(r.es)) != kOk) fail(r, err);
            return true;
        case 0x4A: {
            // Keeps the old size, which resize() is about to change and the unbinding below needs.
            MemoryArena::Link before{};
            bool known = arena_.findLink(r.es, &before);
            // Growing a block asks for memory as 48h does, and fails with it.
            if (known && r.bx > before.size && fault(DosFault::Allocate)) {
                fail(r, kErrNoMemory);
                r.bx = before.size;
            } else if ((err = arena_.resize(r.es, r.bx, &largest)) != kOk) {
                fail(r, err);
                if (err == kErrNoMemory) r.bx = largest;  // other errors leave BX as it was
            } else if (known && r.bx < before.size) {
                // Only the part cut off loses its handlers: a block at 2000h going from 100h to
                // 40h paragraphs unbinds 20400h up to 21000h.
                m_.unbindRange((uint32_t(r.es) + r.bx) * 16u, (uint32_t(r.es) + before.size) * 16u);
            }
            return true;
        }
        case 0x58:
            switch (r.al()) {
                case 0x00: r.ax = arena_.strategy(); break;
                case 0x01:
                    if ((err = arena_.setStrategy(r.bx)) != kOk) fail(r, err);
                    break;
                case 0x02: r.setAl(arena_.linked() ? 1 : 0); break;
                case 0x03:
                    if (r.bx > 1) err = kErrInvalidFunction;
                    else err = arena_.setLinked(r.bx == 1);
                    if (err != kOk) fail(r, err);
                    // Copies the arena's real state, so the flag guests can read stays right even
                    // when the request was refused.
                    setLinkFlag();
                    break;
                default: fail(r, kErrInvalidFunction); break;
            }
            return true;
        default: return false;
    }
}

void Kernel::keepResident(uint16_t paragraphs) {
    // A request for 3 paragraphs still keeps 6, which is 96 bytes.
    if (paragraphs < kMinimumResident) paragraphs = kMinimumResident;
    MemoryArena::Link b{};
    uint16_t largest = 0;
    if (!arena_.findLink(currentPsp_, &b)) return;
    if (arena_.resize(currentPsp_, paragraphs, &largest) == kOk && paragraphs < b.size)
        m_.unbindRange((uint32_t(currentPsp_) + paragraphs) * 16u, (uint32_t(currentPsp_) + b.size) * 16u);
}

bool Kernel::processService(Regs& r) {
    const uint8_t f = r.ah();
    // Checked before the switch, so that the throws below are not reached while the shell is the
    // current program.
    if (f == 0x00 || f == 0x31 || f == 0x4C) {
        char call[24];
        std::snprintf(call, sizeof call, "INT 21h function %02Xh", f);
        if (noProgramToEnd(call)) {
            fail(r, kErrInvalidFunction);
            return true;
        }
    }
    switch (f) {
        case 0x0E: r.setAl(1); return true;   // select disk: one drive
        case 0x19: r.setAl(0); return true;   // current disk: A:
        case 0x25: m_.setVector(r.al(), MakeFar(r.ds, r.dx)); return true;
        case 0x35: {
            FarPtr v = m_.vector(r.al());
            r.es = v.seg;
            r.bx = v.off;
            return true;
        }
        case 0x2A: {
            bios::CalendarTime t = bios_.calendar().at(m_.now());
            uint8_t bcd[6];
            bios_.calendar().readBcd(m_.now(), bcd);
            r.cx = uint16_t(t.year);
            r.setDh(uint8_t(t.month));
            r.setDl(uint8_t(t.day));
            // Function 2Ah returns the weekday in AL; it sits in the low half of this calendar
            // byte, and the mask drops the upper half.
            r.setAl(bcd[1] & 0x0F);
            return true;
        }
        case 0x2C: {
            bios::CalendarTime t = bios_.calendar().at(m_.now());
            r.setCh(uint8_t(t.hour));
            r.setCl(uint8_t(t.minute));
            r.setDh(uint8_t(t.second));
            r.setDl(0);
            return true;
        }
        case 0x30:
            // The major version goes in AL and the minor in AH, so 5.00 reads as 0005h.
            r.ax = 0x0005;  // 5.00
            r.bx = 0;
            r.cx = 0;
            return true;
        case 0x31:
            keepResident(r.dx);
            // Stored before the throw for a later 4Dh: high byte 3 means stayed resident, so exit
            // code 2 reads back as 0302h.
            returnCode_ = uint16_t(0x0300 | r.al());
            throw ProgramEnd{r.al(), true};
        case 0x33:
            if (r.al() == 0) r.setDl(0);
            return true;
        case 0x00:
            returnCode_ = 0;
            throw ProgramEnd{0, false};
        case 0x4C:
            returnCode_ = r.al();
            throw ProgramEnd{r.al(), false};
        case 0x4D:
            r.ax = returnCode_;
            return true;
        // Besides what 51h and 62h report, this changes who owns later allocations and whose calls
        // a break can interrupt.
        case 0x50: currentPsp_ = r.bx; return true;
        case 0x51:
        case 0x62: r.bx = currentPsp_; return true;
        case 0x52:
            r.es = kDosSegment;
            r.bx = kListOfLists + kLolPointerOffset;
            return true;
        default: return false;
    }
}

// ---- INT DCh -----------------------------------------------------------------------------

void Kernel::necExtension(Regs& r) {
    m_.charge(kCallCost);
    // AX=0 keeps these defaults and moves the whole key table; any other AX must name an entry,
    // which narrows the range, or the call does nothing.
    size_t offset = 0, length = FunctionKeys::kTableSize;
    switch (r.cl()) {
        case 0x12: r.ax = settings_.productClass; return;
        case 0x10: directConsole(r); return;
        case 0x0C:
        case 0x0D:
            if (r.ax != 0 && !FunctionKeys::entry(r.ax, &offset, &length)) return;
            // 0Ch copies from the key table to DS:DX, 0Dh from DS:DX into the table.
            if (r.cl() == 0x0C) g_.write(r.ds, r.dx, keys_.table() + offset, length);
            else g_.read(r.ds, r.dx, keys_.table() + offset, length);
            return;
        default:
            if (!necNoted_) {
                necNoted_ = true;
                std::fprintf(stderr, "dos: INT DCh CL=%02Xh is not modelled\n", r.cl());
            }
            return;
    }
}

// CL=10h: the console straight onto the text screen, past standard output
// (nothing of it reaches a redirection or the host's stream): AH=00h the
// character in DL, AH=01h the string at DS:DX up to '$' (escape sequences
// work as on the console), AH=0Ah clears the screen.
void Kernel::directConsole(Regs& r) {
    switch (r.ah()) {
        case 0x00: screen_.put(r.dl()); break;
        case 0x01:
            for (uint8_t c : g_.dollarString(r.ds, r.dx)) screen_.put(c);
            break;
        case 0x0A: screen_.clear(); break;
        default: return;
    }
    // output() is bypassed here, so the controller's cursor has to be brought level with the
    // screen's separately.
    moveTextCursor();
}

}  // namespace pc98::dos
