// The live window under a virtual display: host mouse and keys reach the
// machine, and what the window shows is the machine's own picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "host/runner.h"
#include "host/screen.h"
#include "host/session.h"
#include "host/suite.h"
#include "host/window.h"

namespace host {
namespace {

class WindowTest : public testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
        std::string why;
        if (!window_.open(1, &why)) GTEST_SKIP() << why;
        drive_ = std::filesystem::temp_directory_path() / ("nz_window_" + std::to_string(::getpid()));
        std::filesystem::create_directories(drive_);
        RunnerOptions o;
        o.settings.driveDir = drive_.string();
        o.registerPrograms = RegisterSuite;
        runner_ = std::make_unique<Runner>(o, out_, err_);
        window_.setPacing(false);  // as fast as it goes: the test needs no real time
        runner_->setBootListener([this](pc98::System& s) { window_.attach(s); });
    }
    void TearDown() override {
        runner_.reset();
        if (!drive_.empty()) std::filesystem::remove_all(drive_);
    }
    std::string Run(const std::string& script) {
        out_.str("");
        std::istringstream in(script);
        EXPECT_EQ(RunScript(*runner_, in, err_), 0) << err_.str();
        return out_.str();
    }
    static void Push(const SDL_Event& e) {
        SDL_Event copy = e;
        ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
    }

    LiveWindow window_;
    std::filesystem::path drive_;
    std::ostringstream out_, err_;
    std::unique_ptr<Runner> runner_;
};

TEST_F(WindowTest, HostMouseAndKeysDriveTheMachineAndTheWindowShowsItsScreen) {
    // The driver with its cursor shown on graphics; the text screen off.
    Run("nezmo\n.int 18 AX=4000\n.int 18 AX=0D00\n.int 33 AX=0001\n.wait 5\n");

    // A first click takes the mouse; then motion, a click and the key A.
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    Push(e);
    window_.pump();
    ASSERT_TRUE(window_.mouseCaptured());
    e = SDL_Event{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = 40;
    e.motion.yrel = 24;
    Push(e);
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    Push(e);
    for (SDL_EventType t : {SDL_KEYDOWN, SDL_KEYUP}) {
        e = SDL_Event{};
        e.type = t;
        e.key.keysym.scancode = SDL_SCANCODE_A;
        Push(e);
    }
    EXPECT_EQ(Run(".wait 200ms\n.int 33 AX=0003\n.int 18 AX=0000\n"),
              "AX=0003 BX=0002 CX=0168 DX=00E0 SI=0000 DI=0000 BP=0000 ES=0000\n"
              "AX=1D61 BX=0000 CX=0000 DX=0000 SI=0000 DI=0000 BP=0000 ES=0000\n");

    // The window at 640x400 shows exactly the machine's screenshot.
    Image shown = window_.renderAndRead();
    Image shot = CaptureGraphicScreen(runner_->machine());
    ASSERT_EQ(shown.width, shot.width);
    ASSERT_EQ(shown.height, shot.height);
    int differing = 0;
    for (size_t i = 0; i < shot.pixels.size(); ++i)
        if (!(Rgba{shown.pixels[i].r, shown.pixels[i].g, shown.pixels[i].b, 255} ==
              shot.pixels[i]))
            ++differing;
    EXPECT_EQ(differing, 0);
    int cursor = 0;  // the arrow is on screen near the pointer
    for (int y = 224; y < 240; ++y)
        for (int x = 360; x < 376; ++x) cursor += shot.at(x, y).r > 0;
    EXPECT_GT(cursor, 10);

    // F12 lets the mouse go; motion then no longer reaches the machine.
    e = SDL_Event{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_F12;
    Push(e);
    window_.pump();
    EXPECT_FALSE(window_.mouseCaptured());
    e = SDL_Event{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = 50;
    Push(e);
    EXPECT_EQ(Run(".wait 100ms\n.int 33 AX=0003\n").substr(0, 24), "AX=0003 BX=0000 CX=0168 ");
}

TEST_F(WindowTest, TheTextScreenLiesOverTheGraphics) {
    Run(".int 18 AX=4000\n.echo x\n");
    runner_->system().run("nosuch");  // puts "Bad command or file name" on the text screen
    ASSERT_TRUE(runner_->system().textScreenShown());
    Image composed = window_.composeFrame();
    Image shot = CaptureGraphicScreen(runner_->machine());
    EXPECT_NE(composed.pixels, shot.pixels);
    Image shown = window_.renderAndRead();
    ASSERT_EQ(shown.width, composed.width);
    for (size_t i = 0; i < composed.pixels.size(); ++i)
        ASSERT_EQ(shown.pixels[i].r, composed.pixels[i].r) << "pixel " << i;
}

}  // namespace
}  // namespace host
