// Animated PNG files: full frames of one size, each with its own display
// time, played in a loop.  Viewers without APNG show the first frame.
#pragma once

#include <string>
#include <vector>

#include "host/png_io.h"

namespace host {

struct AnimationFrame {
    Image image;           // all frames the same size
    unsigned delayNum = 1; // shown for delayNum / delayDen seconds
    unsigned delayDen = 60;
};

bool WriteApng(const std::string& path, const std::vector<AnimationFrame>& frames,
               std::string* error);

// Reads back what WriteApng wrote (for checks): every frame and its delay.
bool ReadApng(const std::string& path, std::vector<AnimationFrame>& frames, std::string* error);

}  // namespace host
