/*
 * Turns the state of an emulated machine after one command into text and raw bytes that can be
 * compared, and names the first point where two such states part. TakeSnapshot reads the memory
 * chain once and passes it on, so that owners and far pointers are written as the blocks they
 * belong to and not as segments. What may rightly differ between the two sides is dropped or
 * zeroed while the text is built, so CompareSnapshots can test for plain equality. Anything newly
 * allowed to differ therefore has to be handled in the Describe functions.
 */
#include "tests/fuzz/twins/twin_snapshot.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "common/cursor_frame.h"
#include "common/private_function.h"
#include "common/workarea.h"
#include "platform/bios/bios_data.h"
#include "platform/dos_abi/mcb.h"
#include "platform/machine/text_vram.h"

namespace fs = std::filesystem;

namespace fuzz {

namespace {

// Bytes taken from each plane. The snapshot holds the planes back to back, so CompareSnapshots
// gets plane and offset from an index by dividing by this: index 12345h is plane 2 at 2345h.
constexpr size_t kPlaneBytes = 0x8000;

// Two digits a byte with nothing between them, so 0A FF gives "0AFF".
std::string Hex(const uint8_t* p, size_t n) {
    std::string s;
    char b[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02X", p[i]);
        s += b;
    }
    return s;
}

// The mask keeps the result at four digits, whatever the caller passes; higher bits are lost.
std::string Hex16(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "%04X", v & 0xFFFF);
    return b;
}

// A program's PSP lies one paragraph after the header of its block, so a header at 1233h answers
// for PSP 1234h. The result points into `chain` and holds only as long as that vector is left
// alone; it is null when no block fits.
const pc98::McbInfo* BlockOfPsp(const std::vector<pc98::McbInfo>& chain, uint16_t psp) {
    for (const pc98::McbInfo& b : chain)
        if (b.segment + 1 == psp) return &b;
    return nullptr;
}

// An owner as the program it is: its segment moves with the blocks before it.
std::string OwnerName(const std::vector<pc98::McbInfo>& chain, uint16_t owner) {
    // The two reserved owner values are no PSP segments, so they are sorted out before the chain
    // is searched.
    if (owner == dos::kOwnerFree) return "free";
    if (owner == dos::kOwnerDos) return "dos";
    // An owner without a block in the chain keeps its raw segment behind a question mark, so the
    // two sides agree on it only if the number itself is the same.
    const pc98::McbInfo* p = BlockOfPsp(chain, owner);
    return p ? "psp(" + p->name + ")" : "psp(?" + Hex16(owner) + ")";
}

std::string DescribeChain(const std::vector<pc98::McbInfo>& chain) {
    std::string s;
    for (const pc98::McbInfo& b : chain) {
        s += b.kind;
        s += " " + OwnerName(chain, b.owner) + " '" + b.name + "'";
        // A program's own block is sized by its image, which the two builds
        // lay out differently; a free block takes up what that leaves.
        bool ownBlock = b.owner != dos::kOwnerFree && b.owner == b.segment + 1;
        if (b.owner != dos::kOwnerFree && !ownBlock) s += " size " + Hex16(b.size);
        s += "\n";
    }
    return s;
}

// A far pointer as the block it points into and what it points at.  Inside
// the driver's own block only the bytes count: the two builds put its data
// at different offsets.
std::string DescribePointer(pc98::System& s, const std::vector<pc98::McbInfo>& chain, FarField f,
                            size_t bytes) {
    FarPtr p = f;
    // Tested before the blocks, so that an unset pointer reads "null" and no bytes from address 0
    // are shown.
    if (p.seg == 0 && p.off == 0) return "null";
    uint32_t linear = p.linear();
    // Stays as it is for a pointer outside every block; such an address must be the same on both
    // sides.
    std::string at = "absolute " + Hex16(p.seg) + ":" + Hex16(p.off);
    for (const pc98::McbInfo& b : chain) {
        // Sizes count paragraphs and the memory starts after the 16-byte header: segment 1000h
        // with size 20h covers linear 10010h up to, but not including, 10210h.
        uint32_t start = (b.segment + 1u) * 16u, end = start + b.size * 16u;
        if (linear < start || linear >= end) continue;
        bool ownBlock = b.owner != dos::kOwnerFree && b.owner == b.segment + 1;
        if (ownBlock && b.name == kDriverBlockName) at = "driver image";
        else at = OwnerName(chain, b.owner) + " '" + b.name + "' +" + Hex16(linear - start);
        break;
    }
    // Bytes that would run past the end of the machine's memory are not read; the place alone is
    // given.
    if (linear + bytes > pc98::kMemorySize) return at;
    return at + " = " + Hex(s.machine().memory() + linear, bytes);
}

// Finds the driver by its block's name, asks it for the WorkArea's address through interrupt 33h,
// then writes the area as hex rows followed by its addresses in words. An empty result means that
// no driver is resident, and the twins fuzzer relies on that to decide whether to run the removal.
std::string DescribeWorkArea(pc98::System& s, const std::vector<pc98::McbInfo>& chain, bool polled) {
    const pc98::McbInfo* driver = nullptr;
    for (const pc98::McbInfo& b : chain)
        if (b.name == kDriverBlockName) driver = &b;
    if (!driver) return "";
    Regs r;
    r.ax = kPrivateFunctionCode;
    r.bx = kPrivWorkArea;
    {
        pc98::MachineScope scope(s.machine());
        s.machine().softInterrupt(0x33, r);
    }
    // Not empty, so a driver that refuses the call still counts as resident.
    if (r.ax != 0) return "no WorkArea address given\n";
    FarPtr at{r.dx, r.bx};
    WorkArea w;
    std::memcpy(&w, s.machine().memory() + at.linear(), sizeof w);

    struct Pointer {
        const char* name;
        size_t offset, bytes;
    };
    // One table serves both the zeroing of the raw rows and the descriptions after them, so a
    // pointer listed here cannot be hidden without being described. `bytes` is how much of the
    // target is compared.
    const Pointer pointers[] = {
        {"currentFrame", offsetof(WorkArea, currentFrame), kCursorFrameSize},
        {"userFrame", offsetof(WorkArea, userFrame), kCursorFrameSize},
        {"defaultFrame", offsetof(WorkArea, defaultFrame), kCursorFrameSize},
        {"registeredShape", offsetof(WorkArea, registeredShape), kStandardShapeBytes + 4},
        {"fontBuffer", offsetof(WorkArea, fontBuffer), kFontBufferBytes},
        {"lineBuffer", offsetof(WorkArea, lineBuffer), kLineBufferBytes},
    };
    std::string out;
    // A second copy to blank out; `w` keeps the real addresses for the descriptions below.
    uint8_t raw[sizeof w];
    std::memcpy(raw, &w, sizeof w);
    // Addresses are described below; in the rows they count as zero.
    for (const Pointer& p : pointers) std::memset(raw + p.offset, 0, 4);
    // The PSP is a segment and moves too; it is written as an owner's name after the rows.
    std::memset(raw + offsetof(WorkArea, driverPsp), 0, 2);
    // Mouse interrupts the frame has been on show: real code takes longer
    // in virtual time, so more of them come while a command runs.
    std::memset(raw + offsetof(WorkArea, frameTick), 0, 2);
    // The second range blanks everything from clockYear up to line409Active, so a field put
    // between those two in WorkArea drops out of the comparison after polling.
    if (polled) {
        std::memset(raw + offsetof(WorkArea, clockFresh), 0, 2);
        std::memset(raw + offsetof(WorkArea, clockYear), 0, offsetof(WorkArea, line409Active) - offsetof(WorkArea, clockYear));
    }
    for (size_t row = 0; row < sizeof w; row += 16)
        out += Hex16(unsigned(row)) + ": " + Hex(raw + row, std::min<size_t>(16, sizeof w - row)) + "\n";
    out += "driverPsp " + OwnerName(chain, w.driverPsp) + "\n";
    for (const Pointer& p : pointers) {
        FarField f;
        std::memcpy(&f, reinterpret_cast<const uint8_t*>(&w) + p.offset, sizeof f);
        out += std::string(p.name) + " " + DescribePointer(s, chain, f, p.bytes) + "\n";
    }
    return out;
}

// A newline is shown as \n and also kept as a line break, so FirstDifferentLine can still cut the
// result into lines. Bytes are taken as unsigned, since a negative char would print with extra F
// digits.
std::string Printable(const std::string& bytes) {
    std::string s;
    for (unsigned char c : bytes) {
        if (c == '\n') s += "\\n\n";
        else if (c >= 0x20 && c < 0x7F) s += char(c);
        else {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02X", c);
            s += b;
        }
    }
    return s;
}

// The text screen's attributes, a row to a line as runs ("E1x80"); rows of
// nothing but the cleared screen's white are left out.
std::string DescribeAttributes(const uint8_t* memory) {
    const pc98::text_vram::Screen screen = pc98::text_vram::Read(memory);
    std::string out;
    for (int row = 0; row < pc98::text_vram::kRows; ++row) {
        const uint8_t* a = screen.attribute + row * pc98::text_vram::kColumns;
        std::string runs;
        bool allWhite = true;
        for (int col = 0; col < pc98::text_vram::kColumns;) {
            // The first test compares a cell with itself, so a run has at least one cell and the
            // outer loop moves on. Three cells of E1 and 77 of 41 give " E1x3 41x77".
            int end = col;
            while (end < pc98::text_vram::kColumns && a[end] == a[col]) ++end;
            if (a[col] != pc98::text_vram::kWhite) allWhite = false;
            runs += " " + Hex(&a[col], 1) + "x" + std::to_string(end - col);
            col = end;
        }
        if (!allWhite) out += "attributes row " + std::to_string(row) + ":" + runs + "\n";
    }
    return out;
}

// The BIOS bytes the programs and the driver's keyboard hook keep: the two
// display-mode bytes, the shift state and the key-state bitmap.
std::string DescribeBiosBytes(const uint8_t* memory) {
    using namespace pc98::bios;
    return "BIOS 054C " + Hex(memory + kDisplayMode1, 1) + ", 054D " + Hex(memory + kDisplayMode2, 1) +
           ", shift " + Hex(memory + kShiftState, 1) + ", keys held " + Hex(memory + kKeyStateMap, 16) + "\n";
}

std::string DescribeDisplay(pc98::System& s) {
    pc98::Machine& m = s.machine();
    std::string out;
    for (const std::string& row : s.textScreenRows()) out += Printable(row) + "\n";
    out += DescribeAttributes(m.memory());
    pc98::System::TextCursor c = s.textScreenCursor();
    const pc98::Machine::TextCursorState shown = m.textCursor();
    out += "text cursor " + std::to_string(c.row) + "," + std::to_string(c.column) +
           (s.textScreenShown() ? " shown" : " hidden") + ", controller's at cell " +
           std::to_string(shown.cell) + " lines " + std::to_string(shown.top) + "-" +
           std::to_string(shown.bottom) + (shown.shown ? "" : " hidden") + "\n";
    out += "page shown " + std::to_string(m.shownPage()) + ", written " + std::to_string(m.writtenPage()) +
           (m.sixteenColourMode() ? ", 16 colours" : ", 8 colours") + "\npalette";
    // Components are printed green/red/blue, and both palettes are written whatever the colour
    // mode, so a change to the one not in use shows up as well.
    for (int i = 0; i < 16; ++i) {
        uint8_t g, r, b;
        m.paletteEntry(i, g, r, b);
        out += " " + std::to_string(g) + "/" + std::to_string(r) + "/" + std::to_string(b);
    }
    out += "\n8-colour palette";
    for (int i = 0; i < 8; ++i) out += " " + std::to_string(m.digitalColour(i));
    out += "\n";
    // The count and last value are part of the text, so the two sides must make equally many of
    // these accesses.
    for (const pc98::UnmodelledAccess& a : m.unmodelledAccesses())
        out += "unmodelled port " + Hex16(a.port) + (a.write ? " write " : " read ") + std::to_string(a.count) +
               "x, last " + Hex16(a.lastValue) + "\n";
    return out;
}

// Names are relative to `dir`, and the map sorts them, so the order in which the host lists files
// has no effect. A directory gets a trailing slash and no bytes, which makes an empty one count
// and keeps it apart from an empty file.
std::map<std::string, std::string> DriveFiles(const std::string& dir) {
    std::map<std::string, std::string> files;
    // With an error code given, a directory that cannot be opened yields an empty map and no
    // exception.
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(dir, ec)) {
        std::string name = fs::relative(e.path(), dir).string();
        if (e.is_directory()) {
            files[name + "/"] = "";
            continue;
        }
        std::ifstream in(e.path(), std::ios::binary);
        files[name] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

// The first line where a and b part, with its number.
std::string FirstDifferentLine(const std::string& a, const std::string& b) {
    // One start position serves both strings, because the loop goes on only while all lines so far
    // were equal.
    size_t line = 1, start = 0;
    for (;;) {
        size_t ea = a.find('\n', start), eb = b.find('\n', start);
        std::string la = a.substr(start, ea == std::string::npos ? std::string::npos : ea - start);
        std::string lb = b.substr(start, eb == std::string::npos ? std::string::npos : eb - start);
        if (la != lb || ea != eb)
            return "line " + std::to_string(line) + "\n  real: " + la + "\n  host: " + lb;
        if (ea == std::string::npos) return "";
        start = ea + 1;
        ++line;
    }
}

}  // namespace

// With a driver resident, describing the WorkArea runs driver code on the machine, so planes,
// display and BIOS bytes are read after that call, in the same order on both sides.
TwinSnapshot TakeSnapshot(pc98::System& s, const std::string& driveDir, const std::string& console,
                          int exitCode, bool polled) {
    TwinSnapshot t;
    t.console = console;
    t.exitCode = exitCode;
    t.files = DriveFiles(driveDir);
    std::vector<pc98::McbInfo> chain = s.memoryChain();
    t.chain = DescribeChain(chain);
    t.workArea = DescribeWorkArea(s, chain, polled);
    for (int i = 0; i < 4; ++i) t.planes.append(reinterpret_cast<const char*>(s.machine().plane(i)), kPlaneBytes);
    t.display = DescribeDisplay(s);
    t.bios = DescribeBiosBytes(s.machine().memory());
    return t;
}

// Stops at the first difference, going from the exit code and console through files and memory to
// the screen, so the message names one cause and later ones stay unreported.
std::string CompareSnapshots(const TwinSnapshot& real, const TwinSnapshot& host) {
    if (real.exitCode != host.exitCode)
        return "exit code: real " + std::to_string(real.exitCode) + ", host " + std::to_string(host.exitCode);
    if (real.console != host.console)
        return "console, " + FirstDifferentLine(Printable(real.console), Printable(host.console));
    for (const auto& [name, bytes] : real.files) {
        auto it = host.files.find(name);
        if (it == host.files.end()) return "file " + name + " only on the real side";
        if (it->second != bytes)
            return "file " + name + " differs (" + std::to_string(bytes.size()) + " / " +
                   std::to_string(it->second.size()) + " bytes), " +
                   FirstDifferentLine(Printable(bytes), Printable(it->second));
    }
    // Files present on both sides were compared above; only names the real side lacks are left to
    // find.
    for (const auto& [name, bytes] : host.files)
        if (!real.files.count(name)) return "file " + name + " only on the host side";
    if (real.chain != host.chain) return "memory chain, " + FirstDifferentLine(real.chain, host.chain);
    if (real.workArea != host.workArea) return "WorkArea, " + FirstDifferentLine(real.workArea, host.workArea);
    if (real.display != host.display) return "display, " + FirstDifferentLine(real.display, host.display);
    if (real.bios != host.bios) return "BIOS bytes, " + FirstDifferentLine(real.bios, host.bios);
    // Each byte is printed with four digits, so 3C appears as 003C.
    for (size_t i = 0; i < real.planes.size() && i < host.planes.size(); ++i)
        if (real.planes[i] != host.planes[i])
            return "graphic plane " + std::to_string(i / kPlaneBytes) + " at " + Hex16(unsigned(i % kPlaneBytes)) +
                   ": real " + Hex16(uint8_t(real.planes[i])) + ", host " + Hex16(uint8_t(host.planes[i]));
    return "";
}

}  // namespace fuzz
