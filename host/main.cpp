// pc98: boots the simulated PC-9801 with a host folder as drive A: and runs a
// script of DOS command lines and machine directives, or a prompt.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "host/output/standard_output.h"
#include "host/prompt/piped_typing.h"
#include "host/prompt/shell_session.h"
#include "host/runner/directives.h"
#include "host/runner/script_run.h"
#include "host/runner/suite.h"
#include "host/terminal/terminal.h"
#ifdef NZ_HAVE_WINDOW
#include "host/prompt/window_session.h"
#endif

namespace {

// Goes to standard output for --help and to standard error after a wrong argument. The defaults
// are only described here; Run and RunnerOptions set them, so the text has to be kept in step.
void Usage(std::ostream& o) {
    o << "usage: pc98 [--drive DIR] [--raw] [--no-umb] [--class hhhh] [--limit S]\n"
         "            [--cpu KIND:MHZ] [--window [--scale N] [--keys positional]]\n"
         "            [--bios-shift FORM] [SCRIPT | -]\n"
         "  --drive DIR   host folder mounted as drive A: (default: the current folder)\n"
         "  --raw         console bytes as the programs write them (no UTF-8 conversion)\n"
         "  --no-umb      boot without upper memory\n"
         "  --class hhhh  DOS product class (hexadecimal, default 0105)\n"
         "  --limit S     stop a program that runs S virtual seconds without ending, and cut\n"
         "                a longer .wait to S seconds (default 600 for a script, none in the\n"
         "                window or at the prompt; 0: none)\n"
         "  --cpu K:M     processor of program files: 386 or 486 at M MHz (default 386:16;\n"
         "                a 386 takes 4 cycles an instruction, a 486 2)\n"
         "  --bios-shift FORM  how the BIOS keeps the shift byte 0000:053A: bitmap (the\n"
         "                default) rebuilds it from the key-state bitmap at every shift key,\n"
         "                separate keeps it apart, set and cleared by each shift key\n"
         "  --window      show the machine in a live window, its shell's prompt there\n"
         "  --scale N     the window at N times 640x400 (default: the largest that fits)\n"
         "  --keys positional  the window's keys at their JIS places (default: a key\n"
         "                types the character the host's layout gives it)\n"
         "  SCRIPT        script file; '-' reads standard input; none: the machine's\n"
         "                A> prompt (at a terminal; lines from standard input else)\n";
}

// A whole option value in `base`, at most `most`.
bool ParseNumber(const char* text, int base, unsigned long most, unsigned long* value) {
    char* end = nullptr;
    *value = std::strtoul(text, &end, base);
    // Refuses an empty text and anything after the digits, so "16x" fails. A number too large for
    // strtoul comes back as ULONG_MAX, which is above every limit the calls below pass in. *value
    // is written even when the result is false.
    return *text && !*end && *value <= most;
}

}  // namespace

// Returns 2 for a wrong command line and 1 for a folder, script or window that cannot be used;
// after that the status is the session's. The arguments are read to the end before a script is
// opened or a Runner is built, and where an option is repeated its last value holds.
int Run(int argc, char** argv) {
    host::RunnerOptions options;
    options.registerPrograms = RegisterSuite;
    std::string script;
    bool haveScript = false;
    bool live = false;
    // 0 means that no --scale was given, a value the option itself refuses. Like positionalKeys it
    // only reaches the window session, so without --window it has no effect.
    int scale = 0;
    bool positionalKeys = false;
    // -1 marks that no --limit was given, as 0 is a valid choice and means no limit.
    int limit = -1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read it as an option.
        // It is taken whatever it looks like: in "--drive --raw" the folder is "--raw". With none
        // left the process ends at once with status 2.
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::cerr << "pc98: " << a << " needs " << what << '\n';
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--drive") {
            options.settings.driveDir = value("a folder");
        } else if (a == "--raw") {
            options.raw = true;
        } else if (a == "--no-umb") {
            options.settings.upperMemory = false;
        } else if (a == "--class") {
            const char* v = value("a hexadecimal class");
            unsigned long c = 0;
            if (!ParseNumber(v, 16, 0xFFFF, &c)) {
                std::cerr << "pc98: bad product class '" << v << "'\n";
                return 2;
            }
            options.settings.productClass = uint16_t(c);
        } else if (a == "--limit") {
            const char* v = value("a number of seconds");
            unsigned long n = 0;
            if (!ParseNumber(v, 10, 86400, &n)) {
                std::cerr << "pc98: bad time limit '" << v << "' (0-86400 seconds)\n";
                return 2;
            }
            limit = int(n);
        } else if (a == "--cpu") {
            const char* v = value("a processor such as 386:16");
            std::string text = v;
            size_t colon = text.find(':');
            unsigned long kind = 0, mhz = 0;
            // "386:16" splits at the colon into kind 386 and 16 MHz. "386:" fails because its
            // second part is empty. "386:0" gets through ParseNumber, which has no lower limit, so
            // zero is tested apart.
            if (colon == std::string::npos || !ParseNumber(text.substr(0, colon).c_str(), 10, 486, &kind) ||
                (kind != 386 && kind != 486) || !ParseNumber(text.substr(colon + 1).c_str(), 10, 100, &mhz) ||
                mhz == 0) {
                std::cerr << "pc98: bad processor '" << v << "' (386 or 486, a colon, 1-100 MHz)\n";
                return 2;
            }
            options.settings.cpu.kind = int(kind);
            options.settings.cpu.mhz = uint32_t(mhz);
        } else if (a == "--bios-shift") {
            const std::string v = value("bitmap or separate");
            if (v == "bitmap") {
                options.settings.biosShift = pc98::ShiftByteForm::Bitmap;
            } else if (v == "separate") {
                options.settings.biosShift = pc98::ShiftByteForm::Separate;
            } else {
                std::cerr << "pc98: bad shift byte form '" << v << "' (bitmap or separate)\n";
                return 2;
            }
        } else if (a == "--window") {
            live = true;
        } else if (a == "--scale") {
            const char* v = value("a factor");
            scale = std::atoi(v);
            if (scale < 1 || scale > 8) {
                std::cerr << "pc98: bad window scale '" << v << "' (1-8)\n";
                return 2;
            }
        } else if (a == "--keys") {
            const std::string v = value("positional or typed");
            if (v != "positional" && v != "typed") {
                std::cerr << "pc98: bad key mode '" << v << "' (positional or typed)\n";
                return 2;
            }
            positionalKeys = v == "positional";
        } else if (a == "--help" || a == "-h") {
            // Acts as soon as it is met: the arguments before it have been checked, those after it
            // are not looked at.
            Usage(std::cout);
            std::cout << "\nA script line is a DOS command line, a # comment, exit, or a directive\n"
                         "(numbers hexadecimal unless marked decimal):\n"
                      << host::DirectiveList();
            return 0;
        } else if ((a.size() > 1 && a[0] == '-' && a != "-") || haveScript) {
            // Reached by an unknown option, and by a second argument that is no option once the
            // script is named. A lone "-" is not an option but the script name for standard input.
            std::cerr << "pc98: unexpected argument '" << a << "'\n";
            Usage(std::cerr);
            return 2;
        } else {
            script = a;
            haveScript = true;
        }
    }

    std::error_code ec;
    // With ec the test returns false instead of throwing when the folder cannot be examined. The
    // default folder goes through it as well.
    if (!std::filesystem::is_directory(options.settings.driveDir, ec)) {
        std::cerr << "pc98: no such folder: " << options.settings.driveDir << '\n';
        return 1;
    }
    // Declared out here because the session reads from it until Run returns; it stays closed for
    // "-" and when there is no script.
    std::ifstream file;
    if (haveScript && script != "-") {
        file.open(script, std::ios::binary);
        if (!file) {
            std::cerr << "pc98: cannot open the script " << script << ": "
                      << std::strerror(errno) << '\n';
            return 1;
        }
    }

    // A script runs unattended, so a program that waits for ever must not
    // hold it up; a person at the window or the prompt decides for himself.
    if (limit < 0) limit = (live || !haveScript) ? 0 : 600;
    // No longer negative here, so the cast keeps the value. --limit 0 stays 0, a script without
    // the option gets 600, and the same script with --window gets 0.
    options.runLimitSeconds = unsigned(limit);

    if (live) {
#ifdef NZ_HAVE_WINDOW
        host::Runner runner(options, std::cout, std::cerr);
        std::istream* in = haveScript ? (script == "-" ? &std::cin : &file) : nullptr;
        return host::RunWindowSession(runner, in, scale, positionalKeys);
#else
        std::cerr << "pc98: this build has no window (it was built without SDL2)\n";
        return 1;
#endif
    }
    host::Runner runner(options, std::cout, std::cerr);
    if (!haveScript && host::TerminalFrontEnd::Available()) {
        // A person at a terminal: the machine's shell reads the keys, the
        // text screen shows.
        host::TerminalFrontEnd terminal(runner, std::cout, std::cerr);
        // The front end is not passed in, but it stays alive until the prompt has returned, and is
        // then destroyed before the runner it was given.
        return host::RunShellPrompt(runner, true, std::cerr);
    }
    if (!haveScript) {
        // Lines piped in: the shell reads them as it would read them typed.
        host::PipedTyping typing(runner, std::cin, std::cerr);
        return host::RunShellPrompt(runner, true, std::cerr);
    }
    return host::RunScript(runner, script == "-" ? std::cin : file, std::cerr);
}

// Run is evaluated as an argument, so it has returned and its runner is gone before standard
// output is checked. An exit inside Run, as for a missing option value, does not come through
// here.
int main(int argc, char** argv) { return host::WithStandardOutputChecked("pc98", Run(argc, argv)); }
