#pragma once

#include "platform/Dialogs.h"
#include "platform/Hook.h"

#include <deque>
#include <string>
#include <vector>

namespace platform {

// The forms of the tests: no window. A form shown modally plays the steps of
// the script (clicks, selections, timer ticks) one after the other, the save
// dialogs and questions answer from their own queues, and everything shown is
// recorded. When the steps run out while a form is up, it is closed as by its
// window's close button, so that no test can hang on a form.
class ScriptedDialogService final : public DialogService {
public:
    struct Step {
        enum class Kind { Click, Choose, Tick, CloseWindow };
        Kind What = Kind::Click;
        std::string Control;
        int Item = 0;

        static Step Click(std::string control) { return {Kind::Click, std::move(control), 0}; }
        static Step Choose(std::string control, int item) { return {Kind::Choose, std::move(control), item}; }
        static Step Tick() { return {Kind::Tick, {}, 0}; }
        static Step CloseWindow() { return {Kind::CloseWindow, {}, 0}; }
    };

    // What a step left: the step as text ("click PlayBitBtn") and the names
    // of the controls then visible, in tab order.
    struct Trace {
        std::string Step;
        std::vector<std::string> Visible;
    };

    std::unique_ptr<ModalDialog> CreateDialog(const DialogLayout& layout) override;
    std::string DesktopFolder() override { return Desktop; }

    // The test's side.
    bool DisplayAvailable = true;
    std::string Desktop;
    std::deque<Step> Steps;
    // A save dialog's answer: the path typed or chosen, or nothing (cancel).
    // Cancel once the queue runs out.
    std::deque<std::optional<std::string>> Files;
    // Answers to the question asked again about a file that the default
    // extension named; "no" once the queue runs out.
    std::deque<bool> Overwrites;
    // Called after each step, while the form is still up: a test looks at
    // the rest of the game from inside the dialog.
    Hook<void()> AfterStep;

    // What was shown.
    int Created = 0;
    // Each showing of a form, as it stood when it appeared.
    std::vector<DialogLayout> Shown;
    std::vector<Trace> Traces;
    std::vector<SaveFileRequest> Choosers;
    std::vector<std::string> Questions;
    std::vector<std::string> Messages;
    // Steps that could not be taken (a hidden or unknown control, a step
    // with no form up).
    std::vector<std::string> Refused;
    // Timer ticks asked for by a form that has no timer.
    int TicksWithoutTimer = 0;
};

} // namespace platform
