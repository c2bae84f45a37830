// nzmdec from a host shell, in the current folder.
#include <cstdio>

#include "host/commands/tool_command.h"

extern const pc98::ProgramImage kNzmdecProgram;

int main(int argc, char** argv) {
    const int status = host::RunToolCommand(kNzmdecProgram, argc, argv);
    std::fflush(stdout);
    if (status != 0 && argc >= 2 && argv[1][0] != '/' && argv[1][0] != '-')
        host::NoteMissingFile("nzmdec", argv[1], ".NZM");
    return status;
}
