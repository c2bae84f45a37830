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

bool SameFileName(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char ca = *a == '/' ? '\\' : char(rt::toupper(uint8_t(*a)));
        char cb = *b == '/' ? '\\' : char(rt::toupper(uint8_t(*b)));
        if (ca != cb) return false;
        if (ca == 0) return true;
    }
}
