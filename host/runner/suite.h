// The programs of the suite, as the build found them: every program library
// that registered itself is put on drive A: by RegisterSuite.
#pragma once

#include <vector>

#include "platform/program_image.h"

namespace pc98 {
class System;
}

namespace host {

const std::vector<const pc98::ProgramImage*>& SuitePrograms();

}  // namespace host

// Registers every program of the suite with the system.
void RegisterSuite(pc98::System& system);
