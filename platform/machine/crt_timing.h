// The display timing of the 400-line mode, as the display controllers'
// status bits show it.  The frame is computed from virtual time directly,
// so no events are needed: a frame starts at every multiple of kFrame and
// begins with the vertical sync.
//
//   848 dots x 440 lines per frame, 24.83 kHz lines, 56.4 Hz frames;
//   vertical sync 8 lines (about 322 us); horizontal blank the last
//   208 of the 848 dots of each line.
// The 409-line tables keep the same 440-line frame, so one timing serves.
#pragma once

#include <cstdint>

namespace pc98::crt {

constexpr uint64_t kLine = 40'274;                  // ns, 24.83 kHz
constexpr uint64_t kFrameLines = 440;
constexpr uint64_t kFrame = kLine * kFrameLines;    // 17.72 ms, 56.4 Hz
constexpr uint64_t kSyncLines = 8;
constexpr uint64_t kSync = kLine * kSyncLines;      // 322 us
constexpr uint64_t kHBlankStart = kLine * 640 / 848;

inline bool VerticalSync(uint64_t t) { return t % kFrame < kSync; }
inline bool HorizontalBlank(uint64_t t) { return t % kLine >= kHBlankStart; }
// The start of the first vertical sync after t.
inline uint64_t NextSyncStart(uint64_t t) { return (t / kFrame + 1) * kFrame; }

}  // namespace pc98::crt
