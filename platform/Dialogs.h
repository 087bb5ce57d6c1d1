#pragma once

#include "platform/DeviceContext.h"
#include "platform/Hook.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The game's own small modal forms (the bonus dialogs): a fixed layout of
// labels, buttons, a radio group and an image, laid out at the places the
// form gives in client pixels, each with its caption and hint. Texts are
// Shift-JIS; paths are native.

enum class ControlKind { Label, Button, RadioGroup, Image };

// A picture shown by an image control: rows top first, red, green, blue.
struct DialogImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Rgb;
    bool Empty() const { return Rgb.empty(); }
};

struct DialogControl {
    ControlKind Kind = ControlKind::Label;
    // The form's name for it ("PlayBitBtn"): scripts and records use it.
    std::string Name;
    int Left = 0;
    int Top = 0;
    // 0 x 0 for a label: its text's own size.
    int Width = 0;
    int Height = 0;
    std::string Caption;
    std::string Hint;
    bool ShowHint = false;
    // A theme icon shown right of a button's caption when the theme has it.
    std::string Icon;
    bool Visible = true;
    // A radio group's items and its selection (-1: none).
    std::vector<std::string> Items;
    int ItemIndex = -1;
    DialogImage Image;
};

// The controls are in their tab order.
struct DialogLayout {
    std::string Caption;
    int ClientWidth = 0;
    int ClientHeight = 0;
    // A Windows face name and height; the glyph service maps the face.
    std::string FontFace;
    int FontHeight = 0;
    // The caption of the dialog's message boxes.
    std::string MessageCaption;
    std::vector<DialogControl> Controls;
};

// A save dialog: overwrite prompt, the default extension added to a name
// typed without one, one filter, a start folder and a proposed name.
struct SaveFileRequest {
    std::string Title;            // "": the chooser's own
    std::string FilterName;       // "mp3ファイル(*.mp3)"
    std::string FilterPattern;    // "*.mp3", matched without regard to case
    std::string DefaultExtension; // "mp3"
    std::string Folder;           // native; "": the chooser's choice
    std::string FileName;         // native, a name and never a path
};

// The file name a save dialog proposes for an item of the game: the name
// converted to UTF-8, path separators and control characters replaced by
// '_' after the conversion (a second byte 0x5C is part of its character,
// not a separator), then the extension. Never a path.
std::string ProposedFileName(std::string_view sjisName, std::string_view extension);
// The path with "." + extension added when its last part has no extension;
// added tells whether it was.
std::string WithDefaultExtension(const std::string& path, std::string_view extension, bool& added);
// A 24-bit bottom-up picture as an image control shows it; other depths and
// a null picture give an empty image.
DialogImage ImageFromDib(const DibView* picture);

// One open form. Its controls' state lives here, so that the form's code and
// the tests read the same; the window system's twin mirrors every change.
class ModalDialog {
public:
    explicit ModalDialog(DialogLayout layout) : Form(std::move(layout)) {}
    virtual ~ModalDialog() = default;
    ModalDialog(const ModalDialog&) = delete;
    ModalDialog& operator=(const ModalDialog&) = delete;

    const DialogLayout& Layout() const { return Form; }
    // The index of the named control, -1 when there is none.
    int Find(std::string_view name) const;

    void SetCaption(int control, std::string_view text);
    void SetVisible(int control, bool visible);
    bool IsVisible(int control) const;
    void SetItemIndex(int control, int index);
    int ItemIndex(int control) const;
    // Null or a picture of another depth: an empty image.
    void SetImage(int control, const DibView* picture);

    // Shows the form and returns once it is closed: by Close (from a click
    // or timer handler) or by the window's close button. False when it could
    // not be shown at all.
    virtual bool ShowModal() = 0;
    virtual void Close() = 0;
    virtual bool Showing() const = 0;

    // The save dialog, above the form; the chosen native path or nothing for
    // a cancel. A name typed without an extension gets the default one, and
    // when a file of that name exists the overwrite question is asked again
    // (the chooser asked it only of the name as typed); "no" goes back to
    // the chooser.
    std::optional<std::string> ChooseSaveFile(const SaveFileRequest& request);
    // A message box with OK above the form.
    virtual void ShowMessage(std::string_view text) = 0;

    // A control was clicked (its index); the timer fired while the form was
    // up (every TimerInterval ms, none when 0).
    Hook<void(int)> OnClick;
    Hook<void()> OnTimer;
    std::uint32_t TimerInterval = 0;

protected:
    // The window system's side: the chooser itself (its own overwrite prompt
    // answers for the name as typed), and the question for a name that the
    // default extension changed.
    virtual std::optional<std::string> RunSaveChooser(const SaveFileRequest& request) = 0;
    virtual bool AskOverwrite(const std::string& path) = 0;
    // A control's state changed.
    virtual void ControlChanged(int control) = 0;
    // A selection the user made, kept without a call back to the window.
    void ItemChosen(int control, int index);

    DialogLayout Form;

private:
    DialogControl* At(int control);
};

// Where forms come from.
class DialogService {
public:
    virtual ~DialogService() = default;
    // Null when no form can be shown (no display).
    virtual std::unique_ptr<ModalDialog> CreateDialog(const DialogLayout& layout) = 0;
    // The user's desktop folder (native), "" when there is none.
    virtual std::string DesktopFolder() = 0;
};

} // namespace platform
