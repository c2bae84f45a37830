/*
 * Reads, parses and runs one line before looking at the next, so the lines ahead of a malformed
 * one have already taken effect. Both error returns leave *finished false.
 */
#include "host/runner/script_run.h"

#include <string>

namespace host {

int RunScript(Runner& runner, std::istream& in, std::ostream& err, bool* quit, bool* finished) {
    if (quit) *quit = false;
    if (finished) *finished = false;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        ParseResult p = ParseLine(line);
        if (!p.ok) {
            // Console bytes still held back go out first, so the message follows the output that
            // came before it.
            runner.flushConsole();
            err << "pc98: line " << number << ": " << p.error << '\n';
            return 2;
        }
        std::string why;
        Outcome o = runner.execute(p.directive, &why);
        if (o == Outcome::Quit) {
            if (quit) *quit = true;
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

}  // namespace host
