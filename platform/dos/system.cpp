/*
 * Ties one machine, its BIOS and its DOS kernel into a single booted system and hands the public
 * calls on to them. The constructor boots the parts in order, so a System is ready for programs as
 * soon as it exists. Most calls then go to the kernel; the clock and the key-wait hook go to the
 * BIOS, and the screen text is read straight from the machine's memory.
 */
#include "platform/dos/system.h"

#include "platform/bios/bios.h"
#include "platform/dos/kernel.h"

namespace pc98 {

namespace {

bios::CalendarTime ToCalendar(const WallClock& c) {
    return bios::CalendarTime{c.year, c.month, c.day, c.hour, c.minute, c.second};
}

}  // namespace

// Members are built in the order they are declared, and each constructor takes the ones before it:
// bios needs machine, kernel needs machine, bios and settings. Moving a declaration would pass on
// an object not yet built.
struct System::Impl {
    explicit Impl(const SystemSettings& s) : settings(s), bios(machine), kernel(machine, bios, settings) {}
    SystemSettings settings;
    Machine machine;
    Bios bios;
    dos::Kernel kernel;
};

// The processor model and the shift byte form are set before the BIOS boots, and the kernel boots
// on a running BIOS. Interrupts are enabled last, once both are up.
System::System(SystemSettings settings) : impl_(std::make_unique<Impl>(settings)) {
    impl_->machine.setCpuModel(impl_->settings.cpu);
    impl_->bios.setShiftByteForm(impl_->settings.biosShift);
    impl_->bios.boot(ToCalendar(impl_->settings.clock));
    impl_->kernel.boot();
    impl_->machine.setInterruptFlag(true);
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
System::~System() = default;

Machine& System::machine() { return impl_->machine; }
System::Impl& System::impl() { return *impl_; }

void System::registerProgram(const ProgramImage& image) { impl_->kernel.registerProgram(image); }
int System::run(const std::string& commandLine) { return impl_->kernel.run(commandLine); }
int System::runShell(const std::string& tail) { return impl_->kernel.runShell(tail); }
void System::setExecListener(ExecListener l) { impl_->kernel.setExecListener(std::move(l)); }
void System::setFaultListener(FaultListener l) { impl_->kernel.setFaultListener(std::move(l)); }
void System::setDirectiveHook(DirectiveHook h) { impl_->kernel.setDirectiveHook(std::move(h)); }
uint16_t System::driveFileForCreate(const std::string& dosPath, std::string* hostPath) const {
    return impl_->kernel.drive().resolve(dosPath, true, hostPath);
}
void System::writeConsole(const std::string& bytes) {
    impl_->kernel.output(1, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
int System::lastExitCode() const { return impl_->kernel.lastExitCode(); }
std::string System::lastFault() const { return impl_->kernel.lastFault(); }
// The PSP is the one current when this is called, so ask before another program runs.
std::string System::describeFault(const GuestFault& f) const {
    return impl_->kernel.describeFault(f, impl_->kernel.currentPsp());
}
void System::setRunLimit(Nanos limit) { impl_->kernel.setRunLimit(limit); }
std::string System::stopReason() const { return impl_->kernel.stopReason(); }
void System::setConsoleSink(ConsoleSink sink) { impl_->kernel.setConsoleSink(std::move(sink)); }

std::vector<std::string> System::textScreenRows() const { return dos::TextRows(impl_->machine.memory()); }
bool System::textScreenShown() const { return impl_->machine.textDisplayOn(); }
System::TextCursor System::textScreenCursor() const {
    const dos::TextScreen& s = impl_->kernel.screen();
    return TextCursor{s.cursorRow(), s.cursorColumn()};
}

void System::setEnv(const std::string& name, const std::string& value) { impl_->kernel.setEnv(name, value); }
void System::setKeyWaitHook(KeyWaitHook hook) { impl_->bios.setIdleHook(std::move(hook)); }
void System::setClock(const WallClock& c) { impl_->bios.calendar().set(ToCalendar(c), impl_->machine.now()); }

std::vector<McbInfo> System::memoryChain() const {
    std::vector<McbInfo> out;
    for (const dos::ArenaBlock& b : impl_->kernel.arena().chain())
        out.push_back(McbInfo{b.mcb, char(b.kind), b.owner, b.size, b.name});
    return out;
}

bool System::checkMemoryChain(std::string* why) const { return impl_->kernel.arena().check(why); }

void System::injectFault(DosFault kind, int nthCall) { impl_->kernel.injectFault(kind, nthCall); }
void System::clearFaults() { impl_->kernel.clearFaults(); }

}  // namespace pc98
