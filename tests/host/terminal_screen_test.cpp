/*
 * Checks how DOS console output is carried to a terminal: the detector looks for sequences that
 * clear the screen or place the cursor, RenderRow turns a row of Shift-JIS cells into UTF-8, and
 * the mirror sends the rows that differ from its last update. Expected values for rows and screens
 * are exact strings, so even a superfluous cursor move fails. Detector and mirror keep state
 * between calls, so the order of calls within a test matters.
 */
#include "host/terminal/terminal_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

TEST(ScreenUseDetector, NoticesClearingAndPlacingOnly) {
    struct Case {
        const char* what;
        std::vector<std::string> writes;
        bool seen;
    };
    const Case cases[] = {
        {"plain lines", {"Usage :nzmut\r\n", "more :"}, false},
        {"clear", {"\x1b*"}, true},
        {"place", {"\x1b[5;10H"}, true},
        {"place with f", {"\x1b[1;1f"}, true},
        {"home without numbers", {"\x1b[H"}, true},
        {"PC-98 placement", {"\x1b=!!"}, true},
        {"erase all", {"\x1b[2J"}, true},
        {"erase below, erase line, attributes, cursor up",
         {"\x1b[J", "\x1b[K", "\x1b[0;32m", "\x1b[3A"}, false},
        {"split across writes", {"ab\x1b", "[3;", "4H"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenUseDetector d;
        for (const std::string& w : c.writes) d.feed(w);
        EXPECT_EQ(d.seen(), c.seen);
    }
}

TEST(ScreenUseDetector, SeenOnlyOnceTheSequenceIsComplete) {
    ScreenUseDetector d;
    EXPECT_FALSE(d.feed("\x1b[3;"));
    EXPECT_TRUE(d.feed("4H"));
    // Once seen, the answer stays true for plain text too, until reset.
    EXPECT_TRUE(d.feed("text"));
    d.reset();
    EXPECT_FALSE(d.seen());
}

TEST(RenderRow, KeepsCellsInTheirColumns) {
    struct Case {
        const char* what;
        std::string cells;
        std::string out;
    };
    const Case cases[] = {
        {"ASCII as is", "A>B\\~", "A>B\\~"},
        {"wide kanji and kana need no move", "\x8a\xbf\x82\xa0x", "漢あx"},
        {"half-width katakana, one cell", "\xb1" "a", "ｱa"},
        {"a box line may be narrow: move to column 3 after it", "\x84\x9fZ", "─\x1b[3GZ"},
        {"a circled digit likewise", "x\x87\x40", "x①\x1b[4G"},
        {"a lone lead byte at the end", "ab\x82", "ab\xEF\xBF\xBD\x1b[4G"},
        {"a byte that is no character", "\x80q", "\xEF\xBF\xBD\x1b[2Gq"},
        {"a lead byte without its trail", "\x82 ", "\xEF\xBF\xBD\x1b[2G "},
    };
    // One converter serves all cases, so the row ending in a lone lead byte must not leave it
    // behind for the next row.
    ConsoleConverter converter;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RenderRow(c.cells, converter), c.out);
    }
}

// Builds a full 25-row screen in which rows not named are empty. Row numbers count from 0, while
// the escape sequences count from 1.
std::vector<std::string> Rows(std::initializer_list<std::pair<int, std::string>> set) {
    std::vector<std::string> rows(25);
    for (const auto& [r, text] : set) rows[size_t(r)] = text;
    return rows;
}

TEST(ScreenMirror, FirstUpdateClearsThenOnlyChangesAreDrawn) {
    ScreenMirror m;
    // The cursor is given as row 3, column 25 from 0, which becomes 4;26. Empty rows are not
    // drawn, since the clear has already emptied them.
    EXPECT_EQ(m.update(Rows({{0, "title"}, {2, "\x8a\xbf"}}), 3, 25),
              "\x1b[H\x1b[2J"
              "\x1b[1;1H\x1b[2Ktitle"
              "\x1b[3;1H\x1b[2K漢"
              "\x1b[4;26H");
    EXPECT_EQ(m.update(Rows({{0, "title"}, {2, "\x8a\xbf"}}), 3, 25), "");
    EXPECT_EQ(m.update(Rows({{0, "title"}, {2, "\x8a\xbf"}}), 4, 25), "\x1b[5;26H");
    // A row that changes and one that empties: both drawn, nothing else.
    EXPECT_EQ(m.update(Rows({{0, "Title"}}), 4, 25),
              "\x1b[1;1H\x1b[2KTitle"
              "\x1b[3;1H\x1b[2K"
              "\x1b[5;26H");
}

TEST(ScreenMirror, CursorIsKeptOnTheScreen) {
    ScreenMirror m;
    // After a character in the last column the cursor stays on it.
    EXPECT_EQ(m.update(Rows({}), 24, 80), "\x1b[H\x1b[2J\x1b[25;80H");
    // Positions outside the screen are pulled to its nearest edge.
    EXPECT_EQ(m.update(Rows({}), -1, -5), "\x1b[1;1H");
}

TEST(ScreenMirror, LeavingGoesBelowWhatTheScreenShowsAndTheNextUpdateStartsAfresh) {
    ScreenMirror m;
    EXPECT_EQ(m.leave(), "");  // nothing drawn: nothing to leave
    // After a cleared screen with a prompt on it, the output goes on there.
    m.update(Rows({{0, "A>ver"}}), 0, 5);
    EXPECT_EQ(m.leave(), "\x1b[2;1H");
    m.update(Rows({{0, "A>ver"}, {24, "last"}}), 10, 0);
    // Text on the bottom row leaves no line below it, so a line feed there scrolls the terminal.
    // The cursor on row 10 does not matter.
    EXPECT_EQ(m.leave(), "\x1b[25;1H\r\n");
    m.update(Rows({{13, "bye"}}), 14, 0);
    EXPECT_EQ(m.leave(), "\x1b[15;1H");
    EXPECT_FALSE(m.drawn());
    // The same rows would normally send nothing, but leaving dropped the remembered picture, so
    // everything is drawn again after a clear.
    std::string again = m.update(Rows({{13, "bye"}}), 14, 0);
    EXPECT_EQ(again, "\x1b[H\x1b[2J\x1b[14;1H\x1b[2Kbye\x1b[15;1H");
}

}  // namespace
}  // namespace host
