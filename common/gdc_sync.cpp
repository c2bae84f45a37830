/*
 * Drives the graphic display controller through its command and parameter ports and keeps the
 * matching BIOS bytes in step. ApplySyncTable packs the table's values into parameter bytes and
 * times blanking and restart by the text controller's vertical sync. Values are not range-checked:
 * one too large for its field spills into its neighbour's bits.
 */
#include "common/gdc_sync.h"

#include "common/display_ports.h"
#include "platform/api.h"

namespace {

constexpr FarPtr kBiosGdcClockByte = {0x054D, 0x0000};
constexpr FarPtr kBiosDisplayByte = {0x054C, 0x0000};
constexpr uint8_t kBiosGraphicShown = 0x80;   // in kBiosDisplayByte

constexpr uint8_t kStatusQueueEmpty = 0x04;
constexpr uint8_t kStatusDrawing = 0x08;
constexpr uint8_t kStatusVerticalSync = 0x20;

constexpr uint8_t kCmdBlank = 0x0C;
constexpr uint8_t kCmdStart = 0x0D;
constexpr uint8_t kCmdSync = 0x0E;
constexpr uint8_t kCmdZoom = 0x46;
constexpr uint8_t kCmdPitch = 0x47;
constexpr uint8_t kCmdCursorForm = 0x4B;
constexpr uint8_t kCmdScrollFrom0 = 0x70;

void WaitQueueEmpty() {
    // Ends only when the empty bit is set and the drawing bit clear: 04h passes, 0Ch waits on.
    // There is no time limit.
    while ((sys::inp(kGdcStatusPort) & (kStatusQueueEmpty | kStatusDrawing)) != kStatusQueueEmpty) {
    }
}

void WaitTextSync(bool set) {
    while (((sys::inp(kTextGdcStatusPort) & kStatusVerticalSync) != 0) != set) {
    }
}

void Command(uint8_t command) { sys::outp(kGdcCommandPort, command); }
void Parameter(unsigned value) { sys::outp(kGdcParameterPort, uint8_t(value)); }

}  // namespace

void SelectSlowGdcClock() {
    sys::outp(kModePort, 0x82);
    sys::outp(kModePort, 0x84);
    sys::poke8(kBiosGdcClockByte, uint8_t(sys::peek8(kBiosGdcClockByte) & ~0x04));
}

void ApplySyncTable(const uint16_t t[kSyncParameterCount]) {
    WaitQueueEmpty();
    Command(kCmdBlank);
    // Waiting for clear first keeps a retrace already under way from being taken for the start of
    // a new one.
    WaitTextSync(false);
    WaitTextSync(true);

    WaitQueueEmpty();
    Command(kCmdSync);
    Parameter((t[kSyncF] << 4) | (t[kSyncI] << 3) | (t[kSyncD] << 2) | t[kSyncS] | 0x02);
    Parameter(t[kSyncCR]);
    // VS is split over two bytes: a VS of 8 leaves no bit here after the cut to a byte, and 1 in
    // the next.
    Parameter((t[kSyncVS] << 5) | t[kSyncHS]);
    Parameter((t[kSyncHFP] << 2) | (t[kSyncVS] >> 3));
    Parameter(((t[kSyncP] >> 8) << 6) | t[kSyncHBP] | 0x80);
    Parameter(t[kSyncVFP]);
    Parameter(t[kSyncLF] & 0xFF);
    Parameter((t[kSyncVBP] << 2) | (t[kSyncLF] >> 8));

    WaitQueueEmpty();
    Command(kCmdPitch);
    // Only the low eight bits fit here; bit 8 of P went out with SYNC.
    Parameter(t[kSyncP]);

    WaitQueueEmpty();
    Command(kCmdZoom);
    Parameter(t[kSyncZR] << 4);

    WaitQueueEmpty();
    Command(kCmdCursorForm);
    Parameter(t[kSyncLR]);

    WaitQueueEmpty();
    Command(kCmdScrollFrom0);
    Parameter(t[kSyncSAD1] & 0xFF);
    Parameter(t[kSyncSAD1] >> 8);
    Parameter(t[kSyncSL1] << 4);
    // An SL1 of 400 (190h) gives 0 in the byte before and 19h in the low bits here.
    Parameter((t[kSyncSL1] >> 4) | (t[kSyncIM1] << 6) | (t[kSyncDAD1] << 7));

    WaitTextSync(true);
    WaitTextSync(false);
    Command(kCmdStart);
    sys::poke8(kBiosDisplayByte, uint8_t(sys::peek8(kBiosDisplayByte) | kBiosGraphicShown));
}

void SetGraphicDisplayEnable(bool on) {
    Command(on ? kCmdStart : kCmdBlank);
    const uint8_t mode = sys::peek8(kBiosDisplayByte);
    sys::poke8(kBiosDisplayByte, on ? uint8_t(mode | kBiosGraphicShown) : uint8_t(mode & ~kBiosGraphicShown));
}
