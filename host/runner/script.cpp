/*
 * Turns one line of text into a Directive or an error message, without touching a machine.
 * ParseLine() sorts out blanks, comments, `exit` and command lines itself and gives dotted lines
 * to ParseDirective(), which leaves the arguments to the parser in the directive's table row.
 */
#include "host/runner/script.h"

#include "host/runner/directives.h"
#include "host/runner/script_words.h"

namespace host {
namespace {

ParseResult Fail(std::string why) {
    ParseResult r;
    r.ok = false;
    r.error = std::move(why);
    return r;
}

ParseResult Ok(Directive d) {
    ParseResult r;
    r.directive = std::move(d);
    return r;
}

ParseResult ParseDirective(std::string_view name, std::string_view rest) {
    const DirectiveForm* form = FindDirective(name);
    if (!form) return Fail("unknown directive '." + std::string(name) + "'");
    DirectiveArgs args{rest, Words(rest)};
    Directive d;
    d.op = form->op;
    // A row without a parser stands for a directive that takes no words, so extra ones are an
    // error rather than ignored.
    if (!form->parse) {
        if (!args.words.empty()) return Fail(std::string(".") + form->name + " takes no arguments");
        return Ok(d);
    }
    std::string why;
    if (!form->parse(args, d, &why)) return Fail(why.empty() ? std::string("usage: ") + form->usage : why);
    return Ok(d);
}

}  // namespace

ParseResult ParseLine(std::string_view line) {
    std::string_view s = TrimLeft(line);
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    if (TrimRight(s).empty() || s.front() == '#') return Ok(Directive{});

    if (s.front() == '.') {
        s = TrimRight(s);
        // For ".wait 20ms" end is 5, so the name is the 4 characters "wait" and rest is " 20ms",
        // blank included.
        size_t end = s.find_first_of(" \t");
        std::string_view name = s.substr(1, end == std::string_view::npos ? end : end - 1);
        std::string_view rest = end == std::string_view::npos ? "" : s.substr(end);
        if (name.empty()) return Fail("a directive needs a name after '.'");
        return ParseDirective(name, rest);
    }

    Directive d;
    if (Lower(TrimRight(s)) == "exit") {
        d.op = Op::Quit;
        return Ok(d);
    }
    // Only the comparison with "exit" used a trimmed copy, so the command keeps its trailing
    // blanks; "exit 1" also lands here.
    d.op = Op::Command;
    d.text = std::string(s);
    return Ok(d);
}

}  // namespace host
