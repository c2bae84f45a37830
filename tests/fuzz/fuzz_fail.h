// A broken invariant in a harness: says what, then aborts so that
// libFuzzer (or the corpus replay) records the input as a crash.
#pragma once

#include <string>

namespace fuzz {

[[noreturn]] void Fail(const std::string& what);

}  // namespace fuzz
