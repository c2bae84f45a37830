// Stands in for the machine while it is not part of the build: the pure
// runtime tests never reach these.
#include <cstdlib>

#include "platform/api.h"

namespace sys {
void intr(uint8_t, Regs&) { std::abort(); }
uint16_t ownSegment() { std::abort(); }
void* nearPointer(uint16_t, size_t) { std::abort(); }
uint16_t nearOffset(const void*) { std::abort(); }
uint8_t peek8(FarPtr) { std::abort(); }
uint16_t peek16(FarPtr) { std::abort(); }
void copyToFar(FarPtr, const void*, size_t) { std::abort(); }
void copyFromFar(void*, FarPtr, size_t) { std::abort(); }
void fillFar(FarPtr, uint8_t, size_t) { std::abort(); }
}  // namespace sys
