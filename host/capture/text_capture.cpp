/*
 * Lays the text screen and its cursor over the captured graphic screen, the cursor last.
 */
#include "host/capture/text_capture.h"

#include "host/image/screen.h"

namespace host {

namespace {

constexpr Rgba kTextColour{255, 255, 255, 255};

}  // namespace

void DrawTextScreen(const pc98::System& system, const TextLayer& text, Image& frame) {
    if (!system.textScreenShown()) return;
    text.draw(system.textScreenRows(), frame, kTextColour);
    const pc98::System::TextCursor c = system.textScreenCursor();
    text.drawCursor(c.row, c.column, frame, kTextColour);
}

Image CaptureWithTextScreen(pc98::System& system) {
    static TextLayer text;
    // Runs on the first call only: a failed load is not tried again and its reason is dropped,
    // while drawing goes on.
    static const bool loaded = [] {
        std::string why;
        return text.loadFonts(&why);
    }();
    (void)loaded;
    Image frame = CaptureGraphicScreen(system.machine());
    DrawTextScreen(system, text, frame);
    return frame;
}

}  // namespace host
