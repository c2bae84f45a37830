// nzmview: shows cursor sets and pictures as host pictures, without the
// machine, and turns small PNG pictures into cursor picture files.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "host/output/standard_output.h"
#include "host/view/cursor_view.h"

namespace {

// Mouse interrupts a second of the driver as it starts (interrupt rate 1).
constexpr int kDriverStartRate = 60;

void Usage(std::ostream& o) {
    o << "usage: nzmview SET.NZM [-o PREFIX] [--rate HZ] [--scale N]\n"
         "         writes PREFIX-sheet.png (every frame with its hot spot, delay and next)\n"
         "         and PREFIX-anim.png (an animated PNG at HZ mouse interrupts a second,\n"
         "         default 60, the rate the driver starts with); PREFIX defaults to the set's name without extension\n"
         "       nzmview --to-cur PICTURE.png PICTURE.CUR   (16x16, PC-98 default colours)\n"
         "       nzmview --to-png PICTURE.CUR PICTURE.png\n";
}

// Parses the whole of `v` as decimal and ends the program with status 2 on a bad value, so callers
// get back only numbers from lo to hi.
int Number(const char* v, int lo, int hi, const char* what) {
    char* end = nullptr;
    long n = std::strtol(v, &end, 10);
    // An empty string fails on *v, trailing text such as "60x" on *end, and a number too big for
    // long is clamped by strtol and fails the range check.
    if (!*v || *end || n < lo || n > hi) {
        std::cerr << "nzmview: bad " << what << " '" << v << "' (" << lo << "-" << hi << ")\n";
        std::exit(2);
    }
    return int(n);
}

// Returns the exit status: 0 when done, 1 when reading or writing fails, 2 for a bad command line.
// The two conversions are taken only with exactly two paths after them; with any other count they
// reach the option loop and end as unknown options.
int Run(int argc, char** argv) {
    std::string error;
    const host::Palette palette = host::DefaultPalette();
    if (argc == 4 && std::strcmp(argv[1], "--to-cur") == 0) {
        std::string note;
        if (!host::PngToCursorPicture(argv[2], argv[3], palette, &error, &note)) {
            std::cerr << "nzmview: " << error << '\n';
            return 1;
        }
        // Replaced colours are only reported: the picture has been converted, so the status stays
        // 0.
        if (!note.empty()) std::cerr << "nzmview: " << argv[2] << ": " << note << '\n';
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--to-png") == 0) {
        host::ViewFrame frame;
        if (!host::ReadCursorPicture(argv[2], frame, &error) ||
            !host::WriteIndexedPng(argv[3], host::PictureToIndexed(frame, palette), &error)) {
            std::cerr << "nzmview: " << error << '\n';
            return 1;
        }
        return 0;
    }

    std::string set, prefix;
    int rate = kDriverStartRate, scale = 8;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves `i` on to the option's value, so the loop does not read it again as an option or a
        // set. The value may itself begin with a dash.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::cerr << "nzmview: " << a << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "-o") prefix = value();
        else if (a == "--rate") rate = Number(value(), 1, 1000, "rate");
        else if (a == "--scale") scale = Number(value(), 1, 32, "scale");
        else if (a == "-h" || a == "--help") {
            Usage(std::cout);
            return 0;
        } else if (a[0] == '-') {
            std::cerr << "nzmview: unknown option '" << a << "'\n";
            Usage(std::cerr);
            return 2;
        } else if (!set.empty()) {
            std::cerr << "nzmview: one set at a time ('" << set << "' and '" << a << "')\n";
            Usage(std::cerr);
            return 2;
        } else set = a;
    }
    if (set.empty()) {
        Usage(std::cerr);
        return 2;
    }
    if (prefix.empty()) {
        size_t dot = set.find_last_of('.'), slash = set.find_last_of('/');
        // A dot counts only after the last slash: "sets/a.nzm" gives "sets/a", while "sets.d/a"
        // stays whole.
        prefix = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                     ? set.substr(0, dot)
                     : set;
    }
    std::vector<host::ViewFrame> frames;
    if (!host::ReadCursorSet(set, frames, &error)) {
        std::cerr << "nzmview: " << error << '\n';
        return 1;
    }
    std::string warning;
    const std::string sheet = prefix + "-sheet.png", anim = prefix + "-anim.png";
    unsigned plays = 0;
    // The animation is drawn at half the sheet's scale, 4 for the default 8, but at least 1, since
    // 1 / 2 would give 0.
    const std::vector<host::AnimationFrame> played =
        host::PlaySet(frames, palette, rate, scale / 2 ? scale / 2 : 1, &warning, &plays);
    // The sheet is written first; if that fails the animation is not tried, and if the animation
    // fails the sheet is already written.
    if (!host::WritePng(sheet, host::FrameSheet(frames, palette, scale), false, &error) ||
        !host::WriteApng(anim, played, &error, plays)) {
        std::cerr << "nzmview: " << error << '\n';
        return 1;
    }
    // A warning about how the frames follow one another leaves the status at 0, as both pictures
    // exist by now.
    if (!warning.empty()) std::cerr << "nzmview: " << warning << '\n';
    std::cout << frames.size() << (frames.size() == 1 ? " frame: " : " frames: ") << sheet << ", " << anim << '\n';
    return 0;
}

}  // namespace

// Run finishes before the wrapper is entered, as its status is an argument; the exits inside
// option parsing never get here.
int main(int argc, char** argv) { return host::WithStandardOutputChecked("nzmview", Run(argc, argv)); }
