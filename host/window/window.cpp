#include "host/window/window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/capture/text_capture.h"
#include "host/clock/real_time.h"
#include "host/image/screen.h"
#include "host/text/keys.h"
#include "host/window/sdl_keymap.h"
#include "platform/bios/keyboard_layout.h"

namespace host {
namespace {

constexpr int kWidth = 640;
constexpr int kBaseLines = 400;
constexpr int kTallLines = 409;  // with the status line
constexpr pc98::Nanos kFrame = 16'666'667;         // a frame of the window, 60 a second
constexpr int64_t kMaxLag = 250'000'000;           // behind real time by more: stop catching up

// Room a window manager's frame and title bar take around the picture.
constexpr int kFrameMargin = 48;

// The largest whole factor at which the picture, 409 lines included, fits
// the display's usable area (without panels and docks); 1 when unknown.
int FittingScale() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    const int byWidth = usable.w / kWidth;
    const int byHeight = (usable.h - kFrameMargin) / kTallLines;
    return std::max(1, std::min(byWidth, byHeight));
}

}  // namespace

LiveWindow::LiveWindow() : pacer_(kMaxLag) {}

LiveWindow::~LiveWindow() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (window_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool LiveWindow::open(int scale, std::string* error) {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
        if (error) *error = "no display to open a window on";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = std::string("no video: ") + SDL_GetError();
        return false;
    }
    // Without a display SDL falls back to drivers that draw nowhere; a window
    // nobody can see is no window (unless SDL_VIDEODRIVER asked for one).
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && !set("SDL_VIDEODRIVER") &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (error) *error = "no display to open a window on";
        return false;
    }
    if (scale <= 0) scale = FittingScale();
    window_ = SDL_CreateWindow("pc98", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               kWidth * scale, kBaseLines * scale, SDL_WINDOW_RESIZABLE);
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!window_ || !renderer_) {
        if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, kWidth, kBaseLines);
    setPositionalKeys(positionalKeys_);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    std::string why;
    if (!text_.loadFonts(&why))
        SDL_Log("pc98: the text screen shows boxes only: %s", why.c_str());
    updateTitle();
    return true;
}

void LiveWindow::attach(pc98::System& system) {
    system_ = &system;
    pacer_.start(system.machine().now(), RealNow());
    heldKeys_.clear();
    heldButtons_.clear();
    capsLocked_ = kanaLocked_ = false;
    // Someone is at the keyboard: a program that waits for a key goes on
    // waiting (the window's frames pace the wait) until the window closes.
    system.setKeyWaitHook([this] { return !closeRequested_; });
    // A frame on the machine's own clock, so that the window lives on while
    // a program runs as well as at the prompt.
    ticker_.start(system.machine(), kFrame, [this] { tick(); });
}

void LiveWindow::setPositionalKeys(bool on) {
    positionalKeys_ = on;
    if (!window_) return;
    if (on) SDL_StopTextInput();
    else SDL_StartTextInput();
}

// Decodes UTF-8 text input and types each character the PC-98 keyboard has.
void LiveWindow::typeText(const char* utf8) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
        uint32_t cp = *p++;
        int more = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
        if (more) cp &= 0x3F >> more;
        for (; more > 0 && (*p & 0xC0) == 0x80; --more) cp = cp << 6 | (*p++ & 0x3F);
        if (keypadText_) {  // the keypad key has gone as itself
            const bool same = cp == uint32_t(uint8_t(keypadText_));
            keypadText_ = 0;
            if (same) continue;
        }
        uint8_t scan = 0;
        bool shift = false;
        if (TypedCharacterKey(cp, &scan, &shift)) typeCharacter(scan, shift);
    }
}

// One stroke of a main key with the SHIFT it needs, whatever the modifiers
// held on the host: SHIFT (and GRPH, which AltGr layouts hold for some
// characters) are let go or pressed around it and put back as they were.
void LiveWindow::typeCharacter(uint8_t scan, bool shift) {
    if (!system_) return;
    pc98::Machine& m = system_->machine();
    const char plain = char(pc98::bios::TranslateKey(scan, 0) & 0xFF);
    const bool letter = plain >= 'a' && plain <= 'z';
    if (letter && capsLocked_) shift = !shift;  // CAPS turns the letter's case over
    std::vector<uint8_t> shiftsHeld;
    for (uint8_t k : {kScanShift, kScanRightShift})
        if (heldKeys_.count(k)) shiftsHeld.push_back(k);
    const bool grph = heldKeys_.count(kScanGrph) != 0;
    if (grph) m.queueKey(kScanGrph, false);
    if (shift && shiftsHeld.empty()) m.queueKey(kScanShift, true);
    if (!shift)
        for (uint8_t k : shiftsHeld) m.queueKey(k, false);
    m.queueKey(scan, true);
    m.queueKey(scan, false);
    if (!shift)
        for (uint8_t k : shiftsHeld) m.queueKey(k, true);
    if (shift && shiftsHeld.empty()) m.queueKey(kScanShift, false);
    if (grph) m.queueKey(kScanGrph, true);
}

void LiveWindow::setActivity(const std::string& what) {
    activity_ = what;
    updateTitle();
}

void LiveWindow::updateTitle() {
    if (!window_) return;
    std::string t = "pc98 - " + (activity_.empty() ? std::string("A>") : activity_);
    if (system_) {
        pc98::Nanos period = system_->machine().mouseInterruptPeriod();
        t += " - mouse " + std::to_string(period ? 1'000'000'000 / period : 0) + " Hz";
    }
    t += captured_ ? " - F12 releases the mouse" : " - click to use the mouse";
    if (t != title_) {
        title_ = t;
        SDL_SetWindowTitle(window_, t.c_str());
    }
}

void LiveWindow::setMouseCaptured(bool on) {
    if (on == captured_) return;
    if (!on) releaseHeldInput();
    captured_ = on;
    if (SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) != 0 && window_)
        SDL_SetWindowGrab(window_, on ? SDL_TRUE : SDL_FALSE);
    updateTitle();
}

void LiveWindow::releaseHeldInput() {
    if (!system_) return;
    pc98::Machine& m = system_->machine();
    for (int b : heldButtons_) m.queueMouseButton(b, false);
    for (uint8_t k : heldKeys_) m.queueKey(k, false);
    heldButtons_.clear();
    heldKeys_.clear();
}

void LiveWindow::handle(const SDL_Event& e) {
    pc98::Machine* m = system_ ? &system_->machine() : nullptr;
    switch (e.type) {
    case SDL_QUIT:
        closeRequested_ = true;
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) closeRequested_ = true;
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            dirty_ = true;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            setMouseCaptured(false);
            releaseHeldInput();
        }
        break;
    case SDL_MOUSEMOTION:
        if (captured_) {
            pendingDx_ += e.motion.xrel;
            pendingDy_ += e.motion.yrel;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        if (!captured_) {
            if (down) setMouseCaptured(true);  // the first click only takes the mouse
            break;
        }
        int button = e.button.button == SDL_BUTTON_LEFT    ? 0
                     : e.button.button == SDL_BUTTON_RIGHT ? 1
                     : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                            : -1;
        if (button < 0 || !m) break;
        if (pendingDx_ || pendingDy_) {  // motion before the click reaches the mouse first
            m->queueMouseMotion(pendingDx_, pendingDy_);
            pendingDx_ = pendingDy_ = 0;
        }
        if (down) heldButtons_.insert(button);
        else heldButtons_.erase(button);
        m->queueMouseButton(button, down);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const bool down = e.type == SDL_KEYDOWN;
        if (e.key.keysym.scancode == SDL_SCANCODE_F12) {
            if (down) setMouseCaptured(false);
            break;
        }
        // With KANA locked the keys type kana at their places, so they stay keys.
        const bool byText = !positionalKeys_ && !kanaLocked_;
        if (byText && down && MakesCharacter(e.key.keysym)) break;  // its text input types it
        const uint8_t key = Pc98KeyFor(e.key.keysym.scancode);
        if (key == kNoPc98Key || !m) break;
        if (byText && !down && !heldKeys_.count(key) && !IsLockingKey(key)) break;  // went as text
        if (byText && down && IsKeypadKey(e.key.keysym.scancode) && (e.key.keysym.mod & KMOD_NUM))
            keypadText_ = char(pc98::bios::TranslateKey(key, 0) & 0xFF);
        if (IsLockingKey(key)) {
            if (!down || e.key.repeat) break;
            bool& locked = key == kScanCaps ? capsLocked_ : kanaLocked_;
            locked = !locked;
            m->queueKey(key, locked);
            break;
        }
        if (down) heldKeys_.insert(key);
        else heldKeys_.erase(key);
        m->queueKey(key, down);  // a repeat sends the make code again, as typematic does
        break;
    }
    case SDL_TEXTINPUT:
        if (!positionalKeys_ && !kanaLocked_ && m && !heldKeys_.count(kScanCtrl)) typeText(e.text.text);
        break;
    default:
        break;
    }
}

void LiveWindow::pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    if (closeRequested_ && onClose_) onClose_();
    if (system_ && (pendingDx_ || pendingDy_)) {
        system_->machine().queueMouseMotion(pendingDx_, pendingDy_);
        pendingDx_ = pendingDy_ = 0;
    }
    updateTitle();
    // Drawing is the costly part: only when the picture changed.
    Image frame = composeFrame();
    if (!dirty_ && frame.height == lastFrame_.height &&
        std::memcmp(frame.pixels.data(), lastFrame_.pixels.data(),
                    frame.pixels.size() * sizeof(Rgba)) == 0)
        return;
    present(frame, nullptr);
    lastFrame_ = std::move(frame);
    dirty_ = false;
}

void LiveWindow::waitForEvent(int ms) {
    if (SDL_WaitEventTimeout(nullptr, ms < 0 ? 0 : ms) == 0) return;
}

void LiveWindow::tick() {
    pump();
    if (!pacing_ || !system_) return;
    // Keep virtual time from running ahead of real time, taking the host's
    // events meanwhile.
    for (;;) {
        const pc98::Nanos wait = pacer_.wait(system_->machine().now(), RealNow());
        if (wait == 0) return;
        waitForEvent(int(wait / 1'000'000) + 1);
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
        if (closeRequested_) {
            if (onClose_) onClose_();
            return;
        }
    }
}

Image LiveWindow::composeFrame() const {
    if (!system_) return Image(kWidth, kBaseLines, Rgba{0, 0, 0, 255});
    Image frame = CaptureGraphicScreen(system_->machine());
    DrawTextScreen(system_->machine(), text_, frame);
    return frame;
}

Image LiveWindow::renderAndRead() {
    Image back;
    present(composeFrame(), &back);
    return back;
}

// A window at a whole factor of the picture keeps that factor when the
// display changes between 400 and 409 lines; one the user has sized
// otherwise keeps its size.
void LiveWindow::fitLines(int lines) {
    if (!window_ || lines == shownLines_) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const int factor = w / kWidth;
    const bool fitted = factor > 0 && w == factor * kWidth && h == factor * shownLines_ &&
                        !(SDL_GetWindowFlags(window_) &
                          (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN));
    shownLines_ = lines;
    SDL_SetWindowMinimumSize(window_, kWidth, lines > kBaseLines ? lines : kBaseLines);
    if (fitted) SDL_SetWindowSize(window_, w, factor * lines);
}

void LiveWindow::present(const Image& frame, Image* readBack) {
    if (!renderer_) return;
    fitLines(frame.height);
    if (!texture_ || textureLines_ != frame.height) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                     SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height);
        textureLines_ = frame.height;
        if (!texture_) return;
    }
    SDL_UpdateTexture(texture_, nullptr, frame.pixels.data(), frame.width * 4);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    const int factor = std::max(1, std::min(w / frame.width, h / frame.height));
    SDL_Rect dst{(w - frame.width * factor) / 2, (h - frame.height * factor) / 2,
                 frame.width * factor, frame.height * factor};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    if (readBack) {
        *readBack = Image(w, h);
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, readBack->pixels.data(),
                             w * 4);
    }
    SDL_RenderPresent(renderer_);
}

}  // namespace host
