/*
 * Creates, resets, stops and tears down the scenario player, and drives it once per frame. Each
 * Update handles pending input, then lets ModeStep do the work of the current Mode, repeating
 * while the step asks for another pass and the budget lasts. Animations are stepped after that,
 * and Present calls the owner's repaint hooks if anything set RedrawRequest. SetDIBBox has to lend
 * the compositor before there are surfaces to draw on; StartScenario resets the game state before
 * it opens a file.
 */
#include "scenario/ScnPlay.h"

#include "graphics/Arcload.h"
#include "graphics/DibBox.h"
#include "graphics/DibUnit.h"
#include "graphics/MenuMan.h"
#include "graphics/Soanm.h"
#include "graphics/TextLayout.h"
#include "scenario/ScnButton.h"

// The script buffer is one byte longer than its capacity (131,072 + 1), so a zero still follows a
// file that fills it.
TScnPlay::TScnPlay(platform::Clock& clock, platform::Sound& sound)
    : Clock(&clock), Sound(&sound), Backlog(BacklogSize, 0), Script(InitialScriptCapacity + 1, 0) {
    ClearVariables();
}

TScnPlay::~TScnPlay() {
    // Deleting the script menus below sends "MenuClose" upward; the owner
    // that set the hooks may already be gone, so nothing is called any more.
    Hooks = TScnHooks{};

    // Surfaces are freed through the compositor that made them. The pointers are set to null
    // before ClearLayers and the menu deletions below, so none of those can reach a freed surface
    // through them.
    if (DibBox) {
        // The compositor outlives the player: it must not keep erasing from
        // a surface that is freed here.
        if (DibBox->Background == Bg || DibBox->Background == Msg) DibBox->Background = nullptr;
        DibBox->FreeUnit(Bg);
        DibBox->FreeUnit(Msg);
        DibBox->FreeUnit(WinUnit);
        DibBox->FreeUnit(Work);
        DibBox->FreeUnit(Fade);
        Bg = Msg = WinUnit = Work = Fade = nullptr;
        ClearLayers();
        DibBox->FreeUnit(LinkSaveUnit);
        LinkSaveUnit = nullptr;
    }
    HistoryMenu.reset();
    DeleteButtons();
    DeleteAnims();
    ClickIcon.reset();
    PageIcon.reset();
    Script.clear();
    RegTbl.clear();
    FlgTbl.clear();
    CallStack.clear();
    Captions.clear();
    SaveImage.clear();
    Backlog.clear();
    ClearLinks();
    ImageSets.clear();
    ScriptMenu1.reset();
    ScriptMenu2.reset();
    DataArc.reset();
    PictureArc.reset();
    ScriptArc.reset();
    ClipBuffer.clear();
}

// Only the first compositor counts: a later call, or a null one, changes nothing. The screen size
// is copied before CreateSurfaces, which sizes the surfaces by it.
void TScnPlay::SetDIBBox(TDIBBox* box) {
    if (DibBox || !box) return;
    DibBox = box;
    ScreenWidth = box->Width;
    ScreenHeight = box->Height;
    ThumbWidth = 160;
    ThumbHeight = 120;
    ThumbSize = ThumbWidth * ThumbHeight * 3;
    CreateSurfaces();
}

void TScnPlay::CreateSurfaces() {
    if (!DibBox) return;
    Bg = DibBox->NewDibUnit(ScreenWidth, ScreenHeight, "Bg");
    Msg = DibBox->NewUnit(ScreenWidth, ScreenHeight, "Msg");
    Work = DibBox->NewUnit(ScreenWidth, ScreenHeight, "Work");
    Fade = DibBox->NewUnit(ScreenWidth, ScreenHeight, "Fade");
    ClearLayers();
    DibBox->Background = Bg;
    // Borrowed from the compositor, which keeps ownership of the layout.
    CurrentLayout = DibBox->DefaultLayout.get();
}

void TScnPlay::ResetForNewGame() {
    Suspended = 1;
    Hidden = 0;
    CurrentMessageRead = 0;
    Skip = 0;
    AutoMode = 0;
    FrameOnScreen = 0;
    BacklogOpen = 0;
    ScenarioItemFilter = 0;
    ClickPending = 0;
    SwallowClick = 0;

    ClearBacklog();
    CurrentBGM = 0;
    ReleaseImages();

    MessageColour = 15;
    Captions.clear();
    DropPendingVoice();
    State.MenuValue = 0;

    Hooks.WindowToggled(0);

    State = tagSCNSTATE{};
    // The current record pointed into the block just cleared.
    CurrentWindow = nullptr;
    // Button handlers do not carry over into the new game; the owner has to set them again after a
    // reset.
    Hooks.ButtonFilter.Clear();
    Hooks.ButtonClick.Clear();

    ClearLinks();
    CurrentLayout = nullptr;
    Title.clear();

    ClearScene();
    ClearCallStack();
    SetupWaitIcons();
    OpenFirstWindow();
}

// The reset must come first, since it clears the call stack, the window records and the title.
void TScnPlay::StartScenario(std::string_view file) {
    ResetForNewGame();
    OpenScenario(file);
}

void TScnPlay::Stop() {
    // The end-of-script handler may stop the player again; the stop under
    // way finishes the work.
    if (Stopping) return;
    Stopping = true;
    Mode = ModeEnded;
    DeleteAnims();
    ClearLinks();
    FreeButtons();

    StopAllSound();
    ReleaseImages();

    ReportEnd();
    Running = 0;

    ScriptMenu1.reset();
    ScriptMenu2.reset();
    State.MenuValue = 0;
    Stopping = false;
    Hooks.MenuValue(0);
}

// Reached both from ModeEnded and from Stop. The flag is set before the hook runs, so a handler
// that calls Stop does not get a second report.
void TScnPlay::ReportEnd() {
    if (EndReported) return;
    EndReported = true;
    Hooks.EndOfScript(0);
}

void TScnPlay::SetSuspend(std::uint8_t flag) {
    if (flag == Suspended) return;
    Suspended = flag;
    if (flag == 0) {
        // A click still pending is dropped, so the first update after resuming does not act on it.
        // Hover then uses the last known mouse position, because no new move may arrive.
        ClickPending = 0;
        Hover(MouseX, MouseY);
    }
}

void TScnPlay::Update(std::uint8_t draw) {
    AfterTransitionRequest = 0;
    FrameRecords = 0;
    std::uint32_t passes = 0;
    for (;;) {
        DrawThisUpdate = draw;
        ProcessMouseMove();
        ProcessClick();
        // This mode gives up one whole update: the script goes on at the next one, and a requested
        // redraw stays pending until then.
        if (Mode == ModeAfterCommand) {
            Mode = ModeRun;
            return;
        }
        // A halted player still repaints on request, but its animations stand still because Render
        // is not reached.
        if (!Running || Suspended || Hidden) {
            if (RedrawRequest) Present();
            return;
        }
        SkippingThisFrame = Skip;
        if (SkippingThisFrame) TypingDelay = 0;
        // Moves one towards zero in each pass, from either side, and rests at 0.
        if (Countdown < 0) ++Countdown;
        else if (Countdown > 0) --Countdown;
        if (!ModeStep()) break;
        // A mode that keeps asking for passes without ever waiting (a
        // script loop of records that answer "again") gives the frame back.
        if (++passes >= FrameBudget || FrameRecords >= FrameBudget) break;
    }
    if (draw) Render();
    if (RedrawRequest) Present();
}

bool TScnPlay::ModeStep() {
    switch (Mode) {
    case ModeWaitReader:
        // Skipping does not wait for the voice; auto mode starts its countdown only once the voice
        // has ended.
        if (SkippingThisFrame) NextMessage();
        if (IsVoicePlaying()) return false;
        if (AutoMode) {
            // With 4 set here, the next four passes bring it to 3, 2, 1 and 0, and the last one
            // calls NextMessage.
            Countdown = 4;
            Mode = ModeCountdown;
        }
        return false;
    case ModeRun:
        return Execute();
    case ModeTyping:
        TypeMessage();
        DrawNameAndFace();
        // At speed 0 another pass follows at once, so typing goes on within the same update.
        return MessageSpeed == 0;
    case ModeTransition:
        TransitionStep();
        return false;
    case ModePan:
        PanStep();
        return false;
    case ModeCountdown:
        if (Countdown == 0) NextMessage();
        return false;
    case ModeAnimWait:
        // Render sets Step to -1 when the animation has run out, so the wait ends in a later
        // update than the last drawn step.
        if (AwaitedAnim && AwaitedAnim->Step != -1) return false;
        if (AwaitedAnim && DibBox) DibBox->CopyUnit(Bg, nullptr);
        AwaitedAnim = nullptr;
        // Set before Advance, so that a mode chosen there is not overwritten.
        Mode = ModeWaitReader;
        Advance();
        return false;
    case ModeChoice:
        return false;
    case ModeLineWait:
        LineWait();
        return false;
    case ModePageWait:
        PageWait();
        return false;
    case ModeTimer:
        // The clock wraps, so the distance is taken in 32 bits. A wait of 0
        // ms still lasts until the next update: the end must have passed.
        if (static_cast<std::int32_t>(Clock->Milliseconds() - TimerEnd) > 0) Mode = ModeRun;
        return false;
    case ModeStripWipe:
        WipeStep();
        return false;
    case ModeClip:
        ClipStep();
        return false;
    case ModeEffect:
        EffectStep();
        return false;
    case ModeCornerWait:
        WaitIconCorner();
        return false;
    case ModeVoiceWait:
        if (!IsVoicePlaying()) {
            Mode = ModeWaitReader;
            Advance();
        }
        return false;
    case ModeEnded:
        // Later updates now stop at the suspended check and do not come back here.
        Suspended = 1;
        ReportEnd();
        return false;
    default:
        return false;
    }
}

void TScnPlay::Render() {
    // Transitions and effects hold the overlay and button animations still while they run.
    if (Mode == ModeTransition || Mode == ModeEffect || !DibBox) return;
    for (const auto& anim : Anims) {
        if (DibBox->StepAnim(anim.get())) RedrawRequest = 1;
        else anim->Step = -1;
    }
    StepButtonAnims();
}

void TScnPlay::Present() {
    if (AfterTransitionRequest) {
        Hooks.AfterTransition(this);
        AfterTransitionRequest = 0;
    }
    Hooks.PreRepaint(this);
    Hooks.Repaint(this);
    // Cleared last, so a redraw requested by the hooks above is covered by this repaint and does
    // not cause another.
    RedrawRequest = 0;
}

std::unique_ptr<TMenuMan> TScnPlay::LoadMenu(std::string_view name) {
    if (!DataArc || !DibBox) return nullptr;
    if (!DataArc->Locate(name)) return nullptr;
    auto menu = std::make_unique<TMenuMan>(DibBox);
    // The image set closes the handle itself.
    menu->Load(DataArc->FileName, DataArc->Handle);
    // Load has already closed the handle, so the archive object must not go on holding it.
    DataArc->Reset();
    return menu;
}

void TScnPlay::MenuSound(TMenuMan*, int kind) {
    if (kind == 0) Sound->VL_PlayStaticWav("click", 50);
    else if (kind == 1) Sound->VL_PlayStaticWav("focus", 50);
}

void TScnPlay::MenuFocus(TMenuMan*, int) { Hooks.HostCommand("MenuFocus"); }

void TScnPlay::MenuUnFocus(TMenuMan*, int) { Hooks.HostCommand("MenuUnFocus"); }

// Deleting a script menu also ends up here, so Stop sends this command while the hooks are still
// set; the destructor empties them first.
void TScnPlay::MenuClose(TMenuMan*, int) { Hooks.HostCommand("MenuClose"); }
