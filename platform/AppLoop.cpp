/*
 * Makes input events, passes them to the owner's handlers, and adds key-downs for a held Control
 * by the clock. An event enters through Dispatch, which brings the held shift state and the repeat
 * timer up to date before Deliver picks the handler by kind. DeliverRepeats asks the timer what is
 * due and hands its own events straight to Deliver, so they change neither the timer nor the held
 * shift state.
 */
#include "platform/AppLoop.h"

#include <algorithm>

namespace platform {

AppEvent AppEvent::KeyDown(int key, std::uint8_t shiftState, bool repeat) {
    AppEvent e;
    e.What = Kind::KeyDown;
    e.Key = key;
    e.Shift = shiftState;
    e.Repeat = repeat;
    return e;
}

AppEvent AppEvent::KeyUp(int key, std::uint8_t shiftState) {
    AppEvent e;
    e.What = Kind::KeyUp;
    e.Key = key;
    e.Shift = shiftState;
    return e;
}

AppEvent AppEvent::MouseDown(MouseButton button, int x, int y, std::uint8_t shiftState) {
    AppEvent e;
    e.What = Kind::MouseDown;
    e.Button = button;
    e.X = x;
    e.Y = y;
    e.Shift = shiftState;
    return e;
}

AppEvent AppEvent::MouseUp(MouseButton button, int x, int y, std::uint8_t shiftState) {
    AppEvent e = MouseDown(button, x, y, shiftState);
    e.What = Kind::MouseUp;
    return e;
}

AppEvent AppEvent::MouseMove(int x, int y, std::uint8_t shiftState) {
    AppEvent e;
    e.What = Kind::MouseMove;
    e.X = x;
    e.Y = y;
    e.Shift = shiftState;
    return e;
}

AppEvent AppEvent::DoubleClick() {
    AppEvent e;
    e.What = Kind::DoubleClick;
    return e;
}

AppEvent AppEvent::Wheel(bool up, int x, int y, std::uint8_t shiftState) {
    AppEvent e = MouseMove(x, y, shiftState);
    e.What = Kind::Wheel;
    e.WheelUp = up;
    return e;
}

AppEvent AppEvent::FocusGained(FocusCause cause) {
    AppEvent e;
    e.What = Kind::FocusGained;
    e.Focus = cause;
    return e;
}

AppEvent AppEvent::FocusLost(FocusCause cause) {
    AppEvent e = FocusGained(cause);
    e.What = Kind::FocusLost;
    return e;
}

AppEvent AppEvent::Close(CloseCause cause) {
    AppEvent e;
    e.What = Kind::Close;
    e.Closing = cause;
    return e;
}

// A default event already has the kind Expose.
AppEvent AppEvent::Expose() { return AppEvent{}; }

AppEvent AppEvent::SwitchSettled() {
    AppEvent e;
    e.What = Kind::SwitchSettled;
    return e;
}

// The mouse handlers take the shift state before the coordinates, while the AppEvent makers take
// it after them.
void Deliver(const AppEvent& e, AppEvents& owner) {
    using K = AppEvent::Kind;
    switch (e.What) {
    case K::KeyDown: owner.KeyDown(e.Key, e.Shift, e.Repeat); break;
    case K::KeyUp: owner.KeyUp(e.Key, e.Shift); break;
    case K::MouseDown: owner.MouseDown(e.Button, e.Shift, e.X, e.Y); break;
    case K::MouseUp: owner.MouseUp(e.Button, e.Shift, e.X, e.Y); break;
    case K::MouseMove: owner.MouseMove(e.Shift, e.X, e.Y); break;
    case K::DoubleClick: owner.DoubleClick(); break;
    case K::Wheel: owner.WheelStep(e.WheelUp, e.Shift, e.X, e.Y); break;
    case K::FocusGained: owner.FocusGained(e.Focus); break;
    case K::FocusLost: owner.FocusLost(e.Focus); break;
    case K::Close: owner.CloseRequested(e.Closing); break;
    case K::Expose: owner.Exposed(); break;
    case K::SwitchSettled: owner.DisplaySwitchSettled(); break;
    }
}

ControlRepeat::ControlRepeat(std::uint32_t delayMs, std::uint32_t intervalMs) { SetRate(delayMs, intervalMs); }

// A change of rate while Control is held leaves NextAt alone: the repeat already planned keeps its
// time, and the new interval counts from then on.
void ControlRepeat::SetRate(std::uint32_t delayMs, std::uint32_t intervalMs) {
    Delay = delayMs;
    // A zero interval would repeat without end inside one pass of the loop.
    Interval = std::max<std::uint32_t>(intervalMs, 1);
}

void ControlRepeat::Pressed(std::uint32_t now) {
    Down = true;
    NextAt = now + Delay;
}

// The clock wraps: times are compared by their signed distance.
bool ControlRepeat::TakeDue(std::uint32_t now) {
    // With NextAt at 0xFFFFFFFB and now at 5, the difference is 10 and the repeat is due, though
    // now is the smaller number. This holds while the two lie less than 2^31 ms apart, about 24
    // days.
    if (!Down || static_cast<std::int32_t>(now - NextAt) < 0) return false;
    // Stepping from the planned time, not from now, keeps the rate even. With an interval of 40, a
    // repeat planned for 1000 and taken at 1010 puts the next at 1040; taken at 1100, it finds
    // 1040 past and plans 1140.
    NextAt += Interval;
    // A loop held up longer than several intervals (a long frame, a modal
    // box) sends one repeat, not a burst that would skip pages at once.
    if (static_cast<std::int32_t>(now - NextAt) >= 0) NextAt = now + Interval;
    return true;
}

std::int64_t ControlRepeat::Wait(std::uint32_t now) const {
    if (!Down) return -1;
    // An overdue repeat gives a negative difference and is answered with 0, so that -1 can only
    // mean that Control is not held.
    const std::int32_t left = static_cast<std::int32_t>(NextAt - now);
    return left > 0 ? left : 0;
}

void AppLoop::Dispatch(const AppEvent& event, AppEvents& owner) {
    using K = AppEvent::Kind;
    if (event.What == K::KeyDown || event.What == K::KeyUp) HeldShift = event.Shift;
    // Auto-repeats must not restart the timer: each would move NextAt a full delay ahead again.
    if (event.What == K::KeyDown && event.Key == vk::Control && !event.Repeat) Repeater.Pressed(Time.Milliseconds());
    // Losing the focus counts as a release, because the key-up may then go to another window and
    // the repeat would run on.
    if ((event.What == K::KeyUp && event.Key == vk::Control) || event.What == K::FocusLost) Repeater.Released();
    Deliver(event, owner);
}

void AppLoop::DeliverRepeats(AppEvents& owner) {
    // The request to end is tested before each repeat, so a handler that calls Quit gets no more
    // of them. Ctrl is added because HeldShift holds only what the last key event reported.
    while (!QuitAsked && Repeater.TakeDue(Time.Milliseconds()))
        Deliver(AppEvent::KeyDown(vk::Control, static_cast<std::uint8_t>(HeldShift | shift::Ctrl), true), owner);
}

} // namespace platform
