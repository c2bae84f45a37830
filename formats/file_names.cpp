#include "formats/file_names.h"

#include "rt/rt.h"

bool AddDefaultExtension(const char* path, const char* ext, char* out) {
    out[0] = 0;
    size_t n = rt::strlen(path);
    bool hasExtension = (rt::fnsplit(path, nullptr, nullptr, nullptr, nullptr) & rt::kHasExtension) != 0;
    size_t total = n + (hasExtension ? 0 : rt::strlen(ext));
    if (total >= size_t(rt::kMaxPath)) return false;
    rt::strcpy(out, path);
    if (!hasExtension) rt::strcat(out, ext);
    return true;
}

bool ChangeExtension(const char* path, const char* ext, char* out) {
    char drive[rt::kMaxDrive];
    char dir[rt::kMaxDir];
    char name[rt::kMaxFile];
    rt::fnsplit(path, drive, dir, name, nullptr);
    if (!rt::fnmerge(out, drive, dir, name, ext)) {
        out[0] = 0;
        return false;
    }
    return true;
}

namespace {

constexpr int kFullBytes = 2 * rt::kMaxPath;  // a directory and a path after it

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A path reduced to what DOS makes of it: its drive (0 = A:), whether it
// starts at the root, and its parts in upper case joined by '\', with "."
// dropped and ".." taking back the part before it.
struct NormalName {
    int drive;
    bool fromRoot;
    char parts[kFullBytes];
};

int CurrentDrive() {
    Regs r;
    r.ax = 0x1900;
    rt::dos(r);
    return r.al();
}

// Start of the last part of `parts` (whose second bytes may be 5Ch).
size_t LastPartAt(const char* parts) {
    size_t at = 0;
    for (size_t i = 0; parts[i] != 0; i += rt::sjisCharBytes(parts + i))
        if (parts[i] == '\\') at = i + 1;
    return at;
}

// Appends the parts of `s` to `name`; false when they do not fit.
bool AddParts(NormalName& name, const char* s) {
    size_t len = rt::strlen(name.parts);
    while (*s != 0) {
        while (IsSeparator(*s)) ++s;
        const char* start = s;
        while (*s != 0 && !IsSeparator(*s)) s += rt::sjisCharBytes(s);
        size_t n = size_t(s - start);
        if (n == 0 || (n == 1 && start[0] == '.')) continue;
        if (n == 2 && start[0] == '.' && start[1] == '.') {
            size_t last = LastPartAt(name.parts);
            if (len > 0 && rt::strcmp(name.parts + last, "..") != 0) {
                len = last > 0 ? last - 1 : 0;
                name.parts[len] = 0;
                continue;
            }
            // Above the root there is nothing to take back; a relative name
            // keeps its ".." for the current directory to resolve.
            if (name.fromRoot) continue;
        }
        if (len + (len > 0 ? 1 : 0) + n + 1 > sizeof name.parts) return false;
        if (len > 0) name.parts[len++] = '\\';
        for (size_t i = 0; i < n;) {
            size_t step = rt::sjisCharBytes(start + i);
            name.parts[len++] = step == 2 ? start[i] : char(rt::toupper(uint8_t(start[i])));
            if (step == 2) name.parts[len++] = start[i + 1];
            i += step;
        }
        name.parts[len] = 0;
    }
    return true;
}

bool Normalise(const char* path, NormalName& name) {
    name.parts[0] = 0;
    if (path[0] != 0 && path[1] == ':') {
        name.drive = rt::toupper(uint8_t(path[0])) - 'A';
        path += 2;
    } else {
        name.drive = CurrentDrive();
    }
    name.fromRoot = IsSeparator(path[0]);
    return AddParts(name, path);
}

// Puts the drive's current directory in front of a relative name.
bool FromRoot(NormalName& name) {
    char dir[rt::kMaxCurrentDir];
    if (!rt::getcurdir(name.drive + 1, dir)) return false;
    NormalName full;
    full.drive = name.drive;
    full.fromRoot = true;
    full.parts[0] = 0;
    if (!AddParts(full, dir) || !AddParts(full, name.parts)) return false;
    name = full;
    return true;
}

}  // namespace

bool SameFileName(const char* a, const char* b) {
    // DOS's true names see through every name a file has (symbolic links
    // included); the names themselves decide where DOS finds no such place.
    char* names = static_cast<char*>(rt::malloc(2 * rt::kMaxTrueName));
    if (names != nullptr) {
        bool both = rt::truename(a, names) && rt::truename(b, names + rt::kMaxTrueName);
        bool same = both && rt::strcmp(names, names + rt::kMaxTrueName) == 0;
        rt::free(names);
        if (both) return same;
    }
    NormalName na;
    NormalName nb;
    if (!Normalise(a, na) || !Normalise(b, nb)) return false;
    if (na.drive != nb.drive) return false;
    if (na.fromRoot != nb.fromRoot && !FromRoot(na.fromRoot ? nb : na)) return false;
    return rt::strcmp(na.parts, nb.parts) == 0;
}
