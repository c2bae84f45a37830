// The text layer: Shift-JIS to JIS row/cell, font files, and what a row
// looks like drawn (glyphs, and boxes for characters no font has).
#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "host/text/text_layer.h"

namespace host {
namespace {

TEST(TextLayer, SjisPairsMapToJisRowAndCell) {
    struct Case {
        uint8_t lead, trail;
        uint32_t jis;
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
        {0x81, 0x7F, 0},       // no such trail
        {0x81, 0x3F, 0},
        {0xF0, 0x40, 0},       // user-defined area
        {0x41, 0x42, 0},       // not a lead byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.lead) << ' ' << int(c.trail));
        EXPECT_EQ(SjisToJis(c.lead, c.trail), c.jis);
    }
}

TEST(TextLayer, SjisMappingAgreesWithIconvEverywhere) {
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
            uint32_t jis = uint32_t((b1 - 0x80) << 8 | (b2 - 0x80));
            if (SjisToJis(uint8_t(lead), uint8_t(trail)) != jis) {
                ADD_FAILURE() << std::hex << lead << ' ' << trail << " -> " << jis;
                break;
            }
            ++compared;
        }
    iconv_close(cd);
    EXPECT_GT(compared, 6000);
}

// A font of two glyphs: 'A' (a vertical bar in column 2) and 2422 (a full
// square), in BDF.
const char kBdf[] =
    "STARTFONT 2.1\nFONT test\nSIZE 16 75 75\nFONTBOUNDINGBOX 16 16 0 -2\n"
    "STARTPROPERTIES 3\nFONT_ASCENT 14\nFONT_DESCENT 2\nCHARSET_REGISTRY \"TEST\"\n"
    "ENDPROPERTIES\nCHARS 2\n"
    "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 4 0 0\nBITMAP\n"
    "20\n20\n20\n20\nENDCHAR\n"
    "STARTCHAR sq\nENCODING 9250\nSWIDTH 1000 0\nDWIDTH 16 0\nBBX 16 2 0 -2\nBITMAP\n"
    "FFFF\nFFFF\nENDCHAR\nENDFONT\n";

class TextLayerDrawing : public testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("nz_fonts_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        for (const char* name : {"shnm8x16r.pcf.gz", "shnmk16.pcf.gz"}) {
            std::FILE* f = std::fopen((dir_ / name).c_str(), "wb");  // plain BDF text
            std::fputs(kBdf, f);
            std::fclose(f);
        }
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(TextLayerDrawing, GlyphsSitOnTheBaselineAndMissingOnesShowAsBoxes) {
    TextLayer layer;
    std::string error;
    ASSERT_TRUE(layer.loadFonts(&error, dir_.string())) << error;
    const Rgba white{255, 255, 255, 255}, black{0, 0, 0, 255};
    Image img(640, 400, black);
    // 'A', a character without glyph ('B'), then the full-width square
    // (Shift-JIS 82A0h is JIS 2422h).
    layer.draw({"AB\x82\xA0"}, img, white);
    // 'A': column 2 of cell 0, rows 10-13 (baseline 14, ascent 4).
    EXPECT_EQ(img.at(2, 10), white);
    EXPECT_EQ(img.at(2, 13), white);
    EXPECT_EQ(img.at(2, 9), black);
    EXPECT_EQ(img.at(3, 10), black);
    // 'B' has no glyph: an outline inside cell 1, hollow in the middle.
    EXPECT_EQ(img.at(8 + 1, 1), white);
    EXPECT_EQ(img.at(8 + 6, 14), white);
    EXPECT_EQ(img.at(8 + 4, 8), black);
    // The square spans cells 2-3 below the baseline (rows 14-15).
    EXPECT_EQ(img.at(16, 14), white);
    EXPECT_EQ(img.at(31, 15), white);
    EXPECT_EQ(img.at(16, 13), black);
    // Nothing is drawn on other rows.
    EXPECT_EQ(img.at(2, 16 + 10), black);
}

TEST(TextLayer, WithoutFontsEveryCharacterIsABoxAndNothingBreaks) {
    TextLayer layer;
    std::string error;
    EXPECT_FALSE(layer.loadFonts(&error, "/nonexistent"));
    EXPECT_FALSE(error.empty());
    Image img(640, 400);
    // A lone lead byte at the end of a row, an over-long row, 26 rows.
    std::vector<std::string> rows(26, std::string(100, 'x'));
    rows[0] = "a\x83";
    layer.draw(rows, img, Rgba{255, 255, 255, 255});
    EXPECT_EQ(img.at(1, 1).r, 255);      // box of 'a'
    EXPECT_EQ(img.at(639 - 1, 399 - 1).r, 255);
}

TEST(TextLayer, ReadsTheInstalledJapaneseFonts) {
    const std::string dir = "/usr/share/fonts/X11/misc";
    if (!std::filesystem::exists(dir + "/shnmk16.pcf.gz")) GTEST_SKIP() << "no shinonome fonts";
    BitmapFont kanji, roman;
    std::string error;
    ASSERT_TRUE(kanji.load(dir + "/shnmk16.pcf.gz", &error)) << error;
    ASSERT_TRUE(roman.load(dir + "/shnm8x16r.pcf.gz", &error)) << error;
    EXPECT_EQ(kanji.charset(), "JISX0208.1983");
    const Glyph* a = kanji.find(0x3021);  // 亜
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->width, 16);
    EXPECT_EQ(a->height, 16);
    int set = 0;
    for (uint8_t b : a->bits) set += b;
    EXPECT_GT(set, 30);
    EXPECT_EQ(kanji.find(0x2D21), nullptr);  // the NEC row is not there
    ASSERT_NE(roman.find('A'), nullptr);
    EXPECT_EQ(roman.find('A')->width, 8);

    // NEC row 13 duplicates such as ≒ (8790h) are drawn with their JIS X 0208
    // twin's glyph (81E0h); ① (8740h) has none and shows as a box.
    TextLayer layer;
    ASSERT_TRUE(layer.loadFonts(&error, dir)) << error;
    Image twin(640, 400), own(640, 400), box(640, 400);
    layer.draw({"\x87\x90"}, twin, Rgba{255, 255, 255, 255});
    layer.draw({"\x81\xE0"}, own, Rgba{255, 255, 255, 255});
    layer.draw({"\x87\x40"}, box, Rgba{255, 255, 255, 255});
    EXPECT_EQ(twin.pixels, own.pixels);
    EXPECT_EQ(box.at(1, 1).r, 255);
    EXPECT_EQ(box.at(14, 14).r, 255);
}

}  // namespace
}  // namespace host
