// Splitting and joining file names.
#include <gtest/gtest.h>

#include <string>

#include "rt/rt.h"

namespace {

using rt::kHasDirectory;
using rt::kHasDrive;
using rt::kHasExtension;
using rt::kHasFilename;

// Each part keeps its own punctuation: the colon, the closing separator, the dot. That is why
// joining the parts must give back the very path that was split.
TEST(FileName, Split) {
    // The extension starts at the last dot behind the last separator, so dir.d\file has none and
    // file.tar.gz splits into file.tar and .gz. A dot alone counts as an extension in "NAME.", but
    // ".." is a name.
    struct Case {
        const char* path;
        const char *drive, *dir, *name, *ext;
        int flags;
    } cases[] = {
        {"A:\\DIR\\NAME.EXT", "A:", "\\DIR\\", "NAME", ".EXT", kHasDrive | kHasDirectory | kHasFilename | kHasExtension},
        {"name", "", "", "name", "", kHasFilename},
        {"dir/sub/file.tar.gz", "", "dir/sub/", "file.tar", ".gz", kHasDirectory | kHasFilename | kHasExtension},
        {"b:file", "b:", "", "file", "", kHasDrive | kHasFilename},
        {"\\", "", "\\", "", "", kHasDirectory},
        {"NAME.", "", "", "NAME", ".", kHasFilename | kHasExtension},
        {".cur", "", "", "", ".cur", kHasExtension},
        {"..", "", "", "..", "", kHasFilename},
        {"..\\x.cur", "", "..\\", "x", ".cur", kHasDirectory | kHasFilename | kHasExtension},
        {"dir.d\\file", "", "dir.d\\", "file", "", kHasDirectory | kHasFilename},
        // 表 and ソ end in 5Ch: not a separator
        {"\x95\x5c\\\x83\x5c.CUR", "", "\x95\x5c\\", "\x83\x5c", ".CUR", kHasDirectory | kHasFilename | kHasExtension},
        {"\x95\x5c", "", "", "\x95\x5c", "", kHasFilename},
        // A first byte without its second is a character of its own.
        {"AB\x83", "", "", "AB\x83", "", kHasFilename},
        {"AB\x83.NZM", "", "", "AB\x83", ".NZM", kHasFilename | kHasExtension},
        {"D\x83/X\xE0", "", "D\x83/", "X\xE0", "", kHasDirectory | kHasFilename},
        {"", "", "", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char drive[rt::kMaxDrive], dir[rt::kMaxDir], name[rt::kMaxFile], ext[rt::kMaxExt];
        int flags = rt::fnsplit(c.path, drive, dir, name, ext);
        EXPECT_EQ(flags, c.flags);
        EXPECT_STREQ(drive, c.drive);
        EXPECT_STREQ(dir, c.dir);
        EXPECT_STREQ(name, c.name);
        EXPECT_STREQ(ext, c.ext);

        char joined[rt::kMaxPath];
        EXPECT_TRUE(rt::fnmerge(joined, drive, dir, name, ext));
        EXPECT_STREQ(joined, c.path);
    }
}

// A null part is skipped, but its flag is still set: x\y.nzs reports directory and name with only
// ext asked for.
TEST(FileName, SplitTakesNullPartsAndCutsLongOnes) {
    char ext[rt::kMaxExt];
    EXPECT_EQ(rt::fnsplit("x\\y.nzs", nullptr, nullptr, nullptr, ext), kHasDirectory | kHasFilename | kHasExtension);
    EXPECT_STREQ(ext, ".nzs");

    std::string longName(120, 'n');
    char name[rt::kMaxFile];
    rt::fnsplit(longName.c_str(), nullptr, nullptr, name, nullptr);
    // The cut keeps kMaxFile - 1 characters, which leaves the last byte for the terminator.
    EXPECT_EQ(std::string(name), std::string(rt::kMaxFile - 1, 'n'));
}

TEST(FileName, Merge) {
    struct Case {
        const char *drive, *dir, *name, *ext;
        const char* expected;
    } cases[] = {
        {"A:", "\\DIR", "NAME", "EXT", "A:\\DIR\\NAME.EXT"},
        {"a", "\\DIR\\", "N", ".E", "a:\\DIR\\N.E"},
        {nullptr, nullptr, "noname00", ".cur", "noname00.cur"},
        {"", "sub/", "x", "", "sub/x"},
        {"", "\x95\x5c", "x", "", "\x95\x5c\\x"},   // a dir ending in 表 still needs its separator
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        char path[rt::kMaxPath];
        EXPECT_TRUE(rt::fnmerge(path, c.drive, c.dir, c.name, c.ext));
        EXPECT_STREQ(path, c.expected);
    }
}

TEST(FileName, MergeReportsACut) {
    char path[rt::kMaxPath];
    std::string name(100, 'n');
    EXPECT_FALSE(rt::fnmerge(path, "A:", "\\", name.c_str(), ".NZM"));
    EXPECT_EQ(std::string(path), "A:\\" + std::string(rt::kMaxPath - 4, 'n'));

    // A double-byte character that would not fit is left out whole.
    std::string tight(rt::kMaxPath - 2, 'a');
    // After tight, one byte is free besides the terminator's. The first byte 95h would fit there,
    // but without its 5Ch it would be half a character.
    EXPECT_FALSE(rt::fnmerge(path, nullptr, nullptr, (tight + "\x95\x5c").c_str(), nullptr));
    EXPECT_EQ(std::string(path), tight);
    // The longest path that fits, kMaxPath - 1 characters and the terminator, is not reported as
    // cut.
    EXPECT_TRUE(rt::fnmerge(path, nullptr, nullptr, std::string(rt::kMaxPath - 1, 'a').c_str(), nullptr));
}

}  // namespace
