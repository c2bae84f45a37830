// PNG files: what is written reads back the same, and failures are reported.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "host/image/png_io.h"

namespace host {
namespace {

// Round-trips small images through the PNG writers and the reader by way of a file in the
// temporary directory, then checks that a failed write and a failed read each return false and
// leave a message. The process id in the file names keeps test runs going on side by side apart.
std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() /
            (std::string("nz_png_") + std::to_string(::getpid()) + "_" + name))
        .string();
}

TEST(Png, RgbAndIndexedImagesReadBackExactly) {
    Image rgb(5, 3);
    // Red gives the column and green the row, so no two pixels are alike and a swapped axis or
    // channel shows: (4,2) is 200,200,136.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            rgb.at(x, y) = Rgba{uint8_t(x * 50), uint8_t(y * 100), uint8_t(x * y * 17), 255};
    std::string path = TempPath("rgb.png"), error;
    ASSERT_TRUE(WritePng(path, rgb, false, &error)) << error;
    Image back;
    ASSERT_TRUE(ReadPng(path, back, &error)) << error;
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.height, 3);
    EXPECT_EQ(back.pixels, rgb.pixels);

    IndexedImage indexed{2, 2, {0, 1, 1, 2}, {{255, 0, 0, 255}, {0, 0, 0, 0}, {0, 85, 170, 255}}};
    ASSERT_TRUE(WriteIndexedPng(path, indexed, &error)) << error;
    ASSERT_TRUE(ReadPng(path, back, &error)) << error;
    // `back` still held the 15 pixels of the first picture; four means it was replaced, not added
    // to.
    ASSERT_EQ(back.pixels.size(), 4u);
    EXPECT_EQ(back.pixels[0], (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(back.pixels[1].a, 0);
    EXPECT_EQ(back.pixels[3], (Rgba{0, 85, 170, 255}));
    std::filesystem::remove(path);
}

TEST(Png, FailuresSayWhy) {
    std::string error;
    EXPECT_FALSE(WritePng("/nonexistent-dir/x.png", Image(1, 1), false, &error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);

    std::string path = TempPath("notpng.png");
    { std::FILE* f = std::fopen(path.c_str(), "wb"); std::fputs("hello", f); std::fclose(f); }
    Image img;
    // Emptied so that text left by the failed write cannot satisfy the last check.
    error.clear();
    EXPECT_FALSE(ReadPng(path, img, &error));
    EXPECT_FALSE(error.empty());
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace host
