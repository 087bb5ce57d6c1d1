#pragma once

#include "graphics/Rect.h"
#include "scenario/ScnHooks.h"
#include "scenario/ScnState.h"

#include "platform/Clock.h"
#include "platform/MessageBoxes.h"
#include "platform/Random.h"
#include "platform/Sound.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TArcLoad;
class TBal;
class TDIBBox;
class TDIBUnit;
class TMenuMan;
class TMBF;
struct SOANM;
struct tagTXTLAYOUT;
struct tagSBUTTON;
struct LINKWORDS;

// One call entry: the file to return to and the offset of the record after
// the call. Offsets, not pointers, because a return may reload the file into
// a buffer of another size.
struct tagCALLDATA {
    std::string FileName;
    std::uint32_t ReturnOffset = 0;
};

// The scenario player: runs the compiled scenario once per frame and reports
// upward only through its hooks. It is split by role into files:
//   ScnPlay.cpp           the object, its lifecycle and the frame update
//   ScnScript.cpp         the compiled scenario: loading, jumps, calls, skips
//   ScnExecute.cpp        the interpreter
//   ScnCommands.cpp       the control commands of the '.' record
//   ScnVariables.cpp      registers, flags and named variables
//   ScnMarks.cpp          the seen and read marks
//   ScnWindowRecords.cpp  the array of window records in the state block
//   ScnInput.cpp          pending input, skip and the settings
//   ScnAdvance.cpp        the reader's advance and the end of a wait
// and the roles built on top of these: message windows (ScnWindows.cpp),
// typewriter and waits (ScnTypewriter.cpp), speaker (ScnSpeaker.cpp),
// backlog (ScnBacklog.cpp), buttons, choices and links (ScnButtons.cpp),
// picture layers (ScnLayers.cpp), transitions (ScnTransitions.cpp), effects
// (ScnEffects.cpp), overlays (ScnOverlays.cpp), sound (ScnSound.cpp), clips
// and sliders (ScnClips.cpp), and the save image (ScnSaveImage.cpp, with the
// slot format in SavFile.cpp and the other roles' restore steps in
// ScnSaveRestore.cpp).
class TScnPlay {
public:
    // The player's modes.
    static constexpr std::int32_t ModeWaitReader = 0;
    static constexpr std::int32_t ModeRun = 1;
    static constexpr std::int32_t ModeTyping = 2;
    static constexpr std::int32_t ModeTransition = 3;
    static constexpr std::int32_t ModePan = 4;
    static constexpr std::int32_t ModeCountdown = 6;
    static constexpr std::int32_t ModeAnimWait = 7;
    static constexpr std::int32_t ModeChoice = 10;
    static constexpr std::int32_t ModeLineWait = 11;
    static constexpr std::int32_t ModePageWait = 12;
    static constexpr std::int32_t ModeTimer = 13;
    static constexpr std::int32_t ModeStripWipe = 14;
    static constexpr std::int32_t ModeAfterCommand = 15;
    static constexpr std::int32_t ModeClip = 16;
    static constexpr std::int32_t ModeEffect = 17;
    static constexpr std::int32_t ModeCornerWait = 18;
    static constexpr std::int32_t ModeVoiceWait = 19;
    static constexpr std::int32_t ModeEnded = 99;

    static constexpr std::size_t InitialScriptCapacity = 131072;
    static constexpr std::size_t BacklogSize = 16384;
    static constexpr int VariableCount = 1024;
    // A script that loops without ever waiting gives the frame back after
    // this many records (or mode steps), staying in mode 1, so that the
    // window stays alive; the next update goes on where it stopped.
    static constexpr std::uint32_t FrameRecordBudget = 1000000;
    // What a script file read from the archive costs of that budget: a lookup
    // opens the archive and reads the whole file, so a loop of jumps between
    // files gives the frame back after a hundred of them, not a million.
    static constexpr std::uint32_t ScriptLoadRecords = 10000;
    // Calls open at once; a call beyond them is not made, as one whose
    // target is missing, so a script that calls without returning cannot
    // grow the stack until memory runs out.
    static constexpr std::size_t MaxCallDepth = 1024;

    // The clock and the sound service are the owner's and outlive the player.
    TScnPlay(platform::Clock& clock, platform::Sound& sound);
    ~TScnPlay();
    TScnPlay(const TScnPlay&) = delete;
    TScnPlay& operator=(const TScnPlay&) = delete;

    // --- The object and the frame update (ScnPlay.cpp) ---

    void SetDIBBox(TDIBBox* box);
    void CreateSurfaces();
    void ResetForNewGame();
    void StartScenario(std::string_view file);
    void Stop();
    void SetSuspend(std::uint8_t flag);
    void Update(std::uint8_t draw);
    void Present();
    void Render();
    // A menu screen from the data archive, or none after the archive's message.
    std::unique_ptr<TMenuMan> LoadMenu(std::string_view name);
    // The hooks script menu 1 gets.
    void MenuSound(TMenuMan* sender, int kind);
    void MenuFocus(TMenuMan* sender, int index);
    void MenuUnFocus(TMenuMan* sender, int index);
    void MenuClose(TMenuMan* sender, int index);

    // --- The compiled scenario (ScnScript.cpp) ---

    void LoadNameTables();
    void OpenScenario(std::string_view file);
    void Goto(std::string_view target);
    void JumpRecord(const std::uint8_t* record);
    void Return();
    void ClearCallStack();
    void SkipToElse();
    void SkipToEndIf();
    char PeekOpcode() const;
    std::int32_t NextWindowIndex() const;
    // The loaded file's bytes (without the closing zero the buffer keeps).
    const std::uint8_t* ScriptData() const { return Script.data(); }
    std::size_t ScriptSize() const { return ScriptLength; }
    std::size_t ScriptCapacity() const { return Capacity; }

    // --- The interpreter (ScnExecute.cpp) ---

    bool Execute();

    // --- Control commands (ScnCommands.cpp) ---

    // 1: the interpreter goes on; 0: another mode step runs at once.
    int CommandRecord(const std::uint8_t* record);
    void ReleaseImages();

    // --- Image sets and script menus of the control commands (ScnScriptMenus.cpp) ---

    void LoadScriptImages(std::string_view file);
    void FreeScriptImages(std::string_view file);
    void OpenScriptMenu1(std::string_view file);
    void CloseScriptMenu1();
    void OpenScriptMenu2(std::string_view file);
    void CloseScriptMenu2();
    void MenuSelect(TMenuMan* sender, int index);
    void MenuSelect2(TMenuMan* sender, int index);

    // --- Registers, flags and named variables (ScnVariables.cpp) ---

    void FlagRecord(const std::uint8_t* record);
    void RegisterRecord(const std::uint8_t* record);
    std::int16_t* FindVariable(std::string_view name);
    void ClearVariables();

    // --- Seen and read marks (ScnMarks.cpp) ---

    static std::uint8_t Mark(std::string_view name, std::int32_t index);
    void MarkCGSeen(std::string_view name, std::int32_t index);
    bool IsCGSeen(std::string_view name);
    void MarkScenarioSeen(std::string_view name, std::int32_t index);
    std::int32_t ScenarioIndex(std::string_view name);
    bool IsScenarioSeen(std::string_view name);
    void DisableUnseenCGItems();
    void DisableUnseenScenarioItems();
    // The read mark of a message number: tests the bit, then sets it.
    // Numbers of 65,536 and more have no bit.
    bool TestAndMarkRead(std::uint32_t number);

    // --- The window records of the state block (ScnWindowRecords.cpp) ---

    tagWINDOWREC* NewWindowRecord(tagTXTLAYOUT* layout);
    tagWINDOWREC* WindowRecordAt(std::int32_t index);
    // Appends a text record to the record's page; a record that does not fit
    // in what is left of the stored area is not stored.
    bool AppendStoredRecord(tagWINDOWREC* window, const std::uint8_t* record);

    // --- Pending input, skip and settings (ScnInput.cpp) ---

    void MouseDown(int button, std::uint32_t shift, std::int32_t x, std::int32_t y);
    void MouseUp(int button, std::uint32_t shift, std::int32_t x, std::int32_t y);
    void MouseMove(std::uint32_t shift, std::int32_t x, std::int32_t y);
    void KeyDown(std::uint16_t key, std::uint32_t shift);
    void KeyUp(std::uint16_t key, std::uint32_t shift);
    void ProcessMouseMove();
    void ProcessClick();
    void SetSkip(bool on);
    void StartCtrlSkip();
    void EndCtrlSkip();
    void SetMessageSpeed(std::int32_t value);
    void SetAutoMessageSpeed(std::int32_t value);
    void SetAutoWait(std::int32_t value);
    void SetSpare(std::int32_t value);
    void SetEffectLevel(std::int32_t value);
    void SetSkipMode(bool flag);
    void SetAutoMode(bool flag);
    bool ReadOnlySkipInForce() const { return ReadOnlySkipSwitch == 1 && ReadOnlySkip == 1; }

    // --- The reader's advance (ScnAdvance.cpp) ---

    void Advance();
    void NextMessage();
    void SetTypingDelayFromSpeeds();

    // --- Message windows (ScnWindows.cpp) ---

    void SelectWindow(std::string_view name);
    void OpenWindow(tagTXTLAYOUT* layout);
    void CloseWindowRecord(tagTXTLAYOUT* layout);
    void BeginMessage(tagWINDOWREC* window);
    void ShowWindow();
    void ShowWindowFrame();
    void ToggleWindow();
    void RedrawWindows();
    void RedrawMessage();
    std::string GetWindowName() const;
    void ClearScene();
    void MainWindowCheck();
    void OpenFirstWindow();
    // Control command 44: the windows leave the screen, their records stay.
    void HideWindows();
    // X := Y between screen-sized units (none: the back buffer); a copy into
    // the back buffer marks all of it for the window.
    void CopyScreen(TDIBUnit* dst, TDIBUnit* src);
    // Every change of the window-shown byte goes through here, so the owner's
    // message-window menu always follows it.
    void SetWindowShown(std::uint8_t shown);

    // --- Typewriter and waits (ScnTypewriter.cpp) ---

    void TypeMessage();
    void FinishMessage();
    void LineWait();
    void PageWait();
    void WaitIconCorner();
    void SetupWaitIcons();
    void EraseClickIcon();
    void ErasePageIcon();
    void DrawTextLine(tagTXTLAYOUT* layout);
    void DrawTaggedText(tagTXTLAYOUT* layout, const char* text);

    // --- Speaker name and face (ScnSpeaker.cpp) ---

    void SpeakerRecord(const std::uint8_t* record) { NameRecord(record); }
    void NameRecord(const std::uint8_t* record);
    void DrawNameAndFace();
    void LoadFace(tagTXTLAYOUT* layout, std::string_view name);
    void RestoreNamePlate(std::string_view text);
    // The "NAMES" image set, looked up at each use: the script may free it
    // or load it at any time.
    TMBF* NamesSet() const;
    // What lies under the name plate and the face is taken again at the next
    // drawing (the window or the screen under them changed).
    void InvalidateNameUnder();

    // --- Backlog (ScnBacklog.cpp) ---

    void AddBacklogLine(std::string_view text) { AddHistory(text); }
    void AddHistory(std::string_view text);
    // voice: the 20 bytes of the pending voice record, or none.
    void AddHistoryName(std::string_view name, const std::uint8_t* voice);
    void ClearBacklog() { ClearHistory(); }
    void ClearHistory();
    // The entry i counted from the oldest kept one; none with an empty ring.
    const std::uint8_t* GetHistory(std::int32_t i) const;
    void LoadScrollBar(std::string_view path);
    void ToggleHistory();
    void OpenHistory();
    void CloseHistory();
    void DrawHistory();
    bool HoverVoiceIcons(std::int32_t x, std::int32_t y);
    void HistoryScrollDown();
    void HistoryScrollUp();
    void HistoryScroll(TMenuMan* sender, int item);
    // Mouse input while the backlog is open.
    void HistoryMouseMove(std::int32_t x, std::int32_t y);
    void HistoryLeftClick(std::int32_t x, std::int32_t y, std::uint32_t shift);
    // Plays a backlog line's voice record again.
    void ReplayBacklogVoice(const std::uint8_t* voice);

    // --- Buttons, choices and link words (ScnButtons.cpp) ---

    void ButtonRecord(const std::uint8_t* record);
    bool MakeButton(tagSBUTTON& button, std::int32_t& x, std::int32_t& y, bool restoring);
    // A button's bundle of the compositor, else read from the data archive.
    TBal* ButtonBundle(std::string_view name);
    void SelectRecord(const std::uint8_t* record);
    void FreeButtons();
    void DeleteButtons();
    void ResetButtonPlacement();
    void ClearLinks();
    void Hover(std::int32_t x, std::int32_t y);
    void FocusButton(tagSBUTTON* button);
    void UnfocusCurrent();
    void DrawButtonNormal(tagSBUTTON* button);
    void ClearButtons();
    void RemoveButton(std::string_view caption);
    void HighlightLink();
    void UnhighlightLink();
    // Whether a choice wait has anything the reader can choose: a script
    // menu or a button the hover test can hit.
    bool ChoiceSelectable() const;
    void SelectButton();
    void FocusNextButton();
    void FocusPrevButton();
    tagSBUTTON* FocusedButton() const;
    bool LinkHovered() const;
    // A left click on the hovered link word.
    void StepButtonAnims();

    // --- Picture layers (ScnLayers.cpp) ---

    void LayerRecord(const std::uint8_t* record);
    void ClearLayers();
    TDIBUnit* SetLayer(std::string_view name, int x, int y, int layer);
    TDIBUnit* LoadLayerUnit(std::string_view name, int layer);
    void ClearLayer(int layer);
    void ShowCG(std::string_view name);
    // Every window record loses its shown flag, and with dropFaces its face.
    void HideWindowRecords(bool dropFaces);

    // --- Transitions (ScnTransitions.cpp) ---

    void TransitionRecord(const std::uint8_t* record);
    // Mode 3: one step of the running transition.
    void TransitionStep();
    void InitTransition();
    void StepTransition();
    void FinishTransition();
    void InitNoiseTable();
    void InitWaveTable();
    // Draws the layers that hold pictures onto "Work"; skip: a layer left out.
    void ComposeLayers(int skip);
    void EffectFade();
    void EffectMask();
    void EffectMask2();
    void EffectZoomIn();
    void EffectZoomBlend();
    void EffectLayerZoom();
    void EffectLayerZoom2();
    void EffectWipeH();
    void EffectWipeV();
    void EffectBlinds();
    void EffectBlindsV();
    void EffectSlideDown();
    void EffectSlideUp();
    void EffectSlideRight();
    void EffectSlideLeft();
    void EffectMosaic();
    void EffectMosaic2();
    void EffectMosaic3();
    void EffectNoise();
    void EffectWave();
    void EffectSlideFade();
    // Moves the current value on; true, after finishing the transition,
    // when it has reached or passed the end value.
    bool StepToEnd();
    // The start shared by transitions, the window fade and the effects:
    // values from 0, the window hidden and reported, back to mode 1 after.
    void BeginSteps(std::int32_t end, std::int32_t step, std::int32_t mode);
    // The effect picture when the rule wipes can read it, else none.
    TDIBUnit* RulePicture() const;

    // --- Screen effects (ScnEffects.cpp) ---

    void EffectRecord(const std::uint8_t* record);
    // Mode 17: one step of the running screen effect.
    void EffectStep();
    void PanStep();
    void FlashRecord(const std::uint8_t* record);
    void StepFlash();
    void FlashShake();
    void FlashInvert();
    void FlashRefresh();
    void FlashFill(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    void FlashMosaic();
    void EndFlash();
    void ShowWindowFade();
    void EndWindowFade();
    void DeactivateWindows();

    // --- Overlays (ScnOverlays.cpp) ---

    void OverlayRecord(const std::uint8_t* record);
    void DeleteAnims();
    // Mode 14: one step of the strip wipe.
    void WipeStep();
    void PartRecord(const std::uint8_t* record);
    void PartObject(const std::uint8_t* record);
    void PartAnimation(const std::uint8_t* record);
    // The bundle "PAnm\" + set + ".bal" read for an animation; the caller
    // drops its reference once the animation holds one.
    TBal* ReadAnimBundle(std::string_view set);
    SOANM* AddAnim(TBal* bal, std::int32_t index, std::string_view fullName);
    void PartImage(const std::uint8_t* record);
    void StripWipeStep();
    void EndEffect();

    // --- Music, sound effects and voices (ScnSound.cpp) ---

    void SoundRecord(const std::uint8_t* record);
    void MusicRecord(const std::uint8_t* record);
    void VoiceRecord(const std::uint8_t* record);
    void DropPendingVoice();
    void StopVoice();
    bool IsVoicePlaying();
    void StopAllSound();
    void StopBGM();
    void PlayBGM(std::int16_t track);
    void FadeInBGM(std::int16_t track, std::int16_t speed);
    void FadeOutBGM();
    void StopAllSE();
    void PlaySE(std::string_view name, std::int32_t volume, std::int8_t flag);
    void PlaySystemSE(std::string_view name, std::int32_t volume);
    void SetVoiceArchive(std::string_view path);
    void ReplayVoice();
    bool IsCharVoiceOff(std::int32_t c) const;

    // --- Animation clips and slider buttons (ScnClips.cpp) ---

    void SliderRecord(const std::uint8_t* record);
    void PlayClip(std::string_view name, char loop);
    void ClipStep() { StepClip(); }
    void StepClip();
    void StopClip();
    void ClipFrameToUnit(TDIBUnit* unit);

    // --- The save image (ScnSaveImage.cpp; the slot format is SavFile.h) ---

    // The image of the game in progress, also kept in SaveImage. Only
    // register 1023 of the game changes: it receives the music track.
    std::vector<std::uint8_t> BuildSaveImage();
    // False when the slot file could not be written; an old file stays whole.
    bool SaveGame(std::string_view path);
    // False, with the running game untouched, when the file cannot be read
    // or fails any check; the whole file and the script positions it names
    // are checked before the game is cleared.
    bool LoadGame(std::string_view path);
    // The restore steps of a load that belong to the other roles
    // (ScnSaveRestore.cpp, ScnLayers.cpp, ScnOverlays.cpp, ScnButtons.cpp):
    // layer pictures into "Bg", the script menu, one
    // window record drawn again, the current window's frame, name and face,
    // overlays and buttons from their records, and the music track.
    void RestoreLayerPictures();
    void RestoreScriptMenu(const std::string& name, std::uint8_t active, std::int32_t x, std::int32_t y);
    void RedrawWindowRecord(tagWINDOWREC& window);
    void RestoreCurrentWindow();
    void RestoreOverlays();
    void RestoreButtons();
    void RestartMusic(std::int32_t track);

    // ===== Services (the owner's, not owned) =====
    platform::Clock* Clock;
    platform::Sound* Sound;
    platform::Random OwnRandom;
    platform::Random* Rng = &OwnRandom;
    // The modal messages of the player's own; none shows nothing.
    platform::MessageBoxes* Messages = nullptr;

    TScnHooks Hooks;

    // ===== What the player owns =====
    // The compositor is lent once by SetDIBBox; the surfaces are made through it.
    TDIBBox* DibBox = nullptr;
    TDIBUnit* Bg = nullptr;
    TDIBUnit* Msg = nullptr;
    TDIBUnit* Work = nullptr;
    TDIBUnit* Fade = nullptr;
    TDIBUnit* WinUnit = nullptr;
    std::array<TDIBUnit*, 8> LayerUnits{};
    TDIBUnit* EffectUnit = nullptr;
    TDIBUnit* LinkSaveUnit = nullptr;

    std::vector<std::unique_ptr<tagSBUTTON>> Buttons;
    std::vector<std::unique_ptr<SOANM>> Anims;
    // The animation mode 7 waits for; one of Anims, cleared with them.
    SOANM* AwaitedAnim = nullptr;
    // Buttons of Buttons: focused and hovered change together; the one whose
    // selection animation plays. Cleared whenever the list is emptied.
    tagSBUTTON* Focused = nullptr;
    tagSBUTTON* Hovered = nullptr;
    tagSBUTTON* SelectAnimButton = nullptr;
    std::int16_t PlacementX = 0;
    std::int16_t PlacementY = 0;
    std::int16_t PlacementStepX = 0;
    std::int16_t PlacementStepY = 0;
    std::vector<std::unique_ptr<LINKWORDS>> LinkWords;
    // One of LinkWords, cleared with them.
    LINKWORDS* HoveredLink = nullptr;
    std::vector<std::string> Captions;
    std::vector<std::string> ImageSets;
    std::unique_ptr<SOANM> ClickIcon;
    std::unique_ptr<SOANM> PageIcon;
    std::unique_ptr<TMenuMan> ScriptMenu1;
    std::unique_ptr<TMenuMan> ScriptMenu2;
    std::unique_ptr<TMenuMan> HistoryMenu;
    std::vector<std::uint8_t> Backlog;
    std::int32_t BacklogNext = 0;
    std::int32_t BacklogCount = 0;
    std::vector<std::uint8_t> SaveImage;
    std::vector<std::uint8_t> ClipBuffer;
    std::unique_ptr<TArcLoad> ScriptArc;
    std::unique_ptr<TArcLoad> DataArc;
    std::unique_ptr<TArcLoad> PictureArc;

    // ===== Shared state =====
    std::uint8_t Suspended = 0;
    std::uint8_t Running = 0;
    std::uint8_t Hidden = 0;
    std::uint8_t WindowShown = 0;
    std::uint8_t Frameless = 0;
    std::uint8_t FrameOnScreen = 0;
    std::uint8_t BacklogOpen = 0;
    std::uint8_t Skip = 0;
    std::uint8_t SkippingThisFrame = 0;
    std::uint8_t AutoMode = 0;
    std::uint8_t ReadOnlySkip = 0;
    std::uint8_t ReadOnlySkipSwitch = 0;
    std::uint8_t CurrentMessageRead = 0;
    std::int32_t Mode = ModeWaitReader;
    std::int32_t Countdown = 0;
    std::uint32_t TimerStart = 0;
    std::uint32_t TimerEnd = 0;
    std::int32_t MessageSpeed = 3;
    std::int32_t AutoMessageSpeed = 1;
    std::int32_t AutoWait = 0;
    std::int32_t Spare = 0;
    std::int32_t EffectLevel = 0;
    std::int32_t TypingDelay = 1;
    std::int32_t TypingCounter = 0;
    std::int16_t MessageColour = 15;
    std::uint8_t RedrawRequest = 0;
    std::uint8_t AfterTransitionRequest = 0;
    std::uint8_t DrawThisUpdate = 0;
    tagWINDOWREC* CurrentWindow = nullptr;
    tagTXTLAYOUT* CurrentLayout = nullptr;
    // The window index, the saved mode, the record counts and records, and
    // the menu value live here, where a save image finds them.
    tagSCNSTATE State{};

    // The animation clip of mode 16.
    std::string ClipName;
    std::uint8_t ClipLoop = 0;
    std::vector<std::uint8_t> ClipHeader;
    std::uint32_t ClipStart = 0;
    std::uint32_t ClipEntrySize = 0;
    std::uint32_t ClipFrames = 0;
    std::uint32_t ClipFrame = 0;
    std::int32_t ClipWidth = 0;
    std::int32_t ClipHeight = 0;
    std::int32_t ClipRowSize = 0;
    std::vector<std::uint8_t> ClipDecoded;
    std::uint32_t ClipLastTime = 0;

    // The backlog view.
    struct VoiceFrame {
        std::int32_t State = 0;  // 0 not shown, 1 shown, 2 highlighted
        TRect Rect;              // left and top inside, right and bottom outside
        std::array<std::uint8_t, 20> Voice{};
    };
    static constexpr std::size_t MaxVoiceFrames = 32;
    std::vector<VoiceFrame> VoiceFrames;
    std::int32_t HoveredFrame = -1;
    // The first line shown and its largest value; the scroll bar's slider
    // (item 2) follows them when the menu has one.
    std::int32_t HistoryValue = 0;
    std::int32_t HistoryMax = 0;
    std::int32_t HistoryRows = 20;
    std::array<std::uint8_t, 20> ReplayedVoice{};
    // The scroll bar draws over this surface of its own, so "Work" stays
    // what the script menu and the buttons restore from.
    TDIBUnit* HistoryUnit = nullptr;

    // Control commands.
    std::uint8_t InstantTransition = 0;
    std::uint8_t SubWindowClose = 0;
    std::uint8_t ScenarioItemFilter = 0;
    std::array<std::int32_t, 4> PanValues{};

    // The transition and screen-effect state.
    std::int32_t TransitionType = 0;
    std::int32_t StartValue = 0;
    std::int32_t EndValue = 0;
    std::int32_t StepValue = 0;
    std::int32_t CurrentValue = 0;
    std::int32_t SecondValue = 0;
    std::int32_t SecondStep = 0;
    std::int32_t BlendMode = 1;
    std::int32_t FrameCount = 0;
    std::int32_t Position = 0;
    std::int32_t ZoomLayer = 0;
    std::int32_t TransitionSteps = 0;
    std::array<std::int32_t, 256> EffectTable{};
    // Set while the running transition is the window fade of command 25.
    std::uint8_t WindowFade = 0;
    // The mosaic pulse's own scratch surface: "Work" holds the scene the
    // script menus and buttons restore from.
    std::unique_ptr<TDIBUnit> PulseUnit;
    // The strip wipe's own copy of its picture, so freeing the image set
    // under it cannot leave it reading freed pixels.
    std::unique_ptr<TDIBUnit> WipedUnit;
    std::int32_t WipeX = 0;
    std::int32_t WipeY = 0;
    char WipeMode = 0;

    // The last text record, for the typewriter.
    std::array<std::uint8_t, 256> MessageBuffer{};

    // Pending input.
    std::int32_t MouseX = 0;
    std::int32_t MouseY = 0;
    std::uint32_t ShiftState = 0;
    std::uint8_t MouseButton = 0;
    std::uint8_t ClickPending = 0;
    std::uint8_t MovePending = 0;
    std::uint8_t SwallowClick = 0;

    std::int32_t ScreenWidth = 0;
    std::int32_t ScreenHeight = 0;
    std::int32_t ThumbWidth = 0;
    std::int32_t ThumbHeight = 0;
    std::int32_t ThumbSize = 0;
    std::int32_t CaptionColour = 12;
    std::int32_t CaptionShadowColour = 6;

    // Registers and flags.
    std::array<std::int16_t, VariableCount> Registers{};
    std::array<std::uint8_t, VariableCount> Flags{};

    // The persistent blocks the owner keeps in the system data file.
    std::array<std::uint8_t, 32> VoiceOff{};
    std::array<std::uint8_t, 512> CGSeen{};
    std::array<std::uint8_t, 512> ScenarioSeen{};
    std::array<std::uint8_t, 8192> ReadBitmap{};

    // The script: the program counter is an offset from the start of the
    // buffer, since jumps, returns and loads replace the buffer.
    std::uint32_t Pc = 0;
    std::string FileName;
    std::string Title;
    std::vector<tagCALLDATA> CallStack;
    std::vector<std::uint8_t> RegTbl;
    std::vector<std::uint8_t> FlgTbl;
    bool HasRegTbl = false;
    bool HasFlgTbl = false;
    // The records (and mode steps) one update may run; FrameRecordBudget
    // unless a harness wants a smaller one.
    std::uint32_t FrameBudget = FrameRecordBudget;
    // Records the last update ran.
    std::uint32_t RecordsThisUpdate() const { return FrameRecords; }
    // Set while a return reaches a call entry of the owner.
    bool ReturnToOwnerFlag = false;
    // The end-of-script hook has been called for the present end; cleared
    // whenever a scenario starts running (an open or a load).
    bool EndReported = false;
    // The track last started by a script record or a load; 0 for none.
    std::int32_t CurrentBGM = 0;
    std::string VoiceArchive;
    std::string VoiceArchive2;
    // The payload of the last voice record; its first 20 bytes are the
    // voice record the backlog keeps.
    std::array<std::uint8_t, 253> VoiceRec{};

    // The speaker of the lines now typed.
    std::string Speaker;
    // The picture of the "NAMES" set the plate shows, by name; empty for none.
    std::string NamePicture;
    // The screen under the text name plate and under the face, taken when
    // they are first drawn on a window, so that drawing them again each
    // step does not blend their soft edges over themselves.
    std::unique_ptr<TDIBUnit> PlateUnder;
    TRect PlateUnderRect;
    std::unique_ptr<TDIBUnit> FaceUnder;
    TRect FaceUnderRect;
    // A wait for the reader has begun (its countdown is set); cleared when
    // its icon is taken down.
    bool WaitBegun = false;

private:
    TDIBUnit* SizedUnit(TDIBUnit* unit, std::int32_t width, std::int32_t height, std::string_view name);
    void FillWindowUnit(tagTXTLAYOUT* layout);
    void DrawFrame(tagTXTLAYOUT* layout);
    void ForEachStoredRecord(const tagWINDOWREC& record,
                             const std::function<void(const std::uint8_t*)>& draw) const;
    // The two parts of a tag the typewriter and the tagged drawing share.
    static const std::uint8_t* SkipLetters(const std::uint8_t* p, std::uint8_t closer);
    // Draws a link word of n characters at the cursor and lists it; false
    // when the text ended inside it.
    bool TypeLinkWord(tagTXTLAYOUT* layout, const std::uint8_t*& p, int n);
    void AddLinkWord(tagTXTLAYOUT* layout, std::string text, std::int32_t left, std::int32_t top);
    void PlaceIcon(SOANM* icon, std::int32_t x, std::int32_t y);
    // Takes the icon off the screen and marks it not drawn; the wait it
    // belonged to is over.
    void EraseIcon(SOANM* icon);
    void EraseFace(tagTXTLAYOUT* layout);
    void EndPageWait(tagTXTLAYOUT* layout);

    // One mode step; true when another pass is asked for.
    bool ModeStep();
    // The end-of-script hook, once for each end of the script.
    void ReportEnd();
    // Reads the located entry of the script archive into the buffer. Every
    // load of the buffer goes through here: it drops the label index.
    bool LoadLocatedScript();
    // The archive lookup of a script file, charged to the frame's budget.
    bool LocateScript(std::string_view file);
    // The length of the record at an offset; 0 at the end of the data.
    std::uint32_t RecordLength(std::uint32_t offset) const;
    // Copies the record at an offset into a zero-filled 256-byte buffer, so a
    // record shorter than its opcode needs reads zeros.
    void CopyRecord(std::uint32_t offset, std::uint8_t* out) const;
    // A byte of the loaded file; 0 past its end.
    std::uint8_t ByteAt(std::size_t offset) const { return offset < ScriptLength ? Script[offset] : 0; }
    bool FindLabel(std::string_view label);
    // Goto, telling whether the program counter moved to the target.
    bool GotoTarget(std::string_view target);
    // A block skip: false when the end of the data came first.
    bool SkipBlock(bool elseEnds);
    bool IfTest(const std::uint8_t* record);
    // The waits of control commands 5, 43 and 45.
    void BeginWait(std::int32_t mode, std::uint8_t redraw);
    void MessageNumberRecord(const std::uint8_t* record, tagWINDOWREC*& window);
    void TextRecord(const std::uint8_t* record);
    bool PageEndRecord();
    bool HostCommandRecord(const std::uint8_t* record);
    bool LocatePicture(std::string_view name);

    // The save image's reading: the slot file whole, the located script
    // entry into a buffer of its own, that buffer made the script's, and the
    // clearing of the running game.
    static bool ReadSlotFile(std::string_view path, std::vector<std::uint8_t>& bytes);
    bool ReadScriptEntry(std::vector<std::uint8_t>& out, std::size_t& length);
    void UseScriptBuffer(std::vector<std::uint8_t> bytes, std::size_t length);
    void ClearForLoad();

    // The file bytes, followed by zeros, so that every walk ends at a 0
    // length however the data ends.
    std::vector<std::uint8_t> Script;
    std::size_t ScriptLength = 0;
    std::size_t Capacity = InitialScriptCapacity;
    std::uint32_t FrameRecords = 0;
    bool Stopping = false;
    // Where each label of the loaded file points (the first of a name), made
    // at the first search after a load: a jump then costs no walk.
    std::unordered_map<std::string, std::uint32_t> Labels;
    bool LabelsIndexed = false;
};
