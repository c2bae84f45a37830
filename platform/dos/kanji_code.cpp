/*
 * Converts both ways by arithmetic on a row and cell counted from 1, two rows sharing each lead
 * byte; 0 marks a code outside the range.
 */
#include "platform/dos/kanji_code.h"

#include "platform/dos/dos_names.h"

namespace pc98::dos {

namespace {

constexpr int kLastRow = 120;  // lead FCh, second half
constexpr int kCellsPerRow = 94;

}  // namespace

uint16_t SjisToJis(uint8_t lead, uint8_t trail) {
    if (!IsSjisLead(lead) || trail < 0x40 || trail == 0x7F || trail > 0xFC) return 0;
    // Leads skip A0h-DFh, so 9Fh starts row 61 and E0h row 63. 889Fh becomes row 16, cell 1:
    // 3021h.
    int row = (lead <= 0x9F ? lead - 0x81 : lead - 0xC1) * 2 + 1;
    int cell;
    if (trail >= 0x9F) {
        ++row;
        cell = trail - 0x9E;
    } else {
        // No trail is 7Fh, so 80h follows 7Eh as cell 64.
        cell = trail - 0x3F - (trail > 0x7F ? 1 : 0);
    }
    return uint16_t((row + 0x20) << 8 | (cell + 0x20));
}

uint16_t JisToSjis(uint16_t jis) {
    const int row = (jis >> 8) - 0x20, cell = (jis & 0xFF) - 0x20;
    if (row < 1 || row > kLastRow || cell < 1 || cell > kCellsPerRow) return 0;
    const int lead = (row + 1) / 2 + (row <= 62 ? 0x80 : 0xC0);
    const int trail = row % 2 == 1 ? cell + 0x3F + (cell >= 64 ? 1 : 0) : cell + 0x9E;
    return uint16_t(lead << 8 | trail);
}

}  // namespace pc98::dos
