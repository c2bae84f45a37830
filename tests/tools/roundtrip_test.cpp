// A set taken apart by nzmdec compiles back into the same bytes with nzmmk,
// also past the 255 frames that the count byte can hold.
#include <string>
#include <vector>

#include "tests/tools/tool_fixture.h"

namespace {

using RoundTrip = ToolTest;

std::vector<FrameSpec> Animation(int n) {
    std::vector<FrameSpec> frames;
    for (int i = 0; i < n; ++i)
        frames.push_back({PictureBytes(i), i % 7 - 3, i % 16, (i * 5) % 16, i + 1 < n ? 1 : -(n - 1)});
    return frames;
}

TEST_F(RoundTrip, DecompileThenCompileGivesTheSameSet) {
    for (int n : {1, 3, 127, 128, 255, 256, 360}) {
        SCOPED_TRACE(n);
        std::string set = SetBytes(HeaderBytes("PC98", "round trip"), "note\r\n\x1A", Animation(n));
        Write("SET.NZM", set);
        ASSERT_EQ(Run("NZMDEC SET"), 0) << out;
        EXPECT_NE(Read("SET.NZS")->find("\r\nN=" + std::to_string(n) + "\r\n"), std::string::npos);
        Remove("SET.NZM");
        ASSERT_EQ(Run("NZMMK SET"), 0) << out;
        EXPECT_EQ(Read("SET.NZM"), set);
    }
}

}  // namespace
