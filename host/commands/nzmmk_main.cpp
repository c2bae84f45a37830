// nzmmk from a host shell, in the current folder; nzmmk --check SET.NZS
// names what in a script would not compile as meant.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/commands/script_check.h"
#include "host/commands/tool_command.h"

extern const pc98::ProgramImage kNzmmkProgram;

namespace {

namespace fs = std::filesystem;

// The script's name as the compiler takes it: .NZS added when it has none.
std::string ScriptName(std::string name) {
    if (fs::path(name).extension().empty()) name += ".NZS";
    return name;
}

// The script's bytes, found without regard to case as on the drive.
bool ReadScript(const std::string& name, std::string* bytes) {
    fs::path path(name);
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
        for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
            if (strcasecmp(e.path().filename().c_str(), path.filename().c_str()) == 0) path = e.path();
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

void Print(FILE* to, const std::string& prefix, const std::vector<host::ScriptProblem>& problems) {
    for (const host::ScriptProblem& p : problems) {
        if (p.line > 0) std::fprintf(to, "%s:%d: %s\n", prefix.c_str(), p.line, p.message.c_str());
        else std::fprintf(to, "%s: %s\n", prefix.c_str(), p.message.c_str());
    }
}

int Check(const char* arg) {
    const std::string name = ScriptName(arg);
    std::string script;
    if (!ReadScript(name, &script)) {
        std::fprintf(stderr, "nzmmk: cannot read %s\n", name.c_str());
        return 1;
    }
    std::error_code ec;
    const std::vector<host::ScriptProblem> problems = host::CheckScript(script, fs::current_path(ec).string());
    Print(stdout, name, problems);
    if (problems.empty()) std::printf("%s: compiles as written\n", name.c_str());
    else std::printf("%s: %zu thing%s would not compile as written\n", name.c_str(), problems.size(),
                     problems.size() == 1 ? "" : "s");
    return problems.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--check") == 0) {
        if (argc != 3) {
            std::fprintf(stderr, "usage: nzmmk --check SET.NZS\n");
            return 2;
        }
        return Check(argv[2]);
    }
    const int status = host::RunToolCommand(kNzmmkProgram, argc, argv);
    std::fflush(stdout);
    // A picture or comment the program could not open: which name it
    // looked for, and where.
    std::string script;
    if (status != 0 && argc >= 2 && host::NoteMissingFile("nzmmk", argv[1], ".NZS")) return status;
    if (status != 0 && argc >= 2 && ReadScript(ScriptName(argv[1]), &script)) {
        std::error_code ec;
        Print(stderr, "nzmmk: " + ScriptName(argv[1]), host::MissingFiles(script, fs::current_path(ec).string()));
    }
    return status;
}
