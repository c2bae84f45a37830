// The disk transfer area as find first and find next (functions 4Eh, 4Fh)
// fill it: the first 15h bytes are DOS's own state for the next search,
// which the program keeps as it is; then what the search found.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos_abi/le.h"

namespace dos {

struct Dta {
    uint8_t drive;            // DOS: the drive searched, 1 = A:
    char pattern[11];         // DOS: the name searched for as FCB characters, wildcards spread out
    uint8_t searchAttributes; // DOS: the attributes that may match beside plain files
    u16le nextEntry;          // DOS: the index of the next entry to look at
    u16le folder;             // DOS: which folder the search runs in
    uint8_t reserved11[4];
    uint8_t attributes;       // of the entry found
    u16le time;               // hhhhhmmm mmmsssss, seconds halved
    u16le date;               // yyyyyyym mmmddddd, years from 1980
    u32le size;               // bytes
    char name[13];            // "NAME.EXT", NUL-ended
};
static_assert(sizeof(Dta) == 43, "disk transfer area of a search");
static_assert(offsetof(Dta, pattern) == 0x01 && offsetof(Dta, searchAttributes) == 0x0C &&
                  offsetof(Dta, nextEntry) == 0x0D && offsetof(Dta, folder) == 0x0F &&
                  offsetof(Dta, attributes) == 0x15 && offsetof(Dta, time) == 0x16 &&
                  offsetof(Dta, date) == 0x18 && offsetof(Dta, size) == 0x1A && offsetof(Dta, name) == 0x1E,
              "disk transfer area layout");

constexpr uint16_t kDtaDrive = offsetof(Dta, drive);
constexpr uint16_t kDtaPattern = offsetof(Dta, pattern);
constexpr uint16_t kDtaSearchAttributes = offsetof(Dta, searchAttributes);
constexpr uint16_t kDtaNextEntry = offsetof(Dta, nextEntry);
constexpr uint16_t kDtaFolder = offsetof(Dta, folder);
constexpr uint16_t kDtaAttributes = offsetof(Dta, attributes);
constexpr uint16_t kDtaTime = offsetof(Dta, time);
constexpr uint16_t kDtaDate = offsetof(Dta, date);
constexpr uint16_t kDtaSize = offsetof(Dta, size);
constexpr uint16_t kDtaName = offsetof(Dta, name);
constexpr uint16_t kDtaPatternLength = sizeof(Dta::pattern);
constexpr uint16_t kDtaNameLength = sizeof(Dta::name);

}  // namespace dos
