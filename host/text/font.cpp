/*
 * Loads a bitmap font, plain or gzipped, into a map from character code to glyph, with one byte (0
 * or 1) per pixel, row after row from the top. load reads the whole file into memory and picks the
 * PCF or BDF parser by the first bytes. Both parsers fill the same glyph map, ascent, descent and
 * charset name, so find works alike for either format. In a PCF font the metrics must be read
 * before the bitmaps, and the encodings last, as each step uses the one before.
 */
#include "host/text/font.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace host {
namespace {

// PCF table types and format bits.
constexpr uint32_t kPcfProperties = 1u << 0;
constexpr uint32_t kPcfMetrics = 1u << 2;
constexpr uint32_t kPcfBitmaps = 1u << 3;
constexpr uint32_t kPcfEncodings = 1u << 5;
constexpr uint32_t kPcfByteMsb = 1u << 2;
constexpr uint32_t kPcfBitMsb = 1u << 3;
constexpr uint32_t kPcfCompressedMetrics = 0x100;

// Bounds-checked reads of a table in its own byte order.
class Reader {
public:
    Reader(const std::string& d, size_t at, size_t end) : d_(&d), at_(at), end_(end) {}
    bool ok() const { return ok_; }
    void msb(bool m) { msb_ = m; }
    size_t pos() const { return at_; }
    void seek(size_t p) {
        if (p > end_) ok_ = false;
        at_ = p;
    }
    uint32_t u32() { return uint32_t(take(4)); }
    // The table of contents and the format word of each table are least significant byte first,
    // whatever order the rest of a table uses, so the reader's order is set aside for one read.
    uint32_t lsb32() {
        bool m = msb_;
        msb_ = false;
        uint32_t v = u32();
        msb_ = m;
        return v;
    }
    int16_t i16() { return int16_t(take(2)); }
    uint16_t u16() { return uint16_t(take(2)); }
    uint8_t u8() { return uint8_t(take(1)); }

private:
    // Failure sticks: after one read past the end, later ones return 0 and do not move. Callers
    // can thus read several values and check ok() once.
    uint64_t take(int n) {
        if (!ok_ || at_ + n > end_ || at_ + n > d_->size()) {
            ok_ = false;
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < n; ++i) {
            // Bytes are taken most significant first: 12 34 gives 0x1234 with msb_ set, and 0x3412
            // without it, where the second byte is taken first.
            uint8_t b = uint8_t((*d_)[at_ + (msb_ ? i : n - 1 - i)]);
            v = (v << 8) | b;
        }
        at_ += n;
        return v;
    }
    const std::string* d_;
    size_t at_, end_;
    bool msb_ = false, ok_ = true;
};

// lsb and rsb are the left and right edges of the ink relative to the origin, so the bitmap is rsb
// - lsb wide; width is the advance and may differ.
struct Metric {
    int lsb, rsb, width, ascent, descent;
};

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

}  // namespace

bool ReadMaybeGzipped(const std::string& path, std::string& data, std::string* error) {
    gzFile f = gzopen(path.c_str(), "rb");  // reads plain files unchanged
    if (!f) return Fail(error, path + ": cannot open");
    data.clear();
    char buffer[65536];
    int n;
    while ((n = gzread(f, buffer, sizeof buffer)) > 0) data.append(buffer, size_t(n));
    // gzread returns 0 at the end of the data and a negative number on an error, so the last value
    // tells the two apart.
    bool ok = n == 0;
    gzclose(f);
    return ok ? true : Fail(error, path + ": cannot read");
}

bool BitmapFont::load(const std::string& path, std::string* error) {
    std::string data;
    if (!ReadMaybeGzipped(path, data, error)) return false;
    glyphs_.clear();
    bool ok = data.compare(0, 4, "\1fcp") == 0 ? parsePcf(data, error)
              : data.compare(0, 9, "STARTFONT") == 0
                  ? parseBdf(data, error)
                  : Fail(error, path + ": neither a PCF nor a BDF font");
    if (!ok && error) *error = path + ": " + *error;
    if (ok && ascent_ == 0 && descent_ == 0)  // no properties: take the glyphs' extent
        for (const auto& [code, g] : glyphs_) {
            // The baseline lies ascent rows below the glyph's top, and the rest is descent: a
            // height of 16 with ascent 14 gives 2. The largest of each over all glyphs is kept.
            ascent_ = g.ascent > ascent_ ? g.ascent : ascent_;
            descent_ = g.height - g.ascent > descent_ ? g.height - g.ascent : descent_;
        }
    return ok;
}

const Glyph* BitmapFont::find(uint32_t encoding) const {
    auto it = glyphs_.find(encoding);
    return it == glyphs_.end() ? nullptr : &it->second;
}

bool BitmapFont::parsePcf(const std::string& d, std::string* error) {
    struct Table {
        uint32_t type, format, size, offset;
    };
    Reader head(d, 4, d.size());
    uint32_t count = head.lsb32();
    if (!head.ok() || count > 64) return Fail(error, "bad PCF table of contents");
    std::vector<Table> tables;
    // A braced list is evaluated from left to right, so the four reads land in type, format, size
    // and offset in file order.
    for (uint32_t i = 0; i < count; ++i)
        tables.push_back({head.lsb32(), head.lsb32(), head.lsb32(), head.lsb32()});
    if (!head.ok()) return Fail(error, "bad PCF table of contents");
    // Finds the first table of a type that lies wholly inside the file and points r at it, limited
    // to that table. The format word is read first because it decides the byte order of what
    // follows. When no table fits, r and format stay as they were.
    auto open = [&](uint32_t type, Reader& r, uint32_t& format) {
        for (const Table& t : tables)
            if (t.type == type && size_t(t.offset) + t.size <= d.size()) {
                r = Reader(d, t.offset, size_t(t.offset) + t.size);
                format = r.lsb32();
                r.msb((format & kPcfByteMsb) != 0);
                return true;
            }
        return false;
    };

    Reader r(d, 0, 0);
    uint32_t format = 0;
    if (open(kPcfProperties, r, format)) {
        uint32_t n = r.u32();
        struct Prop {
            uint32_t name;
            bool isString;
            uint32_t value;
        };
        std::vector<Prop> props;
        for (uint32_t i = 0; i < n && r.ok() && i < 4096; ++i) {
            uint32_t name = r.u32();
            bool isString = r.u8() != 0;
            props.push_back({name, isString, r.u32()});
        }
        // Each property takes 9 bytes, so n of them end n mod 4 bytes past a 4-byte boundary. For
        // n = 5 that is 45 bytes, and 3 more are skipped to reach 48.
        if (n & 3) r.seek(r.pos() + 4 - (n & 3));
        uint32_t stringSize = r.u32();
        size_t strings = r.pos();
        // Offsets count from the start of the string block, and each string runs to its NUL byte.
        // An offset outside the block gives an empty string, which matches no property name.
        auto text = [&](uint32_t off) {
            return off < stringSize && strings + off < d.size() ? std::string(d.c_str() + strings + off)
                                                                : std::string();
        };
        // Properties are optional: if this table cannot be read, it is passed over and loading
        // goes on.
        if (r.ok())
            for (const Prop& p : props) {
                std::string name = text(p.name);
                if (name == "FONT_ASCENT" && !p.isString) ascent_ = int(p.value);
                if (name == "FONT_DESCENT" && !p.isString) descent_ = int(p.value);
                if (name == "CHARSET_REGISTRY" && p.isString) charset_ = text(p.value);
            }
    }

    std::vector<Metric> metrics;
    if (!open(kPcfMetrics, r, format)) return Fail(error, "no PCF metrics");
    if (format & kPcfCompressedMetrics) {
        uint16_t n = r.u16();
        for (uint16_t i = 0; i < n && r.ok(); ++i) {
            int v[5];
            // Compressed metrics are bytes with 0x80 added: 0x85 means 5 and 0x7E means -2.
            for (int& x : v) x = int(r.u8()) - 0x80;
            metrics.push_back({v[0], v[1], v[2], v[3], v[4]});
        }
    } else {
        uint32_t n = r.u32();
        for (uint32_t i = 0; i < n && r.ok(); ++i) {
            // The sixth number, the attributes, is read only to reach the next metric and is not
            // kept.
            int v[6];
            for (int& x : v) x = r.i16();
            metrics.push_back({v[0], v[1], v[2], v[3], v[4]});
        }
    }
    if (!r.ok()) return Fail(error, "bad PCF metrics");

    if (!open(kPcfBitmaps, r, format)) return Fail(error, "no PCF bitmaps");
    uint32_t glyphCount = r.u32();
    // Metrics and bitmap offsets are matched by index alone, so the counts must be equal.
    if (glyphCount != metrics.size()) return Fail(error, "PCF bitmaps and metrics disagree");
    std::vector<uint32_t> offsets(glyphCount);
    for (uint32_t& o : offsets) o = r.u32();
    // The table gives the total bitmap size for each of the four row paddings; only the one chosen
    // by the low format bits applies to the data here.
    uint32_t sizes[4];
    for (uint32_t& s : sizes) s = r.u32();
    const size_t bitmapStart = r.pos();
    // Rows are padded to a multiple of pad bytes, and unit is the number of bytes in a scan unit;
    // two format bits each select 1, 2, 4 or 8.
    const int pad = 1 << (format & 3);
    const int unit = 1 << ((format >> 4) & 3);
    const bool bitMsb = (format & kPcfBitMsb) != 0, byteMsb = (format & kPcfByteMsb) != 0;
    if (!r.ok() || bitmapStart + sizes[format & 3] > d.size())
        return Fail(error, "bad PCF bitmaps");

    std::vector<Glyph> glyphs(glyphCount);
    for (uint32_t i = 0; i < glyphCount; ++i) {
        const Metric& m = metrics[i];
        Glyph& g = glyphs[i];
        g.width = m.rsb - m.lsb;
        g.height = m.ascent + m.descent;
        if (g.width < 0 || g.height < 0 || g.width > 256 || g.height > 256)
            return Fail(error, "bad PCF glyph size");
        g.left = m.lsb;
        g.ascent = m.ascent;
        g.bits.assign(size_t(g.width) * g.height, 0);
        // Whole bytes for the pixels, rounded up to the padding: a width of 9 needs 2 bytes, and
        // with pad 4 the stride is 4.
        const int stride = ((g.width + 7) / 8 + pad - 1) / pad * pad;
        const size_t base = bitmapStart + offsets[i];
        if (base + size_t(stride) * g.height > d.size()) return Fail(error, "bad PCF glyph");
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                int byte = x / 8;
                // When byte and bit order differ, the bytes of a unit lie in reverse: with unit 4,
                // byte 5 is found at 4 + (3 - 1) = 6.
                if (byteMsb != bitMsb && unit > 1)  // bytes swapped inside each scan unit
                    byte = byte / unit * unit + (unit - 1 - byte % unit);
                uint8_t b = uint8_t(d[base + size_t(y) * stride + byte]);
                // The leftmost pixel is the top bit or the bottom one, by the bit order: x = 10 is
                // bit 5 or bit 2 of byte 1.
                int bit = bitMsb ? 7 - x % 8 : x % 8;
                g.bits[size_t(y) * g.width + x] = (b >> bit) & 1;
            }
    }

    if (!open(kPcfEncodings, r, format)) return Fail(error, "no PCF encodings");
    int min2 = r.i16(), max2 = r.i16(), min1 = r.i16(), max1 = r.i16();
    r.i16();  // default character
    if (!r.ok() || min2 > max2 || min1 > max1 || max2 > 255 || max1 > 255)
        return Fail(error, "bad PCF encodings");
    // Indices are stored with the second byte running fastest, and the two bytes form the key:
    // 0x30 and 0x21 give 0x3021. Every index must be read, even an unused one, to stay in place.
    for (int b1 = min1; b1 <= max1; ++b1)
        for (int b2 = min2; b2 <= max2; ++b2) {
            uint16_t index = r.u16();
            if (!r.ok()) return Fail(error, "bad PCF encodings");
            // 0xFFFF marks a code without a glyph; such codes stay out of the map, so find returns
            // null for them.
            if (index != 0xFFFF && index < glyphCount)
                glyphs_[uint32_t(b1 << 8 | b2)] = glyphs[index];
        }
    return true;
}

bool BitmapFont::parseBdf(const std::string& d, std::string* error) {
    std::istringstream in(d);
    std::string line;
    // The glyph is gathered here line by line from STARTCHAR and stored at ENDCHAR. row is -1
    // outside a bitmap, which keeps other lines from being taken as pixels.
    Glyph g;
    long encoding = -1;
    int row = -1;
    while (std::getline(in, line)) {
        std::istringstream w(line);
        std::string key;
        w >> key;
        if (key == "FONT_ASCENT") w >> ascent_;
        else if (key == "FONT_DESCENT") w >> descent_;
        else if (key == "CHARSET_REGISTRY") {
            w >> charset_;
            // The value is written in quotes, which are not part of the name.
            if (charset_.size() >= 2 && charset_.front() == '"')
                charset_ = charset_.substr(1, charset_.size() - 2);
        } else if (key == "STARTCHAR") {
            g = Glyph{};
            encoding = -1;
            row = -1;
        } else if (key == "ENCODING") w >> encoding;
        else if (key == "BBX") {
            int yoff = 0;
            w >> g.width >> g.height >> g.left >> yoff;
            if (!w || g.width < 0 || g.height < 0 || g.width > 256 || g.height > 256)
                return Fail(error, "bad BDF BBX");
            // yoff is the box's bottom edge relative to the baseline: height 16 and yoff -2 give
            // an ascent of 14.
            g.ascent = g.height + yoff;
            g.bits.assign(size_t(g.width) * g.height, 0);
        } else if (key == "BITMAP") row = 0;
        else if (key == "ENDCHAR") {
            // Glyphs without a code have a negative encoding and are left out; a repeated code
            // replaces the earlier glyph.
            if (encoding >= 0 && encoding <= 0xFFFF) glyphs_[uint32_t(encoding)] = g;
            row = -1;
        } else if (row >= 0 && row < g.height) {
            for (int x = 0; x < g.width; ++x) {
                size_t digit = size_t(x / 4);
                // A line with too few digits leaves the rest of its row blank.
                if (digit >= key.size()) break;
                int v = int(std::strtol(key.substr(digit, 1).c_str(), nullptr, 16));
                // Each hex digit holds four pixels, the leftmost in its high bit: x = 5 is bit 2
                // of the second digit.
                g.bits[size_t(row) * g.width + x] = (v >> (3 - x % 4)) & 1;
            }
            ++row;
        }
    }
    return glyphs_.empty() ? Fail(error, "no glyphs in the BDF font") : true;
}

}  // namespace host
