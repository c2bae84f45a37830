/*
 * Turns a list of frames into an animated PNG and back. WriteApng builds the file in memory chunk
 * by chunk, with Compressed supplying the pixel data and FitDelay the times, and only then writes
 * it out. ReadApng walks the chunks, gathers compressed data and decodes it into a frame when the
 * next fcTL or the end of the file comes. It understands just the layout WriteApng makes: 8-bit
 * RGBA with unfiltered rows.
 */
#include "host/view/apng.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "host/output/replacing_file.h"

namespace host {
namespace {

const char kSignature[8] = {char(0x89), 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Most significant byte first, as PNG stores its numbers.
void Be32(std::string& s, uint32_t v) {
    for (int i = 3; i >= 0; --i) s.push_back(char(v >> (8 * i)));
}
void Be16(std::string& s, uint16_t v) {
    s.push_back(char(v >> 8));
    s.push_back(char(v));
}
// The caller makes sure that four bytes are there. The cast to uint8_t keeps a byte from 80h up
// from being sign-extended.
uint32_t ReadBe32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | uint8_t(s[at + i]);
    return v;
}
uint16_t ReadBe16(const std::string& s, size_t at) {
    return uint16_t(uint8_t(s[at]) << 8 | uint8_t(s[at + 1]));
}

void Chunk(std::string& out, const char* type, const std::string& data) {
    // The length counts the data alone, while the CRC covers type and data.
    Be32(out, uint32_t(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    Be32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// Filter type 0 on every row, then deflate.
std::string Compressed(const Image& img) {
    std::string raw;
    // One filter byte and four bytes per pixel in each row: 640x400 takes 400 * 2561 = 1024400
    // bytes.
    raw.reserve(size_t(img.height) * (1 + 4 * img.width));
    for (int y = 0; y < img.height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < img.width; ++x) {
            const Rgba& p = img.at(x, y);
            raw.append({char(p.r), char(p.g), char(p.b), char(p.a)});
        }
    }
    // compressBound gives the worst case, so the output fits; compress2 sets size to the real
    // length.
    uLongf size = compressBound(uLong(raw.size()));
    std::string z(size, '\0');
    compress2(reinterpret_cast<Bytef*>(z.data()), &size,
              reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 9);
    z.resize(size);
    return z;
}

bool Inflate(const std::string& z, size_t expected, std::string& raw) {
    raw.assign(expected, '\0');
    uLongf size = uLongf(expected);
    // Data that unpacks to more or fewer bytes than expected fails.
    return uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                      reinterpret_cast<const Bytef*>(z.data()), uLong(z.size())) == Z_OK &&
           size == expected;
}

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// num/den in 16-bit numbers: the same fraction where one exists (a frame of
// delay 0 waits 65536 interrupts), else the nearest with a 16-bit numerator.
void FitDelay(unsigned num, unsigned den, uint16_t& outNum, uint16_t& outDen) {
    if (den == 0) den = 1;
    // Euclid's algorithm leaves the greatest common divisor in a: 65536/56 has 8 and becomes
    // 8192/7.
    unsigned a = num, b = den;
    while (b) {
        const unsigned t = a % b;
        a = b;
        b = t;
    }
    if (a > 1) {
        num /= a;
        den /= a;
    }
    if (num > 0xFFFF || den > 0xFFFF) {
        const unsigned long long big = num > den ? num : den;
        // Scales the larger number to 65535 and the other alike, rounding: 65536/57 becomes
        // 65535/57.
        const unsigned long long n = (num * 0xFFFFull + big / 2) / big;
        const unsigned long long d = (den * 0xFFFFull + big / 2) / big;
        num = unsigned(n);
        den = unsigned(d ? d : 1);
    }
    outNum = uint16_t(num);
    outDen = uint16_t(den);
}

}  // namespace

bool WriteApng(const std::string& path, const std::vector<AnimationFrame>& frames,
               std::string* error, unsigned plays) {
    if (frames.empty()) return Fail(error, path + ": no frames");
    const int w = frames[0].image.width, h = frames[0].image.height;
    std::string out(kSignature, 8), d;
    Be32(d, uint32_t(w));
    Be32(d, uint32_t(h));
    d += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, no interlace
    Chunk(out, "IHDR", d);
    d.clear();
    Be32(d, uint32_t(frames.size()));
    Be32(d, plays);
    Chunk(out, "acTL", d);
    // fcTL and fdAT share one count, IDAT has none: three frames use fcTL 0, fcTL 1, fdAT 2, fcTL
    // 3, fdAT 4.
    uint32_t sequence = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const AnimationFrame& f = frames[i];
        // Nothing has reached the disk yet, so an existing file survives this failure.
        if (f.image.width != w || f.image.height != h)
            return Fail(error, path + ": frames of different sizes");
        d.clear();
        Be32(d, sequence++);
        Be32(d, uint32_t(w));
        Be32(d, uint32_t(h));
        Be32(d, 0);
        Be32(d, 0);
        uint16_t num = 0, den = 0;
        FitDelay(f.delayNum, f.delayDen, num, den);
        Be16(d, num);
        Be16(d, den);
        d.push_back(0);  // dispose: none (the next frame covers all)
        d.push_back(0);  // blend: source
        Chunk(out, "fcTL", d);
        if (i == 0) {
            Chunk(out, "IDAT", Compressed(f.image));
        } else {
            d.clear();
            Be32(d, sequence++);
            Chunk(out, "fdAT", d + Compressed(f.image));
        }
    }
    Chunk(out, "IEND", "");
    return WriteFileReplacing(path, out, error);
}

bool ReadApng(const std::string& path, std::vector<AnimationFrame>& frames, std::string* error,
              unsigned* plays) {
    std::ifstream file(path, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that cannot be opened reads as empty and ends here too.
    if (s.size() < 8 || s.compare(0, 8, std::string(kSignature, 8)) != 0)
        return Fail(error, path + ": not a PNG");
    frames.clear();
    int w = 0, h = 0;
    AnimationFrame current;
    std::string data;
    auto finish = [&]() {
        // The first fcTL comes before any image data, so there is no frame to close yet.
        if (data.empty()) return true;
        std::string raw;
        if (!Inflate(data, size_t(h) * (1 + 4 * size_t(w)), raw)) return false;
        current.image = Image(w, h);
        for (int y = 0; y < h; ++y) {
            if (raw[size_t(y) * (1 + 4 * w)] != 0) return false;  // only what WriteApng writes
            for (int x = 0; x < w; ++x) {
                size_t at = size_t(y) * (1 + 4 * w) + 1 + 4 * size_t(x);
                current.image.at(x, y) = {uint8_t(raw[at]), uint8_t(raw[at + 1]),
                                          uint8_t(raw[at + 2]), uint8_t(raw[at + 3])};
            }
        }
        frames.push_back(current);
        data.clear();
        return true;
    };
    // Twelve bytes surround the data: length, type and CRC.
    for (size_t at = 8; at + 12 <= s.size();) {
        const uint32_t len = ReadBe32(s, at);
        if (at + 12 + len > s.size()) return Fail(error, path + ": truncated");
        const std::string type = s.substr(at + 4, 4), body = s.substr(at + 8, len);
        if (type == "IHDR" && len >= 8) {
            w = int(ReadBe32(body, 0));
            h = int(ReadBe32(body, 4));
            if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return Fail(error, path + ": size");
        } else if (type == "acTL" && len >= 8) {
            if (plays) *plays = ReadBe32(body, 4);
        } else if (type == "fcTL" && len >= 26) {
            // Closes the previous frame while current still holds its delay.
            if (!finish()) return Fail(error, path + ": bad frame data");
            // The delay follows the sequence number, size and offsets, five numbers of four bytes.
            current.delayNum = ReadBe16(body, 20);
            current.delayDen = ReadBe16(body, 22);
        } else if (type == "IDAT") {
            data += body;
        } else if (type == "fdAT" && len >= 4) {
            // Drops the sequence number; the rest continues the zlib stream as IDAT data does.
            data += body.substr(4);
        }
        at += 12 + len;
    }
    // No fcTL follows the last frame, so it is closed here.
    if (!finish()) return Fail(error, path + ": bad frame data");
    return frames.empty() ? Fail(error, path + ": no frames") : true;
}

}  // namespace host
