#pragma once

#include "platform/AppLoop.h"
#include "platform/MainWindow.h"

#include <cstdint>
#include <deque>

namespace platform {

// The application loop for tests: events come from a script instead of a
// window, time from a test clock on which every sleep of the owner advances
// it, and a bound on idle calls makes a test that would never end fail
// instead of hanging. SIGTERM and SIGINT are acted on as by the real loop.
class HeadlessAppLoop final : public AppLoop {
public:
    struct Scripted {
        // Delivered once this many idle calls have been made (or at once, when
        // the owner is done and the loop blocks for the next event).
        std::uint64_t AfterIdleCalls = 0;
        AppEvent Event;
    };

    explicit HeadlessAppLoop(ManualClock& clock) : AppLoop(clock), Manual(clock) {}

    LoopEnd Run(AppEvents& owner) override;
    void ModalClosed() override;

    // Adds an event to the script, in order.
    void Post(const AppEvent& event, std::uint64_t afterIdleCalls = 0) { Script.push_back({afterIdleCalls, event}); }

    std::deque<Scripted> Script;
    // The window whose display switches the loop settles, as the real loop
    // does: once the events due when the switch was made have been handled,
    // the window is told and the owner gets DisplaySwitchSettled. Its text
    // input is turned off as each run starts, as the real loop does. Null:
    // the test settles switches itself.
    HeadlessMainWindow* Window = nullptr;
    // 0: no bound.
    std::uint64_t MaxIdleCalls = 100000;
    std::uint64_t IdleCalls() const { return Idles; }
    // Idle calls that answered "done" and made the loop block.
    std::uint64_t Blocks() const { return Waits; }

private:
    bool HandleOne(AppEvents& owner);
    void WatchSwitch();

    ManualClock& Manual;
    std::uint64_t Idles = 0;
    std::uint64_t Waits = 0;
    bool SettlePosted = false;
};

} // namespace platform
