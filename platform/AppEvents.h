#pragma once

#include <cstdint>

namespace platform {

// The shift state that comes with keys and mouse events, as a set of bits
// (the game keeps it in a byte).
namespace shift {
constexpr std::uint8_t Shift = 0x01;
constexpr std::uint8_t Alt = 0x02;
constexpr std::uint8_t Ctrl = 0x04;
constexpr std::uint8_t Left = 0x08;
constexpr std::uint8_t Right = 0x10;
constexpr std::uint8_t Middle = 0x20;
} // namespace shift

// The virtual-key numbers the game compares.
namespace vk {
constexpr int Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18, Pause = 19, Capital = 20,
              Escape = 27, Space = 32, Prior = 33, Next = 34, End = 35, Home = 36, Left = 37, Up = 38,
              Right = 39, Down = 40, Insert = 45, Delete = 46, Numpad0 = 96, Multiply = 106, Add = 107,
              Subtract = 109, Decimal = 110, Divide = 111, F1 = 112, OemMinus = 189;
} // namespace vk

enum class MouseButton { Left = 0, Right = 1 };

// Why the focus came or went: the reader switching to another program, or a
// modal window of the game itself (a message box, a dialog) taking it.
enum class FocusCause { User, ModalWindow };

// Why the game is asked to close: the window's close (which asks the quit
// question), or SIGTERM/SIGINT (which does not).
enum class CloseCause { Window, Signal };

// One event as the owner receives it; also the unit of a headless script.
struct AppEvent {
    enum class Kind {
        KeyDown, KeyUp, MouseDown, MouseUp, MouseMove, DoubleClick, Wheel,
        FocusGained, FocusLost, Close, Expose, SwitchSettled
    };
    Kind What = Kind::Expose;
    int Key = 0;             // keys: the virtual-key number
    std::uint8_t Shift = 0;  // keys and mouse: the shift state
    bool Repeat = false;     // KeyDown: an auto-repeat of a held key
    MouseButton Button = MouseButton::Left;
    int X = 0, Y = 0;        // mouse and wheel: client coordinates
    bool WheelUp = false;    // Wheel: one step away from the reader
    FocusCause Focus = FocusCause::User;
    CloseCause Closing = CloseCause::Window;

    friend bool operator==(const AppEvent&, const AppEvent&) = default;

    static AppEvent KeyDown(int key, std::uint8_t shiftState = 0, bool repeat = false);
    static AppEvent KeyUp(int key, std::uint8_t shiftState = 0);
    static AppEvent MouseDown(MouseButton button, int x, int y, std::uint8_t shiftState = 0);
    static AppEvent MouseUp(MouseButton button, int x, int y, std::uint8_t shiftState = 0);
    static AppEvent MouseMove(int x, int y, std::uint8_t shiftState = 0);
    static AppEvent DoubleClick();
    static AppEvent Wheel(bool up, int x, int y, std::uint8_t shiftState = 0);
    static AppEvent FocusGained(FocusCause cause = FocusCause::User);
    static AppEvent FocusLost(FocusCause cause = FocusCause::User);
    static AppEvent Close(CloseCause cause = CloseCause::Window);
    static AppEvent Expose();
    static AppEvent SwitchSettled();
};

// What the owner of the application loop (the main window of the game)
// receives. Every handler but Idle may be left as it is.
class AppEvents {
public:
    virtual ~AppEvents() = default;

    // Called when no event waits. True ("done"): nothing to do until the next
    // event, and the loop blocks until one comes; false: call again at once.
    virtual bool Idle() = 0;

    virtual void KeyDown(int /*key*/, std::uint8_t /*shift*/, bool /*repeat*/) {}
    virtual void KeyUp(int /*key*/, std::uint8_t /*shift*/) {}
    virtual void MouseDown(MouseButton, std::uint8_t /*shift*/, int /*x*/, int /*y*/) {}
    virtual void MouseUp(MouseButton, std::uint8_t /*shift*/, int /*x*/, int /*y*/) {}
    virtual void MouseMove(std::uint8_t /*shift*/, int /*x*/, int /*y*/) {}
    // After the button down of a left click that was the second in the
    // system's double-click time.
    virtual void DoubleClick() {}
    // One call for each step of the wheel.
    virtual void WheelStep(bool /*up*/, std::uint8_t /*shift*/, int /*x*/, int /*y*/) {}
    virtual void FocusGained(FocusCause) {}
    virtual void FocusLost(FocusCause) {}
    virtual void CloseRequested(CloseCause) {}
    // Part of the window must be drawn again.
    virtual void Exposed() {}
    // A switch to or from full screen is over: the focus and size events it
    // caused have all been delivered.
    virtual void DisplaySwitchSettled() {}
};

// Hands one event to the owner's handler for it.
void Deliver(const AppEvent& event, AppEvents& owner);

} // namespace platform
