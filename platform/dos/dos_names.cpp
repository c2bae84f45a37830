/*
 * Splits, compares and converts file names in Shift-JIS, one character at a time. The scans ask
 * PairAt at a character's first byte and step over both bytes of a pair, so separators and letters
 * are looked for in single-byte characters alone. They run from the start of the string, because
 * from its end a second byte can't be told from a character of its own. No state is shared between
 * calls.
 */
#include "platform/dos/dos_names.h"

#include <algorithm>

namespace pc98::dos {

namespace {

uint8_t Fold(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c; }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The index of the last character of `s` (npos when it is empty).
size_t LastCharacter(const std::string& s) {
    size_t last = std::string::npos;
    for (size_t i = 0; i < s.size(); i += PairAt(s, i) ? 2 : 1) last = i;
    return last;
}

}  // namespace

bool IsSjisLead(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Needs i at the start of a character: on a second byte that is also in the first-byte range it
// could pair it with the next character.
bool PairAt(const std::string& s, size_t i) {
    if (i + 1 >= s.size() || !IsSjisLead(uint8_t(s[i]))) return false;
    uint8_t next = uint8_t(s[i + 1]);
    return (next >= 0x40 && next <= 0x7E) || (next >= 0x80 && next <= 0xFC);
}

std::string UpperCase(std::string s) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (PairAt(s, i)) ++i;
        else s[i] = char(Fold(uint8_t(s[i])));
    }
    return s;
}

bool SameName(const std::string& a, const std::string& b) { return a.size() == b.size() && UpperCase(a) == UpperCase(b); }

bool OnBuiltInDrive(const std::string& path) {
    return path.size() >= 2 && Fold(uint8_t(path[0])) == 'Z' && path[1] == ':';
}

bool PathParts(const std::string& path, std::vector<std::string>* parts) {
    parts->clear();
    std::string part;
    // The extra pass at the end closes the last part as a separator would. \A\.\B\..\C gives A and
    // C; when the result is false, parts is empty.
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && PairAt(path, i)) {
            part += path[i];
            part += path[++i];
            continue;
        }
        if (i < path.size() && !IsSeparator(path[i])) {
            part += path[i];
            continue;
        }
        if (part == "..") {
            if (parts->empty()) return false;
            parts->pop_back();
        } else if (!part.empty() && part != ".") {
            parts->push_back(part);
        }
        part.clear();
    }
    return true;
}

// A:\DIR\FILE gives 7. A path that ends in a separator gives its own size, so its name is empty.
size_t NameStart(const std::string& path) {
    size_t start = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        if (PairAt(path, i)) ++i;
        else if (IsSeparator(path[i]) || path[i] == ':') start = i + 1;
    }
    return start;
}

bool EndsInSeparator(const std::string& path) {
    size_t last = LastCharacter(path);
    return last != std::string::npos && IsSeparator(path[last]);
}

std::string TrimSeparators(std::string path) {
    size_t keep = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        // keep is one past the last character that is no separator, so a path of nothing but
        // separators becomes empty.
        if (PairAt(path, i)) keep = ++i + 1;
        else if (!IsSeparator(path[i])) keep = i + 1;
    }
    path.resize(keep);
    return path;
}

std::string ShortName(const std::string& host) {
    if (host.empty() || host == "." || host == "..") return "";
    size_t dot = host.find('.');  // '.' is never a second byte
    size_t base = dot == std::string::npos ? host.size() : dot;
    // Counts everything after the first dot, so A.B.C passes here with 3 and is refused in the
    // loop at its second dot.
    size_t ext = dot == std::string::npos ? 0 : host.size() - dot - 1;
    if (base == 0 || base > 8 || ext > 3) return "";
    std::string out;
    for (size_t i = 0; i < host.size(); ++i) {
        if (PairAt(host, i)) {
            out += host[i];
            out += host[++i];
            continue;
        }
        char c = host[i];
        // Without the cast, where char is signed, a half-width katakana byte such as B1h would be
        // negative and count as a control byte.
        if (uint8_t(c) < 0x21 || (c == '.' && i != dot) || std::string("\"*+,/:;<=>?[\\]|").find(c) != std::string::npos)
            return "";
        out += char(Fold(uint8_t(c)));
    }
    return out;
}

// Writes exactly 11 bytes and no NUL. A*.C becomes A, seven question marks, C and two blanks.
void FcbForm(const std::string& name, char out[11]) {
    std::fill(out, out + 11, ' ');
    size_t dot = name.find('.');
    const std::string parts[2] = {name.substr(0, dot), dot == std::string::npos ? "" : name.substr(dot + 1)};
    const size_t width[2] = {8, 3};
    char* at[2] = {out, out + 8};
    for (int p = 0; p < 2; ++p) {
        const std::string& part = parts[p];
        for (size_t i = 0; i < part.size() && i < width[p]; ++i) {
            if (part[i] == '*') {
                std::fill(at[p] + i, at[p] + width[p], '?');
                break;
            }
            if (PairAt(part, i)) {
                // A pair at index 7 of the name would need 9 bytes, so the eighth place stays
                // blank.
                if (i + 2 > width[p]) break;
                at[p][i] = part[i];
                at[p][i + 1] = part[i + 1];
                ++i;
                continue;
            }
            at[p][i] = char(Fold(uint8_t(part[i])));
        }
    }
}

}  // namespace pc98::dos
