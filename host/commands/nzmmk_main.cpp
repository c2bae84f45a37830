// nzmmk from a host shell, in the current folder.
#include "host/commands/tool_command.h"

extern const pc98::ProgramImage kNzmmkProgram;

int main(int argc, char** argv) { return host::RunToolCommand(kNzmmkProgram, argc, argv); }
