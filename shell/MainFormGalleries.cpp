// The galleries: event pictures with their viewer, the music room, the
// replay gallery and the movie page, reached from the replay mode.
#include "shell/MainForm.h"

#include "graphics/DibBox.h"
#include "graphics/DibUnit.h"
#include "graphics/MenuMan.h"
#include "platform/Sound.h"
#include "scenario/ScnPlay.h"
#include "shell/GalleryNames.h"

#include <algorithm>

namespace {

enum GalleryKinds : std::int32_t { CgGallery = 1, MusicRoom = 2, ReplayGallery = 3, MoviePage = 4 };

void LockMenu(TMenuMan* menu, bool flag) {
    if (menu) menu->SetLocked(flag);
}

} // namespace

bool TMainForm::LoadGalleryFrame(std::string_view set, std::string_view tab) {
    GalleryFrame.reset();
    if (!ScnPlay) return false;
    // A missing set has had the archive's message; the caller leaves.
    GalleryFrame = ScnPlay->LoadMenu(set);
    if (!GalleryFrame) return false;
    GalleryFrame->OnSelect = TMenuMan::MenuHook::Bind<&TMainForm::GalleryFrameSelect>(this);
    GalleryFrame->OnSound = TMenuMan::MenuHook::Bind<&TMainForm::MenuSound>(this);
    GalleryFrame->RightCancels = true;
    GalleryFrame->CheckItem(tab);
    return true;
}

void TMainForm::OpenCgGallery() {
    Services.Sound.VL_StopWSM();
    GalleryKind = CgGallery;
    // Without its frame the gallery has no tabs and no way back but the
    // right click of a menu that is not there: it goes back to the title.
    if (!LoadGalleryFrame("Data\\CGmode.mbf", "CG")) {
        GalleryToTitle();
        return;
    }
    ShowCgPage();
}

void TMainForm::OpenMusicRoom() {
    Services.Sound.VL_StopWSM();
    GalleryKind = MusicRoom;
    MusicTrack = -1;
    // The room plays whatever the settings say; the title and a scene put
    // the setting back.
    Services.Sound.VL_SetWSMEnabled(1);
    GalleryPage.reset();
    if (!LoadGalleryFrame("Data\\音楽鑑賞.mbf", "BGM")) {
        GalleryToTitle();
        return;
    }
    GalleryFrame->Draw();
    RequestRedraw();
}

void TMainForm::OpenReplayGallery() {
    Services.Sound.VL_StopWSM();
    GalleryKind = ReplayGallery;
    GalleryPage.reset();
    ShowReplayPage();
}

void TMainForm::OpenMoviePage() {
    Services.Sound.VL_StopWSM();
    GalleryKind = MoviePage;
    GalleryPage.reset();
    if (!LoadGalleryFrame("Data\\Movie.mbf", "MOVIE")) {
        GalleryToTitle();
        return;
    }
    GalleryFrame->Draw();
    RequestRedraw();
}

void TMainForm::ShowCgPage() {
    GalleryPage.reset();
    if (ScnPlay) GalleryPage = ScnPlay->LoadMenu(gallery::CgPageSet(CgPage));
    if (GalleryPage) {
        GalleryPage->OnSelect = TMenuMan::MenuHook::Bind<&TMainForm::GalleryPageSelect>(this);
        GalleryPage->OnSound = TMenuMan::MenuHook::Bind<&TMainForm::MenuSound>(this);
        GalleryPage->RightCancels = true;
    }
    if (GalleryFrame) {
        for (int page = 1; page <= gallery::CgPageCount; ++page) {
            const int index = GalleryFrame->FindItem("P" + std::to_string(page));
            GalleryFrame->SetItemChecked(index, page == CgPage);
        }
        GalleryFrame->CheckItem("CG");
    }
    if (GalleryPage) {
        LockCgItems();
        GalleryPage->Draw();
    } else if (DibBox) {
        // A missing page set shows an empty page under the frame rather
        // than the last page's pictures, which would take no click.
        DibBox->Fill(nullptr, 0, 0, 0);
        if (TDIBUnit* back = DibBox->BackBuffer.get()) back->AddDirty(0, 0, back->Width, back->Height);
    }
    if (GalleryFrame) GalleryFrame->Draw();
    RequestRedraw();
}

void TMainForm::LockCgItems() {
    if (!GalleryPage || !ScnPlay) return;
    const std::string_view folder = gallery::CgFolder(CgPage);
    TDIBUnit* lock = GalleryFrame && !GalleryFrame->Parts.empty() ? GalleryFrame->Parts.front()->Image : nullptr;
    TDIBUnit* base = GalleryPage->GetBase();
    for (int i = 0; i < GalleryPage->GetItemCount(); ++i) {
        const std::string key = GalleryPage->GetItemName(i);
        if (!gallery::IsPictureKey(key)) continue;
        bool seen = false;
        for (const std::string& name : gallery::PictureNames(key)) {
            if (ScnPlay->IsCGSeen(std::string(folder) + name)) {
                seen = true;
                break;
            }
        }
        if (seen) continue;
        GalleryPage->SetItemEnabled(i, false);
        // The lock goes where the set's picture of the item's index lies;
        // without any of the three the item is only disabled.
        const TDIBUnit* at = GalleryPage->GetUnit(i);
        if (lock && at && base && DibBox) DibBox->Draw(base, lock, at->X, at->Y - gallery::CgPageTop);
    }
}

void TMainForm::ShowReplayPage() {
    if (!LoadGalleryFrame(gallery::ReplayPageSet(ReplayPage), "回想")) {
        GalleryToTitle();
        return;
    }
    ReplayLocks(GalleryFrame.get());
    // The item under the pointer lights up at once.
    GalleryFrame->HitTest(MouseX, MouseY);
    GalleryFrame->Draw();
    RequestRedraw();
}

void TMainForm::ReplayLocks(TMenuMan* menu) {
    if (!menu || !ScnPlay) return;
    for (int i = 0; i < menu->GetItemCount(); ++i) {
        const std::string key = menu->GetItemName(i);
        // Tabs, "NEXT" and "PREV" are no numbers and never locked.
        if (gallery::DecimalOrZero(key) == 0) continue;
        if (!ScnPlay->IsScenarioSeen(gallery::ReplayUnlockScenario(ReplayPage, key))) menu->SetItemEnabled(i, false);
    }
}

bool TMainForm::GalleryTab(std::string_view key, bool fromFrame) {
    struct Tab {
        std::string_view Key;
        std::int32_t Kind;
        void (TMainForm::*Open)();
    };
    static constexpr Tab Tabs[] = {
        {"CG", CgGallery, &TMainForm::OpenCgGallery},
        {"BGM", MusicRoom, &TMainForm::OpenMusicRoom},
        {"回想", ReplayGallery, &TMainForm::OpenReplayGallery},
        {"MOVIE", MoviePage, &TMainForm::OpenMoviePage},
    };
    for (const Tab& tab : Tabs) {
        if (key != tab.Key) continue;
        if (!fromFrame || GalleryKind != tab.Kind) (this->*tab.Open)();
        return true;
    }
    if (key == "タイトル") {
        GalleryToTitle();
        return true;
    }
    return false;
}

void TMainForm::GalleryFrameSelect(TMenuMan*, int index) {
    if (index == TMenuMan::CancelIndex) {
        GalleryToTitle();
        return;
    }
    if (!GalleryFrame || index < 0 || index >= GalleryFrame->GetItemCount()) return;
    const std::string key = GalleryFrame->GetItemName(index);
    if (GalleryTab(key, true)) return;
    switch (GalleryKind) {
    case CgGallery:
        // Only "P1" to "P9": any other second character named no page.
        if (const int page = gallery::PageOfKey(key); page != 0 && page != CgPage) {
            CgPage = page;
            ShowCgPage();
        }
        break;
    case MusicRoom: MusicRoomSelect(key); break;
    case ReplayGallery:
        if (key == "NEXT" || key == "PREV") {
            const std::int32_t shown = ReplayPage;
            if (key == "NEXT") ReplayPage = ReplayPage >= gallery::ReplayPageCount ? 1 : ReplayPage + 1;
            else ReplayPage = ReplayPage <= 1 ? gallery::ReplayPageCount : ReplayPage - 1;
            ShowReplayPage();
            // A page whose set is missing has sent the game to the title;
            // were it kept, every later way into the galleries would end
            // there too. The gallery opens again on the page it showed.
            if (!GalleryFrame) ReplayPage = shown;
        } else {
            StartReplayScene(key);
        }
        break;
    default: break;
    }
}

void TMainForm::MusicRoomSelect(std::string_view key) {
    if (!GalleryFrame) return;
    if (key == "STOP") {
        if (MusicTrack <= 0) return;
        Services.Sound.VL_StopWSM();
        GalleryFrame->UncheckItem(gallery::TrackKey(MusicTrack));
        GalleryFrame->Draw();
        RequestRedraw();
        return;
    }
    // The set's data names the item: a key of one letter or none is no track.
    const std::int32_t track = gallery::DecimalOrZero(key.substr(std::min<std::size_t>(1, key.size()), 2));
    MusicTrack = track;
    if (track > 0) {
        Services.Sound.VL_PlayWSM(track);
        for (int n = 1; n <= gallery::MusicTrackCount; ++n)
            GalleryFrame->SetItemChecked(GalleryFrame->FindItem(gallery::TrackKey(n)), n == track);
    }
    GalleryFrame->Draw();
    RequestRedraw();
}

void TMainForm::StartReplayScene(std::string_view key) {
    if (!ScnPlay) return;
    GameState = gsReplay;
    Services.Sound.VL_SetWSMEnabled((SystemData.SoundOff & 1) == 0 ? 1 : 0);
    ScnPlay->Hooks.EndOfScript = decltype(ScnPlay->Hooks.EndOfScript)::Bind<&TMainForm::ReplayEnded>(this);
    LockMenu(SysMenu.get(), false);
    LockMenu(WinMenu.get(), false);
    const std::string scene = gallery::ReplayScenario(ReplayPage, key);
    ScnPlay->StartScenario(scene);
    // A scene that cannot be opened has had the archive's message; the
    // player would wait suspended in the replay state with no way out.
    if (!ScnPlay->Running || ScnPlay->EndReported || ScnPlay->FileName != scene) ReplayEnded(0);
}

void TMainForm::GalleryPageSelect(TMenuMan*, int index) {
    if (index == TMenuMan::CancelIndex) {
        GalleryToTitle();
        return;
    }
    if (!GalleryPage || index < 0 || index >= GalleryPage->GetItemCount()) return;
    const std::string key = GalleryPage->GetItemName(index);
    if (GalleryTab(key, false)) return;
    if (GalleryKind != CgGallery) return;
    CgVariants = gallery::PictureNames(key);
    CgViewIndex = 0;
    LockMenu(GalleryFrame.get(), true);
    LockMenu(GalleryPage.get(), true);
    GameState = gsCgViewer;
    ShowCgPicture();
}

void TMainForm::ShowCgPicture() {
    if (!ScnPlay || CgViewIndex < 0 || CgViewIndex >= static_cast<std::int32_t>(CgVariants.size())) return;
    const std::string name =
        std::string(gallery::CgFolder(CgPage)) + CgVariants[static_cast<std::size_t>(CgViewIndex)];
    // Loading the picture into layer 0 marks it seen.
    TDIBUnit* unit = ScnPlay->SetLayer(name, 0, 0, 0);
    if (unit && DibBox) DibBox->Draw(nullptr, unit, 0, 0);
    RequestRedraw();
}

void TMainForm::CgViewerNext() {
    ++CgViewIndex;
    if (CgViewIndex < static_cast<std::int32_t>(CgVariants.size())) {
        ShowCgPicture();
        return;
    }
    GameState = gsGallery;
    LockMenu(GalleryFrame.get(), false);
    LockMenu(GalleryPage.get(), false);
    if (GalleryFrame) GalleryFrame->HitTest(MouseX, MouseY);
    if (GalleryPage) GalleryPage->HitTest(MouseX, MouseY);
    if (GalleryPage) GalleryPage->Draw();
    if (GalleryFrame) GalleryFrame->Draw();
    RequestRedraw();
}

bool TMainForm::GalleryMouseDown(platform::MouseButton button, std::uint8_t shift, int x, int y) {
    const int menuButton = button == platform::MouseButton::Right ? 1 : 0;
    // A selection may delete either menu: nothing of them is touched after
    // the one that took the click.
    if (GalleryFrame && GalleryFrame->MouseDown(nullptr, menuButton, shift, x, y)) return true;
    return GalleryPage && GalleryPage->MouseDown(nullptr, menuButton, shift, x, y);
}

bool TMainForm::GalleryMouseMove(std::uint8_t shift, int x, int y) {
    if (GalleryFrame && GalleryFrame->MouseMove(nullptr, shift, x, y)) return true;
    return GalleryPage && GalleryPage->MouseMove(nullptr, shift, x, y);
}

void TMainForm::ReplayEnded(std::int32_t) {
    LockMenu(SysMenu.get(), true);
    LockMenu(WinMenu.get(), true);
    if (ScnPlay) {
        ScnPlay->Hooks.EndOfScript.Clear();
        ScnPlay->Stop();
    }
    SubState = 0;
    GameState = gsGallery;
    OpenReplayGallery();
}

void TMainForm::GalleryToTitle() {
    GalleryPage.reset();
    GalleryFrame.reset();
    GoToTitle(false);
}
