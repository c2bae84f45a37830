#include "host/terminal/terminal_keys.h"

#include "host/text/keys.h"

namespace host {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kScanEsc = 0x00;
constexpr uint8_t kScanBackSpace = 0x0E;
constexpr uint8_t kScanTab = 0x0F;
constexpr uint8_t kScanRollUp = 0x36;
constexpr uint8_t kScanRollDown = 0x37;
constexpr uint8_t kScanInsert = 0x38;
constexpr uint8_t kScanDelete = 0x39;
constexpr uint8_t kScanUp = 0x3A;
constexpr uint8_t kScanLeft = 0x3B;
constexpr uint8_t kScanRight = 0x3C;
constexpr uint8_t kScanDown = 0x3D;
constexpr uint8_t kScanHome = 0x3E;
constexpr uint8_t kScanHelp = 0x3F;
constexpr uint8_t kScanVf1 = 0x52;
constexpr uint8_t kScanVf2 = 0x53;
constexpr uint8_t kScanF1 = 0x62;
constexpr uint8_t kScanF6 = 0x67;
constexpr uint8_t kNone = 0xFF;

// A sequence longer than this is no key: it is dropped.
constexpr size_t kLongestSequence = 16;

bool IsFinal(uint8_t c) { return c >= 0x40 && c <= 0x7E; }

// The number of a "CSI n ~" sequence to its key.
uint8_t TildeKey(int n) {
    switch (n) {
    case 1: case 7: return kScanHome;
    case 2: return kScanInsert;
    case 3: return kScanDelete;
    case 4: case 8: return kScanHelp;
    case 5: return kScanRollUp;
    case 6: return kScanRollDown;
    case 23: return kScanVf1;
    case 24: return kScanVf2;
    default: break;
    }
    if (n >= 11 && n <= 15) return uint8_t(kScanF1 + (n - 11));
    if (n >= 17 && n <= 21) return uint8_t(kScanF6 + (n - 17));
    return kNone;
}

// The final letter of a cursor, Home/End or F1-F4 sequence (CSI or SS3).
uint8_t LetterKey(uint8_t c) {
    switch (c) {
    case 'A': return kScanUp;
    case 'B': return kScanDown;
    case 'C': return kScanRight;
    case 'D': return kScanLeft;
    case 'H': return kScanHome;
    case 'F': return kScanHelp;
    case 'P': case 'Q': case 'R': case 'S': return uint8_t(kScanF1 + (c - 'P'));
    default: return kNone;
    }
}

// The numbers of a parameter string "n;m" (missing ones are 0).
void Params(const std::vector<uint8_t>& s, size_t from, size_t to, int* n, int* m) {
    int* at = n;
    *n = *m = 0;
    for (size_t i = from; i < to; ++i) {
        uint8_t c = s[i];
        if (c == ';') {
            if (at == m) return;
            at = m;
        } else if (c >= '0' && c <= '9' && *at < 1000) {
            *at = *at * 10 + (c - '0');
        }
    }
}

}  // namespace

void TerminalKeyDecoder::plain(uint8_t c, std::vector<TerminalKey>& out) {
    KeyStroke k{};
    switch (c) {
    case '\r': case '\n': out.push_back({kScanReturn, false, false}); return;
    case 0x7F: case '\b': out.push_back({kScanBackSpace, false, false}); return;
    case '\t': out.push_back({kScanTab, false, false}); return;
    default: break;
    }
    if (c < 0x20) {
        // Ctrl+letter gives 01h-1Ah, Ctrl+@ [ \ ] ^ _ give 00h and 1Bh-1Fh.
        char base = c >= 0x01 && c <= 0x1A ? char(c | 0x60) : char(c | 0x40);
        if (AsciiKey(base, k)) out.push_back({k.scan, k.shift, true});
        return;
    }
    if (c < 0x7F && AsciiKey(char(c), k)) out.push_back({k.scan, k.shift, false});
}

// Decodes a complete sequence in held_ (ESC [ ... final, ESC O x, ESC [ [ x).
void TerminalKeyDecoder::sequence(std::vector<TerminalKey>& out) {
    const std::vector<uint8_t>& s = held_;
    uint8_t final = s.back();
    uint8_t key = kNone;
    int n = 0, m = 0;
    if (s[1] == 'O') {
        key = LetterKey(final);
        Params(s, 2, s.size() - 1, &m, &n);  // "ESC O 2 P": the modifier only
    } else if (s.size() == 4 && s[2] == '[') {
        if (final >= 'A' && final <= 'E') key = uint8_t(kScanF1 + (final - 'A'));
    } else if (final == 'Z' && s.size() == 3) {
        out.push_back({kScanTab, true, false});
        return;
    } else {
        Params(s, 2, s.size() - 1, &n, &m);
        key = final == '~' ? TildeKey(n) : LetterKey(final);
    }
    if (key == kNone) return;
    int mods = m > 1 ? m - 1 : 0;  // xterm: 1 + (Shift 1, Alt 2, Ctrl 4)
    out.push_back({key, (mods & 1) != 0, (mods & 4) != 0, (mods & 2) != 0});
}

void TerminalKeyDecoder::feed(std::string_view bytes, std::vector<TerminalKey>& out) {
    for (char ch : bytes) {
        uint8_t c = uint8_t(ch);
        if (skipping_) {
            // The rest of an overlong sequence, up to its final byte.
            if (c >= 0x20 && !IsFinal(c)) continue;
            skipping_ = false;
            if (IsFinal(c)) continue;
        }
        if (held_.empty()) {
            if (c == kEsc) held_.push_back(c);
            else if (c < 0x80) plain(c, out);
            continue;
        }
        if (held_.size() == 1) {
            if (c == '[' || c == 'O') {
                held_.push_back(c);
            } else {
                // ESC, then a key typed with Alt or right after Esc.
                out.push_back({kScanEsc, false, false});
                held_.clear();
                if (c == kEsc) held_.push_back(c);
                else if (c < 0x80) plain(c, out);
            }
            continue;
        }
        held_.push_back(c);
        bool linuxFunction = held_.size() == 3 && held_[1] == '[' && c == '[';
        bool ss3Modifier = held_[1] == 'O' && c >= '0' && c <= '9';
        if (!linuxFunction && !ss3Modifier && IsFinal(c)) {
            sequence(out);
            held_.clear();
        } else if (c == kEsc) {
            held_.assign(1, c);  // a broken sequence, then the next one
        } else if (c < 0x20) {
            held_.clear();
            plain(c, out);
        } else if (held_.size() > kLongestSequence) {
            held_.clear();
            skipping_ = true;
        }
    }
}

void TerminalKeyDecoder::timeOut(std::vector<TerminalKey>& out) {
    if (held_.empty()) return;
    std::vector<uint8_t> rest(held_.begin() + 1, held_.end());
    held_.clear();
    out.push_back({kScanEsc, false, false});
    for (uint8_t c : rest) plain(c, out);
}

}  // namespace host
