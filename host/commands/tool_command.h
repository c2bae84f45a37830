// A cursor file tool run from a Linux shell: a fresh machine with the
// current folder as drive A:, the host's USER in the environment, the
// program's console shown as UTF-8 and its exit code handed back.
#pragma once

#include "platform/program_image.h"

namespace host {

int RunToolCommand(const pc98::ProgramImage& program, int argc, char** argv);

}  // namespace host
