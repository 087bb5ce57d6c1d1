#include "shell/BonusVoiceForm.h"

#include "graphics/Arcload.h"
#include "platform/Dialogs.h"
#include "platform/MessageBoxes.h"
#include "platform/Sound.h"
#include "shell/BonusDialogs.h"

#include <cstdint>

namespace {

platform::DialogLayout VoiceLayout(std::string_view messageCaption) {
    platform::DialogLayout form = BonusFormLayout(281, 103, messageCaption);
    form.Controls.push_back(BonusLabel("Label1", 8, 8, "クリアボーナス"));
    form.Controls.push_back(BonusLabel("VoiceNameLabel", 8, 32, "音声名"));
    platform::DialogControl play = BonusButton("PlayBitBtn", 8, 56, 75, "再生");
    play.Hint = "ボーナス音声を再生します";
    play.ShowHint = true;
    play.Icon = "media-playback-start";
    form.Controls.push_back(play);
    platform::DialogControl save = BonusButton("SaveButton", 96, 56, 89, "ファイルに保存");
    save.Hint = "ボーナス音声をファイルに保存します";
    form.Controls.push_back(save);
    form.Controls.push_back(BonusButton("CloseButton", 200, 56, 75, "閉じる"));
    // In the play button's place, shown while a voice plays.
    platform::DialogControl stop = BonusButton("StopBitBtn", 8, 56, 75, "停止");
    stop.Hint = "ボーナス音声を再生します";
    stop.ShowHint = true;
    stop.Icon = "media-playback-stop";
    stop.Visible = false;
    form.Controls.push_back(stop);
    return form;
}

} // namespace

TBonusVoiceForm::TBonusVoiceForm(platform::DialogService& dialogs, platform::Sound& sound,
                                 platform::MessageBoxes& messages)
    : Dialogs(dialogs), Sound(sound), Messages(messages) {}

TBonusVoiceForm::~TBonusVoiceForm() = default;

void TBonusVoiceForm::Execute(TArcLoad* archive, std::string_view name) {
    Archive = archive;
    VoiceName = name;
    if (!Window) {
        Window = Dialogs.CreateDialog(VoiceLayout(Messages.GetTitle()));
        if (!Window) return;
        Window->OnClick = platform::Hook<void(int)>::Bind<&TBonusVoiceForm::Click>(this);
        Window->OnTimer = platform::Hook<void()>::Bind<&TBonusVoiceForm::UpdateButtons>(this);
        Window->TimerInterval = UpdateIntervalMs;
    }
    Window->SetCaption(VoiceNameLabel, VoiceName);
    Window->ShowModal();
    Sound.VL_StopWavAll();
}

bool TBonusVoiceForm::Visible() const { return Window && Window->Showing(); }

void TBonusVoiceForm::UpdateButtons() {
    if (!Window || Sound.VL_IsVoicePlaying()) return;
    Window->SetVisible(StopBitBtn, false);
    Window->SetVisible(PlayBitBtn, true);
}

void TBonusVoiceForm::Click(int control) {
    switch (control) {
    case PlayBitBtn: PlayBitBtnClick(); break;
    case StopBitBtn: StopBitBtnClick(); break;
    case SaveButton: SaveButtonClick(); break;
    case CloseButton: CloseButtonClick(); break;
    default: break;
    }
}

void TBonusVoiceForm::PlayBitBtnClick() {
    Sound.VL_StopVoice();
    if (!Window || !Archive || !Archive->Locate("SE\\" + VoiceName)) return;
    // The sound service reads the range from the archive file itself.
    Archive->Close();
    Sound.VL_PlayVoice(Archive->FileName, static_cast<std::int32_t>(Archive->Offset),
                       static_cast<std::int32_t>(Archive->Size), 100);
    Window->SetVisible(StopBitBtn, true);
    Window->SetVisible(PlayBitBtn, false);
}

void TBonusVoiceForm::StopBitBtnClick() {
    Sound.VL_StopVoice();
    if (!Window) return;
    Window->SetVisible(StopBitBtn, false);
    Window->SetVisible(PlayBitBtn, true);
}

void TBonusVoiceForm::SaveButtonClick() {
    if (!Window) return;
    platform::SaveFileRequest request;
    request.Folder = Dialogs.DesktopFolder();
    // The voice stops now; the play button comes back at the next update.
    Sound.VL_StopVoice();
    request.Title = "ボーナス音声の保存";
    request.FilterName = "mp3ファイル(*.mp3)";
    request.FilterPattern = "*.mp3";
    request.DefaultExtension = "mp3";
    request.FileName = platform::ProposedFileName(VoiceName, ".mp3");
    const std::optional<std::string> path = Window->ChooseSaveFile(request);
    if (!path) return;
    SaveBonusEntry(*Window, Archive, "DATA\\" + VoiceName + ".mp3", *path, "音声ファイルを保存しました。");
}

void TBonusVoiceForm::CloseButtonClick() {
    if (Window) Window->Close();
}
