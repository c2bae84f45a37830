// The graphic screen as a screenshot shows it: the page shown, in 8 colours
// planes 0-2 through the packed palette at full intensity, in 16 colours
// all four planes through the 16-colour palette.
#include <gtest/gtest.h>

#include "host/image/screen.h"
#include "platform/api.h"

namespace host {
namespace {

class Screenshot : public ::testing::Test {
protected:
    Screenshot() : scope_(m) {
        m.setNoteSink({});
        m.out(0xA2, 0x0D);  // display on
    }
    // Pixel (0, 0) is colour `colour` on the page the CPU reaches.
    void paint(int colour) {
        constexpr uint32_t kPlanes[4] = {0xA8000, 0xB0000, 0xB8000, 0xE0000};
        for (int p = 0; p < 4; ++p) m.memory()[kPlanes[p]] = colour >> p & 1 ? 0x80 : 0;
    }
    Rgba shot() { return CaptureGraphicScreen(m).at(0, 0); }

    pc98::Machine m;

private:
    pc98::MachineScope scope_;
};

TEST_F(Screenshot, EightColoursGoThroughThePackedPaletteAtFullIntensity) {
    paint(13);  // planes 0, 2 and 3: plane 3 does not show
    EXPECT_EQ(shot(), (Rgba{0, 255, 255, 255})) << "colour 5: green and blue";
    m.out(0xAA, 0x12);  // colour 1 green, colour 5 red
    EXPECT_EQ(shot(), (Rgba{255, 0, 0, 255}));
    m.out(0x6A, 0x01);
    EXPECT_EQ(shot(), (Rgba{0, 255, 255, 255})) << "colour 13 of the 16-colour palette";
}

TEST_F(Screenshot, ThePageShownIsTheOneInThePicture) {
    m.out(0x6A, 0x01);
    paint(9);
    m.out(0xA6, 0x01);
    paint(4);
    EXPECT_EQ(shot(), (Rgba{0, 0, 255, 255})) << "page 0: colour 9";
    m.out(0xA4, 0x01);
    EXPECT_EQ(shot(), (Rgba{0, 170, 0, 255})) << "page 1: colour 4";
}

}  // namespace
}  // namespace host
