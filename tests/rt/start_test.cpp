// Program start and end, console output, keyboard and environment, run on
// our DOS.
#include <string>
#include <vector>

#include "platform/api.h"
#include "rt/rt.h"
#include "tests/rt/dos_fixture.h"

namespace {

TEST_F(RtDos, CommandTailBecomesArgvAndMainsResultTheExitCode) {
    std::vector<std::string> args;
    // Doubled blanks, a tab and a trailing blank all separate words, and none of them may yield an
    // empty argument.
    int code = Run("  /M1+  -x\tfoo.nzs ", [&](int argc, char** argv) {
        for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
        // The exit code carries the check that argv ends with a null pointer: 7 if it does, 99 if
        // not.
        return argv[argc] == nullptr ? 7 : 99;
    });
    EXPECT_EQ(code, 7);
    EXPECT_EQ(system_->lastExitCode(), 7);
    // ASSERT, because the lines below index args up to 3.
    ASSERT_EQ(args.size(), 4u);
    EXPECT_EQ(args[0], "A:\\RTT.COM");   // the path DOS puts after the environment
    EXPECT_EQ(args[1], "/M1+");
    EXPECT_EQ(args[2], "-x");
    EXPECT_EQ(args[3], "foo.nzs");

    args.clear();
    Run("", [&](int argc, char** argv) {
        for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
        return 0;
    });
    // An empty tail still leaves the program's path as argv[0].
    EXPECT_EQ(args.size(), 1u);

    // The longest tail DOS takes: 63 one-letter words.
    std::string tail;
    // 63 letters with 62 blanks between them make 125 characters; with the program's path argc
    // comes to 64.
    for (int i = 0; i < 63; ++i) tail += i ? " a" : "a";
    int argcSeen = 0;
    // The comma stores argc and still returns 0 as the exit code.
    Run(tail, [&](int argc, char**) { return argcSeen = argc, 0; });
    EXPECT_EQ(argcSeen, 64);
}

TEST_F(RtDos, ConsoleBytesArriveUnchangedOnTheirHandles) {
    std::string big(700, '*');
    Run("", [&](int, char**) {
        rt::printf("%2u:%s\n", 1u, "/M1+");
        rt::eprintf("\x1b*");
        // Two Shift-JIS characters whose second byte is 0x5C, the backslash; it must pass as data.
        // This puts adds no line end, as the '!' follows directly in the expected text.
        rt::puts("\x83\x5c\x95\x5c");
        rt::putchar('!');
        rt::hprintf(rt::kStderr, "%d", -5);
        rt::printf("%s", big.c_str());
        return 0;
    });
    // The line feed arrives alone, with no carriage return put before it.
    EXPECT_EQ(out_, " 1:/M1+\n\x83\x5c\x95\x5c!" + big);
    EXPECT_EQ(err_, "\x1b*-5");
}

TEST_F(RtDos, GetenvFindsTheProgramsEnvironment) {
    system_->setEnv("USER", "kobaru");
    system_->setEnv("USERX", "other");
    std::vector<std::string> seen;
    Run("", [&](int, char**) {
        // "user" finds USER whatever the case, but "US" must not match as the beginning of a
        // longer name, and an empty name finds nothing.
        for (const char* name : {"USER", "user", "USERX", "US", "NOPE", ""}) {
            const char* v = rt::getenv(name);
            seen.push_back(v ? v : "<null>");
        }
        // Once the program has given its environment back there is none.
        Regs r;
        // DOS function 49h frees the block at ES; the word at offset 2Ch of the program's segment
        // is the environment's segment.
        r.ax = 0x4900;
        r.es = sys::peek16(MakeFar(sys::ownSegment(), 0x2C));
        EXPECT_FALSE(rt::dos(r));
        EXPECT_EQ(rt::getenv("USER"), nullptr);
        return 0;
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"kobaru", "kobaru", "other", "<null>", "<null>", "<null>"}));
}

TEST_F(RtDos, KeepResidentKeepsTheBlockAndEndsNothingMore) {
    int code = Run("", [&](int, char**) {
        // The second argument is a size in paragraphs: 0x40 of them are 1024 bytes, looked for
        // below in the memory chain.
        rt::KeepResident(3, 0x40);
        return 3;
    });
    EXPECT_EQ(code, 3);
    // Stays false when the chain holds no block of the program's at all.
    bool kept = false;
    for (const pc98::McbInfo& b : system_->memoryChain())
        if (b.owner == programSegment() && b.segment == programSegment() - 1) kept = b.size == 0x40;
    EXPECT_TRUE(kept);
    std::string why;
    EXPECT_TRUE(system_->checkMemoryChain(&why)) << why;
}

TEST_F(RtDos, GetchReadsAKeyWithoutEcho) {
    // Press and release are queued before the program starts, so getch finds the key waiting.
    system_->machine().queueKey(0x1D, true);   // 'a'
    system_->machine().queueKey(0x1D, false);
    int key = 0;
    // Starts as true so that it is kbhit that has to clear it; the release still queued must not
    // count as a key.
    bool after = true;
    Run("", [&](int, char**) {
        key = rt::getch();
        after = rt::kbhit();
        return 0;
    });
    EXPECT_EQ(key, 'a');
    EXPECT_FALSE(after);
    EXPECT_EQ(out_, "");
}

}  // namespace
