// What each directive does on the booted machine, and the output forms of
// those that print.
#include <cstdio>

#include "host/capture/text_capture.h"
#include "host/image/screen.h"
#include "host/runner/runner.h"
#include "host/text/keys.h"

namespace host {
namespace {

// `v` in `digits` upper-case hexadecimal digits.
std::string Hex(unsigned v, int digits) {
    // Twelve characters hold the eight digits of a 32-bit value and the final null. The digit
    // count is a minimum, so a wider value is printed in full.
    char b[12];
    std::snprintf(b, sizeof b, "%0*X", digits, v);
    return b;
}

// Names of the display controller's commands as `.gdc` shows them.
std::string GdcCommandName(uint8_t c) {
    switch (c) {
    case 0x00: case 0x01: case 0x09: return "RESET";
    case 0x0C: return "BLANK";
    case 0x0D: return "DISPLAY";
    case 0x0E: case 0x0F: return "SYNC";
    case 0x46: return "ZOOM";
    case 0x47: return "PITCH";
    case 0x49: return "CURS";
    case 0x4A: return "MASK";
    case 0x4B: return "CSRFORM";
    case 0x4C: return "FIGS";
    case 0x6B: return "START";
    case 0x6C: return "FIGD";
    case 0x6E: case 0x6F: return "VSYNC";
    default: break;
    }
    if (c == 0x70) return "SCROLL";
    // The offset from 70h is at most 0Fh, so its first hexadecimal digit is 0 and is cut off: 73h
    // gives "03" and then SCROLL+3.
    if (c > 0x70 && c <= 0x7F) return "SCROLL+" + Hex(uint8_t(c - 0x70), 2).substr(1);
    return "CMD " + Hex(c, 2);
}

}  // namespace

// Carries out the four input directives, told apart by d.op. The machine refuses an event by
// returning false, and a single refusal makes the whole directive fail.
Outcome Runner::queueInput(const Directive& d, std::string* error) {
    pc98::Machine& m = machine();
    bool queued = true;
    if (d.op == Op::Mouse) queued = m.queueMouseMotion(d.dx, d.dy);
    if (d.op == Op::Button) queued = m.queueMouseButton(d.button, d.down);
    // A plain stroke has neither edge, so both lines run and queue a press and then a release.
    // With &= the release is still offered after a refused press, and the refusal is not
    // forgotten.
    if (d.op == Op::Key && d.edge != KeyEdge::Up) queued &= m.queueKey(d.code, true);
    if (d.op == Op::Key && d.edge != KeyEdge::Down) queued &= m.queueKey(d.code, false);
    if (d.op == Op::Type) queued = queueText(d.text);
    if (queued) return Outcome::Continue;
    *error = "input queue full (" + std::to_string(pc98::Machine::kInputQueueLimit) +
             " events waiting for the device): input dropped; let the machine take them with .wait";
    return Outcome::Failed;
}

// Puts Shift around each character that needs it rather than around a run of them, so a shifted
// character takes four events and a plain one two. A refusal does not stop the loop, and events
// queued before it are not taken back; the result is true only if every event was accepted.
bool Runner::queueText(const std::string& text) {
    pc98::Machine& m = machine();
    bool all = true;
    for (char c : text) {
        KeyStroke k{};
        if (!AsciiKey(c, k)) continue;  // the parser has refused such text
        if (k.shift) all &= m.queueKey(kScanShift, true);
        all &= m.queueKey(k.scan, true);
        all &= m.queueKey(k.scan, false);
        if (k.shift) all &= m.queueKey(kScanShift, false);
    }
    return all;
}

// Either directive changes one of the two settings, but the machine takes both in one call. The
// runner therefore remembers them, and .when keeps the spacing that an earlier .pace set.
Outcome Runner::carryPacing(const Directive& d, std::string*) {
    if (d.op == Op::Pace) inputSpacing_ = pc98::Nanos(d.count) * 1'000'000;
    else inputWhenAsked_ = d.down;
    machine().setInputPacing(inputSpacing_, inputWhenAsked_);
    return Outcome::Continue;
}

Outcome Runner::carryWait(const Directive& d, std::string*) {
    // The count becomes Nanos before it is multiplied: as a 32-bit product, 5000 ms would already
    // overflow at 5,000,000,000. Without "ms" the count is in mouse-interrupt periods, whose
    // length is asked of the machine at this moment.
    wait(d.milliseconds ? pc98::Nanos(d.count) * 1'000'000 : pc98::Nanos(d.count) * machine().mouseInterruptPeriod());
    return Outcome::Continue;
}

Outcome Runner::carryPoke(const Directive& d, std::string*) {
    // The address is worked out afresh for each byte from the far pointer, and the write goes
    // through the machine's linear addresses.
    for (size_t i = 0; i < d.bytes.size(); ++i) machine().write8((d.address + uint16_t(i)).linear(), d.bytes[i]);
    return Outcome::Continue;
}

Outcome Runner::carryFill(const Directive& d, std::string*) {
    // The parser allows at most 10000h bytes, so the last index is FFFFh and still fits the 16-bit
    // offset. It also guarantees that bytes[0] exists.
    for (uint32_t i = 0; i < d.count; ++i) machine().write8((d.address + uint16_t(i)).linear(), d.bytes[0]);
    return Outcome::Continue;
}

Outcome Runner::carryPortWrites(const Directive& d, std::string*) {
    for (uint8_t b : d.bytes) machine().out(d.port, b);
    return Outcome::Continue;
}

Outcome Runner::carryEnv(const Directive& d, std::string*) {
    // Set in two places: env_ keeps the pair in the runner beyond the present system, and setEnv
    // makes it count at once.
    env_.emplace_back(d.text, d.value);
    system_->setEnv(d.text, d.value);
    return Outcome::Continue;
}

Outcome Runner::carryClock(const Directive& d, std::string*) {
    // The options keep the date given here, not the time the clock has reached since.
    options_.settings.clock = d.clock;
    system_->setClock(d.clock);
    return Outcome::Continue;
}

Outcome Runner::carryScreenshot(const Directive& d, std::string* error) {
    std::string why;
    // d.down stands for --text here. The picture is taken before the file is opened, so a failure
    // to write does not touch the machine.
    Image shot = d.down ? CaptureWithTextScreen(*system_) : CaptureGraphicScreen(machine());
    if (WritePng(d.text, shot, false, &why)) return Outcome::Continue;
    if (error) *error = "cannot write the screenshot " + why;
    return Outcome::Failed;
}

Outcome Runner::carryTrace(const Directive& d, std::string*) {
    // A count of 0 is how the parser passes on ".trace off"; an empty callback then ends a trace
    // still running.
    if (d.count == 0) {
        machine().setGuestTrace({}, 0);
    } else {
        machine().setGuestTrace([this](const std::string& line) { err_ << "trace: " << line << '\n'; }, d.count);
    }
    return Outcome::Continue;
}

Outcome Runner::carryReboot(const Directive& d, std::string*) {
    // The setting has to be changed before boot(), which builds the machine from it. References to
    // the old system or machine should not be used after this call.
    if (d.op == Op::Umb) options_.settings.upperMemory = d.down;
    else options_.settings.productClass = uint16_t(d.count);
    boot();
    return Outcome::Continue;
}

Outcome Runner::printInt(const Directive& d, std::string*) {
    // The interrupt changes the registers in a copy, so the directive keeps the values it was
    // given.
    Regs r = d.regs;
    machine().softInterrupt(d.code, r);
    out_ << "AX=" << Hex(r.ax, 4) << " BX=" << Hex(r.bx, 4) << " CX=" << Hex(r.cx, 4) << " DX=" << Hex(r.dx, 4)
         << " SI=" << Hex(r.si, 4) << " DI=" << Hex(r.di, 4) << " BP=" << Hex(r.bp, 4) << " ES=" << Hex(r.es, 4)
         << '\n';
    return Outcome::Continue;
}

Outcome Runner::printPeek(const Directive& d, std::string*) {
    // One turn is one printed row of up to 16 bytes. A length of 18h gives two rows, the second
    // starting 10h further on with the remaining 8 bytes.
    for (uint32_t line = 0; line < d.count; line += 16) {
        FarPtr at = d.address + uint16_t(line);
        out_ << Hex(at.seg, 4) << ':' << Hex(at.off, 4);
        for (uint32_t i = line; i < d.count && i < line + 16; ++i)
            out_ << ' ' << Hex(machine().read8((d.address + uint16_t(i)).linear()), 2);
        out_ << '\n';
    }
    return Outcome::Continue;
}

Outcome Runner::printIn(const Directive& d, std::string*) {
    out_ << Hex(d.port, 4) << '=' << Hex(machine().in(d.port), 2) << '\n';
    return Outcome::Continue;
}

Outcome Runner::printVector(const Directive& d, std::string*) {
    FarPtr v = machine().vector(d.code);
    out_ << Hex(d.code, 2) << '=' << Hex(v.seg, 4) << ':' << Hex(v.off, 4) << '\n';
    return Outcome::Continue;
}

Outcome Runner::printExit(const Directive&, std::string*) {
    out_ << "exit=" << system_->lastExitCode() << '\n';
    return Outcome::Continue;
}

Outcome Runner::printMcb(const Directive&, std::string*) {
    for (const pc98::McbInfo& b : system_->memoryChain()) {
        std::string name;
        // Bytes outside printable ASCII become dots, so a damaged name cannot send control
        // characters to the output. Bytes from 80h up fail the test whether char is signed or not.
        for (char c : b.name) name.push_back(c >= 0x20 && c < 0x7F ? c : '.');
        out_ << Hex(b.segment, 4) << ' ' << b.kind << " owner=" << Hex(b.owner, 4) << " size=" << Hex(b.size, 4)
             << " name=" << name << '\n';
    }
    return Outcome::Continue;
}

Outcome Runner::printGdc(const Directive&, std::string*) {
    out_ << "lines=" << machine().displayLines() << '\n';
    for (const pc98::GdcCommandRecord& rec : machine().gdcCommands()) {
        out_ << GdcCommandName(rec.command);
        for (uint8_t p : rec.params) out_ << ' ' << Hex(p, 2);
        out_ << '\n';
    }
    return Outcome::Continue;
}

Outcome Runner::printText(const Directive&, std::string*) {
    // Rows come as CP932 bytes and are converted to UTF-8 unless raw output was chosen.
    for (const std::string& row : system_->textScreenRows()) out_ << (options_.raw ? row : Cp932ToUtf8(row)) << '\n';
    return Outcome::Continue;
}

Outcome Runner::printEcho(const Directive& d, std::string*) {
    out_ << d.text << '\n';
    return Outcome::Continue;
}

Outcome Runner::printCpu(const Directive&, std::string*) {
    const pc98::CpuModel& c = machine().cpuModel();
    out_ << "cpu=" << c.kind << ':' << c.mhz << " instructions=" << machine().guestInstructions() << '\n';
    return Outcome::Continue;
}

}  // namespace host
