#include "scenario/ScnPlay.h"

#include "graphics/Arcload.h"
#include "graphics/DibBox.h"
#include "graphics/Mbf.h"
#include "graphics/MenuMan.h"
#include "graphics/TextLayout.h"

#include <algorithm>
#include <string>

// The image sets the script loads and the two script menus that serve as
// selection screens inside the story.

namespace {

// An image set is kept under its file name without the extension. A '.'
// is never the second byte of a double-byte character, so the last one
// found is a real one.
std::string_view ImageKey(std::string_view file) {
    const std::size_t dot = file.rfind('.');
    return dot == std::string_view::npos ? file : file.substr(0, dot);
}

// "Bg" (or another screen-sized unit) into the back buffer, all of which
// then goes to the window.
void ToBackBuffer(TDIBBox& box, TDIBUnit* unit) {
    TDIBUnit* back = box.BackBuffer.get();
    if (!back || !unit) return;
    box.CopyUnit(back, unit);
    back->AddDirty(0, 0, back->Width, back->Height);
}

} // namespace

void TScnPlay::LoadScriptImages(std::string_view file) {
    if (!DibBox || !DataArc) return;
    const std::string key(ImageKey(file));
    if (DibBox->FindMBF(key)) return;
    if (!DataArc->Locate(file)) return;
    TMBF* set = DibBox->LoadMBF(DataArc->FileName, DataArc->Handle, key);
    DataArc->Reset();
    // A set that could not be read holds nothing; it is not kept.
    if (set->GetCount() == 0 && !set->Base) {
        DibBox->FreeMBF(set);
        return;
    }
    ImageSets.push_back(key);
}

void TScnPlay::FreeScriptImages(std::string_view file) {
    if (!DibBox) return;
    const std::string key(ImageKey(file));
    TMBF* set = DibBox->FindMBF(key);
    if (!set) return;
    DibBox->FreeMBF(set);
    const auto it = std::find(ImageSets.begin(), ImageSets.end(), key);
    if (it != ImageSets.end()) ImageSets.erase(it);
}

void TScnPlay::OpenScriptMenu1(std::string_view file) {
    ScriptMenu1.reset();
    std::unique_ptr<TMenuMan> menu = LoadMenu("Data\\" + std::string(file));
    if (!menu) return;
    FreeButtons();
    State.OverlayCount = 0;
    State.Reserved = 0;
    State.ButtonCount = 0;

    CurrentLayout = DibBox->GetLayout(0);
    WindowShown = 0;
    FrameOnScreen = 0;
    Hooks.WindowShown(0);
    MainWindowCheck();
    RedrawRequest = 1;

    menu->Name = std::string(file);
    menu->OnFocus = TMenuMan::MenuHook::Bind<&TScnPlay::MenuFocus>(this);
    menu->OnLeave = TMenuMan::MenuHook::Bind<&TScnPlay::MenuUnFocus>(this);
    menu->OnDestroy = TMenuMan::MenuHook::Bind<&TScnPlay::MenuClose>(this);
    menu->OnSound = TMenuMan::MenuHook::Bind<&TScnPlay::MenuSound>(this);
    ScriptMenu1 = std::move(menu);
    if (ScenarioItemFilter == 1) DisableUnseenScenarioItems();

    TDIBUnit* base = ScriptMenu1->GetBase();
    if (base && base->Width >= Bg->Width && base->Height >= Bg->Height) {
        DeactivateWindows();
        State.LayerCount = 0;
        DibBox->Draw(Work, base, 0, 0);
    } else if (base) {
        DibBox->CopyUnit(Work, Bg);
        ScriptMenu1->MaskTarget = Bg;
    } else {
        DibBox->CopyUnit(Work, Bg);
        DeactivateWindows();
        State.LayerCount = 0;
        ScriptMenu1->SetBase(Bg);
    }

    ScriptMenu1->OnSelect = TMenuMan::MenuHook::Bind<&TScnPlay::MenuSelect>(this);
    ScriptMenu1->MouseMove(nullptr, 0, MouseX, MouseY);
    ScriptMenu1->Draw();
    Present();
    if (DataArc) DataArc->Reset();
}

void TScnPlay::CloseScriptMenu1() {
    if (ScriptMenu1) {
        DibBox->CopyUnit(Bg, Work);
        ToBackBuffer(*DibBox, Bg);
        ScriptMenu1.reset();
    }
    State.MenuValue = 0;
    Hooks.MenuValue(0);
}

void TScnPlay::OpenScriptMenu2(std::string_view file) {
    ScriptMenu2.reset();
    if (!DataArc || !DibBox || !DataArc->Locate(file)) return;
    RedrawRequest = 1;
    auto menu = std::make_unique<TMenuMan>(DibBox);
    menu->Load(DataArc->FileName, DataArc->Handle);
    DataArc->Reset();
    menu->Name = std::string(file);
    menu->OnSelect = TMenuMan::MenuHook::Bind<&TScnPlay::MenuSelect2>(this);
    ScriptMenu2 = std::move(menu);
    if (TDIBUnit* base = ScriptMenu2->GetBase()) {
        State.LayerCount = 0;
        DibBox->CopyUnit(Bg, base);
        ToBackBuffer(*DibBox, Bg);
        ClearLayers();
    }
    ScriptMenu2->MouseMove(nullptr, 0, MouseX, MouseY);
    Present();
}

void TScnPlay::CloseScriptMenu2() { ScriptMenu2.reset(); }

void TScnPlay::MenuSelect(TMenuMan* sender, int) {
    // The menu stays open: its name is taken before the jump runs.
    const std::string target = sender ? sender->SelectedName : ScriptMenu1 ? ScriptMenu1->SelectedName : "";
    Goto(target);
    Mode = ModeWaitReader;
    Advance();
}

void TScnPlay::MenuSelect2(TMenuMan* sender, int) {
    const std::string target = sender ? sender->SelectedName : ScriptMenu2 ? ScriptMenu2->SelectedName : "";
    if (DibBox) DibBox->CopyUnit(Bg, nullptr);
    Goto(target);
    Mode = ModeWaitReader;
    Advance();
}
