// A freshly booted system on a scratch folder for the DOS and BIOS tests;
// every test ends with a check of the memory control-block chain.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos/system.h"

namespace pc98::testing {

class DosTest : public ::testing::Test {
protected:
    explicit DosTest(bool upperMemory = true) {
        folder_ = std::filesystem::temp_directory_path() /
                  ("dos_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ / "drive");
        SystemSettings s;
        s.driveDir = (folder_ / "drive").string();
        s.upperMemory = upperMemory;
        settings_ = s;
    }
    ~DosTest() override { std::filesystem::remove_all(folder_); }

    void SetUp() override {
        system_ = std::make_unique<System>(settings_);
        system_->setConsoleSink([this](int handle, const char* bytes, size_t n) {
            (handle == 2 ? err_ : out_).append(bytes, n);
        });
    }
    void TearDown() override {
        std::string why;
        EXPECT_TRUE(system_->checkMemoryChain(&why)) << why;
    }

    System& sys() { return *system_; }
    Machine& machine() { return system_->machine(); }
    uint8_t* mem() { return machine().memory(); }
    std::filesystem::path drive() const { return folder_ / "drive"; }

    // INT n with the frame; returns the frame as the handler left it.
    Regs Int(uint8_t n, Regs r) {
        machine().softInterrupt(n, r);
        return r;
    }
    Regs Dos(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0, uint16_t ds = 0, uint16_t es = 0) {
        Regs r;
        r.ax = ax, r.bx = bx, r.cx = cx, r.dx = dx, r.ds = ds, r.es = es;
        return Int(0x21, r);
    }
    // Puts a NUL-terminated text into guest memory at a scratch address.
    FarPtr Text(const std::string& s, uint16_t seg = 0x8000, uint16_t off = 0) {
        for (size_t i = 0; i < s.size(); ++i) mem()[seg * 16u + off + i] = uint8_t(s[i]);
        mem()[seg * 16u + off + s.size()] = 0;
        return MakeFar(seg, off);
    }
    // Writes `s` to standard output (AH=40h) from a scratch buffer.
    void Print(const std::string& s, uint16_t seg = 0x8200) {
        std::copy(s.begin(), s.end(), mem() + seg * 16u);
        Dos(0x4000, 1, uint16_t(s.size()), 0, seg);
    }
    uint16_t Word(uint32_t linear) { return uint16_t(mem()[linear] | mem()[linear + 1] << 8); }

    void WriteHostFile(const std::string& name, const std::string& bytes) {
        std::ofstream(drive() / name, std::ios::binary) << bytes;
    }
    std::string ReadHostFile(const std::string& name) {
        std::ifstream f(drive() / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

    std::string out_, err_;
    SystemSettings settings_;

private:
    static inline int counter_ = 0;
    std::filesystem::path folder_;
    std::unique_ptr<System> system_;
};

}  // namespace pc98::testing
