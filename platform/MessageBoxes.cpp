#include "platform/MessageBoxes.h"

#include "platform/MainWindow.h"
#include "platform/ShiftJis.h"

#include <SDL.h>

#include <vector>

namespace platform {

MessageAnswer AnswerForButton(int buttonId, MessageButtons buttons) {
    if (buttonId == MessageButtonOk) return MessageAnswer::Ok;
    return buttons == MessageButtons::OkCancel ? MessageAnswer::Cancel : MessageAnswer::Ok;
}

std::vector<MessageButton> ButtonsOf(MessageButtons buttons) {
    if (buttons == MessageButtons::Ok) return {{MessageButtonOk, "OK", true, true}};
    return {{MessageButtonOk, "OK", true, false}, {MessageButtonCancel, "Cancel", false, true}};
}

MessageAnswer SdlMessageBoxes::Show(std::string_view text, std::string_view caption,
                                    MessageButtons buttons) {
    const std::string utf8Text = SjisToUtf8(text);
    const std::string utf8Caption = SjisToUtf8(caption);

    std::vector<SDL_MessageBoxButtonData> choices;
    for (const MessageButton& b : ButtonsOf(buttons)) {
        Uint32 keys = 0;
        if (b.OnReturn) keys |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (b.OnEscape) keys |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        choices.push_back({keys, b.Id, b.Label});
    }
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION;
    data.window = Parent ? Parent->NativeWindow() : nullptr;
    data.title = utf8Caption.c_str();
    data.message = utf8Text.c_str();
    data.numbuttons = static_cast<int>(choices.size());
    data.buttons = choices.data();

    // SDL reports -1 for a box closed by its window's close button.
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        // No display to show it on: the text must still reach the player.
        SDL_Log("%s: %s", utf8Caption.c_str(), utf8Text.c_str());
        return MessageAnswer::NotShown;
    }
    return AnswerForButton(pressed, buttons);
}

MessageAnswer RecordedMessageBoxes::Show(std::string_view text, std::string_view caption,
                                         MessageButtons buttons) {
    Boxes.push_back({std::string(text), std::string(caption), buttons});
    // Copies: the callback may show a box of its own, which grows the list,
    // or set another callback.
    if (OnShown) {
        const auto shown = OnShown;
        shown(Shown(Boxes.back()));
    }
    if (Answers.empty()) return MessageAnswer::Ok;
    MessageAnswer a = Answers.front();
    Answers.pop_front();
    return a;
}

} // namespace platform
