// The graphic screen as a monitor shows it: the planes of the shown page
// through the palette, 400 or 409 lines as the display controller is set.
#pragma once

#include "host/image/png_io.h"
#include "platform/machine/machine.h"

namespace host {

// Lines the picture has: what the display shows, within what the planes hold.
int ShownLines(const pc98::Machine& machine);

// The shown graphic screen, 640 wide.  A blanked display shows black.
Image CaptureGraphicScreen(const pc98::Machine& machine);

// Colour number 0-15 as the screen shows it, as 8-bit RGB: through the
// 16-colour palette, or in 8-colour mode its low three bits through the
// 8-colour palette.
Rgba PaletteColour(const pc98::Machine& machine, int index);
// Entry 0-15 of the 16-colour palette as 8-bit RGB, whatever the mode.
Rgba SixteenColourEntry(const pc98::Machine& machine, int index);

}  // namespace host
