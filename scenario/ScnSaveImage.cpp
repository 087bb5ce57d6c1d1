/*
 * Turns the game in progress into the bytes of a save slot and back. Saving finishes the current
 * message, gathers registers, flags, backlog, scene state, buttons, script position and call stack
 * into one savfile::SaveImage, and writes its encoded bytes. Loading runs in two halves: the slot
 * is read, decoded and its script positions checked while the old game is still whole, then
 * ClearForLoad empties the game and the image is put in its place. The second half depends on its
 * order, since the drawing steps read the state and the pictures that earlier steps restored.
 */
#include "scenario/ScnPlay.h"

#include "graphics/Arcload.h"
#include "graphics/DibBox.h"
#include "graphics/DibUnit.h"
#include "graphics/MenuMan.h"
#include "graphics/Stretch.h"
#include "graphics/TextLayout.h"
#include "platform/Files.h"
#include "platform/ShiftJis.h"
#include "scenario/SavFile.h"
#include "scenario/ScnButton.h"

#include <algorithm>
#include <cstring>

// The save image: a copy of the game in progress built without touching it,
// and its restore, which checks the whole slot file before it clears the
// running game.

namespace {

// A record's text field: whole characters only, and its closing zero.
void CopyField(char* field, std::size_t size, std::string_view text) {
    // One byte of the field is held back for the zero. A text with no zero in it gives npos, and
    // substr then takes it whole.
    const std::string_view kept = platform::SjisFit(text.substr(0, text.find('\0')), size - 1);
    std::memset(field, 0, size);
    std::memcpy(field, kept.data(), kept.size());
}

// The mode a load resumes in: a state the image does not carry (a running
// transition, pan, timer, wipe, clip or effect) resumes as running.
std::int32_t ResumedMode(std::int32_t mode) {
    switch (mode) {
    case TScnPlay::ModeTransition: case TScnPlay::ModePan: case TScnPlay::ModeTimer:
    case TScnPlay::ModeStripWipe: case TScnPlay::ModeClip: case TScnPlay::ModeEffect:
        return TScnPlay::ModeRun;
    default:
        return mode;
    }
}

// The button kind that BuildSaveImage leaves out of the records.
constexpr std::int32_t SliderKind = 3;

} // namespace

// Gathers the image while Suspended is set, and leaves the encoded bytes in SaveImage as well as
// returning them.
std::vector<std::uint8_t> TScnPlay::BuildSaveImage() {
    const std::uint8_t suspended = Suspended;
    Suspended = 1;
    savfile::SaveImage image;
    image.ArchiveDate = ScriptArc ? static_cast<std::uint32_t>(ScriptArc->FileDate) : 0;
    image.Title = Title;
    image.Preview = savfile::BuildPreview(Captions, State.WindowCount > 0 ? CurrentWindow : nullptr);
    if (DibBox) std::memcpy(image.Colours.data(), DibBox->Colours().data(), image.Colours.size());

    if (DibBox && Msg) {
        TDIBUnit* thumb = DibBox->NewUnit(static_cast<std::int32_t>(savfile::ThumbWidth),
                                          static_cast<std::int32_t>(savfile::ThumbHeight), "Thumb");
        // When the shrink fails the thumbnail keeps its initial contents and the save goes on; the
        // unit is freed either way.
        if (ShrinkAverage(thumb, Msg)) {
            // The rows are stored in reverse: image row 0 comes from unit row ThumbHeight - 1, the
            // last image row from unit row 0.
            for (std::size_t r = 0; r < savfile::ThumbHeight; ++r)
                std::memcpy(&image.Thumbnail[r * savfile::ThumbRowBytes],
                            thumb->GetRow(static_cast<std::int32_t>(savfile::ThumbHeight - 1 - r)),
                            savfile::ThumbRowBytes);
        }
        DibBox->FreeUnit(thumb);
    }

    // The one change a save makes to the game: the track is kept where the
    // load finds it.
    Registers[VariableCount - 1] = static_cast<std::int16_t>(CurrentBGM);
    // Copied only after the track went into the last register; copied earlier, the image would
    // carry the previous track.
    image.Registers = Registers;
    image.Flags = Flags;
    image.BacklogNext = BacklogNext;
    image.BacklogCount = BacklogCount;
    std::memcpy(image.Backlog.data(), Backlog.data(), std::min(Backlog.size(), image.Backlog.size()));

    image.State = State;
    // The button edits below go to the image's copy, so the live State keeps its own button
    // records.
    tagSCNSTATE& s = image.State;
    s.SavedMode = Mode;
    // The buttons as they are on screen (shuffled, some removed), never the
    // records of their placing; sliders have no record.
    std::int32_t count = 0;
    for (const auto& button : Buttons) {
        // A skipped slider does not advance count, so the records stay packed without gaps;
        // buttons past MaxButtons are dropped.
        if (button->Kind == SliderKind || count == tagSCNSTATE::MaxButtons) continue;
        tagBUTTONREC& r = s.Buttons[count++];
        r = tagBUTTONREC{};
        CopyField(r.Name, sizeof r.Name, button->Name);
        CopyField(r.Caption, sizeof r.Caption, button->Caption);
        CopyField(r.Target, sizeof r.Target, button->Target);
        r.X = static_cast<std::int16_t>(button->X);
        r.Y = static_cast<std::int16_t>(button->Y);
        r.Left = static_cast<std::int16_t>(button->HitRect.Left);
        r.Top = static_cast<std::int16_t>(button->HitRect.Top);
        r.Right = static_cast<std::int16_t>(button->HitRect.Right);
        r.Bottom = static_cast<std::int16_t>(button->HitRect.Bottom);
        r.Kind = static_cast<std::int16_t>(button->Kind);
    }
    // State was copied whole, so its old records still fill the slots past count. With 3 buttons
    // kept, slots 3 and up are cleared here.
    for (std::int32_t i = count; i < tagSCNSTATE::MaxButtons; ++i) s.Buttons[i] = tagBUTTONREC{};
    s.ButtonCount = count;

    image.FileName = FileName;
    image.Pc = Pc;
    // Stored from the bottom of the stack up; LoadGame pushes them in the same order, so the
    // newest call is on top again.
    for (const tagCALLDATA& call : CallStack) image.Calls.push_back({call.FileName, call.ReturnOffset});
    // Without a script menu the name is left unset, and LoadGame restores a menu only for a name
    // that is not empty.
    if (ScriptMenu1) {
        image.MenuName = ScriptMenu1->Name;
        image.MenuActive = ScriptMenu1->Active ? 1 : 0;
        image.MenuX = ScriptMenu1->LastX;
        image.MenuY = ScriptMenu1->LastY;
    }
    SaveImage = savfile::Write(image);
    // The earlier value goes back, not 0, so a game that was already suspended stays so.
    Suspended = suspended;
    return SaveImage;
}

bool TScnPlay::SaveGame(std::string_view path) {
    FinishMessage();
    const std::vector<std::uint8_t> bytes = BuildSaveImage();
    // The slot's folder, made when it is missing.
    const std::size_t slash = path.find_last_of("\\/");
    // For "save\slot1" the slash is at 4 and the folder is "save"; a bare file name has no folder
    // to make.
    if (slash != std::string_view::npos) platform::EnsureDirectory(path.substr(0, slash));
    return platform::WriteFileAtomic(path, bytes);
}

// Checks the length before allocating: nothing longer than the file size for MaxCallDepth calls is
// read. Once open, the handle is closed on success and failure alike.
bool TScnPlay::ReadSlotFile(std::string_view path, std::vector<std::uint8_t>& bytes) {
    const platform::FileHandle handle = platform::FileOpenRead(path);
    if (handle == platform::NoFileHandle) return false;
    const std::int64_t length = platform::FileLength(handle);
    bool ok = length >= 0 && static_cast<std::uint64_t>(length) <= savfile::FileSize(savfile::MaxCallDepth);
    if (ok) {
        bytes.assign(static_cast<std::size_t>(length), 0);
        ok = platform::FileReadExact(handle, bytes.data(), bytes.size());
    }
    platform::FileClose(handle);
    return ok;
}

// Every return of false comes before ClearForLoad, so a refused slot leaves the scene and script
// position of the running game in place. New checks belong above that call.
bool TScnPlay::LoadGame(std::string_view path) {
    std::vector<std::uint8_t> bytes;
    if (!ReadSlotFile(path, bytes)) return false;
    savfile::SaveImage image;
    if (!savfile::Read(bytes, image)) return false;
    // The script positions are checked against the files they name before
    // anything of the running game is lost.
    if (!ScriptArc) return false;
    for (const savfile::CallEntry& call : image.Calls) {
        if (ScriptArc->FindIndex(call.FileName) < 0) return false;
        // The size is taken and the entry closed before the test, so a refused offset leaves
        // nothing open. An offset equal to the size passes: with 500 bytes, 500 is accepted and
        // 501 refused.
        const std::uint32_t size = ScriptArc->Size;
        ScriptArc->Close();
        if (call.Offset > size) return false;
    }
    if (!ScriptArc->Locate(image.FileName)) return false;
    std::vector<std::uint8_t> script;
    std::size_t scriptLength = 0;
    // The script goes into a local buffer, leaving the running one untouched. A Pc equal to the
    // length is valid, because the closing zero stands there and reads as the end of the records.
    if (!ReadScriptEntry(script, scriptLength) || image.Pc > scriptLength) return false;

    ClearForLoad();
    SaveImage = std::move(bytes);

    Title = image.Title;
    Registers = image.Registers;
    Flags = image.Flags;
    BacklogNext = image.BacklogNext;
    BacklogCount = image.BacklogCount;
    Backlog.assign(image.Backlog.begin(), image.Backlog.end());

    ClearScene();
    State = image.State;
    CurrentWindow = nullptr;
    Hooks.MenuValue(State.MenuValue);
    if (DibBox) {
        std::array<PaletteEntry, 16> colours{};
        std::memcpy(colours.data(), image.Colours.data(), image.Colours.size());
        DibBox->SetColours(colours);
    }

    // Hands over the buffer read during the checks, so the archive is not read again after the old
    // game is gone.
    UseScriptBuffer(std::move(script), scriptLength);
    FileName = image.FileName;
    Pc = image.Pc;
    for (const savfile::CallEntry& call : image.Calls) CallStack.push_back({call.FileName, call.Offset});

    Skip = 0;
    AutoMode = 0;
    Countdown = 0;
    SetupWaitIcons();

    RestoreLayerPictures();
    if (DibBox && Bg) DibBox->CopyUnit(DibBox->BackBuffer.get(), Bg);
    // The menu comes before the windows: it draws its base into Bg, which RedrawWindowRecord uses
    // for layouts without a frame.
    if (!image.MenuName.empty()) RestoreScriptMenu(image.MenuName, image.MenuActive, image.MenuX, image.MenuY);
    for (std::int32_t i = 0; i < State.WindowCount; ++i) RedrawWindowRecord(State.Windows[i]);

    CurrentLayout = nullptr;
    if (State.WindowCount > 0) {
        // CurrentLayout has to be set before RestoreCurrentWindow, which shows the window only
        // when that layout has a frame unit and otherwise hides it.
        CurrentWindow = WindowRecordAt(State.WindowIndex);
        if (DibBox && CurrentWindow) {
            CurrentLayout = DibBox->GetLayout(CurrentWindow->LayoutNumber);
            DibBox->CurrentLayout = nullptr;
            DibBox->CurrentLayoutIndex = -1;
        }
        RestoreCurrentWindow();
    }

    Hooks.ScriptFile(FileName);
    if (DibBox && Work) DibBox->CopyUnit(Work, DibBox->BackBuffer.get());
    RestoreOverlays();
    RestoreButtons();

    Skip = 0;
    Hidden = 0;
    Countdown = 0;
    // The last register holds the track BuildSaveImage put there; 0 starts no music.
    if (Registers[VariableCount - 1] != 0) RestartMusic(Registers[VariableCount - 1]);
    Mode = ResumedMode(State.SavedMode);

    Hooks.HostCommand("SetDate");
    InstantTransition = 0;
    SubWindowClose = 0;
    AfterTransitionRequest = 1;
    RedrawRequest = 1;
    // Ends the suspended, not running state that ClearForLoad set and that lasted through the
    // whole restore.
    SetSuspend(0);
    Running = 1;
    EndReported = false;
    BacklogOpen = 0;
    Hooks.WindowToggled(1);
    SwallowClick = 1;
    return true;
}

// Empties what LoadGame refills. The call stack must be empty because LoadGame appends to it, and
// the menus must go because an image without a menu name would otherwise leave the old one
// standing.
void TScnPlay::ClearForLoad() {
    DropPendingVoice();
    StopAllSound();
    DeleteAnims();
    FreeButtons();
    ClearLayers();
    ClearLinks();
    ScriptMenu1.reset();
    ScriptMenu2.reset();
    Captions.clear();
    SetSuspend(1);
    Running = 0;
    ClearCallStack();
    ClearBacklog();
    StopVoice();
    ResetButtonPlacement();
    DeleteButtons();
}
