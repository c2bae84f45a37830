#include "host/commands/tool_command.h"

#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "host/text/console.h"
#include "host/output/standard_output.h"
#include "platform/dos/host_drive.h"
#include "platform/dos/system.h"

namespace host {

namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxTail = 126;  // the PSP holds 127 bytes with the closing CR

// The argument as a name on drive A:, which is the current folder: a path
// that leads outside it cannot be reached from DOS.
bool ToDriveName(const std::string& arg, const fs::path& cwd, std::string& out) {
    fs::path path(arg);
    if (path.is_relative()) {
        // Relative names stay as typed (both separators work on the drive)
        // unless they climb out of the folder.
        fs::path normal = path.lexically_normal();
        if (!normal.empty() && *normal.begin() == "..") return false;
        out = arg;
        return true;
    }
    std::error_code ec;
    fs::path rel = fs::weakly_canonical(path, ec).lexically_relative(cwd);
    if (ec || rel.empty() || *rel.begin() == "..") return false;
    out = rel.generic_string();
    return true;
}

// The host's UTF-8 text as the Shift-JIS bytes DOS programs hold; the
// bytes unchanged when they have no such form.
std::string Utf8ToCp932(const std::string& text) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == iconv_t(-1)) return text;
    std::string out(text.size() * 2 + 1, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* o = out.data();
    size_t outLeft = out.size();
    size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    if (rc == size_t(-1) || inLeft != 0) return text;
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace

int RunToolCommand(const pc98::ProgramImage& program, int argc, char** argv) {
    std::error_code ec;
    fs::path cwd = fs::weakly_canonical(fs::current_path(ec), ec);
    std::string command = program.name;
    for (int i = 1; i < argc; ++i) {
        std::string name;
        // DOS splits its command tail at blanks, so the program would see
        // another name than the one typed.
        if (std::string(argv[i]).find_first_of(" \t\r\n") != std::string::npos) {
            std::fprintf(stderr, "%s: %s holds a blank, which a DOS command line cannot carry in a name\n",
                         argv[0], argv[i]);
            return 1;
        }
        if (!ToDriveName(argv[i], cwd, name)) {
            std::fprintf(stderr,
                         "%s: %s is outside the current folder; the program sees only the "
                         "current folder (as drive A:), so give a path inside it\n",
                         argv[0], argv[i]);
            return 1;
        }
        command += ' ';
        command += name;
    }
    if (command.size() - std::string(program.name).size() > kMaxTail) {
        std::fprintf(stderr, "%s: the command line is longer than DOS allows (126 bytes)\n", argv[0]);
        return 1;
    }

    pc98::SystemSettings settings;
    settings.driveDir = cwd.string();
    pc98::System system(settings);
    system.registerProgram(program);
    // The compiler puts USER into the set's header, where it is console text.
    if (const char* user = std::getenv("USER")) system.setEnv("USER", Utf8ToCp932(user));

    ConsoleConverter out;
    ConsoleConverter err;
    system.setConsoleSink([&](int handle, const char* bytes, size_t n) {
        ConsoleConverter& c = handle == 2 ? err : out;
        std::string text = c.feed(std::string_view(bytes, n));
        std::fwrite(text.data(), 1, text.size(), handle == 2 ? stderr : stdout);
    });
    // The host command is the built-in tool, also in a folder that holds
    // its .COM file.
    int code = system.run("Z:" + command);
    std::string rest = out.flush();
    std::fwrite(rest.data(), 1, rest.size(), stdout);
    rest = err.flush();
    std::fwrite(rest.data(), 1, rest.size(), stderr);
    return WithStandardOutputChecked(argv[0], code < 0 ? 1 : code);
}

bool NoteMissingFile(const char* tool, const std::string& name, const char* defaultExt) {
    std::error_code ec;
    const fs::path cwd = fs::weakly_canonical(fs::current_path(ec), ec);
    std::string dosName;
    if (!ToDriveName(name, cwd, dosName)) return false;
    if (fs::path(dosName).extension().empty()) dosName += defaultExt;
    pc98::dos::HostDrive drive(cwd.string());
    std::string host;
    if (drive.resolve(dosName, false, &host) == 0) return false;
    std::fprintf(stderr, "%s: %s is not there (looked for in %s, which is drive A:, the current folder)\n", tool,
                 dosName.c_str(), cwd.c_str());
    return true;
}

}  // namespace host
