// The memory control block: the paragraph DOS keeps in front of every block
// of its memory arena.  Blocks follow each other: the next control block is
// at segment + 1 + size.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc98::dos {

struct Mcb {
    uint8_t kind;         // 'M' another block follows, 'Z' the last of its chain
    uint8_t owner[2];     // PSP segment of the owner; 0 free, 8 DOS itself
    uint8_t size[2];      // paragraphs of the block after this paragraph
    uint8_t reserved[3];  // 0
    char name[8];         // owner's name, NUL-padded when shorter
};
static_assert(sizeof(Mcb) == 16, "one paragraph");
static_assert(offsetof(Mcb, owner) == 1 && offsetof(Mcb, size) == 3 && offsetof(Mcb, name) == 8,
              "control block layout");

constexpr uint16_t kMcbKind = offsetof(Mcb, kind);
constexpr uint16_t kMcbOwner = offsetof(Mcb, owner);
constexpr uint16_t kMcbSize = offsetof(Mcb, size);
constexpr uint16_t kMcbName = offsetof(Mcb, name);
constexpr size_t kMcbNameLength = sizeof(Mcb::name);

constexpr uint8_t kMcbMore = 'M';
constexpr uint8_t kMcbLast = 'Z';
constexpr uint16_t kOwnerFree = 0;
constexpr uint16_t kOwnerDos = 8;

}  // namespace pc98::dos
