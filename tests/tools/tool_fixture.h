// A booted machine whose drive A: is a fresh temporary folder, with the
// three tools on it and their console output captured as raw bytes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/system.h"

class ToolTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a DOS command line; `out` then holds what it wrote to standard output.
    int Run(const std::string& commandLine);

    void Write(const std::string& name, const std::string& bytes);
    // The file's bytes (the name matched without case), or nothing.
    std::optional<std::string> Read(const std::string& name) const;
    bool Exists(const std::string& name) const { return Read(name).has_value(); }
    void Remove(const std::string& name);
    // Number of files in the folder (subfolders not counted).
    int FileCount() const;

    std::filesystem::path dir;
    std::unique_ptr<pc98::System> system;
    std::string out;
    std::string err;
};

// A 256-byte picture file whose pixel (x, y) is colour (x + 3y) mod 16, with
// the pixels where (x + y) mod 5 == 0 transparent; `seed` shifts the colours.
std::string PictureBytes(int seed = 0);

// What a frame of an expected set holds: its picture file bytes and numbers.
struct FrameSpec {
    std::string picture;
    int delay = 1, hotX = 0, hotY = 0, next = 1;
};
// The header of a set whose SAVER has at most 4 and USER at most 18 bytes.
std::string HeaderBytes(const std::string& saver, const std::string& user);
// A whole set file: header, comment (with its 1Ah), table header, records.
std::string SetBytes(const std::string& header, const std::string& comment,
                     const std::vector<FrameSpec>& frames);
inline const std::string kDefaultCommentBytes = "NZM Maker V0.01A\x1A";
