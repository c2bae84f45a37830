// Names on drive A: as DOS takes them apart.  Names are bytes of Shift-JIS
// text: a double-byte character is a first byte 81h-9Fh or E0h-FCh followed
// by a second byte 40h-7Eh or 80h-FCh, and is always stepped over whole, so
// that a second byte 5Ch (as in ソ or 表) is never a separator, 7Ch, 5Bh or
// 5Dh never a character kept out of names, and 61h-7Ah never a letter to
// fold.  A first byte without a second one (at the end, or before '.', '/'
// or ':') is a character of its own, as the programs' name helpers take it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pc98::dos {

bool IsSjisLead(uint8_t c);
// True when s[i] starts a double-byte character.
bool PairAt(const std::string& s, size_t i);

// ASCII letters in capitals; double-byte characters as they are.
std::string UpperCase(std::string s);
// Equal without regard to the case of ASCII letters.
bool SameName(const std::string& a, const std::string& b);

// Where the name in a path begins: after its last '\', '/' or ':' (0 when it
// has none), so that the folder part is path.substr(0, NameStart(path)).
size_t NameStart(const std::string& path);
// True when the last character of `path` is '\' or '/'.
bool EndsInSeparator(const std::string& path);
// True when `path` starts with "Z:", the drive of the programs built into
// the machine.
bool OnBuiltInDrive(const std::string& path);
// `path` without the '\' and '/' characters at its end.
std::string TrimSeparators(std::string path);
// The names of a path from the root, "." and ".." taken by name and empty
// parts skipped; false when ".." would go above the root.
bool PathParts(const std::string& path, std::vector<std::string>* parts);

// "NAME.EXT" in capitals for a host name DOS can show: at most 8 bytes of
// name and 3 of extension, one dot, no blank or control byte and none of
// the characters DOS keeps out of names; "" for any other name.
std::string ShortName(const std::string& host);
// A name or a search pattern as the 11 bytes of an FCB: 8 of name, 3 of
// extension, in capitals, padded with blanks; '*' fills the rest of its
// part with '?'.  A double-byte character that would not fit whole in its
// part is left out.
void FcbForm(const std::string& name, char out[11]);

}  // namespace pc98::dos
