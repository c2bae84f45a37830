// A cursor file tool run from a Linux shell: a fresh machine with the
// current folder as drive A:, the host's USER in the environment, the
// program's console shown as UTF-8 and its exit code handed back.
#pragma once

#include <string>

#include "platform/program_image.h"

namespace host {

int RunToolCommand(const pc98::ProgramImage& program, int argc, char** argv);

// After a failed run: when the file `name` (with `defaultExt` when it has no
// extension) is not on drive A:, says so on standard error with the folder
// it was looked for in; true when it said so.
bool NoteMissingFile(const char* tool, const std::string& name, const char* defaultExt);

}  // namespace host
