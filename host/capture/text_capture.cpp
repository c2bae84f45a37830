/*
 * Lays the machine's text screen over a picture of its graphic screen. The graphic frame is
 * captured first, then characters and finally the cursor are drawn into it.
 */
#include "host/capture/text_capture.h"

#include "host/image/screen.h"

namespace host {

void DrawTextScreen(pc98::Machine& machine, const TextLayer& text, Image& frame) {
    if (!machine.textDisplayOn()) return;
    const pc98::text_vram::Screen screen = pc98::text_vram::Read(machine.memory());
    text.draw(screen, frame);
    const pc98::Machine::TextCursorState c = machine.textCursor();
    if (c.shown) text.drawCursor(screen, c.cell, c.top, c.bottom, frame);
}

Image CaptureWithTextScreen(pc98::System& system) {
    static TextLayer text;
    // Runs on the first call only; a failed load is ignored and drawing goes on.
    static const bool loaded = [] {
        std::string why;
        return text.loadFonts(&why);
    }();
    (void)loaded;
    Image frame = CaptureGraphicScreen(system.machine());
    DrawTextScreen(system.machine(), text, frame);
    return frame;
}

}  // namespace host
