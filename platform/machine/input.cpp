// Queued input events: keys for the keyboard and motion and buttons for the
// mouse, each device in a lane of its own, delivered each its spacing
// (kEventSpacing unless paced otherwise) apart in the order they were queued
// except where one lane is held back or waits for its device to be asked.
//
// The mouse's counts hold -128..127 between two latches.  A scripted move
// may be larger than that, which a real mouse makes as a stream of counts
// over the time the hand takes; here the part the counts hold lands at the
// event's time and the rest follows right after each latch, as much as the
// counts then hold, so every count moved reaches the program at any rate.
#include <algorithm>
#include <climits>

#include "platform/machine/board.h"
#include "platform/machine/shift_keys.h"

namespace pc98 {

namespace {

int SaturatingSum(int a, int b) {
    long long s = (long long)a + b;
    return int(std::clamp<long long>(s, INT_MIN, INT_MAX));
}

uint64_t Magnitude(int v) { return v < 0 ? uint64_t(-int64_t(v)) : uint64_t(v); }

int Carried(int carry, int d) {
    long long s = (long long)carry + d;
    return int(std::clamp<long long>(s, -MotionCarry::kLimit, MotionCarry::kLimit));
}

}  // namespace

uint64_t Machine::Impl::asksOf(const InputEvent& e) const {
    return e.kind == InputEvent::Key ? keyAsks : softCounts[0x33];
}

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
        // Lands at its time, also while the mouse interrupt reads the counts.
        return false;
    }
    return false;
}

void Machine::Impl::handOverMotion() {
    const int dx = mouse.roomX(motionCarry.x), dy = mouse.roomY(motionCarry.y);
    if (dx == 0 && dy == 0) return;
    motionCarry.x -= dx;
    motionCarry.y -= dy;
    mouse.move(dx, dy);
}

// Delivers the first event of the lane unless it is held back (and has not
// been held for kHoldLimit yet).
bool Machine::Impl::deliverFrom(InputLane& lane) {
    if (lane.events.empty()) return false;
    const InputEvent e = lane.events.front();
    if (e.whenAsked && asksOf(e) == e.askedMark) return false;  // the program has not asked yet
    if (heldBack(e)) {
        if (lane.heldSince == kNever) lane.heldSince = now;
        if (now - lane.heldSince < Machine::kHoldLimit) return false;
    }
    lane.heldSince = kNever;
    lane.events.pop_front();
    if (!lane.events.empty()) lane.events.front().askedMark = asksOf(lane.events.front());
    switch (e.kind) {
    case InputEvent::Key:
        if (keyboard.received()) ++inputCounts.keysOverwritten;
        keyboard.receive(uint8_t(e.a));
        master.raise(irq::kKeyboard);
        ++inputCounts.keys;
        break;
    case InputEvent::Motion:
        motionCarry.x = Carried(motionCarry.x, e.a);
        motionCarry.y = Carried(motionCarry.y, e.b);
        handOverMotion();
        ++inputCounts.motions;
        inputCounts.countsMoved += Magnitude(e.a) + Magnitude(e.b);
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
    // The next event comes after its own spacing; one that waits for its
    // device to be asked is looked at again each tick of that spacing.
    Nanos spacing = kNever;
    for (const InputLane* lane : {&keyInput, &mouseInput})
        if (!lane->events.empty()) spacing = std::min(spacing, lane->events.front().spacing);
    nextInput = spacing == kNever ? kNever : now + std::max<Nanos>(spacing, 1'000'000);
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
    e.spacing = inputSpacing;
    // What a program asks for is a stroke or a change it will read: a key
    // press (not of a shift key), motion, a button press.  Releases follow
    // at their spacing, so none is left waiting after the program ends.
    const bool release = e.kind == InputEvent::Key ? (e.a & 0x80) != 0 || shift_keys::IsShiftKey(uint8_t(e.a))
                                                   : e.kind == InputEvent::Button && e.b == 0;
    e.whenAsked = inputWhenAsked && !release;
    e.askedMark = asksOf(e);
    lane.events.push_back(e);
    if (inputWaiting() == 1) {
        nextInput = anyInputYet ? std::max(now, lastInput + e.spacing) : now;
        recomputeNext();
    }
    return true;
}

void Machine::setInputPacing(Nanos spacing, bool whenAsked) {
    impl_->inputSpacing = spacing;
    impl_->inputWhenAsked = whenAsked;
}

void Machine::noteKeyAsked() { ++impl_->keyAsks; }

bool Machine::queueMouseMotion(int dx, int dy) {
    return impl_->queueInput(impl_->mouseInput, {InputEvent::Motion, dx, dy, 0, 0, false, 0});
}
bool Machine::queueMouseButton(int button, bool down) {
    return impl_->queueInput(impl_->mouseInput, {InputEvent::Button, button, down ? 1 : 0, 0, 0, false, 0});
}
bool Machine::queueKey(uint8_t scanCode, bool down) {
    return impl_->queueInput(impl_->keyInput, {InputEvent::Key, down ? (scanCode & 0x7F) : (scanCode | 0x80), 0, 0, 0, false, 0});
}
bool Machine::inputPending() const { return impl_->inputWaiting() != 0; }

InputCounts Machine::inputCounts() const {
    InputCounts c = impl_->inputCounts;
    c.countsLatched = impl_->mouse.countsLatched();
    return c;
}

}  // namespace pc98
