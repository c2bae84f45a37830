// The runner's directives, one row each: the name after the dot, how its
// words are read, what it does on the machine, its usage, and what guest
// code handing it over (INT FEh) may have of it.  The parser, the runner,
// the guest rule, `pc98 --help` and the host tests' README all read this
// one table.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/runner/runner.h"
#include "host/runner/script.h"

namespace host {

// What becomes of a directive that guest code hands to the runner.
enum class FromGuest {
    Runs,       // carried out as from a script
    Reboots,    // handed back to whoever runs the shell: the machine restarts
    DriveFile,  // carried out once its file is a writable file on drive A:
};

// The words after a directive's name: `rest` as written (after the name,
// with its leading blank), `words` split at blanks.
struct DirectiveArgs {
    std::string_view rest;
    std::vector<std::string_view> words;
};

struct DirectiveForm {
    Op op;
    const char* name;   // after the dot, lower case
    const char* usage;  // the form and its numbers, as an error shows it after "usage: "
    const char* about;  // what it does, for the list of directives
    FromGuest fromGuest;
    // Fills the directive from its words; false: malformed, with *why the
    // reason, or left empty for the usage.
    bool (*parse)(const DirectiveArgs& args, Directive& d, std::string* why);
    Outcome (Runner::*carry)(const Directive& d, std::string* error);
};

// The row of a name (any case), or null.
const DirectiveForm* FindDirective(std::string_view name);
// The row of a directive's op; null for what is no directive (a command
// line, `exit`, an empty line).
const DirectiveForm* FormOf(Op op);
// All rows, in the order the list shows them.
const DirectiveForm* Directives(size_t* count);
// The list of directives, a line each: "  USAGE: ABOUT".
std::string DirectiveList();

}  // namespace host
