#include "platform/Clock.h"
#include "platform/CloseSignals.h"
#include "platform/FreeTypeGlyphs.h"
#include "platform/GtkDialogs.h"

#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

// The real forms on a virtual X server (a ctest entry of its own); anywhere
// without a display they skip, unless PELMIRA_REQUIRE_X11 is set, where a
// missing display is a failure.

namespace {

bool XRequired() { return std::getenv("PELMIRA_REQUIRE_X11") != nullptr; }

platform::DialogLayout SmallForm() {
    platform::DialogLayout form;
    form.Caption = "ボーナスアイテム";
    form.ClientWidth = 281;
    form.ClientHeight = 103;
    form.FontFace = "ＭＳ Ｐゴシック";
    form.FontHeight = -12;
    platform::DialogControl label;
    label.Name = "Label1";
    label.Left = label.Top = 8;
    label.Caption = "クリアボーナス";
    platform::DialogControl button;
    button.Kind = platform::ControlKind::Button;
    button.Name = "PlayBitBtn";
    button.Left = 8;
    button.Top = 56;
    button.Width = 75;
    button.Height = 25;
    button.Caption = "再生";
    button.Hint = "ボーナス音声を再生します";
    button.ShowHint = true;
    button.Icon = "media-playback-start";
    platform::DialogControl sizes;
    sizes.Kind = platform::ControlKind::RadioGroup;
    sizes.Name = "RadioGroup1";
    sizes.Left = 100;
    sizes.Top = 8;
    sizes.Width = 121;
    sizes.Height = 80;
    sizes.Caption = "壁紙のサイズ";
    sizes.Items = {"800x600", "1024x768"};
    sizes.ItemIndex = 1;
    platform::DialogControl image;
    image.Kind = platform::ControlKind::Image;
    image.Name = "Image1";
    image.Left = 230;
    image.Top = 8;
    image.Width = 40;
    image.Height = 30;
    form.Controls = {label, button, sizes, image};
    return form;
}

struct Ticks {
    int Count = 0;
    platform::ModalDialog* Dialog = nullptr;
    static void Tick(void* self) {
        auto* t = static_cast<Ticks*>(self);
        if (++t->Count == 3) t->Dialog->Close();
    }
};

TEST(GtkDialogsTest, AFormRunsItsTimerAndEndsWhenClosedFromIt) {
    platform::FreeTypeRasteriser fonts;
    platform::GtkDialogService service(nullptr, &fonts);
    if (!service.Available()) {
        if (XRequired()) FAIL() << "no display for GTK";
        GTEST_SKIP() << "no display";
    }
    std::unique_ptr<platform::ModalDialog> dialog = service.CreateDialog(SmallForm());
    ASSERT_TRUE(dialog);
    std::vector<std::uint8_t> pixels(40 * 3 * 30, 0x80);
    const platform::DibView picture{40, 30, 24, 120, pixels.data(), nullptr};
    dialog->SetImage(3, &picture);
    dialog->SetCaption(0, "音声名");
    Ticks ticks{0, dialog.get()};
    dialog->TimerInterval = 20;
    dialog->OnTimer = platform::Hook<void()>::Function(&ticks, &Ticks::Tick);
    EXPECT_FALSE(dialog->Showing());
    EXPECT_TRUE(dialog->ShowModal());
    EXPECT_EQ(ticks.Count, 3);
    EXPECT_FALSE(dialog->Showing());
    // Shown again, the same form.
    ticks.Count = 0;
    EXPECT_TRUE(dialog->ShowModal());
    EXPECT_EQ(ticks.Count, 3);
    EXPECT_EQ(dialog->ItemIndex(2), 1);
}

TEST(GtkDialogsTest, TheSaveDialogAndTheMessageOpenAndCloseByTheTestsTimer) {
    platform::GtkDialogService service(nullptr, nullptr);
    if (!service.Available()) {
        if (XRequired()) FAIL() << "no display for GTK";
        GTEST_SKIP() << "no display";
    }
    service.SetCloseAfter(200);
    std::unique_ptr<platform::ModalDialog> dialog = service.CreateDialog(SmallForm());
    ASSERT_TRUE(dialog);
    fixtures::TempDir dir;
    platform::SaveFileRequest request;
    request.Title = "ボーナス音声の保存";
    request.FilterName = "mp3ファイル(*.mp3)";
    request.FilterPattern = "*.mp3";
    request.DefaultExtension = "mp3";
    request.Folder = dir.Path();
    request.FileName = "voice.mp3";
    EXPECT_EQ(dialog->ChooseSaveFile(request), std::nullopt);
    dialog->ShowMessage("音声ファイルを保存しました。");
    // The form itself, closed as by its close button.
    EXPECT_TRUE(dialog->ShowModal());
    EXPECT_FALSE(service.DesktopFolder().empty());
}

// A close signal while the form and its save dialog are up: both close, and
// the signal is left for the game's loop.
struct SignalInDialog {
    platform::ModalDialog* Dialog = nullptr;
    bool Asked = false;
    std::optional<std::string> Chosen = std::string("not asked");
    static void Tick(void* self) {
        auto* t = static_cast<SignalInDialog*>(self);
        if (t->Asked) return;
        t->Asked = true;
        std::raise(SIGTERM);
        t->Chosen = t->Dialog->ChooseSaveFile(platform::SaveFileRequest{});
    }
};

TEST(GtkDialogsTest, ACloseSignalClosesTheSaveDialogAndTheFormAndWaitsForTheLoop) {
    platform::GtkDialogService service(nullptr, nullptr);
    if (!service.Available()) {
        if (XRequired()) FAIL() << "no display for GTK";
        GTEST_SKIP() << "no display";
    }
    // Only a safety net: the signal must close them long before.
    service.SetCloseAfter(10000);
    ASSERT_TRUE(platform::InstallCloseSignals());
    while (platform::TakeCloseSignal()) {
    }
    std::unique_ptr<platform::ModalDialog> dialog = service.CreateDialog(SmallForm());
    ASSERT_TRUE(dialog);
    SignalInDialog state{dialog.get()};
    dialog->TimerInterval = 20;
    dialog->OnTimer = platform::Hook<void()>::Function(&state, &SignalInDialog::Tick);
    platform::SystemClock clock;
    const std::uint32_t start = clock.Milliseconds();
    EXPECT_TRUE(dialog->ShowModal());
    EXPECT_LT(clock.Milliseconds() - start, 5000u);
    EXPECT_TRUE(state.Asked);
    EXPECT_EQ(state.Chosen, std::nullopt);
    EXPECT_TRUE(platform::TakeCloseSignal());
}

} // namespace
