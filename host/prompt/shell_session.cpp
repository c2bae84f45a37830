#include "host/prompt/shell_session.h"

#include <sys/stat.h>

#include <sstream>

#include "host/runner/directives.h"
#include "platform/dos_abi/directive.h"

namespace host {
namespace {


// Runner output as console bytes: DOS line ends.
std::string ConsoleText(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// A line from guest code asks the runner for no more than the program could
// do itself through DOS: a file it names is a file on drive A:, found as DOS
// finds one it creates, and one that DOS shows as read-only is refused.
bool ConfineToDrive(const pc98::System& system, Directive& d, std::string* why) {
    std::string host;
    if (system.driveFileForCreate(d.text, &host) != 0) {
        *why = "cannot write the screenshot " + d.text + ": not a file name on drive A:";
        return false;
    }
    struct stat st;
    if (::stat(host.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) {
        *why = "cannot write the screenshot " + d.text + ": the file on drive A: is read-only";
        return false;
    }
    d.text = host;
    return true;
}

}  // namespace

uint16_t RunShellDirective(Runner& runner, const std::string& line, Directive* restart) {
    pc98::System& system = runner.system();
    ParseResult p = ParseLine(line);
    if (!p.ok) {
        system.writeConsole(ConsoleText("pc98: " + p.error + "\n"));
        return dos::kDirectiveRefused;
    }
    if (p.directive.op == Op::Command || p.directive.op == Op::Quit) {
        return dos::kDirectiveRefused;  // not a directive; the shell runs those itself
    }
    const DirectiveForm* form = FormOf(p.directive.op);
    const FromGuest rule = form ? form->fromGuest : FromGuest::Runs;  // none: an empty line
    if (rule == FromGuest::Reboots) {
        *restart = p.directive;
        return dos::kDirectiveRestart;
    }
    std::string why;
    if (rule == FromGuest::DriveFile && !ConfineToDrive(system, p.directive, &why)) {
        system.writeConsole(ConsoleText("pc98: " + why + "\n"));
        return dos::kDirectiveRefused;
    }
    std::ostringstream captured;
    runner.redirectOutput(&captured);
    Outcome o = runner.execute(p.directive, &why);
    runner.redirectOutput(nullptr);
    if (!captured.str().empty()) system.writeConsole(ConsoleText(captured.str()));
    if (o == Outcome::Failed) {
        system.writeConsole(ConsoleText("pc98: " + why + "\n"));
        return dos::kDirectiveRefused;
    }
    return dos::kDirectiveDone;
}

int RunShellPrompt(Runner& runner, bool startUp, std::ostream& err) {
    for (;;) {
        Directive restart{};
        bool restarting = false;
        pc98::System& system = runner.system();
        system.setDirectiveHook([&](const std::string& line) {
            uint16_t answer = RunShellDirective(runner, line, &restart);
            restarting = answer == dos::kDirectiveRestart;
            return answer;
        });
        int code = 0;
        try {
            pc98::MachineScope scope(runner.machine());
            code = system.runShell(startUp ? "/P" : "/P /D");
        } catch (const pc98::GuestFault& f) {
            // A resident handler gone wrong as the shell ended.
            system.setDirectiveHook(nullptr);
            runner.flushConsole();
            err << "pc98: " << system.describeFault(f) << '\n';
            return 1;
        }
        system.setDirectiveHook(nullptr);
        runner.flushConsole();
        if (code == -1) {
            err << "pc98: drive A: has no shell (COMMAND)\n";
            return 1;
        }
        if (code == pc98::System::kRunFaulted) {
            // Real code gone wrong took the shell with it: say so and start
            // it again, the machine as it is.
            err << "pc98: " << system.lastFault() << "; the shell starts again\n";
            startUp = false;
            continue;
        }
        // The shell's EXIT says whether the last command before it failed.
        if (!restarting) return runner.faulted() || code != 0 ? 1 : 0;
        std::string why;
        runner.execute(restart, &why);
        startUp = true;
    }
}

}  // namespace host
