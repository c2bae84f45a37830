// A program file as DOS reads it: a .COM memory image, or an MZ .EXE with
// its header (load module, relocations, initial registers, memory wanted).
// The signature decides, not the name: an "MZ" file named .COM is an EXE.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc98::dos {

// The largest .COM image: what fits in one segment after the PSP with a
// word of stack.
constexpr size_t kMaxComImage = 0x10000 - 0x100 - 2;

struct ProgramFile {
    bool exe = false;
    std::vector<uint8_t> image;      // loaded at PSP:0100 (.COM) or at PSP+10h:0000 (.EXE)
    // .EXE only; segments are relative to the load module's start.
    uint16_t minParagraphs = 0;      // memory needed beyond the image
    uint16_t maxParagraphs = 0;      // memory wanted beyond the image
    uint16_t ss = 0, sp = 0, cs = 0, ip = 0;
    struct Fixup {
        uint16_t offset, segment;    // where a segment word of the image is
    };
    std::vector<Fixup> fixups;
};

// Takes a file's bytes apart; false with DOS's message ("Error in EXE
// file", "Program too big to fit in memory") when it cannot be loaded.
bool ParseProgramFile(const std::vector<uint8_t>& bytes, ProgramFile* out, std::string* why);

}  // namespace pc98::dos
