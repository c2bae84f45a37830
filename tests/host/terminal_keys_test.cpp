/*
 * Feeds byte strings such as a terminal sends into TerminalKeyDecoder and compares the scan codes,
 * with their SHIFT and CTRL flags, that come out. The table and the overlong sequence go through
 * Decode, which gives each string a fresh decoder. The split-sequence test drives one decoder by
 * hand, because it checks the state held between feed calls.
 */
#include "host/terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {

// gtest finds this through argument-dependent lookup, so it stays outside the anonymous namespace
// below. The cast to int matters: an 8-bit scan code would be streamed as a character. K(0x29,
// true) prints as {29 SHIFT}.
void PrintTo(const TerminalKey& k, std::ostream* os) {
    *os << "{" << std::hex << int(k.scan) << (k.shift ? " SHIFT" : "") << (k.ctrl ? " CTRL" : "")
        << "}";
}

namespace {

std::vector<TerminalKey> Decode(const std::string& bytes, bool timeOut = true) {
    TerminalKeyDecoder d;
    std::vector<TerminalKey> out;
    d.feed(bytes, out);
    // A lone ESC may still begin a sequence, so it is held until this pause turns it into key 00h.
    if (timeOut) d.timeOut(out);
    return out;
}

constexpr TerminalKey K(uint8_t scan, bool shift = false, bool ctrl = false) {
    return {scan, shift, ctrl};
}

TEST(TerminalKeys, BytesAndSequencesBecomePc98Keys) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<TerminalKey> keys;
    };
    // The second CSI parameter is 1 plus 1 for SHIFT plus 4 for CTRL: 2 is SHIFT, 5 CTRL, 6 both.
    // The NUL is appended separately because a string built from a literal ends at its first NUL.
    const Case cases[] = {
        {"letters and digits", "aZ0", {K(0x1D), K(0x29, true), K(0x0A)}},
        {"JIS punctuation: ~ is SHIFT+^, _ its own key", "~_@`",
         {K(0x0C, true), K(0x33), K(0x1A), K(0x1A, true)}},
        {"space and shifted digits", " !(", {K(0x34), K(0x01, true), K(0x08, true)}},
        {"Return as CR or LF", "\r\n", {K(0x1C), K(0x1C)}},
        {"BackSpace as DEL or ^H", "\x7f\b", {K(0x0E), K(0x0E)}},
        {"Tab and Shift-Tab", "\t\x1b[Z", {K(0x0F), K(0x0F, true)}},
        {"Ctrl+letter and Ctrl+@", std::string("\x01\x1a") + '\0',
         {K(0x1D, false, true), K(0x29, false, true), K(0x1A, false, true)}},
        {"cursor keys, CSI and SS3 forms", "\x1b[A\x1b[B\x1bOC\x1bOD",
         {K(0x3A), K(0x3D), K(0x3C), K(0x3B)}},
        {"modified cursor keys", "\x1b[1;2A\x1b[1;5D\x1b[1;6C",
         {K(0x3A, true), K(0x3B, false, true), K(0x3C, true, true)}},
        {"Home End in their forms", "\x1b[H\x1b[F\x1b[1~\x1b[4~\x1bOH\x1b[7~\x1b[8~",
         {K(0x3E), K(0x3F), K(0x3E), K(0x3F), K(0x3E), K(0x3E), K(0x3F)}},
        {"Insert Delete PageUp PageDown", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
         {K(0x38), K(0x39), K(0x36), K(0x37)}},
        {"F1-F4 as SS3, xterm and Linux console", "\x1bOP\x1bOS\x1b[11~\x1b[[A\x1b[[E",
         {K(0x62), K(0x65), K(0x62), K(0x62), K(0x66)}},
        {"F5-F12", "\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
         {K(0x66), K(0x67), K(0x6B), K(0x52), K(0x53)}},
        {"shifted F1 both ways", "\x1b[1;2P\x1bO2P", {K(0x62, true), K(0x62, true)}},
        {"Esc alone after the pause", "\x1b", {K(0x00)}},
        {"Esc then a key (Alt+key)", "\x1bq", {K(0x00), K(0x10)}},
        {"Esc Esc", "\x1b\x1b", {K(0x00), K(0x00)}},
        {"unfinished sequence at the pause: ESC then its bytes", "\x1b[", {K(0x00), K(0x1B)}},
        {"unknown sequences are dropped", "\x1b[200~x\x1b[99~\x1b[?1;2c",
         {K(0x2A)}},
        {"bytes outside ASCII are dropped", "\xe3\x81\x82" "a", {K(0x1D)}},
        {"a control byte breaks a sequence and counts", "\x1b[1\r", {K(0x1C)}},
        {"an ESC inside a sequence starts the next one", "\x1b[1\x1b[A", {K(0x3A)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Decode(c.bytes), c.keys);
    }
}

TEST(TerminalKeys, SequenceSplitAcrossReadsWaitsForItsEnd) {
    TerminalKeyDecoder d;
    std::vector<TerminalKey> out;
    d.feed("a\x1b", out);
    EXPECT_TRUE(d.pending());
    d.feed("[1;", out);
    EXPECT_TRUE(d.pending());
    d.feed("2B", out);
    EXPECT_FALSE(d.pending());
    // The three reads join to ESC [1;2B, which is one key: cursor down (3Dh) with SHIFT.
    EXPECT_EQ(out, (std::vector<TerminalKey>{K(0x1D), K(0x3D, true)}));
    d.timeOut(out);  // nothing held: nothing added
    EXPECT_EQ(out.size(), 2u);
}

TEST(TerminalKeys, OverlongSequenceIsDroppedAndDecodingGoesOn) {
    // None of the forty digits may come out as keys, nor the ~ that ends them; the b after it
    // decodes as usual.
    std::string bytes = "\x1b[" + std::string(40, '1') + "~b";
    EXPECT_EQ(Decode(bytes), (std::vector<TerminalKey>{K(0x2D)}));
}

}  // namespace
}  // namespace host
