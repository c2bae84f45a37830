#include "host/text/keys.h"

namespace host {
namespace {

// The main keys by scan code 00h-34h: what each gives without and with SHIFT
// (0: nothing typable), as the BIOS translates them: the JIS layout, where
// SHIFT gives ~ on ^ and ` on @, and the key beside / gives _ on its own.
struct KeyFace {
    char plain, shifted;
};
constexpr KeyFace kFaces[0x35] = {
    {'\x1b', 0}, {'1', '!'}, {'2', '"'}, {'3', '#'}, {'4', '$'},  {'5', '%'}, {'6', '&'},
    {'7', '\''},  {'8', '('}, {'9', ')'}, {'0', 0},   {'-', '='},  {'^', '~'}, {'\\', '|'},
    {'\b', 0},    {'\t', 0},  {'q', 'Q'}, {'w', 'W'}, {'e', 'E'},  {'r', 'R'}, {'t', 'T'},
    {'y', 'Y'},   {'u', 'U'}, {'i', 'I'}, {'o', 'O'}, {'p', 'P'},  {'@', '`'}, {'[', '{'},
    {'\r', 0},    {'a', 'A'}, {'s', 'S'}, {'d', 'D'}, {'f', 'F'},  {'g', 'G'}, {'h', 'H'},
    {'j', 'J'},   {'k', 'K'}, {'l', 'L'}, {';', '+'}, {':', '*'},  {']', '}'}, {'z', 'Z'},
    {'x', 'X'},   {'c', 'C'}, {'v', 'V'}, {'b', 'B'}, {'n', 'N'},  {'m', 'M'}, {',', '<'},
    {'.', '>'},   {'/', '?'}, {'_', 0},   {' ', 0},
};

}  // namespace

bool AsciiKey(char c, KeyStroke& out) {
    if (c == 0) return false;
    for (int scan = 0; scan < 0x35; ++scan) {
        if (kFaces[scan].plain == c) {
            out = {uint8_t(scan), false};
            return true;
        }
        if (kFaces[scan].shifted == c) {
            out = {uint8_t(scan), true};
            return true;
        }
    }
    return false;
}

}  // namespace host
