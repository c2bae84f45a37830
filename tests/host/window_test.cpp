// The live window under a virtual display: host mouse and keys reach the
// machine, and what the window shows is the machine's own picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/prompt/shell_session.h"
#include "host/runner/runner.h"
#include "host/image/screen.h"
#include "host/runner/script_run.h"
#include "host/runner/suite.h"
#include "host/window/window.h"

namespace host {
namespace {

class WindowTest : public testing::Test {
protected:
    void SetUp() override { Open(1); }
    // Opens the window at `scale` and boots a machine for it (SetUp: at 1;
    // a test that wants another factor starts with a fresh fixture of its own).
    void Open(int scale) {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
        std::string why;
        if (!window_.open(scale, &why)) GTEST_SKIP() << why;
        drive_ = std::filesystem::temp_directory_path() / ("nz_window_" + std::to_string(::getpid()));
        std::filesystem::create_directories(drive_);
        RunnerOptions o;
        o.settings.driveDir = drive_.string();
        o.registerPrograms = RegisterSuite;
        o.runLimitSeconds = 60;  // a program waiting for keys that never come fails, not hangs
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
    static void PushKey(SDL_Scancode sc) {
        for (SDL_EventType t : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = t;
            e.key.keysym.scancode = sc;
            Push(e);
        }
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

// Waiting for a key in the window is waiting for the user: no end-of-input
// ESC after an idle second, as a scripted run without a window would get.
TEST_F(WindowTest, AProgramWaitingForAKeyWaitsForTheUser) {
    pc98::Machine& m = runner_->machine();
    // Five quiet virtual seconds, then the user answers the editor's two
    // "hit any key" stops, moves down a row and leaves.
    m.schedule(m.now() + 5'000'000'000, [] {
        for (SDL_Scancode sc : {SDL_SCANCODE_RETURN, SDL_SCANCODE_RETURN, SDL_SCANCODE_DOWN,
                                SDL_SCANCODE_ESCAPE})
            PushKey(sc);
    });
    err_.str("");
    const std::string out = Run("nezmo\nnzmut /VMT.SNC\n");
    EXPECT_NE(out.find("file name>T.SNC"), std::string::npos) << out;
    // The cursor went to row 1's value (row 5 on the 1-based screen) before ESC ended it.
    EXPECT_NE(err_.str().find("\x1b[5;26H"), std::string::npos);
    EXPECT_GE(m.now(), pc98::Nanos(5'000'000'000));
}

// The machine's prompt in the window: what is typed there is edited and
// echoed on the machine's text screen, runs, and the console stream (the
// terminal) carries the same.
TEST_F(WindowTest, ThePromptTakesItsLineFromTheWindowKeyboard) {
    std::ofstream(drive_ / "NOTE.TXT") << "a note\r\n";
    // "dirx", BS, RETURN; "nzmut /cnope" (its message ends without a line
    // feed); then "exit" to leave the shell.
    for (SDL_Scancode sc :
         {SDL_SCANCODE_D, SDL_SCANCODE_I, SDL_SCANCODE_R, SDL_SCANCODE_X, SDL_SCANCODE_BACKSPACE,
          SDL_SCANCODE_RETURN, SDL_SCANCODE_N, SDL_SCANCODE_Z, SDL_SCANCODE_M, SDL_SCANCODE_U,
          SDL_SCANCODE_T, SDL_SCANCODE_SPACE, SDL_SCANCODE_SLASH, SDL_SCANCODE_C, SDL_SCANCODE_N,
          SDL_SCANCODE_O, SDL_SCANCODE_P, SDL_SCANCODE_E, SDL_SCANCODE_RETURN, SDL_SCANCODE_E,
          SDL_SCANCODE_X, SDL_SCANCODE_I, SDL_SCANCODE_T, SDL_SCANCODE_RETURN})
        PushKey(sc);
    out_.str("");
    // 1: the last command before EXIT (nzmut) failed.
    EXPECT_EQ(RunShellPrompt(*runner_, false, err_), 1) << err_.str();
    std::string screen;
    for (const std::string& row : runner_->system().textScreenRows()) screen += row + "\n";
    EXPECT_NE(screen.find("A>dir\n"), std::string::npos) << screen;
    EXPECT_NE(screen.find("NOTE     TXT          8"), std::string::npos) << screen;
    EXPECT_NE(screen.find("bytes free\nA>nzmut /cnope\n"), std::string::npos) << screen;
    EXPECT_NE(screen.find("\nA>exit"), std::string::npos) << "the prompt on a line of its own:\n" << screen;
    EXPECT_NE(out_.str().find("NOTE     TXT"), std::string::npos) << out_.str();
}

// The text cursor shows under the character cell where the next one goes.
TEST_F(WindowTest, TheTextCursorShowsWhereTheNextCharacterGoes) {
    Run(".int 18 AX=4100\n");  // graphics off: black under the text
    runner_->system().run("nosuch");
    const pc98::System::TextCursor c = runner_->system().textScreenCursor();
    ASSERT_LT(c.column, 80);
    Image composed = window_.composeFrame();
    int lit = 0, litAbove = 0;
    for (int x = c.column * 8; x < c.column * 8 + 8; ++x) {
        lit += composed.at(x, c.row * 16 + 15).r > 0;
        for (int y = c.row * 16; y < c.row * 16 + 14; ++y) litAbove += composed.at(x, y).r > 0;
    }
    EXPECT_EQ(lit, 8);
    EXPECT_EQ(litAbove, 0);
}

// SDL falls back to an offscreen driver without a display; the window then
// says that it cannot open instead of waiting in front of nobody.
TEST(WindowWithoutDisplay, RefusesToOpen) {
    std::vector<std::pair<const char*, std::string>> saved;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* v = std::getenv(name);
        if (v) saved.emplace_back(name, v);
        ::unsetenv(name);
    }
    std::string why;
    {
        LiveWindow window;
        EXPECT_FALSE(window.open(1, &why));
    }
    for (const auto& [name, value] : saved) ::setenv(name, value.c_str(), 1);
    EXPECT_FALSE(why.empty());
}

class WindowAtLargestTest : public WindowTest {
protected:
    void SetUp() override { Open(0); }
};

// Without a factor given the window takes the largest whole one at which the
// 409-line picture fits the display (the virtual one is 1280x1024).
TEST_F(WindowAtLargestTest, OpensAtTheLargestFactorThatFits) {
    Image shown = window_.renderAndRead();
    EXPECT_EQ(shown.width, 1280);
    EXPECT_EQ(shown.height, 800);
}

class WindowAtTwiceTest : public WindowTest {
protected:
    void SetUp() override { Open(2); }
};

// Switching to 409 lines grows a window at a whole factor by 9 lines of that
// factor, so the picture stays at twice its size, all of it shown.
TEST_F(WindowAtTwiceTest, The409LineDisplayKeepsTheFactor) {
    Run("nezmo\nnzmut /M5++\n.int 18 AX=4000\n.wait 5\n");
    Image shot = CaptureGraphicScreen(runner_->machine());
    ASSERT_EQ(shot.height, 409);
    window_.pump();
    Image shown = window_.renderAndRead();
    ASSERT_EQ(shown.width, 1280);
    ASSERT_EQ(shown.height, 818);
    Image composed = window_.composeFrame();
    int differing = 0;
    for (int y = 0; y < 818; ++y)
        for (int x = 0; x < 1280; ++x) {
            const Rgba a = shown.at(x, y), b = composed.at(x / 2, y / 2);
            differing += a.r != b.r || a.g != b.g || a.b != b.b;
        }
    EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace host
