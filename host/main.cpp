// pc98: boots the simulated PC-9801 with a host folder as drive A: and runs a
// script of DOS command lines and machine directives, or a prompt.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "host/session.h"
#include "host/suite.h"

namespace {

void Usage(std::ostream& o) {
    o << "usage: pc98 [--drive DIR] [--raw] [--no-umb] [--class hhhh] [SCRIPT | -]\n"
         "  --drive DIR   host folder mounted as drive A: (default: the current folder)\n"
         "  --raw         console bytes as the programs write them (no UTF-8 conversion)\n"
         "  --no-umb      boot without upper memory\n"
         "  --class hhhh  DOS product class (hexadecimal, default 0105)\n"
         "  SCRIPT        script file; '-' reads standard input; none: an A> prompt\n";
}

}  // namespace

int main(int argc, char** argv) {
    host::RunnerOptions options;
    options.registerPrograms = RegisterSuite;
    std::string script;
    bool haveScript = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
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
            char* end = nullptr;
            unsigned long c = std::strtoul(v, &end, 16);
            if (!*v || *end || c > 0xFFFF) {
                std::cerr << "pc98: bad product class '" << v << "'\n";
                return 2;
            }
            options.settings.productClass = uint16_t(c);
        } else if (a == "--help" || a == "-h") {
            Usage(std::cout);
            return 0;
        } else if ((a.size() > 1 && a[0] == '-' && a != "-") || haveScript) {
            std::cerr << "pc98: unexpected argument '" << a << "'\n";
            Usage(std::cerr);
            return 2;
        } else {
            script = a;
            haveScript = true;
        }
    }

    std::error_code ec;
    if (!std::filesystem::is_directory(options.settings.driveDir, ec)) {
        std::cerr << "pc98: no such folder: " << options.settings.driveDir << '\n';
        return 1;
    }
    std::ifstream file;
    if (haveScript && script != "-") {
        file.open(script, std::ios::binary);
        if (!file) {
            std::cerr << "pc98: cannot open the script " << script << ": "
                      << std::strerror(errno) << '\n';
            return 1;
        }
    }

    host::Runner runner(options, std::cout, std::cerr);
    if (!haveScript) return host::RunPrompt(runner, std::cin, std::cout, std::cerr);
    return host::RunScript(runner, script == "-" ? std::cin : file, std::cerr);
}
