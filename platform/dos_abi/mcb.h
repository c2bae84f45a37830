// The memory control block: the paragraph DOS keeps in front of every block
// of its memory arena.  Blocks follow each other: the next control block is
// at segment + 1 + size.  Programs reach one through the far accessors at
// these offsets; the machine's DOS builds the chain with them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos_abi/le.h"

namespace dos {

struct Mcb {
    uint8_t kind;         // 'M' another block follows, 'Z' the last of its chain
    u16le owner;          // PSP segment of the owner; 0 free, 8 DOS itself
    u16le size;           // paragraphs of the block after this paragraph
    uint8_t reserved[3];  // 0
    char name[8];         // owner's name, NUL-padded when shorter
};
static_assert(sizeof(Mcb) == 16, "one paragraph");
static_assert(offsetof(Mcb, owner) == 1 && offsetof(Mcb, size) == 3 && offsetof(Mcb, reserved) == 5 &&
                  offsetof(Mcb, name) == 8,
              "control block layout");

constexpr uint16_t kMcbKind = offsetof(Mcb, kind);
constexpr uint16_t kMcbOwner = offsetof(Mcb, owner);
constexpr uint16_t kMcbSize = offsetof(Mcb, size);
constexpr uint16_t kMcbReserved = offsetof(Mcb, reserved);
constexpr uint16_t kMcbName = offsetof(Mcb, name);
constexpr uint16_t kMcbReservedLength = sizeof(Mcb::reserved);
constexpr uint16_t kMcbNameLength = sizeof(Mcb::name);

constexpr uint8_t kMcbMore = 'M';
constexpr uint8_t kMcbLast = 'Z';
constexpr uint16_t kOwnerFree = 0;
constexpr uint16_t kOwnerDos = 8;

// A kind byte that a control block can have: anything else is not one.
constexpr bool IsMcbKind(uint8_t kind) { return kind == kMcbMore || kind == kMcbLast; }

}  // namespace dos
