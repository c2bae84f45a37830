// Machine: the public face of the board, and the current machine of a thread.
#include "platform/machine/machine.h"

#include "platform/machine/board.h"
#include "platform/machine/cpu/cpu.h"

namespace pc98 {

// Forwards the public calls to the board behind impl_ and keeps track of which machine is current
// on each thread. The board is given a pointer back to its Machine as soon as it is built. A
// MachineScope switches two thread-local pointers, the machine and its board, together and puts
// both back when it ends.
Machine::Machine() : impl_(std::make_unique<Impl>()) { impl_->self = this; }
Machine::~Machine() = default;
Machine::Impl& Machine::impl() { return *impl_; }

uint8_t Machine::in(uint16_t port) { return impl_->portRead(port); }
void Machine::out(uint16_t port, uint8_t value) { impl_->portWrite(port, value); }

// The value is taken before the charge, because advancing the clock can deliver events that change
// the device.
uint8_t Machine::Impl::inAndCharge(uint16_t p) {
    uint8_t v = in(p);
    charge(kPortCost);
    return v;
}

void Machine::Impl::outAndCharge(uint16_t p, uint8_t v) {
    out(p, v);
    charge(kPortCost);
}

void Machine::setPortTrace(bool on) { impl_->setTrace(on); }
std::vector<PortAccess>& Machine::portLog() { return impl_->log; }

std::vector<UnmodelledAccess> Machine::unmodelledAccesses() const {
    std::vector<UnmodelledAccess> all;
    for (const auto& [key, access] : impl_->unmodelled) all.push_back(access);
    return all;
}

void Machine::setNoteSink(std::function<void(const std::string&)> sink) { impl_->noteSink = std::move(sink); }

int Machine::displayLines() const { return impl_->gdc.lines(); }
bool Machine::graphicDisplayOn() const { return impl_->gdc.displayOn(); }
bool Machine::textDisplayOn() const { return impl_->textGdc.displayOn(); }
Machine::TextCursorState Machine::textCursor() const {
    const Upd7220& t = impl_->textGdc;
    return TextCursorState{t.cursorShown(), t.cursorAddress(), t.cursorTop(), t.cursorBottom()};
}
const std::vector<GdcCommandRecord>& Machine::gdcCommands() const { return impl_->gdcRecords; }

// The index wraps at 16, so 17 reads entry 1.
void Machine::paletteEntry(int i, uint8_t& g, uint8_t& r, uint8_t& b) const {
    const PaletteEntry& e = impl_->video.state().palette[i & 15];
    g = e.green;
    r = e.red;
    b = e.blue;
}

bool Machine::sixteenColourMode() const { return impl_->video.state().sixteenColours; }
int Machine::shownPage() const { return impl_->video.state().shownPage; }
int Machine::writtenPage() const { return impl_->video.state().writtenPage; }
uint8_t Machine::digitalColour(int colour) const { return impl_->video.digitalColour(colour); }

namespace {
thread_local Machine* g_current = nullptr;
}
// constinit guarantees constant initialisation, so no code has to run before a thread first uses
// it.
thread_local constinit Machine::Impl* tCurrentBoard = nullptr;

// The old pointers are saved before the body overwrites them. Scopes must end in reverse order, on
// the thread that opened them.
MachineScope::MachineScope(Machine& m) : previous_(g_current), previousBoard_(tCurrentBoard) {
    g_current = &m;
    tCurrentBoard = &m.impl();
}
MachineScope::~MachineScope() {
    g_current = previous_;
    tCurrentBoard = previousBoard_;
}
Machine* CurrentMachine() { return g_current; }

}  // namespace pc98
