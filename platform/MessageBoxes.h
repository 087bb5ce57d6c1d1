#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class MessageButtons { Ok, OkCancel };
enum class MessageAnswer { Ok, Cancel };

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

// The real boxes, through SDL; texts are converted from code page 932.
class SdlMessageBoxes final : public MessageBoxes {
public:
    MessageAnswer Show(std::string_view text, std::string_view caption,
                       MessageButtons buttons) override;
};

// The headless boxes: every box is recorded, and answered from a script of
// answers (OK once the script runs out).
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
};

} // namespace platform
