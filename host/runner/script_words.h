// The pieces script lines are made of: blanks, words, numbers, far
// addresses, register settings and the calendar clock's date and time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api.h"
#include "platform/dos/system.h"

namespace host {

std::string_view TrimLeft(std::string_view s);
std::string_view TrimRight(std::string_view s);  // blanks and line ends
std::string Lower(std::string_view s);
std::vector<std::string_view> Words(std::string_view s);

// The whole of `s` as an unsigned number of at most `maxValue`.
bool Unsigned(std::string_view s, int base, uint32_t maxValue, uint32_t& out);
// Decimal, with an optional sign, at most `limit` either way.
bool Signed(std::string_view s, int limit, int& out);
bool Hex(std::string_view s, uint32_t maxValue, uint32_t& out);
// SSSS:OOOO in hexadecimal.
bool FarAddress(std::string_view s, FarPtr& out);
// "YYYY-MM-DD HH:MM:SS" with the years the calendar clock can hold.
bool ParseClock(std::string_view s, pc98::WallClock& c);
// Sets the register `name` (AX BX CX DX SI DI BP DS ES, any case).
bool SetRegister(Regs& r, std::string_view name, uint16_t v);

}  // namespace host
