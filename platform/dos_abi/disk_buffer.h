// The disk-buffer information record that the list of lists points to.
// Besides the buffers (not modelled) it holds the upper-memory link.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos_abi/le.h"

namespace dos {

struct DiskBufferInfo {
    FarField firstBuffer;     // first disk buffer, not kept
    u16le dirtyBuffers;       // buffers waiting to be written, none
    FarField lookahead;       // look-ahead buffer, not kept
    u16le lookaheadCount;     // look-ahead sectors, none
    uint8_t bufferLocation;   // 0 conventional, 1 high memory
    uint8_t reserved0D[15];
    uint8_t umbLinked;        // bit 0: upper memory linked into the chain
    u16le reserved1D;
    u16le firstUmb;           // first upper-memory control block, FFFFh none
    uint8_t reserved21;
};
static_assert(sizeof(DiskBufferInfo) == 0x22, "disk-buffer record");
static_assert(offsetof(DiskBufferInfo, umbLinked) == 0x1C && offsetof(DiskBufferInfo, firstUmb) == 0x1F,
              "disk-buffer record layout");

constexpr uint16_t kDbiUmbLinked = offsetof(DiskBufferInfo, umbLinked);
constexpr uint16_t kDbiFirstUmb = offsetof(DiskBufferInfo, firstUmb);

}  // namespace dos
