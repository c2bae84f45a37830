// Console bytes from the machine (Shift-JIS as the programs write it) turned
// into UTF-8 for a Linux terminal.  Writes may split a double-byte character
// or a CR LF pair; the converter keeps the unfinished part for the next write.
#pragma once

#include <iconv.h>

#include <string>
#include <string_view>

namespace host {

class ConsoleConverter {
public:
    // raw: pass bytes through untouched.  Otherwise Shift-JIS becomes UTF-8
    // and a CR directly before an LF is dropped (a DOS line end becomes a
    // host one); a byte that is no character shows as U+FFFD.
    explicit ConsoleConverter(bool raw = false);
    ~ConsoleConverter();
    ConsoleConverter(const ConsoleConverter&) = delete;
    ConsoleConverter& operator=(const ConsoleConverter&) = delete;

    // Returns what can be shown of everything written so far.
    std::string feed(std::string_view bytes);
    // What is still held back (a lone lead byte, a final CR), converted as
    // far as it goes; the converter starts afresh.
    std::string flush();

private:
    std::string convert(bool final);

    bool raw_;
    iconv_t cd_;
    std::string pending_;  // bytes not yet converted
};

// A whole Shift-JIS text at once (a text-screen row, a file name).
std::string Cp932ToUtf8(std::string_view bytes);

}  // namespace host
