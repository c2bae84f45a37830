// Splitting and joining DOS file names.  Both '\' and '/' separate
// directories.  Shift-JIS double-byte characters are stepped over whole, so
// a second byte 5Ch (as in ソ or 表) is never taken for a separator; a first
// byte without a second one is a character of its own (sjisCharBytes).
#include "rt/rt.h"

namespace rt {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Copies src[0..n) into dst (room bytes with the NUL), cutting before a
// double-byte character that would not fit.
void CopyPart(char* dst, size_t room, const char* src, size_t n) {
    if (!dst) return;
    size_t i = 0;
    while (i < n && i + 1 < room) {
        size_t step = i + 1 < n ? sjisCharBytes(src + i) : 1;
        if (i + step + 1 > room) break;
        for (size_t k = 0; k < step; ++k) dst[i + k] = src[i + k];
        i += step;
    }
    dst[i] = 0;
}

struct Merger {
    char* out;
    size_t len;
    bool cut;
    char last;     // last single-byte character appended (0 after a double-byte one)

    void add(const char* s) {
        for (size_t i = 0; s[i] && !cut;) {
            size_t step = sjisCharBytes(s + i);
            if (len + step + 1 > size_t(kMaxPath)) {
                cut = true;
                break;
            }
            for (size_t k = 0; k < step; ++k) out[len++] = s[i + k];
            last = step == 1 ? s[i] : 0;
            i += step;
        }
        out[len] = 0;
    }
    void add(char c) {
        char s[2] = {c, 0};
        add(s);
    }
};

}  // namespace

int fnsplit(const char* path, char* drive, char* dir, char* name, char* ext) {
    if (drive) *drive = 0;
    if (dir) *dir = 0;
    if (name) *name = 0;
    if (ext) *ext = 0;
    if (!path) return 0;

    int flags = 0;
    const char* p = path;
    if (p[0] && p[1] == ':') {  // ':' is never a second byte
        CopyPart(drive, kMaxDrive, p, 2);
        flags |= kHasDrive;
        p += 2;
    }
    // One pass: the end of the directory part and the last dot after it.
    size_t dirEnd = 0;
    size_t dot = size_t(-1);
    size_t n = 0;
    while (p[n]) {
        if (sjisCharBytes(p + n) == 2) {
            n += 2;
            continue;
        }
        if (IsSeparator(p[n])) {
            dirEnd = n + 1;
            dot = size_t(-1);
        } else if (p[n] == '.') {
            dot = n;
        }
        ++n;
    }
    if (dirEnd > 0) {
        CopyPart(dir, kMaxDir, p, dirEnd);
        flags |= kHasDirectory;
    }
    const char* base = p + dirEnd;
    size_t baseLength = n - dirEnd;
    // "." and ".." are names of directories, not extensions.
    bool dotsOnly = (baseLength == 1 && base[0] == '.') || (baseLength == 2 && base[0] == '.' && base[1] == '.');
    size_t nameLength = baseLength;
    if (dot != size_t(-1) && !dotsOnly) {
        nameLength = dot - dirEnd;
        CopyPart(ext, kMaxExt, p + dot, n - dot);
        flags |= kHasExtension;
    }
    if (nameLength > 0) {
        CopyPart(name, kMaxFile, base, nameLength);
        flags |= kHasFilename;
    }
    return flags;
}

bool fnmerge(char* path, const char* drive, const char* dir, const char* name, const char* ext) {
    if (!path) return false;
    Merger m{path, 0, false, 0};
    path[0] = 0;
    if (drive && *drive) {
        m.add(drive[0]);
        m.add(':');
    }
    if (dir && *dir) {
        m.add(dir);
        if (!IsSeparator(m.last)) m.add('\\');
    }
    if (name) m.add(name);
    if (ext && *ext) {
        if (ext[0] != '.') m.add('.');
        m.add(ext);
    }
    return !m.cut;
}

}  // namespace rt
