/*
 * Cursor pictures from set files, raw 256-byte files or PNG images all become a ViewFrame, a 16x16
 * grid of colour numbers 0 to 15 or kClear, and every output starts from that grid. A set can be
 * laid out as a labelled sheet or played as an animation that follows each frame's step to the
 * next; a single picture can be written raw or as an indexed image. Palettes are passed in by the
 * caller, so the grid holds no real colours. Failures return false with a reason, while changes
 * made to fit the data go into a separate note or warning.
 */
#include "host/view/cursor_view.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <fstream>
#include <iterator>

#include "common/cursor_frame.h"
#include "host/output/replacing_file.h"
#include "host/image/screen.h"
#include "host/view/pixel_font.h"
#include "platform/machine/machine.h"

namespace host {
namespace {

constexpr int kSide = 16;
constexpr size_t kHeaderBytes = 32;
constexpr size_t kTableBytes = 8;
constexpr const char kMagic[] = "NZMC01  ";

// Returns false so that a caller can report and leave in one statement; a null `error` just loses
// the text.
bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

bool ReadFile(const std::string& path, std::string& data, std::string* error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return Fail(error, path + ": " + std::strerror(errno));
    data.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

ViewFrame FromRecord(const CursorFrame& rec) {
    ViewFrame f;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // Each row takes two bytes, leftmost pixel in the top bit: x 10, y 3 is byte 7, bit
            // 20h.
            const int byte = 2 * y + x / 8, bit = 0x80 >> (x % 8);
            // A set mask bit means transparent and wins over whatever the colour planes hold
            // there. kClear has to stay outside 0 to 15, or it could not be told from a colour.
            if (rec.image.mask[byte] & bit) {
                f.pixel[y][x] = kClear;
                continue;
            }
            // Plane p supplies bit p of the colour number, so a pixel set in planes 0 and 2 is
            // colour 5.
            int c = 0;
            for (int p = 0; p < 4; ++p)
                if (rec.image.colour[p][byte] & bit) c |= 1 << p;
            f.pixel[y][x] = uint8_t(c);
        }
    f.delay = rec.delay.get();
    f.hotX = rec.hotX.get();
    f.hotY = rec.hotY.get();
    f.next = rec.next.get();
    return f;
}

// `cell` is a divisor and must be at least 1.
Rgba Checker(int x, int y, int cell) {
    return ((x / cell + y / cell) & 1) ? Rgba{204, 204, 204, 255} : Rgba{255, 255, 255, 255};
}

}  // namespace

Palette DefaultPalette() {
    // The colours are read from a newly built machine, so they are its start palette and not that
    // of a running program.
    pc98::Machine machine;
    Palette p;
    for (int i = 0; i < 16; ++i) p[size_t(i)] = SixteenColourEntry(machine, i);
    return p;
}

bool ReadCursorSet(const std::string& path, std::vector<ViewFrame>& frames, std::string* error) {
    std::string d;
    if (!ReadFile(path, d, error)) return false;
    if (d.size() < kHeaderBytes || d.compare(0, 8, kMagic) != 0)
        return Fail(error, path + ": not a cursor-set file (no NZMC01 header)");
    // The search starts after the fixed header, so a 1Ah byte inside the header is not taken for
    // the comment's end.
    const size_t end = d.find(char(0x1A), kHeaderBytes);
    if (end == std::string::npos) return Fail(error, path + ": the comment has no end (1Ah)");
    const size_t table = end + 1;
    if (d.size() < table + kTableBytes) return Fail(error, path + ": no frame table");
    const uint8_t* t = reinterpret_cast<const uint8_t*>(d.data() + table);
    // Bytes 4 and 5 hold the record size, low byte first. It must equal the struct's size, because
    // the records are copied straight into it below.
    if (t[0] || t[1] || t[2] || t[6] || t[7] || (t[4] | t[5] << 8) != sizeof(CursorFrame))
        return Fail(error, path + ": an unsupported frame table");
    // The number of records comes from the file's length, as the table's byte 3 holds just the low
    // eight bits of it: 300 records would go with 44. The division drops a tail shorter than one
    // record.
    const size_t records = (d.size() - table - kTableBytes) / sizeof(CursorFrame);
    if (records == 0 || records > size_t(kMaxCursorFrames) || (records & 0xFF) != t[3])
        return Fail(error, path + ": the frame count does not match the records");
    // The caller's list is emptied only after the checks have passed, so a refused file leaves it
    // as it was.
    frames.clear();
    for (size_t i = 0; i < records; ++i) {
        CursorFrame rec;
        // Copied out because a record in the string may lie at an address unsuited to the struct.
        std::memcpy(&rec, d.data() + table + kTableBytes + i * sizeof rec, sizeof rec);
        frames.push_back(FromRecord(rec));
    }
    return true;
}

bool ReadCursorPicture(const std::string& path, ViewFrame& frame, std::string* error) {
    std::string d;
    if (!ReadFile(path, d, error)) return false;
    if (d.size() < 256) return Fail(error, path + ": a cursor picture has 256 bytes");
    // The file runs column by column, top to bottom: the pixel at x 2, y 5 is byte 37.
    // WriteCursorPicture must keep the same order. Only pixels are filled in; the frame's hot
    // spot, delay and step keep the values the caller gave them.
    for (int x = 0; x < kSide; ++x)
        for (int y = 0; y < kSide; ++y) {
            const uint8_t v = uint8_t(d[size_t(kSide * x + y)]);
            // kClear is tested before masking, which would otherwise turn it into an ordinary
            // colour; other values keep their low four bits.
            frame.pixel[y][x] = v == kClear ? kClear : uint8_t(v & 0x0F);
        }
    return true;
}

bool WriteCursorPicture(const std::string& path, const ViewFrame& frame, std::string* error) {
    char bytes[256];
    for (int x = 0; x < kSide; ++x)
        for (int y = 0; y < kSide; ++y) bytes[kSide * x + y] = char(frame.pixel[y][x]);
    return WriteFileReplacing(path, std::string(bytes, sizeof bytes), error);
}

Image FrameSheet(const std::vector<ViewFrame>& frames, const Palette& palette, int scale) {
    const int label = 2;                      // label pixel size
    const int lineHeight = (kPixelFontHeight + 2) * label;
    const int margin = 8;
    const int cellW = kSide * scale + 2 * margin;
    // The three extra lines are for the number, delay and step labels drawn under each picture;
    // adding a label means adding a line here.
    const int cellH = kSide * scale + 2 * margin + 3 * lineHeight;
    // Ten frames give 8 columns and (10 + 7) / 8 = 2 rows. The inner test avoids dividing by zero
    // when there are no frames.
    const int columns = frames.size() < 8 ? int(frames.size()) : 8;
    const int rows = (int(frames.size()) + columns - 1) / (columns ? columns : 1);
    Image sheet(columns * cellW, rows * cellH, Rgba{64, 64, 64, 255});
    // The hot spot's outline takes turns of red and white, so that it shows
    // on a red picture and on a white one alike.
    const Rgba hot{255, 0, 0, 255}, hotToo{255, 255, 255, 255}, ink{255, 255, 255, 255};
    for (size_t i = 0; i < frames.size(); ++i) {
        const ViewFrame& f = frames[i];
        const int left = int(i % 8) * cellW + margin, top = int(i / 8) * cellH + margin;
        for (int y = 0; y < kSide * scale; ++y)
            for (int x = 0; x < kSide * scale; ++x) {
                const uint8_t v = f.pixel[y / scale][x / scale];
                sheet.at(left + x, top + y) =
                    v == kClear ? Checker(x, y, scale > 1 ? scale / 2 : 1) : palette[v & 15];
            }
        // The hot spot: an outline around its pixel, or a mark on the edge it
        // lies beyond.
        const int hx = f.hotX < 0 ? -1 : f.hotX > 15 ? 16 : f.hotX;
        const int hy = f.hotY < 0 ? -1 : f.hotY > 15 ? 16 : f.hotY;
        // Starting at -1 and ending at `scale` closes the outline's corners. The colour changes
        // every two steps: k -1 and 0 are red, 1 and 2 white.
        for (int k = -1; k <= scale; ++k) {
            const int x0 = left + hx * scale, y0 = top + hy * scale;
            const int pts[4][2] = {{x0 + k, y0 - 1}, {x0 + k, y0 + scale}, {x0 - 1, y0 + k},
                                   {x0 + scale, y0 + k}};
            // At larger scales an outline beyond the edge is wider than the margin, so points off
            // the sheet are skipped.
            for (const auto& p : pts)
                if (p[0] >= 0 && p[1] >= 0 && p[0] < sheet.width && p[1] < sheet.height)
                    sheet.at(p[0], p[1]) = ((k + 1) / 2) % 2 ? hotToo : hot;
        }
        const int textTop = top + kSide * scale + margin;
        DrawLabel(sheet, left, textTop, "#" + std::to_string(i), label, ink);
        DrawLabel(sheet, left, textTop + lineHeight, "DELAY " + std::to_string(f.delay), label, ink);
        DrawLabel(sheet, left, textTop + 2 * lineHeight, "NEXT " + std::to_string(f.next), label,
                  ink);
    }
    return sheet;
}

// Works in three stages: follow the steps from frame 0 to find the order and the loop, draw each
// visited frame once on a common canvas, then repeat the loop if it does not start at the first
// frame. Frames the steps never reach are left out.
std::vector<AnimationFrame> PlaySet(const std::vector<ViewFrame>& frames, const Palette& palette,
                                    int rateHz, int scale, std::string* warning,
                                    unsigned* plays) {
    std::vector<AnimationFrame> out;
    if (plays) *plays = 0;
    if (frames.empty()) return out;
    // The order the driver goes through, and where it comes round.
    std::vector<int> order;
    // Holds -1 until a frame is visited. Each turn marks a new frame or ends the walk, so it takes
    // at most as many turns as there are frames.
    std::vector<int> placeInOrder(frames.size(), -1);
    int loopFrom = -1;  // place in `order` that the last step returns to
    std::string outside;
    for (int i = 0;;) {
        placeInOrder[size_t(i)] = int(order.size());
        order.push_back(i);
        // The step is relative. With steps 1, 1, -1 the order is 0, 1, 2, and frame 2 returns to
        // frame 1, so loopFrom is 1. A step of 0 makes a loop of that single frame.
        const int next = i + frames[size_t(i)].next;
        if (next < 0 || next >= int(frames.size())) {
            outside = "frame " + std::to_string(i) + " steps to " + std::to_string(next) +
                      ", outside the set";
            break;
        }
        if (placeInOrder[size_t(next)] >= 0) {
            loopFrom = placeInOrder[size_t(next)];
            break;
        }
        i = next;
    }
    auto note = [warning](const std::string& what) {
        if (warning) *warning += (warning->empty() ? "" : "; ") + what;
    };
    // One canvas that holds every frame placed by its hot spot, unless hot
    // spots lie so far apart that the canvas would be mostly empty (a 16-bit
    // hot spot can put a picture 32767 pixels away).
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    // Cleared once here because note() appends; clearing later would lose the message about
    // leaving the set.
    if (warning) warning->clear();
    if (!outside.empty()) note(outside);
    bool first = true;
    for (int i : order) {
        const ViewFrame& f = frames[size_t(i)];
        // Coordinates are taken from the hot spot, which lies at 0: a hot spot at 5 puts the
        // picture from -5 up to 11.
        const int l = -f.hotX, t = -f.hotY;
        if (first || l < minX) minX = l;
        if (first || t < minY) minY = t;
        if (first || l + kSide > maxX) maxX = l + kSide;
        if (first || t + kSide > maxY) maxY = t + kSide;
        first = false;
    }
    constexpr int kWidestCanvas = 64;
    const bool placed = maxX - minX <= kWidestCanvas && maxY - minY <= kWidestCanvas;
    if (!placed) {
        minX = minY = 0;
        maxX = maxY = kSide;
        note("hot spots too far apart to place the frames by them; each shown at its own corner");
    }
    std::vector<AnimationFrame> pictures;
    for (int i : order) {
        const ViewFrame& f = frames[size_t(i)];
        AnimationFrame a;
        a.image = Image((maxX - minX) * scale, (maxY - minY) * scale, Rgba{0, 0, 0, 0});
        // With hot spots at 0 and 4, minX is -4, so the first picture starts 4 cursor pixels in
        // and the second at the left edge; both hot spots then meet.
        const int ox = placed ? (-f.hotX - minX) * scale : 0;
        const int oy = placed ? (-f.hotY - minY) * scale : 0;
        for (int y = 0; y < kSide * scale; ++y)
            for (int x = 0; x < kSide * scale; ++x) {
                const uint8_t v = f.pixel[y / scale][x / scale];
                if (v != kClear) a.image.at(ox + x, oy + y) = palette[v & 15];
            }
        // A frame stays `delay` interrupts; 0 or less wraps round 65536.
        const unsigned ticks = f.delay > 0 ? unsigned(f.delay) : unsigned(65536 + f.delay);
        a.delayNum = ticks;
        // The delay in seconds is ticks over `rateHz`, which must be positive.
        a.delayDen = unsigned(rateHz);
        pictures.push_back(std::move(a));
    }
    // `*plays` is still 0 here, so the file repeats for ever without any frames being copied.
    if (loopFrom == 0) return pictures;  // the file's own loop is the driver's
    // From here on the file plays once, either because the steps leave the set or because the loop
    // is written out below.
    if (plays) *plays = 1;
    if (loopFrom < 0) return pictures;
    // A file loops as a whole, so the loop after the first frames is written
    // out round after round.
    const size_t loopFrames = pictures.size() - size_t(loopFrom);
    // Each frame counts at least one tick, so the sum is never 0 and can serve as the divisor
    // below.
    unsigned long long loopTicks = 0;
    for (size_t k = size_t(loopFrom); k < pictures.size(); ++k) loopTicks += pictures[k].delayNum;
    // Some ten seconds of it, at least three rounds, within a memory budget.
    constexpr unsigned long long kSeconds = 10;
    constexpr size_t kMostPixels = size_t(1) << 24;
    // Rounded up: at 60 Hz a loop of 90 ticks needs (600 + 89) / 90 = 7 rounds.
    size_t rounds = size_t((kSeconds * unsigned(rateHz) + loopTicks - 1) / loopTicks);
    if (rounds < 3) rounds = 3;
    const size_t roundPixels = loopFrames * pictures[0].image.pixels.size();
    // The budget overrides the minimum of three, but one round is always kept. Ten loop frames of
    // 512x512 make 2621440 pixels a round, so at most 6 rounds fit. The frames before the loop are
    // not counted.
    if (rounds * roundPixels > kMostPixels)
        rounds = roundPixels < kMostPixels ? kMostPixels / roundPixels : 1;
    out.assign(pictures.begin(), pictures.begin() + loopFrom);
    for (size_t r = 0; r < rounds; ++r)
        out.insert(out.end(), pictures.begin() + loopFrom, pictures.end());
    note(std::to_string(loopFrom) + (loopFrom == 1 ? " frame shows" : " frames show") +
         " once, then the loop from frame " + std::to_string(order[size_t(loopFrom)]) +
         " (written " + std::to_string(rounds) + " times)");
    return out;
}

IndexedImage PictureToIndexed(const ViewFrame& frame, const Palette& palette) {
    IndexedImage img;
    img.width = img.height = kSide;
    img.palette.assign(palette.begin(), palette.end());
    // Entry 16, after the sixteen colours, is the transparent one that kClear pixels point to.
    img.palette.push_back(Rgba{0, 0, 0, 0});
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const uint8_t v = frame.pixel[y][x];
            img.index.push_back(v == kClear ? 16 : uint8_t(v & 15));
        }
    return img;
}

// Has the form ReadPng takes for its size check, so a PNG of the wrong size is refused there;
// ImageToPicture calls it again for images from elsewhere.
bool PictureSizeOk(int width, int height, std::string* error) {
    if (width == kSide && height == kSide) return true;
    return Fail(error, "a cursor picture is 16x16 pixels, this one is " + std::to_string(width) + "x" +
                           std::to_string(height));
}

bool PngToCursorPicture(const std::string& png, const std::string& cur, const Palette& palette,
                        std::string* error, std::string* note) {
    Image image;
    ViewFrame frame;
    // The steps stop at the first failure, so `cur` is written only after the PNG has been read
    // and converted.
    return ReadPng(png, image, error, PictureSizeOk) && ImageToPicture(image, palette, frame, error, note) &&
           WriteCursorPicture(cur, frame, error);
}

namespace {

std::string Hex(const Rgba& c) {
    // Just fits the sign, six hex digits and the closing zero.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c.r, c.g, c.b);
    return text;
}

}  // namespace

// Matches each opaque pixel to the palette entry with the smallest squared RGB distance, and
// records the colours that had no exact match for the note.
bool ImageToPicture(const Image& image, const Palette& palette, ViewFrame& frame,
                    std::string* error, std::string* note) {
    if (!PictureSizeOk(image.width, image.height, error)) return false;
    // Colours that are none of the palette's, each with the one it became.
    std::map<uint32_t, int> changed;
    int changedPixels = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const Rgba p = image.at(x, y);
            // Transparency is all or nothing: alpha below 128 is clear, and from 128 up the pixel
            // counts as solid with its alpha ignored.
            if (p.a < 128) {
                frame.pixel[y][x] = kClear;
                continue;
            }
            // The start value lies above the largest possible distance, 3 * 255 * 255 = 195075, so
            // some entry is always chosen. On a tie the lower colour number wins.
            int best = 0, bestDistance = 1 << 30;
            for (int i = 0; i < 16; ++i) {
                const Rgba& c = palette[size_t(i)];
                const int dr = p.r - c.r, dg = p.g - c.g, db = p.b - c.b;
                const int distance = dr * dr + dg * dg + db * db;
                if (distance < bestDistance) {
                    best = i;
                    bestDistance = distance;
                }
            }
            frame.pixel[y][x] = uint8_t(best);
            if (bestDistance != 0) {
                changed[uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b] = best;
                ++changedPixels;
            }
        }
    if (note) {
        // Emptied even when nothing changed, so an empty note means each solid pixel matched the
        // palette exactly.
        note->clear();
        if (!changed.empty()) {
            *note = std::to_string(changedPixels) + (changedPixels == 1 ? " pixel" : " pixels") +
                    " of a colour the PC-98 start palette has not got became the nearest one:";
            int shown = 0;
            for (const auto& [rgb, index] : changed) {
                // At most eight colours are listed. With nine, the eighth goes without a comma and
                // the ninth turn adds the dots and ends the loop.
                if (shown++ == 8) {
                    *note += " ...";
                    break;
                }
                const Rgba from{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255};
                *note += " " + Hex(from) + " as colour " + std::to_string(index) + " " + Hex(palette[size_t(index)]);
                if (shown < int(changed.size()) && shown < 8) *note += ",";
            }
        }
    }
    return true;
}

}  // namespace host
