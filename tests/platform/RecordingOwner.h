/*
 * Turns the events of the application loop into short lines in Log, so that a test can compare a
 * whole sequence with one list. Mouse lines are put together by Where, and the lines are stored
 * through Note. The optional callbacks let a test act from inside the loop, for example quit it on
 * a close; they run after the event is logged.
 */
#pragma once

#include "platform/AppLoop.h"

#include <functional>
#include <string>
#include <vector>

namespace fixtures {

// An owner of the application loop that writes down every event it gets as
// a short line, and answers idle calls from a function of the test.
class RecordingOwner : public platform::AppEvents {
public:
    bool Idle() override {
        // Counted before the callback runs, so OnIdle sees 1 on its first call.
        ++Idles;
        // Without a callback the answer is true, on which the loop waits for an event; false keeps
        // the idle calls coming.
        return OnIdle ? OnIdle() : true;
    }
    void KeyDown(int key, std::uint8_t shift, bool repeat) override {
        // Key 13 with shift 2 gives "down 13 2"; an automatic repeat gets " repeat" at the end.
        Note("down " + std::to_string(key) + " " + std::to_string(shift) + (repeat ? " repeat" : ""));
        if (OnKeyDown) OnKeyDown(key);
    }
    void KeyUp(int key, std::uint8_t shift) override { Note("up " + std::to_string(key) + " " + std::to_string(shift)); }
    void MouseDown(platform::MouseButton b, std::uint8_t shift, int x, int y) override {
        // A button other than Left is written as the right one.
        Note(std::string(b == platform::MouseButton::Left ? "ldown " : "rdown ") + Where(shift, x, y));
    }
    void MouseUp(platform::MouseButton b, std::uint8_t shift, int x, int y) override {
        Note(std::string(b == platform::MouseButton::Left ? "lup " : "rup ") + Where(shift, x, y));
    }
    void MouseMove(std::uint8_t shift, int x, int y) override { Note("move " + Where(shift, x, y)); }
    void DoubleClick() override { Note("dblclick"); }
    void WheelStep(bool up, std::uint8_t shift, int x, int y) override {
        Note(std::string(up ? "wheelup " : "wheeldown ") + Where(shift, x, y));
    }
    void FocusGained(platform::FocusCause c) override {
        Note(c == platform::FocusCause::User ? "focus" : "focus modal");
    }
    void FocusLost(platform::FocusCause c) override {
        Note(c == platform::FocusCause::User ? "blur" : "blur modal");
    }
    void CloseRequested(platform::CloseCause c) override {
        Note(c == platform::CloseCause::Window ? "close" : "close signal");
        if (OnClose) OnClose();
    }
    void Exposed() override { Note("expose"); }
    void DisplaySwitchSettled() override { Note("settled"); }

    // Grows until the test clears it, which is needed between two runs compared separately. Idles
    // is not touched by that.
    std::vector<std::string> Log;
    int Idles = 0;
    std::function<bool()> OnIdle;
    std::function<void(int)> OnKeyDown;
    std::function<void()> OnClose;

private:
    static std::string Where(std::uint8_t shift, int x, int y) {
        // The position comes before the shift state: "100,200 8".
        return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(shift);
    }
    void Note(std::string line) { Log.push_back(std::move(line)); }
};

} // namespace fixtures
