// nzmdec from a host shell, in the current folder.
#include "host/commands/tool_command.h"

extern const pc98::ProgramImage kNzmdecProgram;

int main(int argc, char** argv) { return host::RunToolCommand(kNzmdecProgram, argc, argv); }
