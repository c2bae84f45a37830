/*
 * Splits a program file's raw bytes into the load image and, for an MZ file, the relocation
 * entries, memory sizes and start registers for the loader to apply. Without the signature the
 * bytes are the image as they stand. With it, the header's sizes are checked against each other
 * and the real byte count before the relocation table and image are taken. Nothing is relocated
 * here.
 */
#include "platform/dos/program_file.h"

namespace pc98::dos {

namespace {

// The MZ header's words (offsets in bytes).
constexpr size_t kLastPageBytes = 0x02;
constexpr size_t kPages = 0x04;
constexpr size_t kFixupCount = 0x06;
constexpr size_t kHeaderParagraphs = 0x08;
constexpr size_t kMinExtra = 0x0A;
constexpr size_t kMaxExtra = 0x0C;
constexpr size_t kInitialSs = 0x0E;
constexpr size_t kInitialSp = 0x10;
constexpr size_t kInitialIp = 0x14;
constexpr size_t kInitialCs = 0x16;
constexpr size_t kFixupTable = 0x18;
constexpr size_t kHeaderSize = 0x1C;
// Conventional memory a load module can fill at all.
constexpr size_t kMaxLoadModule = 0xA0000;

// Little-endian, with no bounds check: the caller must know that at + 1 lies inside the buffer.
uint16_t Word(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

bool Fail(std::string* why, const char* message) {
    *why = message;
    return false;
}

}  // namespace

bool ParseProgramFile(const std::vector<uint8_t>& bytes, ProgramFile* out, std::string* why) {
    *out = ProgramFile{};
    const bool mz = bytes.size() >= 2 && ((bytes[0] == 'M' && bytes[1] == 'Z') || (bytes[0] == 'Z' && bytes[1] == 'M'));
    if (!mz) {
        if (bytes.size() > kMaxComImage) return Fail(why, "Program too big to fit in memory");
        out->image = bytes;
        return true;
    }
    if (bytes.size() < kHeaderSize) return Fail(why, "Error in EXE file");
    const size_t pages = Word(bytes, kPages);
    const size_t lastPage = Word(bytes, kLastPageBytes);
    size_t fileSize = pages * 512;
    // 0 means the last page is full. With 3 pages and 80 bytes in the last, the size is 1536 - 512
    // + 80 = 1104.
    if (lastPage != 0) {
        if (pages == 0 || lastPage >= 512) return Fail(why, "Error in EXE file");
        fileSize = fileSize - 512 + lastPage;
    }
    const size_t header = size_t(Word(bytes, kHeaderParagraphs)) * 16;
    // Bytes past fileSize are accepted and left out of the image.
    if (header < kHeaderSize || fileSize < header || fileSize > bytes.size()) return Fail(why, "Error in EXE file");
    const size_t module = fileSize - header;
    if (module > kMaxLoadModule) return Fail(why, "Program too big to fit in memory");

    const size_t fixups = Word(bytes, kFixupCount);
    const size_t table = Word(bytes, kFixupTable);
    if (fixups && (table < kHeaderSize || table + fixups * 4 > header)) return Fail(why, "Error in EXE file");
    for (size_t i = 0; i < fixups; ++i) {
        ProgramFile::Fixup f{Word(bytes, table + 4 * i), Word(bytes, table + 4 * i + 2)};
        // The word must lie inside the load module.
        if (uint32_t(f.segment) * 16 + f.offset + 2 > module) return Fail(why, "Error in EXE file");
        // A bad entry further on still returns false with these left in *out, so its contents
        // count only on true.
        out->fixups.push_back(f);
    }
    out->exe = true;
    out->image.assign(bytes.begin() + long(header), bytes.begin() + long(fileSize));
    out->minParagraphs = Word(bytes, kMinExtra);
    out->maxParagraphs = Word(bytes, kMaxExtra);
    out->ss = Word(bytes, kInitialSs);
    out->sp = Word(bytes, kInitialSp);
    out->ip = Word(bytes, kInitialIp);
    out->cs = Word(bytes, kInitialCs);
    return true;
}

}  // namespace pc98::dos
