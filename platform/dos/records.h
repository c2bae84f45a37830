// The records and numbers the machine's DOS shares with the programs
// (platform/dos_abi/), named inside the DOS as its own.
#pragma once

#include "platform/dos_abi/directive.h"
#include "platform/dos_abi/disk_buffer.h"
#include "platform/dos_abi/dta.h"
#include "platform/dos_abi/errors.h"
#include "platform/dos_abi/exec_block.h"
#include "platform/dos_abi/list_of_lists.h"
#include "platform/dos_abi/mcb.h"
#include "platform/dos_abi/psp.h"

namespace pc98::dos {
using namespace ::dos;
}  // namespace pc98::dos
