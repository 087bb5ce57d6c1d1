#pragma once

#include <memory>
#include <string>
#include <string_view>

class TArcLoad;

namespace platform {
class DialogService;
class MessageBoxes;
class ModalDialog;
} // namespace platform

// The bonus wallpaper dialog: a preview of a wallpaper of the data archive,
// saved as a JPEG file in one of three sizes. Made once and kept for the run;
// its window is made when it is first opened, and keeps the size chosen
// between openings.
class TBonusWallForm {
public:
    // The form's controls, in its tab order.
    enum Control { Label1, NameLabel, Image1, RadioGroup1, SaveButton, CloseButton };
    static constexpr int PreviewWidth = 160;
    static constexpr int PreviewHeight = 120;

    TBonusWallForm(platform::DialogService& dialogs, platform::MessageBoxes& messages);
    ~TBonusWallForm();
    TBonusWallForm(const TBonusWallForm&) = delete;
    TBonusWallForm& operator=(const TBonusWallForm&) = delete;

    // Shows the dialog modally for the wallpaper of that name, its preview
    // drawn; returns once it is closed. Nothing is shown when no dialog can
    // be (no display).
    void Execute(TArcLoad* archive, std::string_view name);
    bool Visible() const;

    void SaveButtonClick();
    void CloseButtonClick();

    // Set by Execute.
    std::string WallName;
    TArcLoad* Archive = nullptr;

    platform::ModalDialog* Dialog() const { return Window.get(); }

private:
    void Click(int control);
    void DrawPreview();

    platform::DialogService& Dialogs;
    platform::MessageBoxes& Messages;
    std::unique_ptr<platform::ModalDialog> Window;
};
