#include "host/runner/runner.h"

#include <cstdio>

#include "host/capture/text_capture.h"
#include "host/text/keys.h"
#include "host/image/screen.h"

namespace host {
namespace {

std::string Hex4(uint16_t v) {
    char b[8];
    std::snprintf(b, sizeof b, "%04X", v);
    return b;
}

std::string Hex2(uint8_t v) {
    char b[4];
    std::snprintf(b, sizeof b, "%02X", v);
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
    if (c > 0x70 && c <= 0x7F) return "SCROLL+" + Hex2(uint8_t(c - 0x70)).substr(1);
    return "CMD " + Hex2(c);
}

}  // namespace

Runner::Runner(RunnerOptions options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), home_(out.rdbuf()), out_(home_), err_(err), stdout_(options_.raw),
      stderr_(options_.raw) {
    boot();
}

Runner::~Runner() = default;

void Runner::setBootListener(std::function<void(pc98::System&)> listener) {
    bootListener_ = std::move(listener);
    if (bootListener_) bootListener_(*system_);
}

void Runner::boot() {
    system_.reset();
    system_ = std::make_unique<pc98::System>(options_.settings);
    if (options_.registerPrograms) options_.registerPrograms(*system_);
    system_->setConsoleSink([this](int handle, const char* bytes, size_t n) {
        std::ostream& o = handle == 2 ? err_ : out_;
        o << (handle == 2 ? stderr_ : stdout_).feed(std::string_view(bytes, n));
        o.flush();
    });
    system_->setFaultListener([this](const std::string& report) { reportFault(report); });
    for (const auto& [name, value] : env_) system_->setEnv(name, value);
    system_->machine().setInputPacing(inputSpacing_, inputWhenAsked_);
    system_->setRunLimit(pc98::Nanos(options_.runLimitSeconds) * 1'000'000'000);
    if (bootListener_) bootListener_(*system_);
}

void Runner::flushConsole() {
    out_ << stdout_.flush();
    err_ << stderr_.flush();
    out_.flush();
    err_.flush();
}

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

void Runner::reportFault(const std::string& report) {
    flushConsole();
    err_ << "pc98: " << report << '\n';
    err_.flush();
    faulted_ = true;
}

Outcome Runner::execute(const Directive& d, std::string* error) {
    try {
        return carryOut(d, error);
    } catch (const pc98::DispatchOverflow& o) {
        // Between programs (a resident handler calling itself during a wait):
        // the interrupt is abandoned and the machine goes on.
        flushConsole();
        *error = o.describe() + "; the interrupt was abandoned";
        return Outcome::Failed;
    } catch (const pc98::GuestFault& f) {
        // Guest code outside any program run (a resident handler during a
        // wait, say): reported, and the machine goes on.
        reportFault(system_->describeFault(f));
        pc98::MachineScope scope(machine());
        machine().setInterruptFlagDeferred(true);
        return Outcome::Continue;
    }
}

Outcome Runner::carryOut(const Directive& d, std::string* error) {
    pc98::MachineScope scope(machine());
    pc98::Machine& m = machine();
    switch (d.op) {
    case Op::Nothing:
        break;
    case Op::Quit:
        return Outcome::Quit;
    case Op::Command:
        if (commandListener_) commandListener_(d.text);
        if (int code = system_->run(d.text); code == pc98::System::kRunFaulted) {
            reportFault(system_->lastFault());
        } else if (code == pc98::System::kRunStopped) {
            flushConsole();
            if (commandListener_) commandListener_("");
            *error = system_->stopReason();
            if (error->empty())
                *error = "program still running after " + std::to_string(options_.runLimitSeconds) +
                         " s of virtual time; stopped (see --limit)";
            return Outcome::Failed;
        }
        flushConsole();
        if (commandListener_) commandListener_("");
        break;
    case Op::Mouse:
    case Op::Button:
    case Op::Key:
    case Op::Type: {
        bool queued = true;
        if (d.op == Op::Mouse) queued = m.queueMouseMotion(d.dx, d.dy);
        if (d.op == Op::Button) queued = m.queueMouseButton(d.button, d.down);
        if (d.op == Op::Key && d.edge != KeyEdge::Up) queued &= m.queueKey(d.code, true);
        if (d.op == Op::Key && d.edge != KeyEdge::Down) queued &= m.queueKey(d.code, false);
        if (d.op == Op::Type) queued = queueText(d.text);
        if (!queued) {
            *error = "input queue full (" + std::to_string(pc98::Machine::kInputQueueLimit) +
                     " events waiting for the device): input dropped; let the machine take them with .wait";
            return Outcome::Failed;
        }
        break;
    }
    case Op::Pace:
    case Op::When:
        if (d.op == Op::Pace) inputSpacing_ = pc98::Nanos(d.count) * 1'000'000;
        else inputWhenAsked_ = d.down;
        m.setInputPacing(inputSpacing_, inputWhenAsked_);
        break;
    case Op::Wait:
    case Op::WaitMs:
        wait(d.op == Op::Wait ? pc98::Nanos(d.count) * m.mouseInterruptPeriod() : pc98::Nanos(d.count) * 1'000'000);
        break;
    case Op::Int:
        printInt(d);
        break;
    case Op::Peek:
        printPeek(d);
        break;
    case Op::Poke:
        for (size_t i = 0; i < d.bytes.size(); ++i)
            m.write8((d.address + uint16_t(i)).linear(), d.bytes[i]);
        break;
    case Op::Out:
        for (uint8_t b : d.bytes) m.out(d.port, b);
        break;
    case Op::In:
        out_ << Hex4(d.port) << '=' << Hex2(m.in(d.port)) << '\n';
        break;
    case Op::Fill:
        for (uint32_t i = 0; i < d.count; ++i)
            m.write8((d.address + uint16_t(i)).linear(), d.bytes[0]);
        break;
    case Op::Mcb:
        printMcb();
        break;
    case Op::Vector: {
        FarPtr v = m.vector(d.code);
        out_ << Hex2(d.code) << '=' << Hex4(v.seg) << ':' << Hex4(v.off) << '\n';
        break;
    }
    case Op::Exit:
        out_ << "exit=" << system_->lastExitCode() << '\n';
        break;
    case Op::Gdc:
        printGdc();
        break;
    case Op::Env:
        env_.emplace_back(d.text, d.value);
        system_->setEnv(d.text, d.value);
        break;
    case Op::Clock:
        options_.settings.clock = d.clock;
        system_->setClock(d.clock);
        break;
    case Op::Screenshot: {
        std::string why;
        Image shot = d.down ? CaptureWithTextScreen(*system_) : CaptureGraphicScreen(m);
        if (!WritePng(d.text, shot, false, &why)) {
            if (error) *error = "cannot write the screenshot " + why;
            return Outcome::Failed;
        }
        break;
    }
    case Op::Text:
        printText();
        break;
    case Op::Echo:
        out_ << d.text << '\n';
        break;
    case Op::Cpu: {
        const pc98::CpuModel& c = m.cpuModel();
        out_ << "cpu=" << c.kind << ':' << c.mhz << " instructions=" << m.guestInstructions() << '\n';
        break;
    }
    case Op::Trace:
        if (d.count == 0) {
            m.setGuestTrace({}, 0);
        } else {
            m.setGuestTrace([this](const std::string& line) { err_ << "trace: " << line << '\n'; }, d.count);
        }
        break;
    case Op::Umb:
    case Op::Class:
        if (d.op == Op::Umb) options_.settings.upperMemory = d.down;
        else options_.settings.productClass = uint16_t(d.count);
        boot();
        break;
    }
    out_.flush();
    return Outcome::Continue;
}

// A wait never runs longer than a program may: with the driver resident a
// long wait costs host time for every mouse interrupt in it.
void Runner::wait(pc98::Nanos span) {
    const pc98::Nanos limit = pc98::Nanos(options_.runLimitSeconds) * 1'000'000'000;
    if (limit != 0 && span > limit) {
        flushConsole();
        err_ << "pc98: a wait of " << span / 1'000'000 << " ms cut to the limit of " << options_.runLimitSeconds
             << " s (see --limit)\n";
        err_.flush();
        span = limit;
    }
    machine().runFor(span);
}

void Runner::printInt(const Directive& d) {
    Regs r = d.regs;
    machine().softInterrupt(d.code, r);
    out_ << "AX=" << Hex4(r.ax) << " BX=" << Hex4(r.bx) << " CX=" << Hex4(r.cx)
         << " DX=" << Hex4(r.dx) << " SI=" << Hex4(r.si) << " DI=" << Hex4(r.di)
         << " BP=" << Hex4(r.bp) << " ES=" << Hex4(r.es) << '\n';
}

void Runner::printPeek(const Directive& d) {
    for (uint32_t line = 0; line < d.count; line += 16) {
        FarPtr at = d.address + uint16_t(line);
        out_ << Hex4(at.seg) << ':' << Hex4(at.off);
        for (uint32_t i = line; i < d.count && i < line + 16; ++i)
            out_ << ' ' << Hex2(machine().read8((d.address + uint16_t(i)).linear()));
        out_ << '\n';
    }
}

void Runner::printMcb() {
    for (const pc98::McbInfo& b : system_->memoryChain()) {
        std::string name;
        for (char c : b.name) name.push_back(c >= 0x20 && c < 0x7F ? c : '.');
        out_ << Hex4(b.segment) << ' ' << b.kind << " owner=" << Hex4(b.owner)
             << " size=" << Hex4(b.size) << " name=" << name << '\n';
    }
}

void Runner::printGdc() {
    out_ << "lines=" << machine().displayLines() << '\n';
    for (const pc98::GdcCommandRecord& rec : machine().gdcCommands()) {
        out_ << GdcCommandName(rec.command);
        for (uint8_t p : rec.params) out_ << ' ' << Hex2(p);
        out_ << '\n';
    }
}

void Runner::printText() {
    for (const std::string& row : system_->textScreenRows())
        out_ << (options_.raw ? row : Cp932ToUtf8(row)) << '\n';
}

}  // namespace host
