// The settings screen: one menu over the settings picture, each setting a
// group of items of which one is checked. A choice takes effect at once in
// the system data record and in the player or the sound service; the face
// is applied to the text layouts only when the screen closes.
#include "shell/MainForm.h"

#include "graphics/DibBox.h"
#include "graphics/FontCash.h"
#include "graphics/MenuMan.h"
#include "graphics/TextLayout.h"
#include "platform/MainWindow.h"
#include "platform/Sound.h"
#include "scenario/ScnPlay.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::string_view SettingsImageSet = "Data\\コンフィグ.mbf";
constexpr std::string_view SettingsPicture = "SYS\\設定画面";
constexpr std::string_view SampleLayoutName = "設定";
constexpr std::string_view TitleDialog = "タイトルダイアログ.mbf";

// The groups of ten numbered items, and what each step stores.
constexpr int StepCount = 10;
constexpr int WaitStep = 10;
constexpr int VolumeStep = 11;

// The image set's numbered keys: the prefix and two digits ("wait_%02d").
std::string Numbered(std::string_view prefix, int n) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", n);
    return std::string(prefix) + digits;
}

// The step a stored value is shown on: value / per step, clamped to the ten
// steps, counted from 1.
int StepOf(int value, int perStep) { return std::clamp(value / perStep, 0, StepCount - 1) + 1; }

// The number in the two characters after a group's prefix; 0 when they are
// no number.
int KeyNumber(std::string_view key, std::size_t prefixLength) {
    const std::string_view digits = key.substr(std::min(prefixLength, key.size()), 2);
    if (digits.empty()) return 0;
    int n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

// One of two items checked, the other not; a key the set lacks is passed by.
void CheckPair(TMenuMan& menu, std::string_view on, std::string_view off) {
    menu.CheckItem(on);
    menu.UncheckItem(off);
}

// Item n of a numbered group checked, the other nine not; a number outside
// the group unchecks all ten.
void CheckStep(TMenuMan& menu, std::string_view prefix, int n) {
    for (int i = 1; i <= StepCount; ++i) {
        const std::string key = Numbered(prefix, i);
        if (i == n) menu.CheckItem(key);
        else menu.UncheckItem(key);
    }
}

bool StartsWith(std::string_view key, std::string_view prefix) { return key.substr(0, prefix.size()) == prefix; }

} // namespace

void TMainForm::OpenSettings() {
    // Open already: a second opening would keep the screen itself as the one
    // to return to.
    if (!ScnPlay || !DibBox || GameState == gsSettings) return;
    SetBusyCursor();
    // Without its image set the screen would have no menu and no way out, so
    // it does not open: nothing has changed yet.
    if (!SettingsMenu) SettingsMenu = ScnPlay->LoadMenu(SettingsImageSet);
    if (!SettingsMenu) {
        RestoreCursor();
        return;
    }

    SaveScreen(false);
    ScnPlay->ShowCG(SettingsPicture);
    FaceChanged = false;
    ChosenFace = FaceName;
    ScnPlay->SetSuspend(1);
    if (TitleMenu) {
        SettingsOverTitle = true;
        TitleMenu->SetLocked(true);
    }
    ReturnState = GameState;
    GameState = gsSettings;
    if (ReturnState == gsEvent) {
        if (WinMenu) WinMenu->SetLocked(true);
        if (SysMenu) SysMenu->SetLocked(true);
    }

    TMenuMan& menu = *SettingsMenu;
    menu.OnSound = TMenuMan::MenuHook::Bind<&TMainForm::MenuSound>(this);
    menu.OnSelect = TMenuMan::MenuHook::Bind<&TMainForm::SettingsSelect>(this);
    menu.OnPaint = TMenuMan::MenuHook::Bind<&TMainForm::SettingsPaintHook>(this);
    menu.SetItemEnabled(menu.FindItem("select_02"), false);
    menu.SetItemEnabled(menu.FindItem("select_03"), false);

    CheckPair(menu, ScnPlay->ReadOnlySkip ? "skip_01" : "skip_02", ScnPlay->ReadOnlySkip ? "skip_02" : "skip_01");
    switch (SystemData.MessageSpeed) {
    case 0: menu.CheckItem("speed_04"); break;
    case 1: menu.CheckItem("speed_03"); break;
    case 2: menu.CheckItem("speed_02"); break;
    case 3: menu.CheckItem("speed_01"); break;
    default: break;
    }
    // The wait is shown on the step it was stored from, wait_10 (90) too.
    CheckStep(menu, "wait_", StepOf(SystemData.AutoWait, WaitStep));
    menu.CheckItem((SystemData.SoundOff & 1) ? "sound_off" : "sound_on");
    menu.CheckItem((SystemData.SoundOff & 4) ? "effect1_off" : "effect1_on");
    menu.CheckItem((SystemData.SoundOff & 2) ? "effect2_off" : "effect2_on");
    CheckStep(menu, "sound_", StepOf(SystemData.MusicVolume, VolumeStep));
    CheckStep(menu, "effect1_", StepOf(SystemData.EffectVolume, VolumeStep));
    CheckStep(menu, "effect2_", StepOf(SystemData.VoiceVolume, VolumeStep));
    if (SystemData.EffectLevel == 0) menu.CheckItem("effect3_02");
    else if (SystemData.EffectLevel == 1) menu.CheckItem("effect3_01");
    menu.CheckItem(FullScreen ? "screen_02" : "screen_01");
    // As the selection stores them: 1 the standard arrow (CUR_N), 0 the
    // application's cursor (CUR_S).
    menu.CheckItem(SystemData.Cursor == 1 ? "CUR_N" : "CUR_S");

    menu.Draw();
    menu.RightCancels = true;
    RequestRedraw();
    RestoreCursor();
}

void TMainForm::SettingsSelect(TMenuMan*, int index) {
    if (!SettingsMenu || !ScnPlay) return;
    TMenuMan& menu = *SettingsMenu;
    const std::string key = index == TMenuMan::CancelIndex ? std::string() : menu.GetItemName(index);

    if (index == TMenuMan::CancelIndex || key == "select_01") {
        CloseSettings();
        return;
    }
    if (key == "select_04") {
        DialogKind = 2;
        OpenDialog(TitleDialog, true);
        // Its yes must close this screen before the title comes.
        if (DialogMenu && GameState == gsDialog)
            DialogMenu->OnSelect = TMenuMan::MenuHook::Bind<&TMainForm::SettingsDialogSelect>(this);
        return;
    }

    platform::Sound& sound = Services.Sound;
    const auto setSoundBit = [&](std::uint8_t bit, bool off) {
        SystemData.SoundOff = static_cast<std::uint8_t>(off ? SystemData.SoundOff | bit : SystemData.SoundOff & ~bit);
    };
    // A volume group: the number after its prefix picks the step; one outside
    // the ten unchecks them all and stores nothing.
    const auto volume = [&](std::string_view prefix, std::uint16_t& field, void (platform::Sound::*set)(int)) {
        const int n = KeyNumber(key, prefix.size());
        CheckStep(menu, prefix, n);
        if (n < 1 || n > StepCount) return;
        field = static_cast<std::uint16_t>((n - 1) * VolumeStep);
        (sound.*set)(field);
    };
    const auto face = [&](std::int32_t to) {
        FaceIndex = to;
        ChosenFace = FaceList[static_cast<std::size_t>(to)];
        DibBox->SetLayoutFontName(DibBox->FindLayout(SampleLayoutName), ChosenFace);
        FaceChanged = true;
    };

    // Whole keys before prefixes, so that "sound_on" is never a volume.
    if (key == "skip_01") {
        CheckPair(menu, "skip_01", "skip_02");
        ScnPlay->SetSkipMode(true);
    } else if (key == "skip_02") {
        CheckPair(menu, "skip_02", "skip_01");
        ScnPlay->SetSkipMode(false);
    } else if (key == "speed_01" || key == "speed_02" || key == "speed_03" || key == "speed_04") {
        const int chosen = key.back() - '0';
        SystemData.MessageSpeed = static_cast<std::uint8_t>(4 - chosen);
        for (int i = 1; i <= 4; ++i) {
            const std::string item = Numbered("speed_", i);
            if (i == chosen) menu.CheckItem(item);
            else menu.UncheckItem(item);
        }
        ScnPlay->SetMessageSpeed(SystemData.MessageSpeed);
        ScnPlay->SetAutoMessageSpeed(SystemData.MessageSpeed);
    } else if (key == "font_dw") {
        if (FaceIndex < static_cast<std::int32_t>(FaceList.size()) - 1) face(FaceIndex + 1);
    } else if (key == "font_up") {
        if (FaceIndex > 0 && FaceIndex <= static_cast<std::int32_t>(FaceList.size())) face(FaceIndex - 1);
    } else if (StartsWith(key, "wait_")) {
        const int n = KeyNumber(key, 5);
        CheckStep(menu, "wait_", n);
        if (n >= 1 && n <= StepCount) {
            SystemData.AutoWait = static_cast<std::uint16_t>((n - 1) * WaitStep);
            ScnPlay->SetAutoWait(SystemData.AutoWait);
        }
    } else if (key == "sound_on") {
        CheckPair(menu, "sound_on", "sound_off");
        setSoundBit(1, false);
        sound.VL_SetWSMEnabled(1);
    } else if (key == "sound_off") {
        CheckPair(menu, "sound_off", "sound_on");
        setSoundBit(1, true);
        sound.VL_SetWSMEnabled(0);
    } else if (key == "effect1_on") {
        CheckPair(menu, "effect1_on", "effect1_off");
        setSoundBit(4, false);
        sound.VL_SetWavEnabled(1);
    } else if (key == "effect1_off") {
        CheckPair(menu, "effect1_off", "effect1_on");
        setSoundBit(4, true);
        sound.VL_SetWavEnabled(0);
    } else if (key == "effect2_on") {
        CheckPair(menu, "effect2_on", "effect2_off");
        setSoundBit(2, false);
        sound.VL_SetVoiceEnabled(1);
    } else if (key == "effect2_off") {
        CheckPair(menu, "effect2_off", "effect2_on");
        setSoundBit(2, true);
        sound.VL_SetVoiceEnabled(0);
    } else if (StartsWith(key, "sound_")) {
        volume("sound_", SystemData.MusicVolume, &platform::Sound::VL_SetWSMVolume);
    } else if (StartsWith(key, "effect1_")) {
        volume("effect1_", SystemData.EffectVolume, &platform::Sound::VL_SetWavVolume);
    } else if (StartsWith(key, "effect2_")) {
        volume("effect2_", SystemData.VoiceVolume, &platform::Sound::VL_SetVoiceVolume);
    } else if (key == "effect3_01") {
        CheckPair(menu, "effect3_01", "effect3_02");
        SystemData.EffectLevel = 1;
        ScnPlay->SetEffectLevel(1);
    } else if (key == "effect3_02") {
        CheckPair(menu, "effect3_02", "effect3_01");
        SystemData.EffectLevel = 0;
        ScnPlay->SetEffectLevel(0);
    } else if (key == "CUR_N" || key == "CUR_S") {
        const bool standard = key == "CUR_N";
        CheckPair(menu, key, standard ? "CUR_S" : "CUR_N");
        SystemData.Cursor = standard ? 1 : 0;
        // The application's cursor is the arrow too on this platform.
        Services.Window.SetCursor(platform::PointerShape::Arrow);
    } else if (key == "screen_02" || key == "screen_01") {
        if (key == "screen_02" && !FullScreen) ToFullScreen();
        else if (key == "screen_01" && FullScreen) ToWindow();
        // The checks follow the mode the switch ended in: a display that
        // refuses full screen, or a desktop too small for a window, keeps
        // the mode it had.
        CheckPair(menu, FullScreen ? "screen_02" : "screen_01", FullScreen ? "screen_01" : "screen_02");
    }

    menu.Draw();
    RequestRedraw();
}

void TMainForm::SettingsDialogSelect(TMenuMan* sender, int index) {
    if (index != 0 || DialogKind != 2) {
        DialogSelect(sender, index);
        return;
    }
    // Yes to the title: the screen closes as it would by its own button
    // (its menu goes, a changed face is applied), then the title comes.
    CloseDialog();
    CloseSettings();
    GoToTitle(false);
}

void TMainForm::SettingsPaintHook(TMenuMan*, int) { SettingsPaint(); }

void TMainForm::SettingsPaint() {
    if (!DibBox) return;
    tagTXTLAYOUT* layout = DibBox->FindLayout(SampleLayoutName);
    if (!layout) return;
    // The face's own name shown in that face.
    DibBox->BeginText(layout, 0, ChosenFace.c_str());
    layout->TextColour = 15;
    DibBox->DrawText(nullptr, layout);
    // The name may change before the next draw; the layout keeps no pointer
    // into it.
    layout->CurrentText = nullptr;
}

void TMainForm::CloseSettings() {
    if (!SettingsMenu) return;
    SettingsMenu.reset();

    if (ChosenFace != FaceName || FaceChanged) {
        FaceName = ChosenFace;
        SetFaceName(SystemData, FaceName);
        if (DibBox) {
            for (std::int32_t i = 0; i < DibBox->GetLayoutCount(); ++i)
                DibBox->SetLayoutFontName(DibBox->GetLayout(i), FaceName);
            if (DibBox->Font) {
                DibBox->Font->Name = FaceName;
                // Its cache renders the new face, also when no layout shares it.
                if (DibBox->FontCash) DibBox->FontCash->SetFont(*DibBox->Font);
            }
            DibBox->ClearGlyphs();
        }
    }

    RestoreScreen(false);
    GameState = ReturnState;
    if (ReturnState == gsEvent || ReturnState == gsReplay) {
        if (WinMenu) WinMenu->SetLocked(false);
        if (SysMenu) SysMenu->SetLocked(false);
        if (WinMenu) {
            WinMenu->HitTest(MouseX, MouseY);
            WinMenu->Draw();
        }
    }
    if (ReturnState == gsTitle) {
        if (TitleMenu) {
            TitleMenu->SetLocked(false);
            TitleMenu->HitTest(MouseX, MouseY);
            TitleMenu->Draw();
        }
        SettingsOverTitle = false;
    }
    if (ScnPlay) {
        ScnPlay->SetSuspend(SysMenuSuspend ? 1 : 0);
        ScnPlay->Present();
    }
}
