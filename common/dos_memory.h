// Queries of the DOS memory arrangement that the utility's block allocator
// and the editor's palette search both make: the DOS product class, whether
// DOS names an upper-memory chain, and the upper-memory link state.
#pragma once

#include <cstdint>

#include "platform/api.h"

// The product class from the NEC extension (INT DCh, CL = 12h): 0-4 as
// given, 5 for any other answer with bit 8 set, else 7.
int DosProductClass();

// The DOS list of lists (function 52h).
FarPtr DosListOfLists();

// True when the disk-buffer record of the list of lists names a first
// upper-memory control block (its word at 1Fh is not FFFFh).
bool UpperMemoryListed(FarPtr listOfLists);

// Function 58h: 0 = upper memory not linked into the chain.
uint8_t UpperMemoryLinkState();
void SetUpperMemoryLink(bool linked);
