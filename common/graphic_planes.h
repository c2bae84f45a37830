// Where the processor reaches the graphic screen's planes, colour bit 0 to 3
// (the page chosen for writing).  Plane 3's window is there only in
// 16-colour mode (common/fourth_plane.h).
#pragma once

#include <cstdint>

constexpr int kPlaneCount = 4;
inline constexpr uint16_t kPlaneSegment[kPlaneCount] = {0xA800, 0xB000, 0xB800, 0xE000};
