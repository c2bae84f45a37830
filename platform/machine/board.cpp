// The port bus: which chip answers which port, and the wiring of their
// outputs (interrupt lines, the mouse timer gate, the cascade).
#include "platform/machine/board.h"

#include <cstdio>

#include "platform/machine/cpu/cpu.h"
#include "platform/machine/crt_timing.h"
#include "platform/machine/power_on.h"

namespace pc98 {

// The plane pointers lead straight into mem's buffer, so mem must keep its size from here on: a
// reallocation would leave them dangling.
Machine::Impl::Impl() : mem(kMemorySize, 0) {
    for (int i = 0; i < 4; ++i) planes[i] = mem.data() + plane::kBase[i];
    using namespace power_on;
    master.initialise(kMasterVectorBase, kMasterCascadeLines, kMasterIcw4, kMasterMask);
    slave.initialise(kSlaveVectorBase, kSlaveCascadeId, kSlaveIcw4, kSlaveMask);
    mousePpi.reset(kMousePpiMode, kMousePortCAtReset);
    noteSink = [](const std::string& line) { std::fprintf(stderr, "pc98: %s\n", line.c_str()); };
    setMouseRate(0);
    // The processor takes a reference to this board, so it is made after the chips have their
    // starting state.
    cpu = std::make_unique<Cpu>(*this);
}

// Keeps one record per port and direction, so a read and a write of the same port are counted
// apart. Three reads of one port leave a count of 3 but send one line to the sink. A later access
// with a different reason replaces the recorded text without being printed.
void Machine::Impl::note(uint16_t p, bool write, uint8_t value, const char* what) {
    auto [it, fresh] = unmodelled.try_emplace({p, write}, UnmodelledAccess{p, write, value, 0, what});
    it->second.count++;
    it->second.lastValue = value;
    it->second.what = what;
    if (fresh && noteSink) {
        char line[160];
        // A line longer than the buffer is cut at 159 characters, still NUL-ended.
        std::snprintf(line, sizeof line, "port %04Xh %s %02Xh: %s (not modelled)", p,
                      write ? "write" : "read", value, what);
        noteSink(line);
    }
}

uint8_t Machine::Impl::in(uint16_t p) {
    // Ports without a device read as FFh, since the default case leaves this value alone.
    uint8_t v = 0xFF;
    switch (p) {
        case port::kMasterCommand: v = master.readCommand(); break;
        case port::kMasterData: v = master.readData(); break;
        case port::kSlaveCommand: v = slave.readCommand(); break;
        case port::kSlaveData: v = slave.readData(); break;
        case port::kKeyboardData:
            // The flag is tested before the data is read, because the read may change it. A read
            // with nothing received still returns a byte but is not counted.
            if (keyboard.received()) ++inputCounts.keysRead;
            v = keyboard.readData();
            break;
        case port::kKeyboardStatus: v = keyboard.status(); break;
        case port::kTextGdcStatus:
            // Sync and blanking are worked out from the current time at each read, so a program
            // polling them sees them change only as now advances.
            v = textGdc.status(crt::VerticalSync(now), crt::HorizontalBlank(now));
            break;
        case port::kGdcStatus: v = gdc.status(crt::VerticalSync(now), crt::HorizontalBlank(now)); break;
        case port::kPaletteIndex: v = video.readPalette(0); break;
        case port::kPaletteGreen: v = video.readPalette(1); break;
        case port::kPaletteRed: v = video.readPalette(2); break;
        case port::kPaletteBlue: v = video.readPalette(3); break;
        case port::kMousePortA:
            // With port A set as input the mouse answers, and the port C latch tells it what to
            // present. Set as output, the port reads back its own latch.
            v = mousePpi.portAInput() ? mouse.portA(mousePpi.portCLatch()) : mousePpi.state().portA;
            break;
        case port::kMousePortC: v = mousePpi.readC(0x00); break;
        case port::kGdcCommand:
        case port::kTextGdcCommand:
            v = 0x00;
            note(p, false, v, "display controller FIFO read");
            break;
        case port::kMousePortB:
            v = 0x00;
            note(p, false, v, "mouse interface port B");
            break;
        default: note(p, false, v, "no device answers this port"); break;
    }
    // Logged after the switch, when the value the program receives is known. Writes are logged on
    // entry instead, ahead of their effects.
    if (trace) log.push_back({now, p, v, false});
    return v;
}

void Machine::Impl::out(uint16_t p, uint8_t v) {
    if (trace) log.push_back({now, p, v, true});
    bool picTouched = false;
    switch (p) {
        case port::kMasterCommand:
            if (!master.writeCommand(v)) note(p, true, v, "master interrupt controller command");
            picTouched = true;
            break;
        case port::kMasterData:
            master.writeData(v);
            picTouched = true;
            break;
        case port::kSlaveCommand:
            if (!slave.writeCommand(v)) note(p, true, v, "slave interrupt controller command");
            picTouched = true;
            break;
        case port::kSlaveData:
            slave.writeData(v);
            picTouched = true;
            break;
        case port::kKeyboardData: note(p, true, v, "commands to the keyboard"); break;
        case port::kKeyboardStatus: break;  // 8251 mode and command words: nothing to do
        case port::kTextGdcStatus:
            if (!textGdc.writeParam(v)) note(p, true, v, "text controller parameter");
            break;
        case port::kTextGdcCommand:
            if (!textGdc.writeCommand(v)) note(p, true, v, "text controller command");
            break;
        case port::kVsyncClear:
            // The byte written does not matter. The request line drops and the next sync start
            // after now is armed; recomputeNext() comes last because it has to see the new time.
            master.lower(irq::kVsync);
            nextVsyncIrq = crt::NextSyncStart(now);
            recomputeNext();
            break;
        case port::kModeRegister2:
            if (!video.writeMode(v)) note(p, true, v, "mode flip-flop");
            // Follows writeMode() so that it sees the updated state. It runs for every write here,
            // including ones that leave the colour mode as it was.
            mapPlane3(video.state().sixteenColours);
            break;
        case port::kGrcgMode: writeChargerMode(v); break;
        case port::kGrcgTile:
            grcg.writeTile(v);
            ++tileWrites;
            break;
        case port::kGdcStatus: gdcParam(v); break;
        case port::kGdcCommand: gdcCommand(v); break;
        case port::kShownPage: video.writeShownPage(v); break;
        case port::kWrittenPage:
            video.writeWrittenPage(v);
            reachPage(video.state().writtenPage);
            break;
        case port::kPaletteIndex:
        case port::kPaletteGreen:
        case port::kPaletteRed:
        case port::kPaletteBlue:
            // The four ports lie two apart, so the division gives 0 to 3, the numbers
            // readPalette() takes: the port two above kPaletteIndex gives 1, green.
            video.writePalette((p - port::kPaletteIndex) / 2, v);
            break;
        case port::kMousePortA: mousePpi.writeA(v); break;
        case port::kMousePortB: mousePpi.writeB(v); break;
        case port::kMousePortC:
        case port::kMouseControl: {
            // A control write can change port C too, as the 8255 sets or clears single bits of it
            // that way. Comparing the latch before and after covers both ports.
            uint8_t before = mousePpi.portCLatch();
            if (p == port::kMousePortC)
                mousePpi.writeC(v);
            else if (!mousePpi.writeControl(v))
                note(p, true, v, "8255 modes 1 and 2");
            uint8_t after = mousePpi.portCLatch();
            if (mouse.portCWritten(before, after)) handOverMotion();
            // The exclusive or leaves the bit set only if it changed, so rewriting the same value
            // does not disturb the timer. The timer is caught up before the next event is worked
            // out from it.
            if ((before ^ after) & kMouseInterruptOff) {
                catchUpMouseTimer();
                recomputeNext();
            }
            break;
        }
        case port::kMouseRate:
            // Only 0 to 3 pass: 03h has no bit under the mask, while 04h does and is dropped
            // without a note.
            if (v & 0xFC) break;  // not a rate: the interface ignores it
            setMouseRate(v);
            break;
        default: note(p, true, v, "no device answers this port"); break;
    }
    // A write to either controller may alter what the slave asks of the master, so the cascade is
    // brought up to date once the chip has taken the byte.
    if (picTouched) syncCascade();
}

// Keeps the latest parameters of each distinct command byte, in order of first use. After 4Bh,
// 49h, 4Bh there are two records, the first is current again and its old parameters are gone. A
// command the chip refuses is noted but recorded all the same.
void Machine::Impl::gdcCommand(uint8_t v) {
    if (!gdc.writeCommand(v)) note(port::kGdcCommand, true, v, "graphic controller command");
    gdcCurrentRecord = SIZE_MAX;
    for (size_t i = 0; i < gdcRecords.size(); ++i) {
        // Command bytes are unique in the list, so at most one entry matches and the loop needs no
        // early exit.
        if (gdcRecords[i].command == v) gdcCurrentRecord = i;
    }
    if (gdcCurrentRecord == SIZE_MAX) {
        gdcRecords.push_back({v, {}});
        gdcCurrentRecord = gdcRecords.size() - 1;
    }
    gdcRecords[gdcCurrentRecord].params.clear();
}

void Machine::Impl::gdcParam(uint8_t v) {
    if (!gdc.writeParam(v)) note(port::kGdcStatus, true, v, "parameter of a graphic controller command");
    constexpr size_t kKeptParams = 16;
    // The chip gets every parameter, but a 17th is left out of the record. While no command is
    // current, nothing is recorded.
    if (gdcCurrentRecord != SIZE_MAX && gdcRecords[gdcCurrentRecord].params.size() < kKeptParams)
        gdcRecords[gdcCurrentRecord].params.push_back(v);
}

}  // namespace pc98
