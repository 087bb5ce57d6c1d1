#include "scenario/ScnPlay.h"

#include "graphics/DibBox.h"
#include "graphics/MenuMan.h"
#include "graphics/TextLayout.h"
#include "scenario/ScnButton.h"

#include <algorithm>
#include <cstring>

// The restore steps of a load that the windows, layers, overlays, buttons,
// script menus and music own. Until those roles restore themselves, a load
// brings back the state they keep and draws what the core can: the layers'
// pictures, the overlays and the window pages are not drawn again, and
// buttons come back without their pictures.

void TScnPlay::RestoreLayerPictures() {}

void TScnPlay::RestoreScriptMenu(const std::string& name, std::uint8_t active, std::int32_t x, std::int32_t y) {
    ScriptMenu1 = LoadMenu("data\\" + name);
    if (!ScriptMenu1) return;
    ScriptMenu1->Name = name;
    ScriptMenu1->HitTest(x, y);
    ScriptMenu1->SetActive(active != 0);
}

void TScnPlay::RedrawWindowRecord(tagWINDOWREC&) {}

void TScnPlay::RestoreCurrentWindow() {
    if (CurrentLayout && CurrentLayout->FrameUnit) {
        Frameless = 0;
        WindowShown = 1;
        Hooks.FrameShown(this);
        MainWindowCheck();
    } else {
        Frameless = 1;
        WindowShown = 0;
    }
}

void TScnPlay::RestoreOverlays() {}

void TScnPlay::RestoreButtons() {
    const std::int32_t count = std::min(State.ButtonCount, tagSCNSTATE::MaxButtons);
    for (std::int32_t i = 0; i < count; ++i) {
        const tagBUTTONREC& r = State.Buttons[i];
        auto button = std::make_unique<tagSBUTTON>();
        button->Name = std::string(r.Name, ::strnlen(r.Name, sizeof r.Name));
        button->Caption = std::string(r.Caption, ::strnlen(r.Caption, sizeof r.Caption));
        button->Target = std::string(r.Target, ::strnlen(r.Target, sizeof r.Target));
        button->X = r.X;
        button->Y = r.Y;
        button->HitRect = TRect{r.Left, r.Top, r.Right, r.Bottom};
        // Kinds the game does not know come back as layout-pair buttons.
        button->Kind = r.Kind == 1 || r.Kind == 2 || r.Kind == 4 ? r.Kind : 0;
        if (button->Kind == 0) Captions.push_back(button->Caption);
        Buttons.push_back(std::move(button));
    }
}

void TScnPlay::RestartMusic(std::int32_t track) {
    Sound->VL_PlayWSM(track);
    MusicTrack = track;
}
