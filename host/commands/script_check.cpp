/*
 * Splits a cursor-set script into lines, keeps the first line of each well-formed key in a map,
 * and tests the kept values against the ranges the compiler takes and the files in the drive
 * folder. The two functions at the end each build a Checker for one script and make one call on
 * it. The map has to be filled before a value is looked up, and the frame count read before frames
 * or files are gone through. Problems gather in one list that the call moves out.
 */
#include "host/commands/script_check.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <map>
#include <optional>

#include "common/cursor_frame.h"
#include "formats/cursor_picture.h"
#include "host/text/console.h"
#include "platform/dos/host_drive.h"
#include "platform/dos/records.h"
#include "tools/nzmmk/script.h"

namespace host {

namespace {

constexpr int kHotSpotMost = kPictureSide - 1;
// Text for messages only. Matching goes by kScriptKeys, so a key added there has to be added here
// by hand.
constexpr char kKeyList[] = "keys: VER= N= FILENAME= USER= SAVER= CMT= CUR(n)= DELAY(n)= HOT_X(n)= HOT_Y(n)= NEXT(n)=";

struct Line {
    int number;
    std::string text;  // Shift-JIS, without its line end
};

// The lines as DOS text mode gives them to the compiler: CR LF as LF, a
// Ctrl-Z ends the text, a line longer than kMaxLineChars goes on as the next.
std::vector<Line> ReadLines(const std::string& script) {
    std::string text;
    for (size_t i = 0; i < script.size() && script[i] != '\x1a'; ++i)
        if (!(script[i] == '\r' && i + 1 < script.size() && script[i + 1] == '\n')) text += script[i];
    std::vector<Line> lines;
    int number = 1;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        const size_t stop = end == std::string::npos ? text.size() : end;
        size_t n = stop - at;
        // A line of exactly kMaxLineChars stays whole. A longer one gives off full pieces while
        // number stands still, and the last piece counts the line: 2 * kMaxLineChars + 5
        // characters become three entries with the same number.
        if (n > size_t(kMaxLineChars)) {
            lines.push_back({number, text.substr(at, size_t(kMaxLineChars))});
            at += size_t(kMaxLineChars);
            continue;
        }
        lines.push_back({number++, text.substr(at, n)});
        at = stop + 1;
    }
    return lines;
}

std::string Shown(const std::string& sjis) {
    ConsoleConverter c;
    return c.feed(sjis) + c.flush();
}

// A number of the script and whether text follows its digits.
int ReadNumber(const std::string& value, bool* trailing) {
    size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || (value[i] >= 0x09 && value[i] <= 0x0D))) ++i;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) ++i;
    // "12" leaves trailing false; "12 " and "12x" set it, and so does a value with no digits, such
    // as "" or "-". This scan only judges the form, the number comes from ReadScriptNumber.
    size_t digits = i;
    while (digits < value.size() && value[digits] >= '0' && value[digits] <= '9') ++digits;
    *trailing = digits == i || digits != value.size();
    return ReadScriptNumber(value.c_str());
}

class Checker {
public:
    Checker(const std::string& script, const std::string& drive) : lines_(ReadLines(script)), drive_(drive) {}

    std::vector<ScriptProblem> all() {
        keep();
        // A count of 0 means N= is absent or out of range. The frames to look at are then unknown,
        // so only the problems found so far are returned.
        const int n = frames();
        if (n > 0) {
            for (int i = 0; i < n; ++i) frame(i, n);
            files(n);
        }
        return std::move(problems_);
    }

    std::vector<ScriptProblem> missing() {
        // Silences say() while the lines are sorted out, so that bad keys and repeats do not mix
        // with the missing files. files() reports through missingFile(), which does not look at
        // the flag.
        quiet_ = true;
        keep();
        std::optional<std::string> count = value("N=");
        bool trailing = false;
        const int n = count ? ReadNumber(*count, &trailing) : 0;
        quiet_ = false;
        if (n >= 1 && n <= kMaxCursorFrames) files(n);
        return std::move(problems_);
    }

private:
    void say(int line, const std::string& message) {
        if (!quiet_) problems_.push_back({line, message});
    }
    void missingFile(int line, const std::string& message) { problems_.push_back({line, message}); }

    // The lines the compiler keeps, each under its exact key; the others,
    // and the ones no look-up will reach, are named.
    void keep() {
        for (const Line& l : lines_) {
            if (l.text.empty() || l.text[0] == ';') continue;
            const std::string shown = Shown(l.text);
            if (!IsKeyLine(l.text.c_str())) {
                say(l.number, "ignored: \"" + shown + "\" begins with no key (" + kKeyList + ")");
                continue;
            }
            std::string key;
            if (!exactKey(l.text, &key)) {
                say(l.number, "ignored: \"" + shown + "\" is no key as written: keys are in capitals with the '=' "
                                  "right after them, frames in decimal without leading zeros");
                continue;
            }
            auto [it, fresh] = kept_.emplace(key, l);
            if (!fresh) say(l.number, "ignored: " + key + " is given on line " + std::to_string(it->second.number) + " already");
        }
    }

    // The key a kept line gives exactly ("CUR(3)="), false when no look-up
    // of the compiler matches it.
    static bool exactKey(const std::string& text, std::string* key) {
        // A key text ending in '=' is the whole key; the others need a frame number and ")=" after
        // them. "CUR(12)=A.CUR" gives "CUR(12)=", while "CUR(03)=" and "CUR(3) =" fail. Leading
        // zeros must fail because the look-ups build their keys with std::to_string, which writes
        // none.
        for (const ScriptKey& k : kScriptKeys) {
            if (text.compare(0, k.length, k.text) != 0) continue;
            if (k.text[k.length - 1] == '=') return *key = k.text, true;
            size_t i = k.length, digits = i;
            while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
            const bool closed = digits + 1 < text.size() && text[digits] == ')' && text[digits + 1] == '=';
            if (digits == i || (text[i] == '0' && digits > i + 1) || !closed) return false;
            *key = text.substr(0, digits + 2);
            return true;
        }
        return false;
    }

    std::optional<std::string> value(const std::string& key) {
        auto it = kept_.find(key);
        if (it == kept_.end()) return std::nullopt;
        used_.insert(key);
        // The kept line begins with its key, so this is the text after the '='. Nothing after it
        // gives an empty string, which differs from the nullopt of an absent key.
        return it->second.text.substr(key.size());
    }
    int lineOf(const std::string& key) const {
        auto it = kept_.find(key);
        return it == kept_.end() ? 0 : it->second.number;
    }

    int frames() {
        std::optional<std::string> ver = value("VER=");
        if (!ver) say(0, "no VER= line: the compiler refuses the script (VER=01)");
        else if (*ver != "01") say(lineOf("VER="), "VER=" + Shown(*ver) + ": only VER=01 compiles (nothing before or after it)");
        std::optional<std::string> count = value("N=");
        if (!count) {
            say(0, "no N= line: the compiler refuses the script (N=1 to N=360)");
            return 0;
        }
        bool trailing = false;
        const int n = ReadNumber(*count, &trailing);
        if (n < 1 || n > kMaxCursorFrames) {
            say(lineOf("N="), "N=" + Shown(*count) + " reads as " + std::to_string(n) + ": the set has 1 to 360 frames");
            return 0;
        }
        if (trailing) say(lineOf("N="), "N=" + Shown(*count) + " reads as " + std::to_string(n));
        // Frame keys beyond the set are never looked at.
        for (const auto& [key, line] : kept_) {
            const size_t open = key.find('(');
            if (open != std::string::npos && std::stoi(key.substr(open + 1)) >= n)
                say(line.number, "ignored: " + key + " is beyond the set's " + std::to_string(n) +
                                     " frames (0 to " + std::to_string(n - 1) + ")");
        }
        return n;
    }

    void frame(int i, int n) {
        const std::string at = "(" + std::to_string(i) + ")=";
        // Looks up one value, reports what is odd about it and returns it as read, even when it is
        // out of range. An absent key gives its default without a range test.
        auto number = [&](const char* name, int absent, int least, int most, const char* why) {
            const std::string key = std::string(name) + at;
            std::optional<std::string> v = value(key);
            if (!v) return absent;
            bool trailing = false;
            const int x = ReadNumber(*v, &trailing);
            if (trailing) say(lineOf(key), key + Shown(*v) + " reads as " + std::to_string(x));
            if (x < least || x > most) say(lineOf(key), key + std::to_string(x) + ": " + why);
            return x;
        };
        number("DELAY", 1, 1, 32767, "a frame stays DELAY mouse interrupts; below 1 it stays some 65536");
        number("HOT_X", 0, 0, kHotSpotMost, "the hot spot lies in the 16x16 picture, 0 to 15");
        number("HOT_Y", 0, 0, kHotSpotMost, "the hot spot lies in the 16x16 picture, 0 to 15");
        const int next = number("NEXT", 1, -32768, 32767, "");
        if (i + next < 0 || i + next >= n)
            say(lineOf("NEXT" + at), "NEXT" + at + std::to_string(next) + " leads from frame " + std::to_string(i) +
                                         " to frame " + std::to_string(i + next) + ", outside the set's frames 0 to " +
                                         std::to_string(n - 1));
    }

    // The pictures and the comment file, looked for as the compiler does:
    // by the name given, on drive A: (the current folder).
    void files(int n) {
        pc98::dos::HostDrive drive(drive_);
        for (int i = 0; i < n; ++i) {
            const std::string key = "CUR(" + std::to_string(i) + ")=";
            std::optional<std::string> v = value(key);
            char fallback[24];
            // Pads to at least two digits: frame 3 looks for noname03.cur, frame 120 for
            // noname120.cur.
            std::snprintf(fallback, sizeof fallback, "noname%02d.cur", i);
            const std::string name = v ? *v : std::string(fallback);
            std::string host;
            const uint16_t err = drive.resolve(name, false, &host);
            // Keeps file_size from throwing. On failure it returns the largest uintmax_t, so a
            // size that cannot be read is not reported as too short.
            std::error_code ec;
            const std::string where = " (looked for in " + drive_ + ", drive A:, the current folder" +
                                      (v ? "" : "; frame " + std::to_string(i) + " has no CUR line, so this is its default name") + ")";
            if (err) missingFile(v ? lineOf(key) : 0, "picture " + Shown(name) + " of frame " + std::to_string(i) + " is not there" + where);
            else if (std::filesystem::file_size(host, ec) < uintmax_t(kPictureBytes))
                missingFile(v ? lineOf(key) : 0, "picture " + Shown(name) + " of frame " + std::to_string(i) + " is shorter than 256 bytes");
        }
        if (std::optional<std::string> cmt = value("CMT=")) {
            std::string host;
            if (drive.resolve(*cmt, false, &host))
                missingFile(lineOf("CMT="), "comment file " + Shown(*cmt) + " is not there (looked for in " + drive_ + ")");
        }
    }

    std::vector<Line> lines_;
    std::string drive_;
    // Sorted as text, so CUR(10)= comes before CUR(2)= when frames() walks it; CheckScript puts
    // the report into line order.
    std::map<std::string, Line> kept_;
    std::set<std::string> used_;
    std::vector<ScriptProblem> problems_;
    bool quiet_ = false;
};

}  // namespace

std::vector<ScriptProblem> CheckScript(const std::string& script, const std::string& drive) {
    std::vector<ScriptProblem> problems = Checker(script, drive).all();
    std::stable_sort(problems.begin(), problems.end(), [](const ScriptProblem& a, const ScriptProblem& b) {
        return (a.line == 0 ? 1 << 30 : a.line) < (b.line == 0 ? 1 << 30 : b.line);
    });
    return problems;
}

std::vector<ScriptProblem> MissingFiles(const std::string& script, const std::string& drive) {
    return Checker(script, drive).missing();
}

}  // namespace host
