#pragma once

#include "platform/AppEvents.h"
#include "platform/Clock.h"

#include <cstdint>

namespace platform {

// How a run of the loop ended.
enum class LoopEnd {
    Quit,      // the owner asked to end
    IdleBound, // headless: the bound on idle calls was reached
    Starved,   // headless: the owner was done and no event could ever come
};

// The held Control key, repeated by the layer: the game's skip relies on the
// repeats Windows sends while Control is held, and X11 does not repeat
// modifiers. After the delay a repeat falls due every interval.
class ControlRepeat {
public:
    ControlRepeat(std::uint32_t delayMs = 660, std::uint32_t intervalMs = 40);
    void SetRate(std::uint32_t delayMs, std::uint32_t intervalMs);
    void Pressed(std::uint32_t now);
    void Released() { Down = false; }
    bool Held() const { return Down; }
    // True when a repeat is due by now; each true answer is one repeat.
    bool TakeDue(std::uint32_t now);
    // Milliseconds until the next repeat falls due (0 when one is due), or -1
    // when Control is not held.
    std::int64_t Wait(std::uint32_t now) const;

private:
    std::uint32_t Delay, Interval;
    bool Down = false;
    std::uint32_t NextAt = 0;
};

// The application loop: it handles every waiting event and, when none waits,
// makes one idle call of its owner. It never sleeps on its own: the pacing of
// frames is the owner's.
class AppLoop {
public:
    explicit AppLoop(Clock& clock) : Time(clock) {}
    virtual ~AppLoop() = default;
    AppLoop(const AppLoop&) = delete;
    AppLoop& operator=(const AppLoop&) = delete;

    virtual LoopEnd Run(AppEvents& owner) = 0;
    // Asks the loop to end; made from inside a handler, it is acted on once
    // that handler has returned; made before Run (a start-up that stopped
    // early), Run ends at once. Each end of Run clears the request.
    void Quit() { QuitAsked = true; }
    bool QuitRequested() const { return QuitAsked; }

    // A modal window of the game (a message box, a dialog) opens and closes
    // around these. Keys, clicks and moves that arrived meanwhile are dropped
    // when the last one closes; the focus changes it caused are reported with
    // FocusCause::ModalWindow.
    virtual void ModalOpened() { ++ModalDepth; }
    virtual void ModalClosed() {
        if (ModalDepth > 0) --ModalDepth;
    }
    bool InModal() const { return ModalDepth > 0; }

    ControlRepeat& Repeat() { return Repeater; }

protected:
    // Clears the request to end when a run ends, however it ends.
    struct RunScope {
        explicit RunScope(AppLoop& loop) : Loop(loop) {}
        ~RunScope() { Loop.QuitAsked = false; }
        RunScope(const RunScope&) = delete;
        RunScope& operator=(const RunScope&) = delete;
        AppLoop& Loop;
    };

    // Hands the event to the owner, keeping the Control repeat in step.
    void Dispatch(const AppEvent& event, AppEvents& owner);
    // Delivers the repeats of a held Control that are due.
    void DeliverRepeats(AppEvents& owner);

    Clock& Time;
    bool QuitAsked = false;
    int ModalDepth = 0;
    ControlRepeat Repeater;
    std::uint8_t HeldShift = 0;
};

// Opens a modal window's scope on a loop; null is allowed (no loop yet).
class ModalScope {
public:
    explicit ModalScope(AppLoop* loop) : Loop(loop) {
        if (Loop) Loop->ModalOpened();
    }
    ~ModalScope() {
        if (Loop) Loop->ModalClosed();
    }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

private:
    AppLoop* Loop;
};

} // namespace platform
