// Shift-JIS pairs to JIS codes and back, as the console writes kanji into
// text VRAM and the host reads them out.
#include <gtest/gtest.h>
#include <iconv.h>

#include "platform/dos/kanji_code.h"

namespace pc98::dos {
namespace {

TEST(KanjiCode, SjisPairsMapToJisRowAndCell) {
    struct Case {
        uint8_t lead, trail;
        uint16_t jis;
    } cases[] = {
        {0x81, 0x40, 0x2121},  // ideographic space, row 1 cell 1
        {0x81, 0x7E, 0x215F},  // last cell before the gap at 7Fh
        {0x81, 0x80, 0x2160},
        {0x81, 0x9F, 0x2221},  // second row of the lead byte
        {0x83, 0x5C, 0x253D},  // ソ: trail byte 5Ch
        {0x88, 0x9F, 0x3021},  // 亜
        {0x9F, 0xFC, 0x5E7E},
        {0xE0, 0x40, 0x5F21},  // after the gap in lead bytes
        {0xEA, 0xA4, 0x7426},  // 熙, the last JIS X 0208 kanji
        {0xF0, 0x40, 0x7F21},  // user-defined area: rows past 7Eh, the same way
        {0xFC, 0xFC, 0x987E},
        {0x81, 0x7F, 0},       // no such trail
        {0x81, 0x3F, 0},
        {0x41, 0x42, 0},       // not a lead byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.lead) << ' ' << int(c.trail));
        EXPECT_EQ(SjisToJis(c.lead, c.trail), c.jis);
    }
    EXPECT_EQ(JisToSjis(0x2020), 0) << "no cell 0";
    EXPECT_EQ(JisToSjis(0x217F), 0);
    EXPECT_EQ(JisToSjis(0x9921), 0) << "past the last row a lead byte reaches";
}

TEST(KanjiCode, EveryPairGoesThereAndBack) {
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead > 0x9F && lead < 0xE0) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            const uint16_t jis = SjisToJis(uint8_t(lead), uint8_t(trail));
            ASSERT_NE(jis, 0) << std::hex << lead << ' ' << trail;
            ASSERT_EQ(JisToSjis(jis), lead << 8 | trail) << std::hex << jis;
        }
    }
}

TEST(KanjiCode, SjisMappingAgreesWithIconvEverywhere) {
    iconv_t cd = iconv_open("EUC-JP", "CP932");
    ASSERT_NE(cd, iconv_t(-1));
    int compared = 0;
    // Row 13 (lead 87h) and the IBM rows (EDh on) hold CP932's duplicates,
    // which iconv maps to their JIS X 0208 twins instead of their own place.
    for (int lead = 0x81; lead <= 0xEC; ++lead)
        for (int trail = 0x40; trail <= 0xFC && lead != 0x87; ++trail) {
            char in[2] = {char(lead), char(trail)}, out[8];
            char* ip = in;
            char* op = out;
            size_t il = 2, ol = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &ip, &il, &op, &ol) == size_t(-1) || op - out != 2) continue;
            uint8_t b1 = uint8_t(out[0]), b2 = uint8_t(out[1]);
            if (b1 < 0xA1 || b1 > 0xFE || b2 < 0xA1) continue;  // a CP932 extension elsewhere
            uint16_t jis = uint16_t((b1 - 0x80) << 8 | (b2 - 0x80));
            if (SjisToJis(uint8_t(lead), uint8_t(trail)) != jis) {
                ADD_FAILURE() << std::hex << lead << ' ' << trail << " -> " << jis;
                break;
            }
            ++compared;
        }
    iconv_close(cd);
    EXPECT_GT(compared, 6000);
}

}  // namespace
}  // namespace pc98::dos
