// A fresh machine made current, with a program running in segment 1000h so
// that the program-facing calls work.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "platform/api.h"
#include "platform/machine/machine.h"

namespace pc98::test {

constexpr uint16_t kProgramSegment = 0x1000;

class MachineTest : public ::testing::Test {
protected:
    MachineTest() : scope_(m) {
        m.setNoteSink({});
        m.pushContext({kProgramSegment});
    }

    // Binds host code at 2000h:n*4 and points vector n there.
    void onVector(uint8_t n, std::function<void(Regs&)> h) {
        FarPtr at = MakeFar(0x2000, uint16_t(n * 4));
        m.bind(at, std::move(h), 0x2000);
        m.setVector(n, at);
    }
    // Non-specific EOI to the slave and the master, as a slave handler ends.
    void endSlaveInterrupt() {
        m.out(0x08, 0x20);
        m.out(0x00, 0x20);
    }
    uint8_t inService(uint16_t commandPort) {
        m.out(commandPort, 0x0B);
        return m.in(commandPort);
    }

    Machine m;

private:
    MachineScope scope_;
};

}  // namespace pc98::test
