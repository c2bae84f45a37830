/*
 * Parses text lines into directives and runs them on a Runner, either as a script that stops at
 * the first error or as a prompt that reports it and reads on. Outcome::Quit ends both loops, and
 * a fault recorded by the runner turns the final status into 1.
 */
#include "host/runner/session.h"

#include <string>

namespace host {

int RunScript(Runner& runner, std::istream& in, std::ostream& err, bool* quit, bool* finished) {
    if (quit) *quit = false;
    if (finished) *finished = false;
    std::string line;
    // Blank and comment lines count too, so the number matches the line in the script.
    for (int number = 1; std::getline(in, line); ++number) {
        ParseResult p = ParseLine(line);
        if (!p.ok) {
            runner.flushConsole();
            err << "pc98: line " << number << ": " << p.error << '\n';
            return 2;
        }
        std::string why;
        Outcome o = runner.execute(p.directive, &why);
        if (o == Outcome::Quit) {
            if (quit) *quit = true;
            // Leaves the loop instead of returning, so `exit` still gets the final flush, sets
            // *finished and reports an earlier fault as 1.
            break;
        }
        if (o == Outcome::Failed) {
            runner.flushConsole();
            err << "pc98: line " << number << ": " << why << '\n';
            return 1;
        }
    }
    runner.flushConsole();
    if (finished) *finished = true;
    return runner.faulted() ? 1 : 0;
}

bool RunPromptLine(Runner& runner, const std::string& line, std::ostream& err) {
    ParseResult p = ParseLine(line);
    if (!p.ok) {
        err << "pc98: " << p.error << '\n';
        return true;
    }
    std::string why;
    Outcome o = runner.execute(p.directive, &why);
    if (o == Outcome::Failed) err << "pc98: " << why << '\n';
    runner.flushConsole();
    return o != Outcome::Quit;
}

int RunPrompt(Runner& runner, std::istream& in, std::ostream& out, std::ostream& err) {
    std::string line;
    for (;;) {
        out << "A>" << std::flush;
        if (!std::getline(in, line)) {
            // End of input leaves the cursor after "A>"; this finishes that line.
            out << '\n';
            break;
        }
        if (!RunPromptLine(runner, line, err)) break;
    }
    runner.flushConsole();
    return runner.faulted() ? 1 : 0;
}

}  // namespace host
