// The picture as the window shows it: the graphic screen through the
// palette with the text screen over it (text VRAM in its attributes'
// colours, with the text controller's cursor), for screenshots that should
// look like the window.
#pragma once

#include "host/image/png_io.h"
#include "host/text/text_layer.h"
#include "platform/dos/system.h"

namespace host {

// Draws the text screen (when the text controller shows it) over `frame`,
// the graphic screen.
void DrawTextScreen(pc98::Machine& machine, const TextLayer& text, Image& frame);

// The graphic screen with the text screen over it, drawn with the host's
// bitmap fonts (loaded once; boxes when they are missing).
Image CaptureWithTextScreen(pc98::System& system);

}  // namespace host
