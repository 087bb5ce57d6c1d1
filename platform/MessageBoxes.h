#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class MessageButtons { Ok, OkCancel };
// NotShown: the box could not be put on the screen (its text went to the
// log instead), so nobody answered; each caller decides what that means.
enum class MessageAnswer { Ok, Cancel, NotShown };

// Modal message boxes with Shift-JIS texts. The caption is the application
// title unless one is given.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;

    virtual MessageAnswer Show(std::string_view text, std::string_view caption,
                               MessageButtons buttons) = 0;

    // A box with OK and the application title as its caption.
    void ShowMessage(std::string_view text) { Show(text, Title, MessageButtons::Ok); }

    void SetTitle(std::string title) { Title = std::move(title); }
    const std::string& GetTitle() const { return Title; }

private:
    std::string Title;
};

class SdlMainWindow;

// The button ids the real boxes give their buttons.
constexpr int MessageButtonOk = 1;
constexpr int MessageButtonCancel = 0;
// The buttons of a real box, in the order shown, and the keys that press
// them: Return presses OK; Escape presses Cancel, or OK when it stands alone,
// for Escape closes every box on the system the game was made for.
struct MessageButton {
    int Id;
    const char* Label;
    bool OnReturn;
    bool OnEscape;
};
std::vector<MessageButton> ButtonsOf(MessageButtons buttons);
// What a box answers for the button id the window system reports; a box
// closed by its window's close button (any id of no button) answers Cancel
// when it has a Cancel button, and OK, its only answer, when it has not.
MessageAnswer AnswerForButton(int buttonId, MessageButtons buttons);

// The real boxes, through SDL; texts are converted from code page 932. Each
// box is modal to the game window once it is given, so that it stands above
// the window also in full screen.
class SdlMessageBoxes final : public MessageBoxes {
public:
    explicit SdlMessageBoxes(const SdlMainWindow* parent = nullptr) : Parent(parent) {}
    void SetParent(const SdlMainWindow* parent) { Parent = parent; }

    MessageAnswer Show(std::string_view text, std::string_view caption,
                       MessageButtons buttons) override;

private:
    const SdlMainWindow* Parent;
};

// The headless boxes: every box is recorded, and answered from a script of
// answers (OK once the script runs out). OnShown, when set, runs while each
// box stands, after it is recorded and before it is answered: what a user
// does before pressing a button (inserting a disc) happens there.
class RecordedMessageBoxes final : public MessageBoxes {
public:
    struct Shown {
        std::string Text;
        std::string Caption;
        MessageButtons Buttons;
    };

    MessageAnswer Show(std::string_view text, std::string_view caption,
                       MessageButtons buttons) override;

    std::vector<Shown> Boxes;
    std::deque<MessageAnswer> Answers;
    std::function<void(const Shown&)> OnShown;
};

} // namespace platform
