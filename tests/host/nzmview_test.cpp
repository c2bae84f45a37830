// nzmview's pictures of a small cursor set, its animation order and delays,
// and the way from a PNG to a cursor picture and back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <zlib.h>

#include "host/image/png_io.h"
#include "host/view/cursor_view.h"

namespace host {
namespace {

namespace fs = std::filesystem;

const fs::path kData = NZ_HOST_TEST_DATA;

// A set of three frames: a 2x2 block of colour 12 (delay 3, hot spot 0,0),
// a diagonal of colour 9 (delay 6, hot spot 4,2) and a frame of one pixel of
// colour 0 (delay 0, stepping back to frame 0).
std::string SmallSet() {
    std::string d = "NZMC01  PC98 test               ";  // 32 bytes
    d += "a set\x1a";
    d += std::string("\0\0\0\x03\xB0\0\0\0", 8);
    auto record = [&](int delay, int hx, int hy, int next, auto pixel) {
        uint8_t rec[176] = {};
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                int v = pixel(x, y), byte = 2 * y + x / 8, bit = 0x80 >> (x % 8);
                if (v < 0) rec[byte] |= uint8_t(bit);
                else
                    for (int p = 0; p < 4; ++p)
                        if (v & (1 << p)) rec[32 + 32 * p + byte] |= uint8_t(bit);
            }
        const int words[4] = {delay, hx, hy, next};
        for (int i = 0; i < 4; ++i) {
            rec[162 + 2 * i] = uint8_t(words[i]);
            rec[163 + 2 * i] = uint8_t(words[i] >> 8);
        }
        d.append(reinterpret_cast<char*>(rec), sizeof rec);
    };
    record(3, 0, 0, 1, [](int x, int y) { return x < 2 && y < 2 ? 12 : -1; });
    record(6, 4, 2, 1, [](int x, int y) { return x == y ? 9 : -1; });
    record(0, 0, 0, -2, [](int x, int y) { return x == 15 && y == 15 ? 0 : -1; });
    return d;
}

// A 1-bit grey PNG of the size given, all black; `rows` of them encoded (so
// fewer than `height` make a file whose header claims more than it holds).
std::string BlackPng(uint32_t width, uint32_t height, uint32_t rows) {
    auto be32 = [](std::string& s, uint32_t v) {
        for (int i = 3; i >= 0; --i) s.push_back(char(v >> (8 * i)));
    };
    auto chunk = [&](std::string& png, const char* type, const std::string& data) {
        be32(png, uint32_t(data.size()));
        std::string body = std::string(type) + data;
        png += body;
        be32(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    };
    std::string ihdr;
    be32(ihdr, width);
    be32(ihdr, height);
    ihdr += std::string("\x01\x00\x00\x00\x00", 5);  // 1 bit, grey, deflate, no filter, no interlace
    std::string idat;
    z_stream z{};
    deflateInit(&z, Z_BEST_SPEED);
    std::vector<unsigned char> row(1 + (width + 7) / 8, 0), out(1 << 16);
    for (uint32_t y = 0; y <= rows; ++y) {
        z.next_in = row.data();
        z.avail_in = y < rows ? uInt(row.size()) : 0;
        int flush = y < rows ? Z_NO_FLUSH : Z_FINISH;
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, flush);
            idat.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    std::string png = "\x89PNG\r\n\x1a\n";
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", idat);
    chunk(png, "IEND", "");
    return png;
}

class NzmviewTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("nz_view_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Write(const char* name, const std::string& bytes) {
        std::ofstream((dir_ / name).string(), std::ios::binary) << bytes;
        return (dir_ / name).string();
    }
    fs::path dir_;
};

void ExpectSameImage(const Image& got, const fs::path& expectedPng) {
    Image want;
    std::string error;
    ASSERT_TRUE(ReadPng(expectedPng.string(), want, &error)) << error;
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    for (size_t i = 0; i < want.pixels.size(); ++i)
        ASSERT_EQ(got.pixels[i], want.pixels[i])
            << "pixel " << i % want.width << "," << i / want.width;
}

// The hot spot's outline shows on a picture of red and on one of white:
// it has pixels of both.
TEST_F(NzmviewTest, TheHotSpotMarkShowsOnRedAndWhite) {
    const Palette palette = DefaultPalette();
    for (uint8_t colour : {uint8_t(2), uint8_t(7)}) {
        ViewFrame f;
        for (auto& row : f.pixel)
            for (uint8_t& p : row) p = colour;
        f.hotX = f.hotY = 8;
        const Image sheet = FrameSheet({f}, palette, 4);
        bool red = false, white = false;
        const int x0 = 8 + 8 * 4 - 1, y0 = 8 + 8 * 4 - 1;  // margin + the hot pixel's corner
        for (int k = 0; k < 6; ++k) {
            const Rgba p = sheet.at(x0 + k, y0);
            red = red || (p.r == 255 && p.g == 0);
            white = white || (p.r == 255 && p.g == 255 && p.b == 255);
        }
        EXPECT_TRUE(red && white) << "colour " << int(colour);
    }
}

// Colours the start palette has not got become the nearest one, and the
// note says which.
TEST_F(NzmviewTest, ToCursorSaysWhichColoursBecameTheNearest) {
    const Palette palette = DefaultPalette();
    Image img(16, 16, palette[3]);
    ViewFrame back;
    std::string error, note = "x";
    ASSERT_TRUE(ImageToPicture(img, palette, back, &error, &note)) << error;
    EXPECT_EQ(note, "");
    img.at(5, 5) = Rgba{250, 10, 10, 255};
    ASSERT_TRUE(ImageToPicture(img, palette, back, &error, &note)) << error;
    EXPECT_NE(note.find("1 pixel of a colour"), std::string::npos) << note;
    EXPECT_NE(note.find("#FA0A0A as colour " + std::to_string(back.pixel[5][5])), std::string::npos) << note;
}

TEST_F(NzmviewTest, SheetAndAnimationOfASmallSetLookAsExpected) {
    std::vector<ViewFrame> frames;
    std::string error;
    ASSERT_TRUE(ReadCursorSet(Write("s.nzm", SmallSet()), frames, &error)) << error;
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[1].hotX, 4);
    EXPECT_EQ(frames[2].next, -2);
    const Palette palette = DefaultPalette();
    ExpectSameImage(FrameSheet(frames, palette, 4), kData / "small_sheet.png");

    std::string warning;
    std::vector<AnimationFrame> anim = PlaySet(frames, palette, 60, 2, &warning);
    EXPECT_EQ(warning, "");
    ASSERT_EQ(anim.size(), 3u);  // 0, 1, 2, then 0 again: the loop
    EXPECT_EQ(anim[0].delayNum, 3u);
    EXPECT_EQ(anim[1].delayNum, 6u);
    EXPECT_EQ(anim[2].delayNum, 65536u);  // delay 0 waits for the counter to wrap
    EXPECT_EQ(anim[0].delayDen, 60u);
    // Frame 1's hot spot (4,2) puts its picture 4 left and 2 up of frame 0's.
    ASSERT_EQ(anim[0].image.width, 20 * 2);
    ASSERT_EQ(anim[0].image.height, 18 * 2);
    EXPECT_EQ(anim[0].image.at(4 * 2, 2 * 2), palette[12]);
    EXPECT_EQ(anim[1].image.at(0, 0), palette[9]);

    // Written and read back, the animated PNG keeps frames and delays.
    const std::string path = (dir_ / "a.png").string();
    ASSERT_TRUE(WriteApng(path, anim, &error)) << error;
    std::vector<AnimationFrame> back;
    ASSERT_TRUE(ReadApng(path, back, &error)) << error;
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[1].delayNum * 60, 6 * back[1].delayDen);
    // 65536/60 s does not fit the file's 16-bit numbers, 16384/15 does.
    EXPECT_EQ(back[2].delayNum, 16384u);
    EXPECT_EQ(back[2].delayDen, 15u);
    EXPECT_EQ(back[2].image.pixels, anim[2].image.pixels);
    Image first;  // a viewer without animation sees frame 0
    ASSERT_TRUE(ReadPng(path, first, &error)) << error;
    EXPECT_EQ(first.pixels, anim[0].image.pixels);
}

TEST_F(NzmviewTest, AStepOutOfTheSetEndsTheAnimationWithAWarning) {
    std::string set = SmallSet();
    set[set.size() - 176 + 168] = 5;  // frame 2 steps to 7
    set[set.size() - 176 + 169] = 0;
    std::vector<ViewFrame> frames;
    std::string error, warning;
    ASSERT_TRUE(ReadCursorSet(Write("s.nzm", set), frames, &error)) << error;
    unsigned plays = 0;
    EXPECT_EQ(PlaySet(frames, DefaultPalette(), 60, 1, &warning, &plays).size(), 3u);
    EXPECT_EQ(warning, "frame 2 steps to 7, outside the set");
    EXPECT_EQ(plays, 1u);  // stops there instead of starting again
}

// 0 -> 1 -> 2 -> 1: frame 0 is never seen again, so the file cannot simply
// loop; it plays frame 0 once and the loop of 1 and 2 round after round.
TEST_F(NzmviewTest, ALoopThatLeavesOutFrameZeroIsWrittenOutRoundByRound) {
    std::string set = SmallSet();
    set[set.size() - 176 + 168] = char(-1);  // frame 2 steps back to 1
    std::vector<ViewFrame> frames;
    std::string error, warning;
    ASSERT_TRUE(ReadCursorSet(Write("s.nzm", set), frames, &error)) << error;
    frames[2].delay = 3;
    unsigned plays = 0;
    const std::vector<AnimationFrame> anim =
        PlaySet(frames, DefaultPalette(), 60, 1, &warning, &plays);
    EXPECT_EQ(plays, 1u);
    // Ten seconds at 60 Hz of a 9-interrupt loop: 67 rounds.
    ASSERT_EQ(anim.size(), 1u + 2 * 67);
    EXPECT_EQ(warning, "1 frame shows once, then the loop from frame 1 (written 67 times)");
    for (size_t k = 1; k < anim.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(anim[k].delayNum, k % 2 ? 6u : 3u);
        EXPECT_EQ(anim[k].image.pixels, anim[k % 2 ? 1 : 2].image.pixels);
    }
    EXPECT_NE(anim[0].image.pixels, anim[1].image.pixels);
    const std::string path = (dir_ / "a.png").string();
    ASSERT_TRUE(WriteApng(path, anim, &error, plays)) << error;
    std::vector<AnimationFrame> back;
    plays = 0;
    ASSERT_TRUE(ReadApng(path, back, &error, &plays)) << error;
    EXPECT_EQ(plays, 1u);
    EXPECT_EQ(back.size(), anim.size());
}

// A 16-bit hot spot can lie thousands of pixels away: the frames are then
// not placed by it, rather than on a canvas of that size.
TEST_F(NzmviewTest, HotSpotsFarApartDoNotMakeAHugeCanvas) {
    std::vector<ViewFrame> frames;
    std::string error, warning;
    ASSERT_TRUE(ReadCursorSet(Write("s.nzm", SmallSet()), frames, &error)) << error;
    frames[1].hotX = 30000;
    frames[1].hotY = -30000;
    const std::vector<AnimationFrame> anim = PlaySet(frames, DefaultPalette(), 60, 4, &warning);
    ASSERT_EQ(anim.size(), 3u);
    EXPECT_EQ(anim[1].image.width, 64);
    EXPECT_EQ(anim[1].image.height, 64);
    EXPECT_EQ(anim[1].image.at(0, 0), DefaultPalette()[9]);
    EXPECT_NE(warning.find("too far apart"), std::string::npos) << warning;
}

TEST_F(NzmviewTest, BrokenSetsAreRefused) {
    const std::string good = SmallSet();
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"magic", "NZMC02" + good.substr(6)},
        {"no comment end", good.substr(0, 32) + "abc"},
        {"record size", good.substr(0, 42) + "\xB1" + good.substr(43)},
        {"count byte", good.substr(0, 41) + "\x02" + good.substr(42)},
        {"a cut record", good.substr(0, good.size() - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ViewFrame> frames;
        std::string error;
        EXPECT_FALSE(ReadCursorSet(Write("bad.nzm", c.bytes), frames, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(NzmviewTest, PaletteImageToCursorPictureAndBackIsLossless) {
    const Palette palette = DefaultPalette();
    ViewFrame f;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) f.pixel[y][x] = (x + y) % 17 == 16 ? kClear : uint8_t((x + y) % 17);
    const std::string png = (dir_ / "p.png").string(), cur = (dir_ / "p.cur").string(),
                      png2 = (dir_ / "p2.png").string();
    std::string error;
    ASSERT_TRUE(WriteIndexedPng(png, PictureToIndexed(f, palette), &error)) << error;
    Image img;
    ViewFrame back;
    ASSERT_TRUE(ReadPng(png, img, &error)) << error;
    ASSERT_TRUE(ImageToPicture(img, palette, back, &error)) << error;
    ASSERT_TRUE(WriteCursorPicture(cur, back, &error)) << error;
    EXPECT_EQ(fs::file_size(cur), 256u);
    ViewFrame again;
    ASSERT_TRUE(ReadCursorPicture(cur, again, &error)) << error;
    ASSERT_TRUE(WriteIndexedPng(png2, PictureToIndexed(again, palette), &error)) << error;
    Image img2;
    ASSERT_TRUE(ReadPng(png2, img2, &error)) << error;
    EXPECT_EQ(img2.pixels, img.pixels);
    EXPECT_EQ(std::memcmp(again.pixel, f.pixel, sizeof f.pixel), 0);

    // Byte 16x + y of the file is column x, row y.
    std::ifstream in(cur, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(uint8_t(bytes[16 * 3 + 1]), f.pixel[1][3]);

    // Near colours snap to the palette; faint alpha is transparent; other sizes are refused.
    Image odd(16, 16, Rgba{palette[9].r, uint8_t(palette[9].g + 6), palette[9].b, 255});
    odd.at(0, 0).a = 100;
    ASSERT_TRUE(ImageToPicture(odd, palette, back, &error));
    EXPECT_EQ(back.pixel[0][1], 9);
    EXPECT_EQ(back.pixel[0][0], kClear);
    EXPECT_FALSE(ImageToPicture(Image(16, 15), palette, back, &error));
    EXPECT_NE(error.find("16x16"), std::string::npos);
}

TEST_F(NzmviewTest, HugePicturesAreRefusedFromTheHeaderBeforeDecoding) {
    struct Case {
        const char* what;
        std::string png;
    };
    const Case cases[] = {
        {"a header claiming 32768x32767 with nothing behind it", BlackPng(32768, 32767, 0)},
        {"a whole 20000x20000 picture", BlackPng(20000, 20000, 20000)},
        {"17x16", BlackPng(17, 16, 16)},
    };
    const Palette palette = DefaultPalette();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const std::string png = Write("big.png", c.png);
        EXPECT_FALSE(PngToCursorPicture(png, (dir_ / "big.cur").string(), palette, &error));
        EXPECT_NE(error.find("16x16"), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(dir_ / "big.cur"));
    }
    EXPECT_LT(BlackPng(32768, 32767, 0).size(), 100u);
    // Read for itself, a picture past the bound is refused just as early.
    Image img;
    std::string error;
    EXPECT_FALSE(ReadPng(Write("big.png", BlackPng(32768, 32767, 0)), img, &error));
    EXPECT_NE(error.find("the most this reads"), std::string::npos) << error;
    ASSERT_TRUE(ReadPng(Write("small.png", BlackPng(16, 16, 16)), img, &error)) << error;
    EXPECT_TRUE(PngToCursorPicture(Write("small.png", BlackPng(16, 16, 16)), (dir_ / "small.cur").string(), palette,
                                   &error))
        << error;
}

}  // namespace
}  // namespace host
