// The text layer: font files, and text VRAM drawn (glyphs, boxes for
// characters no font has, kanji halves, attributes).  The cells come from
// DOS's console writer, so the tests read as what a program prints.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "host/text/text_layer.h"
#include "platform/dos/text_screen.h"
#include "platform/machine/machine.h"

namespace host {
namespace {

using pc98::text_vram::Screen;

// The text screen after the console has written `bytes` on a cleared one.
Screen Printed(const std::string& bytes) {
    std::vector<uint8_t> memory(pc98::kMemorySize);
    pc98::dos::TextScreen console(memory.data());
    console.reset();
    console.write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return pc98::text_vram::Read(memory.data());
}

const Rgba kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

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
        std::string error;
        ASSERT_TRUE(layer_.loadFonts(&error, dir_.string())) << error;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    Image Drawn(const std::string& bytes) {
        Image img(640, 400, kBlack);
        layer_.draw(Printed(bytes), img);
        return img;
    }
    std::filesystem::path dir_;
    TextLayer layer_;
};

TEST_F(TextLayerDrawing, GlyphsSitOnTheBaselineAndMissingOnesShowAsBoxes) {
    // 'A', a character without glyph ('B'), then the full-width square
    // (Shift-JIS 82A0h is JIS 2422h).
    Image img = Drawn("AB\x82\xA0");
    // 'A': column 2 of cell 0, rows 10-13 (baseline 14, ascent 4).
    EXPECT_EQ(img.at(2, 10), kWhite);
    EXPECT_EQ(img.at(2, 13), kWhite);
    EXPECT_EQ(img.at(2, 9), kBlack);
    EXPECT_EQ(img.at(3, 10), kBlack);
    // 'B' has no glyph: an outline inside cell 1, hollow in the middle.
    EXPECT_EQ(img.at(8 + 1, 1), kWhite);
    EXPECT_EQ(img.at(8 + 6, 14), kWhite);
    EXPECT_EQ(img.at(8 + 4, 8), kBlack);
    // The square spans cells 2-3 below the baseline (rows 14-15).
    EXPECT_EQ(img.at(16, 14), kWhite);
    EXPECT_EQ(img.at(31, 15), kWhite);
    EXPECT_EQ(img.at(16, 13), kBlack);
    // Nothing is drawn on other rows.
    EXPECT_EQ(img.at(2, 16 + 10), kBlack);
}

// Each cell shows its own half of a kanji: a half left alone by a blank
// written over the other stays.
TEST_F(TextLayerDrawing, KanjiCellsShowTheirOwnHalf) {
    Image img = Drawn("\x82\xA0\x82\xA0\x1b[1;2H \x1b[1;3H");
    EXPECT_EQ(img.at(0, 14), kWhite) << "left half of the first square";
    EXPECT_EQ(img.at(8, 14), kBlack) << "its right half became a blank";
    Image right = Drawn("\x82\xA0\x82\xA0\x1b[1;3H ");
    EXPECT_EQ(right.at(8, 14), kWhite);
    EXPECT_EQ(right.at(16, 14), kBlack) << "the second square's left half became a blank";
    EXPECT_EQ(right.at(24, 14), kWhite) << "its right half stays";
}

TEST_F(TextLayerDrawing, AttributesShowAsOnTheMachine) {
    const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255}, yellow{255, 255, 0, 255};
    struct Case {
        const char* what;
        const char* bytes;
        Rgba glyph, beside, bottom;  // (2,10) in the bar of 'A', (5,5) beside it, (5,15)
    } cases[] = {
        {"white", "A", kWhite, kBlack, kBlack},
        {"red", "\x1b[31mA", red, kBlack, kBlack},
        {"secret", "\x1b[8mA", kBlack, kBlack, kBlack},
        {"reverse", "\x1b[7mA", kBlack, kWhite, kWhite},
        {"underline", "\x1b[4mA", kWhite, kBlack, kWhite},
        {"yellow underline", "\x1b[4;33mA", yellow, kBlack, yellow},
        {"blue background: reversed blue", "\x1b[44mA", kBlack, blue, blue},
        {"reset", "\x1b[7;31m\x1b[0mA", kWhite, kBlack, kBlack},
        {"reversed blank", "\x1b[7m ", kWhite, kWhite, kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image img = Drawn(c.bytes);
        EXPECT_EQ(img.at(2, 10), c.glyph);
        EXPECT_EQ(img.at(5, 5), c.beside);
        EXPECT_EQ(img.at(5, 15), c.bottom);
        EXPECT_EQ(img.at(8 + 5, 5), kBlack) << "the next cell is a plain blank";
    }
}

TEST(TextLayer, WithoutFontsEveryCharacterIsABoxAndNothingBreaks) {
    TextLayer layer;
    std::string error;
    EXPECT_FALSE(layer.loadFonts(&error, "/nonexistent"));
    EXPECT_FALSE(error.empty());
    Image img(640, 400);
    // A kanji, every row full, the cursor in the last cell and past it.
    std::string all = "\x88\x9F";
    all.append(2000 - 2, 'x');
    layer.draw(Printed(all), img);
    const Screen s = Printed(all);
    layer.drawCursor(s, 1999, 14, 15, img);
    layer.drawCursor(s, 2000, 14, 15, img);
    EXPECT_EQ(img.at(1, 1).r, 255);      // box of the kanji
    EXPECT_EQ(img.at(15 - 1, 1).r, 255);
    EXPECT_EQ(img.at(639 - 1, 399 - 2).r, 255);
    EXPECT_EQ(img.at(639 - 4, 399).r, 255) << "the cursor";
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
    layer.draw(Printed("\x87\x90"), twin);
    layer.draw(Printed("\x81\xE0"), own);
    layer.draw(Printed("\x87\x40"), box);
    EXPECT_EQ(twin.pixels, own.pixels);
    EXPECT_EQ(box.at(1, 1).r, 255);
    EXPECT_EQ(box.at(14, 14).r, 255);
}

}  // namespace
}  // namespace host
