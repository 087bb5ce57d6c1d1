#include "platform/Dialogs.h"

#include "platform/NativeFiles.h"
#include "platform/ShiftJis.h"

namespace platform {

std::string ProposedFileName(std::string_view sjisName, std::string_view extension) {
    // Replaced after the conversion: in Shift-JIS 0x5C is also the second
    // byte of many characters, which must come through whole.
    std::string name = SjisToUtf8(sjisName);
    for (char& c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) c = '_';
    }
    name += extension;
    return name;
}

std::string WithDefaultExtension(const std::string& path, std::string_view extension, bool& added) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    added = !extension.empty() && path.find('.', nameStart) == std::string::npos;
    if (!added) return path;
    std::string out = path;
    out += '.';
    out += extension;
    return out;
}

DialogImage ImageFromDib(const DibView* picture) {
    DialogImage image;
    if (!picture || picture->BitCount != 24 || picture->Width <= 0 || picture->Height <= 0 ||
        !picture->Pixels || picture->Stride < picture->Width * 3)
        return image;
    image.Width = picture->Width;
    image.Height = picture->Height;
    const std::size_t rowBytes = static_cast<std::size_t>(picture->Width) * 3;
    image.Rgb.resize(rowBytes * static_cast<std::size_t>(picture->Height));
    for (int y = 0; y < picture->Height; ++y) {
        // Bottom-up rows of blue, green, red.
        const std::uint8_t* src =
            picture->Pixels + static_cast<std::size_t>(picture->Height - 1 - y) * static_cast<std::size_t>(picture->Stride);
        std::uint8_t* dst = image.Rgb.data() + static_cast<std::size_t>(y) * rowBytes;
        for (int x = 0; x < picture->Width; ++x) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            src += 3;
            dst += 3;
        }
    }
    return image;
}

int ModalDialog::Find(std::string_view name) const {
    for (std::size_t i = 0; i < Form.Controls.size(); ++i)
        if (Form.Controls[i].Name == name) return static_cast<int>(i);
    return -1;
}

DialogControl* ModalDialog::At(int control) {
    if (control < 0 || static_cast<std::size_t>(control) >= Form.Controls.size()) return nullptr;
    return &Form.Controls[static_cast<std::size_t>(control)];
}

void ModalDialog::SetCaption(int control, std::string_view text) {
    if (DialogControl* c = At(control)) {
        c->Caption = text;
        ControlChanged(control);
    }
}

void ModalDialog::SetVisible(int control, bool visible) {
    if (DialogControl* c = At(control); c && c->Visible != visible) {
        c->Visible = visible;
        ControlChanged(control);
    }
}

bool ModalDialog::IsVisible(int control) const {
    return control >= 0 && static_cast<std::size_t>(control) < Form.Controls.size() &&
           Form.Controls[static_cast<std::size_t>(control)].Visible;
}

void ModalDialog::SetItemIndex(int control, int index) {
    if (DialogControl* c = At(control)) {
        c->ItemIndex = index >= 0 && static_cast<std::size_t>(index) < c->Items.size() ? index : -1;
        ControlChanged(control);
    }
}

void ModalDialog::ItemChosen(int control, int index) {
    if (DialogControl* c = At(control))
        c->ItemIndex = index >= 0 && static_cast<std::size_t>(index) < c->Items.size() ? index : -1;
}

int ModalDialog::ItemIndex(int control) const {
    return control >= 0 && static_cast<std::size_t>(control) < Form.Controls.size()
               ? Form.Controls[static_cast<std::size_t>(control)].ItemIndex
               : -1;
}

void ModalDialog::SetImage(int control, const DibView* picture) {
    if (DialogControl* c = At(control)) {
        c->Image = ImageFromDib(picture);
        ControlChanged(control);
    }
}

std::optional<std::string> ModalDialog::ChooseSaveFile(const SaveFileRequest& request) {
    SaveFileRequest ask = request;
    for (;;) {
        const std::optional<std::string> typed = RunSaveChooser(ask);
        if (!typed || typed->empty()) return std::nullopt;
        bool added = false;
        std::string path = WithDefaultExtension(*typed, ask.DefaultExtension, added);
        // The chooser asked about the name as typed; the name with the
        // extension is another file, which must not be replaced unasked.
        if (!added || !NativeFileExists(path) || AskOverwrite(path)) return path;
        const std::size_t slash = path.find_last_of('/');
        ask.Folder = slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
        ask.FileName = slash == std::string::npos ? path : path.substr(slash + 1);
    }
}

} // namespace platform
