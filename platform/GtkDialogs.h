#pragma once

#include "platform/Dialogs.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class FreeTypeRasteriser;
class SdlMainWindow;

// The real forms, on GTK 3. GTK is started when the first form is made, not
// at program start, so a game that never opens a form never needs it;
// without a display no form is made, which is said once on standard error.
// Forms are transient for the game window where the window system allows it
// (X11), which keeps them above it, and centred on it; elsewhere they stay
// above every window. While one is up, the game window is
// kept showing its picture and its events wait in its queue (the
// application loop drops the input among them when the form closes).
class GtkDialogService final : public DialogService {
public:
    // Both may be null: no game window, no face mapping (GTK's own font).
    GtkDialogService(SdlMainWindow* parent, FreeTypeRasteriser* fonts);
    ~GtkDialogService() override;
    GtkDialogService(const GtkDialogService&) = delete;
    GtkDialogService& operator=(const GtkDialogService&) = delete;

    std::unique_ptr<ModalDialog> CreateDialog(const DialogLayout& layout) override;
    // The XDG desktop folder, else the home folder.
    std::string DesktopFolder() override;

    // Whether GTK could be started (starting it when it was not).
    bool Available();
    // For tests on a virtual display: every form, save dialog and message
    // shown closes itself this long after it appeared (a form as by its
    // close button, the others as by Cancel); 0 never.
    void SetCloseAfter(std::uint32_t ms) { CloseAfterMs = ms; }
    std::uint32_t CloseAfter() const { return CloseAfterMs; }

    struct Impl;

private:
    SdlMainWindow* Parent;
    FreeTypeRasteriser* Fonts;
    std::uint32_t CloseAfterMs = 0;
};

} // namespace platform
