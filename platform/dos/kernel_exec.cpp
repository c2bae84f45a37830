// Load and execute (function 4Bh) and the shell the machine starts with.
// A program is found by its name, which must end in .COM or .EXE: a program
// file on drive A:, else the built-in program of that name.  The parameter block at
// ES:BX gives the environment segment (0: a copy of the caller's), the
// command tail (length byte, bytes, 0Dh) and two FCBs, which are not used.
// The child's result is read afterwards with function 4Dh.
#include <algorithm>

#include "platform/dos/kernel.h"
#include "platform/dos/program_file.h"
#include "platform/dos/records.h"

namespace pc98::dos {

namespace {

constexpr uint32_t kMaxEnvironment = 0x8000;
constexpr uint16_t kErrBadFormat = 11;

}  // namespace

const ProgramImage* Kernel::imageFor(const std::string& path, std::string* extension) const {
    std::string name = UpperCase(path.substr(NameStart(path)));
    size_t dot = name.find('.');
    extension->clear();
    if (dot == std::string::npos) return nullptr;
    *extension = name.substr(dot);
    name.resize(dot);
    if (*extension != ".COM" && *extension != ".EXE") return nullptr;
    for (const ProgramImage& p : programs_)
        if (SameName(name, p.name)) return &p;
    return nullptr;
}

// The strings of the environment at `envSegment` (up to their empty
// string), then the count word and the program's path.
std::vector<uint8_t> Kernel::environmentOf(uint16_t envSegment, const std::string& programPath) const {
    std::vector<uint8_t> out;
    for (uint32_t i = 0; envSegment != 0 && i + 1 < kMaxEnvironment; ++i) {
        uint8_t c = g_.r8(envSegment, uint16_t(i));
        if (c == 0 && (out.empty() || out.back() == 0)) break;
        out.push_back(c);
    }
    if (!out.empty() && out.back() != 0) out.push_back(0);
    out.push_back(0);
    AppendProgramPath(out, programPath);
    return out;
}

bool Kernel::execService(Regs& r) {
    if (r.ah() != 0x4B) return false;
    if (r.al() != 0x00) {
        fail(r, kErrInvalidFunction);
        return true;
    }
    std::string path, extension;
    if (!readName(r.ds, r.dx, &path)) {
        fail(r, kErrPathNotFound);
        return true;
    }
    // A program file on the drive comes before the built-in program of that name.
    const ProgramImage* image = imageFor(path, &extension);
    ProgramFile file;
    std::string fileName, why;
    // "Z:NAME.COM" is the built-in program only, as on the runner's command lines.
    const bool builtinOnly = OnBuiltInDrive(path);
    const int found = !builtinOnly && (extension == ".COM" || extension == ".EXE")
                          ? findProgramFile(path, true, &file, &fileName, &why)
                          : 0;
    if (found < 0) {
        fail(r, kErrBadFormat);
        return true;
    }
    if (found == 0 && !image) {
        fail(r, kErrFileNotFound);
        return true;
    }
    if (found == 0) fileName = UpperCase(image->name) + extension;
    uint16_t envSegment = g_.r16(r.es, uint16_t(r.bx + kExecEnvironment));
    if (envSegment == 0) envSegment = g_.r16(currentPsp_, kPspEnvironment);
    const uint16_t tailOff = g_.r16(r.es, uint16_t(r.bx + kExecTail));
    const uint16_t tailSeg = g_.r16(r.es, uint16_t(r.bx + kExecTail + 2));
    std::string tail;
    const uint8_t length = std::min<uint8_t>(g_.r8(tailSeg, tailOff), kMaxTail);
    for (uint8_t i = 0; i < length; ++i) {
        char c = char(g_.r8(tailSeg, uint16_t(tailOff + 1 + i)));
        if (c == '\r') break;
        tail.push_back(c);
    }
    std::vector<uint8_t> env = environmentOf(envSegment, "A:\\" + fileName);
    uint16_t err = found > 0 ? launch(nullptr, &file, fileName, env, tail) : launch(image, nullptr, fileName, env, tail);
    if (err != kOk) fail(r, err);
    else r.setCarry(false);
    return true;
}

int Kernel::runShell(const std::string& tail) {
    std::string extension;
    const ProgramImage* image = imageFor("COMMAND.COM", &extension);
    if (!image) return -1;
    // The block that stood in for the shell since boot stays the parent of
    // what ran before; it is DOS's now, so that one COMMAND shows.
    arena_.setOwner(g_.r16(shellPsp_, kPspEnvironment), kOwnerDos);
    arena_.setOwner(shellPsp_, kOwnerDos);
    arena_.setName(shellPsp_, "SD");
    std::vector<uint8_t> env = environmentFor("A:\\COMMAND.COM");
    if (launch(image, nullptr, "COMMAND.COM", env, tail, true) != kOk) return -1;
    return lastExit_;
}

}  // namespace pc98::dos
