// Files written to replace another only once complete.  The new version is
// created beside the old file with DOS function 5Ah, which makes up a name
// no file has; its slot in the state record keeps both names in near data,
// where DOS can be handed them for the delete and the rename.
#include "platform/dos_abi/errors.h"
#include "rt/state.h"

namespace rt {
namespace detail {

namespace {

constexpr uint16_t kAttrReadOnly = 0x01;
constexpr uint16_t kAttrDirectory = 0x10;

Replacing* SlotOf(File* f) {
    State& s = St();
    uint8_t index = uint8_t(f - s.files + 1);
    for (Replacing& r : s.replacing)
        if (r.file == index) return &r;
    return nullptr;
}

// DOS 41h on a name in near data; 0 or the DOS error.
uint16_t Delete(const char* nearName) {
    Regs r;
    r.ax = 0x4100;
    r.ds = sys::ownSegment();
    r.dx = sys::nearOffset(nearName);
    return Dos(r) ? r.ax : 0;
}

bool Rename(const char* from, const char* to) {
    Regs r;
    r.ax = 0x5600;
    r.ds = sys::ownSegment();
    r.dx = sys::nearOffset(from);
    r.es = sys::ownSegment();
    r.di = sys::nearOffset(to);
    return !Dos(r);
}

// Length of the directory part of `path`: up to its last separator, or its
// drive; a 5Ch that is the second byte of a Shift-JIS character is none.
// True when DOS would not let a file of that name be created over: a
// directory or a read-only file stands there.
bool Protected(const char* path) {
    if (!NearName(path)) return true;
    Regs r;
    r.ax = 0x4300;
    r.ds = sys::ownSegment();
    r.dx = sys::nearOffset(St().name);
    return !Dos(r) && (r.cx & (kAttrDirectory | kAttrReadOnly)) != 0;
}

size_t DirectoryLength(const char* path) {
    size_t end = path[0] != 0 && path[1] == ':' ? 2 : 0;
    for (size_t i = end; path[i] != 0; i += sjisCharBytes(path + i))
        if (path[i] == '\\' || path[i] == '/') end = i + 1;
    return end;
}

}  // namespace

bool DropReplacement(File* f) {
    Replacing* slot = SlotOf(f);
    if (slot == nullptr) return false;
    CloseHandle(f->handle);
    f->flags = 0;
    Delete(slot->temp);
    slot->file = 0;
    return true;
}

}  // namespace detail

using namespace detail;

File* freplacing(const char* path, const char* mode) {
    Mode m;
    if (!path || !*path || !ParseMode(mode, &m) || m.kind != 'w') return nullptr;
    size_t n = strlen(path);
    if (n >= size_t(kMaxPath)) return nullptr;
    State& s = St();
    Replacing* slot = nullptr;
    for (Replacing& r : s.replacing)
        if (r.file == 0 && slot == nullptr) slot = &r;
    File* f = FreeFile();
    if (slot == nullptr || f == nullptr || Protected(path)) return nullptr;

    size_t dir = DirectoryLength(path);
    memcpy(s.name, path, dir);
    s.name[dir] = 0;
    Regs r;
    r.ax = 0x5A00;
    r.cx = 0;
    r.ds = sys::ownSegment();
    r.dx = sys::nearOffset(s.name);
    if (Dos(r)) return nullptr;
    if (strlen(s.name) >= sizeof slot->temp) {  // cannot happen with DOS's names; never lose one
        CloseHandle(r.ax);
        Delete(s.name);
        return nullptr;
    }
    strcpy(slot->temp, s.name);
    memcpy(slot->target, path, n + 1);
    SetUpFile(f, r.ax, m);
    slot->file = uint8_t(f - s.files + 1);
    return f;
}

int freplace(File* f, ReplaceWhen when) {
    if (!f) return kEof;
    Replacing* slot = SlotOf(f);
    if (slot == nullptr || !(f->flags & kFileOpen)) return kEof;
    bool written = FlushBuffer(f);
    if (!CloseHandle(f->handle)) written = false;
    f->flags = 0;
    if (written && when == kReplaceIfAbsent && fileExists(slot->target)) {
        Delete(slot->temp);
        slot->file = 0;
        return 0;
    }
    uint16_t deleted = written ? Delete(slot->target) : 0;
    if (!written || (deleted != 0 && deleted != dos::kErrFileNotFound)) {
        Delete(slot->temp);
        slot->file = 0;
        return kEof;
    }
    bool placed = Rename(slot->temp, slot->target);
    slot->file = 0;
    return placed ? 0 : kEof;
}

}  // namespace rt
