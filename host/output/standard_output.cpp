/*
 * Flushes both output streams and turns lost output into a message and a failing exit status.
 */
#include "host/output/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace host {

bool FinishStandardOutput(const char* program) {
    std::cout.flush();
    // Cleared so that an error left by an earlier write, with this flush succeeding, is not given
    // an unrelated reason.
    errno = 0;
    bool flushed = std::fflush(stdout) == 0;
    int why = errno;
    if (flushed && std::cout && !std::ferror(stdout)) return true;
    std::fprintf(stderr, "%s: cannot write the standard output%s%s\n", program, why ? ": " : "",
                 why ? std::strerror(why) : "");
    return false;
}

int WithStandardOutputChecked(const char* program, int status) {
    bool out = FinishStandardOutput(program);
    return out || status != 0 ? status : 1;
}

}  // namespace host
