// Shift-JIS console bytes to UTF-8, across writes that split characters.
#include <gtest/gtest.h>

#include "host/text/console.h"

namespace host {
namespace {

// "マウス" in CP932 and in UTF-8; ソ and 表 end in 5Ch.
const std::string kMouseSjis = "\x83\x7d\x83\x45\x83\x58";
const std::string kMouseUtf8 = "\xe3\x83\x9e\xe3\x82\xa6\xe3\x82\xb9";

TEST(Console, ConvertsWholeTexts) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"ERROR!<no cur file>\r\n", "ERROR!<no cur file>\n"},
        {kMouseSjis, kMouseUtf8},
        {"\x83\x5c\x95\x5c", "\xe3\x82\xbd\xe8\xa1\xa8"},  // ソ表: trail byte 5Ch
        {"\\~", "\\~"},                                      // ASCII stays ASCII
        {"\xb1\xb2", "\xef\xbd\xb1\xef\xbd\xb2"},            // half-width katakana
        {"a\rb", "a\rb"},                                    // a lone CR is kept
        {"\x81\x60", "\xef\xbd\x9e"},                        // full-width tilde
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Cp932ToUtf8(c.in), c.out);
    }
}

TEST(Console, KeepsSplitCharactersAndLineEndsForTheNextWrite) {
    // Every split point of one message gives the same text.
    const std::string all = "\x83\x7d" "A\r\n" + kMouseSjis + "\r\n";
    const std::string expected = "\xe3\x83\x9e" "A\n" + kMouseUtf8 + "\n";
    for (size_t cut = 0; cut <= all.size(); ++cut) {
        SCOPED_TRACE(cut);
        ConsoleConverter c;
        std::string out = c.feed(all.substr(0, cut));
        out += c.feed(all.substr(cut));
        out += c.flush();
        EXPECT_EQ(out, expected);
    }
}

TEST(Console, BadBytesShowAsReplacementAndDoNotStopTheRest) {
    ConsoleConverter c;
    std::string out = c.feed("a\x83");  // a lead byte whose trail never comes
    out += c.flush();
    EXPECT_EQ(out, "a\xef\xbf\xbd");
    // The converter starts afresh after a flush.
    EXPECT_EQ(c.feed("b\r\n"), "b\n");
    EXPECT_EQ(Cp932ToUtf8("\xff" "ok"), "\xef\xbf\xbd" "ok");
}

TEST(Console, RawPassesBytesAsWritten) {
    ConsoleConverter c(true);
    EXPECT_EQ(c.feed(kMouseSjis.substr(0, 1)), kMouseSjis.substr(0, 1));
    EXPECT_EQ(c.feed("\r\n"), "\r\n");
    EXPECT_EQ(c.flush(), "");
}

}  // namespace
}  // namespace host
