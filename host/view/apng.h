// Animated PNG files: full frames of one size, each with its own display
// time, played in a loop or a given number of times.  Viewers without APNG show the first frame.
#pragma once

#include <string>
#include <vector>

#include "host/image/png_io.h"

namespace host {

struct AnimationFrame {
    Image image;           // all frames the same size
    unsigned delayNum = 1; // shown for delayNum / delayDen seconds
    unsigned delayDen = 60;
};

// `plays`: how often the whole animation plays, 0 for ever.  A delay whose
// numbers do not fit the file's 16 bits is reduced, or else rounded.
bool WriteApng(const std::string& path, const std::vector<AnimationFrame>& frames,
               std::string* error, unsigned plays = 0);

// Reads back what WriteApng wrote (for checks): every frame and its delay.
bool ReadApng(const std::string& path, std::vector<AnimationFrame>& frames, std::string* error,
              unsigned* plays = nullptr);

}  // namespace host
