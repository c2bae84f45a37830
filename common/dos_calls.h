// The DOS calls for interrupt vectors and memory blocks that the resident
// programs and the utility make alike.
#pragma once

#include <cstdint>

#include "platform/api.h"

FarPtr DosGetVector(uint8_t vector);              // function 35h (start-up only)
void DosSetVector(uint8_t vector, FarPtr value);  // function 25h
void DosFreeBlock(uint16_t segment);              // function 49h; the result is not looked at
