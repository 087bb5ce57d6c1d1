#pragma once

#include <memory>
#include <string>
#include <string_view>

class TArcLoad;

namespace platform {
class DialogService;
class MessageBoxes;
class ModalDialog;
class Sound;
} // namespace platform

// The bonus voice dialog: the player listens to a voice of the data archive
// and saves it as an MP3 file. Made once and kept for the run; its window is
// made when it is first opened, and keeps the state of its buttons between
// openings.
class TBonusVoiceForm {
public:
    // The form's controls, in its tab order.
    enum Control { Label1, VoiceNameLabel, PlayBitBtn, SaveButton, CloseButton, StopBitBtn };
    // How often the buttons follow the voice while the dialog is up.
    static constexpr unsigned UpdateIntervalMs = 50;

    // messages: the game's boxes, whose title the dialog's own boxes carry.
    TBonusVoiceForm(platform::DialogService& dialogs, platform::Sound& sound, platform::MessageBoxes& messages);
    ~TBonusVoiceForm();
    TBonusVoiceForm(const TBonusVoiceForm&) = delete;
    TBonusVoiceForm& operator=(const TBonusVoiceForm&) = delete;

    // Shows the dialog modally for the voice of that name; returns once it
    // is closed, after every sound effect has been stopped. Nothing is shown
    // when no dialog can be (no display).
    void Execute(TArcLoad* archive, std::string_view name);
    // The play button comes back once no voice plays.
    void UpdateButtons();
    bool Visible() const;

    void PlayBitBtnClick();
    void StopBitBtnClick();
    void SaveButtonClick();
    void CloseButtonClick();

    // Set by Execute.
    std::string VoiceName;
    TArcLoad* Archive = nullptr;

    // The dialog's window; null until first opened or without a display.
    platform::ModalDialog* Dialog() const { return Window.get(); }

private:
    void Click(int control);

    platform::DialogService& Dialogs;
    platform::Sound& Sound;
    platform::MessageBoxes& Messages;
    std::unique_ptr<platform::ModalDialog> Window;
};
