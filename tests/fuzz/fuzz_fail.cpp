/*
 * Reports a broken invariant on stderr, then aborts the whole process.
 */
#include "tests/fuzz/fuzz_fail.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz invariant: %s\n", what.c_str());
    std::abort();
}

}  // namespace fuzz
