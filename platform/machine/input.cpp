// Queued input events: keys for the keyboard and motion and buttons for the
// mouse, each device in a lane of its own, delivered kEventSpacing apart in
// the order they were queued except where one lane is held back.
#include <algorithm>
#include <climits>

#include "platform/machine/board.h"

namespace pc98 {

namespace {

int SaturatingSum(int a, int b) {
    long long s = (long long)a + b;
    return int(std::clamp<long long>(s, INT_MIN, INT_MAX));
}

}  // namespace

bool Machine::Impl::heldBack(const InputEvent& e) const {
    switch (e.kind) {
    case InputEvent::Key:
        // The previous stroke has not been taken by the keyboard interrupt.
        return keyboard.received() && !(master.readData() & (1u << irq::kKeyboard));
    case InputEvent::Button:
        // The previous change has not been sampled: a press and its release
        // queued back to back are both seen at the slower mouse rates.
        return !mouse.buttonChangeSeen();
    case InputEvent::Motion:
        // A sample reads the counts and then latches them; motion arriving
        // in between would be zeroed unseen.
        return (slave.state().isr & (1u << irq::kMouse)) != 0;
    }
    return false;
}

// Delivers the first event of the lane unless it is held back (and has not
// been held for kHoldLimit yet).
bool Machine::Impl::deliverFrom(InputLane& lane) {
    if (lane.events.empty()) return false;
    const InputEvent e = lane.events.front();
    if (heldBack(e)) {
        if (lane.heldSince == kNever) lane.heldSince = now;
        if (now - lane.heldSince < Machine::kHoldLimit) return false;
    }
    lane.heldSince = kNever;
    lane.events.pop_front();
    switch (e.kind) {
    case InputEvent::Key:
        if (keyboard.received()) ++inputCounts.keysOverwritten;
        keyboard.receive(uint8_t(e.a));
        master.raise(irq::kKeyboard);
        ++inputCounts.keys;
        break;
    case InputEvent::Motion:
        mouse.move(e.a, e.b);
        ++inputCounts.motions;
        break;
    case InputEvent::Button:
        mouse.setButton(e.a, e.b != 0);
        ++inputCounts.buttons;
        break;
    }
    inputCounts.lastDelivery = now;
    return true;
}

void Machine::Impl::processInput() {
    InputLane* first = &keyInput;
    InputLane* second = &mouseInput;
    if (first->events.empty() || (!second->events.empty() && second->events.front().order < first->events.front().order))
        std::swap(first, second);
    if (deliverFrom(*first) || deliverFrom(*second)) {
        lastInput = now;
        anyInputYet = true;
    }
    nextInput = inputWaiting() == 0 ? kNever : now + Machine::kEventSpacing;
}

bool Machine::Impl::queueInput(InputLane& lane, InputEvent e) {
    if (lane.events.size() >= Machine::kInputQueueLimit) {
        InputEvent* last = lane.events.empty() ? nullptr : &lane.events.back();
        if (e.kind == InputEvent::Motion && last && last->kind == InputEvent::Motion) {
            last->a = SaturatingSum(last->a, e.a);
            last->b = SaturatingSum(last->b, e.b);
            return true;
        }
        ++inputCounts.refused;
        return false;
    }
    e.order = inputOrder++;
    lane.events.push_back(e);
    if (inputWaiting() == 1) {
        nextInput = anyInputYet ? std::max(now, lastInput + Machine::kEventSpacing) : now;
        recomputeNext();
    }
    return true;
}

bool Machine::queueMouseMotion(int dx, int dy) {
    return impl_->queueInput(impl_->mouseInput, {InputEvent::Motion, dx, dy, 0});
}
bool Machine::queueMouseButton(int button, bool down) {
    return impl_->queueInput(impl_->mouseInput, {InputEvent::Button, button, down ? 1 : 0, 0});
}
bool Machine::queueKey(uint8_t scanCode, bool down) {
    return impl_->queueInput(impl_->keyInput, {InputEvent::Key, down ? (scanCode & 0x7F) : (scanCode | 0x80), 0, 0});
}
bool Machine::inputPending() const { return impl_->inputWaiting() != 0; }

InputCounts Machine::inputCounts() const {
    InputCounts c = impl_->inputCounts;
    c.countsMoved = impl_->mouse.countsMoved();
    c.countsLatched = impl_->mouse.countsLatched();
    return c;
}

}  // namespace pc98
