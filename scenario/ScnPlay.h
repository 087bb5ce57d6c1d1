#pragma once

#include "scenario/ScnHooks.h"
#include "scenario/ScnState.h"

#include "platform/Clock.h"
#include "platform/Random.h"
#include "platform/Sound.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TArcLoad;
class TDIBBox;
class TDIBUnit;
class TMenuMan;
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
// and sliders (ScnClips.cpp), and the save image.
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

    // --- Typewriter and waits (ScnTypewriter.cpp) ---

    void TypeMessage();
    void FinishMessage();
    void LineWait();
    void PageWait();
    void WaitIconCorner();
    void SetupWaitIcons();
    void EraseClickIcon();
    void ErasePageIcon();

    // --- Speaker name and face (ScnSpeaker.cpp) ---

    void SpeakerRecord(const std::uint8_t* record);
    void DrawNameAndFace();

    // --- Backlog (ScnBacklog.cpp) ---

    void AddBacklogLine(std::string_view text);
    void ClearBacklog();
    void CloseHistory();

    // --- Buttons, choices and link words (ScnButtons.cpp) ---

    void ButtonRecord(const std::uint8_t* record);
    void SelectRecord(const std::uint8_t* record);
    void FreeButtons();
    void DeleteButtons();
    void ResetButtonPlacement();
    void ClearLinks();
    void Hover(std::int32_t x, std::int32_t y);
    void SelectButton();
    void FocusNextButton();
    void FocusPrevButton();
    tagSBUTTON* FocusedButton() const;
    bool LinkHovered() const;
    // A left click on the hovered link word.
    void ClickLink();
    void StepButtonAnims();

    // --- Picture layers (ScnLayers.cpp) ---

    void LayerRecord(const std::uint8_t* record);
    void ClearLayers();

    // --- Transitions (ScnTransitions.cpp) ---

    void TransitionRecord(const std::uint8_t* record);
    void TransitionStep();

    // --- Screen effects (ScnEffects.cpp) ---

    void EffectRecord(const std::uint8_t* record);
    void EffectStep();
    void PanStep();

    // --- Overlays (ScnOverlays.cpp) ---

    void OverlayRecord(const std::uint8_t* record);
    void DeleteAnims();
    void WipeStep();

    // --- Music, sound effects and voices (ScnSound.cpp) ---

    void SoundRecord(const std::uint8_t* record);
    void MusicRecord(const std::uint8_t* record);
    void VoiceRecord(const std::uint8_t* record);
    void DropPendingVoice();
    void StopVoice();
    bool VoicePlaying();
    void StopAllSound();

    // --- Animation clips and slider buttons (ScnClips.cpp) ---

    void SliderRecord(const std::uint8_t* record);
    void ClipStep();
    void StopClip();

    // ===== Services (the owner's, not owned) =====
    platform::Clock* Clock;
    platform::Sound* Sound;
    platform::Random OwnRandom;
    platform::Random* Rng = &OwnRandom;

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

    // Control commands.
    std::uint8_t InstantTransition = 0;
    std::uint8_t SubWindowClose = 0;
    std::uint8_t ScenarioItemFilter = 0;
    std::array<std::int32_t, 4> PanValues{};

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
    // The music track playing, 0 for none.
    std::int32_t MusicTrack = 0;

private:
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
