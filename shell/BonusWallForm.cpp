#include "shell/BonusWallForm.h"

#include "graphics/Arcload.h"
#include "graphics/DibUnit.h"
#include "platform/DeviceContext.h"
#include "platform/Dialogs.h"
#include "platform/MessageBoxes.h"
#include "shell/BonusDialogs.h"

#include <vector>

namespace {

platform::DialogLayout WallLayout(std::string_view messageCaption) {
    platform::DialogLayout form = BonusFormLayout(322, 193, messageCaption);
    form.Controls.push_back(BonusLabel("Label1", 8, 8, "クリアボーナス"));
    form.Controls.push_back(BonusLabel("NameLabel", 96, 8, "壁紙名"));
    form.Controls.push_back(BonusControl(platform::ControlKind::Image, "Image1", 8, 28, TBonusWallForm::PreviewWidth,
                                         TBonusWallForm::PreviewHeight));
    platform::DialogControl sizes =
        BonusControl(platform::ControlKind::RadioGroup, "RadioGroup1", 184, 28, 121, 117, "壁紙のサイズ");
    sizes.Items = {"800x600", "1024x768", "1280x960"};
    sizes.ItemIndex = 1;
    form.Controls.push_back(sizes);
    form.Controls.push_back(BonusButton("SaveButton", 112, 160, 89, "ファイルに保存"));
    form.Controls.push_back(BonusButton("CloseButton", 216, 160, 89, "閉じる"));
    return form;
}

} // namespace

TBonusWallForm::TBonusWallForm(platform::DialogService& dialogs, platform::MessageBoxes& messages)
    : Dialogs(dialogs), Messages(messages) {}

TBonusWallForm::~TBonusWallForm() = default;

void TBonusWallForm::Execute(TArcLoad* archive, std::string_view name) {
    Archive = archive;
    WallName = name;
    if (!Window) {
        Window = Dialogs.CreateDialog(WallLayout(Messages.GetTitle()));
        if (!Window) return;
        Window->OnClick = platform::Hook<void(int)>::Bind<&TBonusWallForm::Click>(this);
    }
    Window->SetCaption(NameLabel, WallName);
    DrawPreview();
    Window->ShowModal();
}

bool TBonusWallForm::Visible() const { return Window && Window->Showing(); }

void TBonusWallForm::DrawPreview() {
    // A wallpaper without a preview shows none, never the last one's.
    Window->SetImage(Image1, nullptr);
    if (!Archive || !Archive->Locate("DATA\\" + WallName + ".bmp")) return;
    TDIBUnit picture;
    picture.LoadImage(Archive->Handle, Archive->Size, true);
    Archive->Reset();
    if (picture.Width <= 0 || picture.Height <= 0) return;
    // The image's canvas, white where the picture does not reach; the
    // picture is drawn at its own size from the top-left.
    const int stride = TDIBUnit::StrideFor(PreviewWidth, 3);
    std::vector<std::uint8_t> canvas(static_cast<std::size_t>(stride) * PreviewHeight, 0xFF);
    platform::MemoryDC dc(canvas.data(), PreviewWidth, PreviewHeight, stride);
    picture.DrawTo(dc, 0, 0);
    platform::DibView view;
    view.Width = PreviewWidth;
    view.Height = PreviewHeight;
    view.BitCount = 24;
    view.Stride = stride;
    view.Pixels = canvas.data();
    Window->SetImage(Image1, &view);
}

void TBonusWallForm::Click(int control) {
    switch (control) {
    case SaveButton: SaveButtonClick(); break;
    case CloseButton: CloseButtonClick(); break;
    default: break;
    }
}

void TBonusWallForm::SaveButtonClick() {
    if (!Window) return;
    platform::SaveFileRequest request;
    request.Folder = Dialogs.DesktopFolder();
    const int size = Window->ItemIndex(RadioGroup1);
    const char* const suffix = size == 0 ? "_800.jpg" : size == 1 ? "_1024.jpg" : "_1280.jpg";
    request.FilterName = "jpgファイル(*.jpg)";
    request.FilterPattern = "*.jpg";
    request.DefaultExtension = "jpg";
    request.FileName = platform::ProposedFileName(WallName, suffix);
    const std::optional<std::string> path = Window->ChooseSaveFile(request);
    if (!path) return;
    SaveBonusEntry(*Window, Archive, "DATA\\" + WallName + suffix, *path, "画像ファイルを保存しました。");
}

void TBonusWallForm::CloseButtonClick() {
    if (Window) Window->Close();
}
