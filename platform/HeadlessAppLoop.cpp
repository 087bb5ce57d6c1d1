#include "platform/HeadlessAppLoop.h"

#include "platform/CloseSignals.h"

#include <algorithm>

namespace platform {

namespace {

bool IsInput(AppEvent::Kind kind) {
    using K = AppEvent::Kind;
    return kind == K::KeyDown || kind == K::KeyUp || kind == K::MouseDown || kind == K::MouseUp ||
           kind == K::MouseMove || kind == K::DoubleClick || kind == K::Wheel;
}

} // namespace

void HeadlessAppLoop::ModalClosed() {
    AppLoop::ModalClosed();
    // Input that arrived while the box was up is what a reader typed or
    // clicked into the box: it never reaches the game.
    if (InModal()) return;
    std::erase_if(Script, [this](const Scripted& s) { return s.AfterIdleCalls <= Idles && IsInput(s.Event.What); });
    for (Scripted& s : Script)
        if (s.AfterIdleCalls <= Idles &&
            (s.Event.What == AppEvent::Kind::FocusGained || s.Event.What == AppEvent::Kind::FocusLost))
            s.Event.Focus = FocusCause::ModalWindow;
}

void HeadlessAppLoop::WatchSwitch() {
    if (!Window || Window->SwitchSettled() || SettlePosted) return;
    // Behind whatever is due now: the events the switch caused.
    auto at = std::find_if(Script.begin(), Script.end(), [this](const Scripted& s) { return s.AfterIdleCalls > Idles; });
    Script.insert(at, {Idles, AppEvent::SwitchSettled()});
    SettlePosted = true;
}

bool HeadlessAppLoop::HandleOne(AppEvents& owner) {
    WatchSwitch();
    if (Script.empty() || Script.front().AfterIdleCalls > Idles) return false;
    const AppEvent event = Script.front().Event;
    Script.pop_front();
    if (event.What == AppEvent::Kind::SwitchSettled && Window) {
        Window->SettleSwitch();
        SettlePosted = false;
    }
    Dispatch(event, owner);
    return true;
}

LoopEnd HeadlessAppLoop::Run(AppEvents& owner) {
    const RunScope run(*this);
    if (Window) Window->SetTextInput(false);
    while (true) {
        if (TakeCloseSignal()) Dispatch(AppEvent::Close(CloseCause::Signal), owner);
        if (QuitAsked) return LoopEnd::Quit;
        if (HandleOne(owner)) continue;
        DeliverRepeats(owner);
        if (QuitAsked) return LoopEnd::Quit;
        if (MaxIdleCalls != 0 && Idles >= MaxIdleCalls) return LoopEnd::IdleBound;
        ++Idles;
        const bool done = owner.Idle();
        if (QuitAsked) return LoopEnd::Quit;
        if (!done) continue;

        // Blocked until the next event: the next scripted one (the script is
        // not tied to times, so it comes before any repeat), else the next
        // repeat of a held Control key, the clock moving on to it.
        ++Waits;
        WatchSwitch();
        if (!Script.empty()) {
            Script.front().AfterIdleCalls = std::min(Script.front().AfterIdleCalls, Idles);
            continue;
        }
        const std::int64_t wait = Repeater.Wait(Manual.Milliseconds());
        if (wait < 0) return LoopEnd::Starved;
        Manual.Advance(static_cast<std::uint32_t>(wait));
    }
}

} // namespace platform
