// The live window: the machine's graphic screen with the text screen over
// it, scaled by whole factors; the host mouse and keyboard drive the
// machine's bus mouse and keyboard.  Virtual time follows real time while
// the window is attached.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "host/clock/machine_ticker.h"
#include "host/clock/real_time_pacer.h"
#include "host/image/png_io.h"
#include "host/text/text_layer.h"
#include "platform/dos/system.h"

namespace host {

class LiveWindow {
public:
    LiveWindow();
    ~LiveWindow();
    LiveWindow(const LiveWindow&) = delete;
    LiveWindow& operator=(const LiveWindow&) = delete;

    // Opens the window at `scale` times 640x400 (0: the largest whole factor
    // that fits the display's usable area).  False with *error when there is
    // no video.
    bool open(int scale, std::string* error);

    // Follows this system from now on: frames are shown and host input is
    // fed on its virtual clock, and a program waiting for a key waits for the
    // user (no end-of-input ESC).  Called again after every reboot.
    void attach(pc98::System& system);

    // What the title says is running ("" at the prompt).
    void setActivity(const std::string& what);

    // Handles every pending host event, feeds the machine and shows a frame.
    void pump();
    // Waits up to `ms` real milliseconds for a host event without spinning.
    void waitForEvent(int ms);

    bool closeRequested() const { return closeRequested_; }
    // Called when the user closes the window (the default does nothing).
    void setCloseHandler(std::function<void()> handler) { onClose_ = std::move(handler); }

    // Keys at their JIS places only (on): for a JIS keyboard, as the keys
    // are marked.  Off (the default): a key that makes a character on the
    // host's layout types that character.
    void setPositionalKeys(bool on);

    // Real time paces virtual time only while this is on (off: as fast as it goes).
    void setPacing(bool on) { pacing_ = on; }

    // The picture as the window composes it (graphics, then the text layer).
    Image composeFrame() const;
    // Draws a frame and reads the window's pixels back.
    Image renderAndRead();
    bool mouseCaptured() const { return captured_; }
    void setMouseCaptured(bool on);

private:
    void tick();
    void handle(const SDL_Event& e);
    void present(const Image& frame, Image* readBack);
    void releaseHeldInput();
    void typeText(const char* utf8);
    void typeCharacter(uint8_t scan, bool shift);
    void updateTitle();
    void fitLines(int lines);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureLines_ = 0;
    int shownLines_ = 400;  // the height the window was last fitted to
    Image lastFrame_;      // what the window shows now
    bool dirty_ = true;    // the window must be drawn again (exposed, resized)
    pc98::System* system_ = nullptr;
    TextLayer text_;
    bool captured_ = false, closeRequested_ = false, pacing_ = true;
    int pendingDx_ = 0, pendingDy_ = 0;
    std::set<uint8_t> heldKeys_;
    std::set<int> heldButtons_;
    bool capsLocked_ = false, kanaLocked_ = false;
    bool positionalKeys_ = false;
    char keypadText_ = 0;  // the character a keypad key just pressed will also send as text
    RealTimePacer pacer_;
    MachineTicker ticker_;
    std::string activity_, title_;
    std::function<void()> onClose_;
};

}  // namespace host
