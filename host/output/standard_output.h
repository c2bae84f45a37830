// The end of a host program's standard output: what it wrote must have gone
// out, or the run failed (a full disk, /dev/full, a closed pipe).
#pragma once

namespace host {

// Flushes standard output (the C and the C++ stream); false after a message
// on standard error naming `program` when anything written was lost.
bool FinishStandardOutput(const char* program);

// A run's exit status with the output checked: `status`, or 1 in place of a
// success whose output was lost.
int WithStandardOutputChecked(const char* program, int status);

}  // namespace host
