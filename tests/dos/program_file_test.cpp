// Program files taken apart as DOS loads them: .COM images and MZ headers,
// good and broken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/program_file.h"

namespace pc98::dos {
namespace {

// An MZ file: a 32-byte header (relocation table at 1Ch) and `module` bytes.
std::vector<uint8_t> Exe(size_t module, std::vector<std::pair<uint16_t, uint16_t>> fixups = {}) {
    const size_t size = 32 + module;
    std::vector<uint8_t> b(size, 0);
    auto w = [&](size_t at, size_t v) {
        // Header words are little-endian: low byte first.
        b[at] = uint8_t(v);
        b[at + 1] = uint8_t(v >> 8);
    };
    b[0] = 'M', b[1] = 'Z';
    // Length is stored as bytes used on the last page and number of 512-byte pages. For a 40h-byte
    // module the file has 96 bytes, which gives 96 and (96 + 511) / 512 = 1.
    w(0x02, size % 512);
    w(0x04, (size + 511) / 512);
    w(0x06, fixups.size());
    // Header length in paragraphs of 16 bytes, so 2 matches the 32 bytes reserved above.
    w(0x08, 2);
    w(0x0A, 0x10);
    w(0x0C, 0xFFFF);
    // Initial SS, SP, IP and CS, in that order. All four differ, so a parser that mixes two of
    // them up is caught.
    w(0x0E, 0x0003), w(0x10, 0x0100), w(0x14, 0x0012), w(0x16, 0x0001);
    w(0x18, 0x1C);
    // The count at 06h is the full number of fixups, but entries are written only while they fit
    // in the header. From 1Ch to 20h there is room for exactly one.
    for (size_t i = 0; i < fixups.size() && 0x1C + 4 * i + 4 <= 32; ++i) {
        w(0x1C + 4 * i, fixups[i].first);
        w(0x1E + 4 * i, fixups[i].second);
    }
    return b;
}

TEST(ProgramFile, ComAndExeImagesComeApartAsDosLoadsThem) {
    ProgramFile f;
    std::string why;
    // Without a signature the bytes are a .COM image, loaded whole.
    ASSERT_TRUE(ParseProgramFile({0xB4, 0x4C, 0xCD, 0x21}, &f, &why));
    EXPECT_FALSE(f.exe);
    EXPECT_EQ(f.image.size(), 4u);

    std::vector<uint8_t> exe = Exe(0x40, {{0x0011, 0x0002}});
    exe[32] = 0xAA;
    ASSERT_TRUE(ParseProgramFile(exe, &f, &why)) << why;
    EXPECT_TRUE(f.exe);
    EXPECT_EQ(f.image.size(), 0x40u);
    EXPECT_EQ(f.image[0], 0xAA);
    EXPECT_EQ(f.ss, 3);
    EXPECT_EQ(f.sp, 0x100);
    EXPECT_EQ(f.cs, 1);
    EXPECT_EQ(f.ip, 0x12);
    EXPECT_EQ(f.minParagraphs, 0x10);
    ASSERT_EQ(f.fixups.size(), 1u);
    EXPECT_EQ(f.fixups[0].offset, 0x11);
    EXPECT_EQ(f.fixups[0].segment, 2);

    // The signature decides: ZM is an EXE, and bytes past the header's
    // length (an overlay) are not loaded.
    exe[0] = 'Z', exe[1] = 'M';
    // The header still gives 96 bytes as the length, so the image stays at 40h bytes after the
    // file grows.
    exe.resize(exe.size() + 100, 0xEE);
    ASSERT_TRUE(ParseProgramFile(exe, &f, &why));
    EXPECT_EQ(f.image.size(), 0x40u);
}

TEST(ProgramFile, BrokenFilesAreRefusedWithDosMessages) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // Each case breaks one rule of an otherwise valid file. A last page of 200h bytes is refused,
    // since a full page is written as 0. A header of 40h paragraphs is 1024 bytes in a 96-byte
    // file. A fixup at 3Fh patches a word whose second byte lies behind the 40h-byte image. Five
    // relocation entries from 1Ch would run to 30h, past the header's end at 20h.
    std::vector<Case> cases = {
        {"a .COM beyond one segment", std::vector<uint8_t>(kMaxComImage + 1, 0x90), "Program too big to fit in memory"},
        {"a header cut short", {'M', 'Z', 0, 0}, "Error in EXE file"},
        {"a file shorter than its header says", [] { auto b = Exe(0x40); b.resize(40); return b; }(),
         "Error in EXE file"},
        {"a last page longer than a page", [] { auto b = Exe(0x40); b[2] = 0x00, b[3] = 0x02; return b; }(),
         "Error in EXE file"},
        {"a header longer than the file", [] { auto b = Exe(0x40); b[8] = 0x40; return b; }(), "Error in EXE file"},
        {"a relocation outside the image", Exe(0x40, {{0x003F, 0x0000}}), "Error in EXE file"},
        {"a relocation table past the header", [] { auto b = Exe(0x40); b[6] = 5; return b; }(),
         "Error in EXE file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFile f;
        std::string why;
        EXPECT_FALSE(ParseProgramFile(c.bytes, &f, &why));
        EXPECT_EQ(why, c.message);
    }
}

}  // namespace
}  // namespace pc98::dos
