// A booted system with one test program on drive A:, whose main is the
// body a test hands to Run.  Drive A: is a fresh host folder per test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/dos/system.h"

class RtDos : public ::testing::Test {
protected:
    using Body = std::function<int(int argc, char** argv)>;

    void SetUp() override;
    void TearDown() override;

    // Runs "RTT <tail>" with `body` as the program's main; returns the exit code.
    int Run(const std::string& tail, Body body);

    void WriteHostFile(const std::string& name, const std::string& bytes);
    std::string ReadHostFile(const std::string& name);

    // The PSP segment of the last run of the test program.
    uint16_t programSegment() const { return segment_; }

    std::filesystem::path dir_;
    std::unique_ptr<pc98::System> system_;
    std::string out_, err_;   // console bytes on handles 1 and 2

private:
    static void Entry();
    static RtDos* current_;
    Body body_;
    uint16_t segment_ = 0;
};
