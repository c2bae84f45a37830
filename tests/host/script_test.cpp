// Script lines to directives: the accepted forms and the malformed ones.
#include <gtest/gtest.h>

#include "host/runner/script.h"

namespace host {
namespace {

TEST(ScriptParse, SkipsBlankLinesAndComments) {
    for (const char* line : {"", "   ", "\r", "# a comment", "  # indented comment"}) {
        SCOPED_TRACE(line);
        ParseResult r = ParseLine(line);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.directive.op, Op::Nothing);
    }
}

TEST(ScriptParse, CommandLineKeepsItsTailAsWritten) {
    ParseResult r = ParseLine("  nzmut /M1+  /C:foo.nzm\r");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.directive.op, Op::Command);
    EXPECT_EQ(r.directive.text, "nzmut /M1+  /C:foo.nzm");
    EXPECT_EQ(ParseLine("EXIT").directive.op, Op::Quit);
    EXPECT_EQ(ParseLine("exit2").directive.op, Op::Command);
}

TEST(ScriptParse, InputDirectives) {
    Directive d = ParseLine(".mouse -12 7").directive;
    EXPECT_EQ(d.op, Op::Mouse);
    EXPECT_EQ(d.dx, -12);
    EXPECT_EQ(d.dy, 7);

    d = ParseLine(".BUTTON Right down").directive;
    EXPECT_EQ(d.op, Op::Button);
    EXPECT_EQ(d.button, 1);
    EXPECT_TRUE(d.down);
    d = ParseLine(".button middle up").directive;
    EXPECT_EQ(d.button, 2);
    EXPECT_FALSE(d.down);

    d = ParseLine(".key 1c").directive;
    EXPECT_EQ(d.op, Op::Key);
    EXPECT_EQ(d.code, 0x1C);
    EXPECT_EQ(d.edge, KeyEdge::Stroke);
    EXPECT_EQ(ParseLine(".key 70 down").directive.edge, KeyEdge::Down);
    EXPECT_EQ(ParseLine(".key 70 up").directive.edge, KeyEdge::Up);

    d = ParseLine(".type  Hello, World!").directive;
    EXPECT_EQ(d.op, Op::Type);
    EXPECT_EQ(d.text, " Hello, World!");
}

TEST(ScriptParse, WaitsCountPeriodsOrMilliseconds) {
    Directive d = ParseLine(".wait 30").directive;
    EXPECT_EQ(d.op, Op::Wait);
    EXPECT_EQ(d.count, 30u);
    EXPECT_FALSE(d.milliseconds);
    d = ParseLine(".wait 250ms").directive;
    EXPECT_EQ(d.op, Op::Wait);
    EXPECT_TRUE(d.milliseconds);
    EXPECT_EQ(d.count, 250u);
    d = ParseLine(".pace 3ms").directive;
    EXPECT_EQ(d.op, Op::Pace);
    EXPECT_EQ(d.count, 3u);
    d = ParseLine(".when polled").directive;
    EXPECT_EQ(d.op, Op::When);
    EXPECT_TRUE(d.down);
    EXPECT_FALSE(ParseLine(".when queued").directive.down);
}

TEST(ScriptParse, IntSetsNamedRegistersAndZeroesTheRest) {
    Directive d = ParseLine(".int 33 AX=0003 es=a000 DX=FFFF").directive;
    ASSERT_EQ(d.op, Op::Int);
    EXPECT_EQ(d.code, 0x33);
    EXPECT_EQ(d.regs.ax, 0x0003);
    EXPECT_EQ(d.regs.es, 0xA000);
    EXPECT_EQ(d.regs.dx, 0xFFFF);
    EXPECT_EQ(d.regs.bx | d.regs.cx | d.regs.si | d.regs.di | d.regs.bp | d.regs.ds, 0);
}

TEST(ScriptParse, MemoryDirectives) {
    Directive d = ParseLine(".peek 0000:053a 20").directive;
    EXPECT_EQ(d.op, Op::Peek);
    EXPECT_EQ(d.address, MakeFar(0, 0x53A));
    EXPECT_EQ(d.count, 0x20u);

    d = ParseLine(".poke A800:0010 ff 00 7F").directive;
    EXPECT_EQ(d.op, Op::Poke);
    EXPECT_EQ(d.address, MakeFar(0xA800, 0x10));
    EXPECT_EQ(d.bytes, (std::vector<uint8_t>{0xFF, 0x00, 0x7F}));

    d = ParseLine(".fill A800:0000 FA0 aa").directive;
    EXPECT_EQ(d.op, Op::Fill);
    EXPECT_EQ(d.count, 0xFA0u);
    EXPECT_EQ(d.bytes, (std::vector<uint8_t>{0xAA}));

    d = ParseLine(".out a0 16 26").directive;
    EXPECT_EQ(d.op, Op::Out);
    EXPECT_EQ(d.port, 0xA0);
    EXPECT_EQ(d.bytes, (std::vector<uint8_t>{0x16, 0x26}));
    d = ParseLine(".in 7FD9").directive;
    EXPECT_EQ(d.op, Op::In);
    EXPECT_EQ(d.port, 0x7FD9);

    d = ParseLine(".vector 15").directive;
    EXPECT_EQ(d.op, Op::Vector);
    EXPECT_EQ(d.code, 0x15);
}

TEST(ScriptParse, SettingsDirectives) {
    Directive d = ParseLine(".env USER=Taro Yamada").directive;
    EXPECT_EQ(d.op, Op::Env);
    EXPECT_EQ(d.text, "USER");
    EXPECT_EQ(d.value, "Taro Yamada");
    EXPECT_EQ(ParseLine(".env PATH=").directive.value, "");

    d = ParseLine(".clock 2000-02-29 23:59:58").directive;
    ASSERT_EQ(d.op, Op::Clock);
    EXPECT_EQ(d.clock.year, 2000);
    EXPECT_EQ(d.clock.month, 2);
    EXPECT_EQ(d.clock.day, 29);
    EXPECT_EQ(d.clock.second, 58);

    d = ParseLine(".screenshot out/shot 1.png").directive;
    EXPECT_EQ(d.op, Op::Screenshot);
    EXPECT_EQ(d.text, "out/shot 1.png");
    EXPECT_FALSE(d.down);
    d = ParseLine(".screenshot --text  shown.png").directive;
    EXPECT_EQ(d.text, "shown.png");
    EXPECT_TRUE(d.down) << "with the text screen";

    EXPECT_FALSE(ParseLine(".umb off").directive.down);
    EXPECT_EQ(ParseLine(".class 0004").directive.count, 4u);
    EXPECT_EQ(ParseLine(".mcb").directive.op, Op::Mcb);
    EXPECT_EQ(ParseLine(".exit").directive.op, Op::Exit);
    EXPECT_EQ(ParseLine(".gdc").directive.op, Op::Gdc);
    EXPECT_EQ(ParseLine(".text").directive.op, Op::Text);
    EXPECT_EQ(ParseLine(".cpu").directive.op, Op::Cpu);
    d = ParseLine(".trace 250").directive;
    EXPECT_EQ(d.op, Op::Trace);
    EXPECT_EQ(d.count, 250u);
    d = ParseLine(".trace OFF").directive;
    EXPECT_EQ(d.op, Op::Trace);
    EXPECT_EQ(d.count, 0u);
}

TEST(ScriptParse, MalformedLinesAreRefusedWithAReason) {
    const char* kBad[] = {
        ".",                            // no name
        ".frobnicate",                  // unknown
        ".mouse 5",                     // one count
        ".mouse 5 x",                   // not decimal
        ".mouse 0x10 0",                // hex is not decimal here
        ".button left",                 // no edge
        ".button up down",              // no such button
        ".key",                         // no code
        ".key 80",                      // release bit belongs to the edge word
        ".key 1C sideways",             // bad edge
        ".key 1C down up",              // too many
        ".type",                        // nothing to type
        ".type caf\xc3\xa9",            // no key types it
        ".wait",                        // no count
        ".wait -3",                     // negative
        ".wait 10s",                    // unknown unit
        ".pace 5",                      // milliseconds only
        ".pace 0ms",                    // no spacing
        ".pace 1001ms",                 // past a second
        ".when",                        // no mode
        ".when later",                  // unknown mode
        ".int",                         // no vector
        ".int 100",                     // vector out of range
        ".int 33 AX=10000",             // register out of range
        ".int 33 FL=0001",              // no such register
        ".int 33 AX",                   // no value
        ".peek 0000 10",                // no offset
        ".peek 0000:0000",              // no length
        ".peek 0000:0000 0",            // empty
        ".peek 0000:0000 10001",        // more than a segment
        ".poke 0000:0500",              // no bytes
        ".poke 0000:0500 100",          // not a byte
        ".fill A800:0000 10",           // no byte
        ".fill A800:0000 0 FF",         // empty
        ".vector",                      // no number
        ".out A0",                      // nothing to write
        ".in 10000",                    // no such port
        ".in A0 00",                    // a read takes no bytes
        ".env =x",                      // no name
        ".env NAME",                    // no value part
        ".clock 2026-13-01 00:00:00",   // month
        ".clock 2026-02-29 00:00:00",   // not a leap year
        ".clock 1979-12-31 23:59:59",   // before the calendar's years
        ".clock 2026-01-01 24:00:00",   // hour
        ".clock 2026-01-01",            // no time
        ".screenshot",                  // no file
        ".screenshot --text ",          // no file after the option
        ".umb maybe",                   // neither on nor off
        ".class 12345",                 // too wide
        ".mcb all",                     // no arguments taken
        ".text 2",                      // no arguments taken
        ".cpu 386",                     // no arguments taken
        ".trace",                       // no count
        ".trace 0",                     // nothing to trace
        ".trace 1F",                    // decimal
    };
    for (const char* line : kBad) {
        SCOPED_TRACE(line);
        ParseResult r = ParseLine(line);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.empty());
    }
}

}  // namespace
}  // namespace host
