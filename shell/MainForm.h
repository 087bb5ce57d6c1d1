#pragma once

#include "platform/AppEvents.h"
#include "platform/DiscDrives.h"
#include "platform/Hook.h"
#include "shell/SystemData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TArcLoad;
class TDIBBox;
class TDIBUnit;
class TMenuMan;
class TScnPlay;
class TSavePanel;
class TTyping;
class TBonusVoiceForm;
class TBonusWallForm;

namespace platform {
class AppLoop;
class Clock;
class GlyphRasteriser;
class MainWindow;
class MessageBoxes;
class Movie;
class Random;
class Sound;
} // namespace platform

// The shell's states; the numbers are the game's own.
enum TGameState : std::int32_t {
    gsNone = 0,
    gsTitle = 2,
    gsEvent = 6,
    gsGallery = 8,
    gsStartUp = 9,
    gsCgViewer = 12,
    gsSavePanel = 14,
    gsSettings = 15,
    gsDialog = 16,
    gsReplay = 19,
    gsTyping = 22,
};

// What the entry learned from the machine before the window exists. Every
// path here is native and is never converted from Shift-JIS.
struct ShellMachine {
    // The executable's folder, with a trailing '/'.
    std::string ExecutableFolder;
    // The command line's arguments after the program's name.
    std::vector<std::string> Arguments;
    // The installer's folder from the key file, exactly as written ("" when
    // there is none).
    std::string InstallFolder;
    // The mounts table the disc search reads.
    std::string MountsPath = platform::SystemMountsPath;
};

// Every service the main window uses, handed to it by the entry (or by a
// test's driver). All outlive the window.
struct ShellServices {
    platform::Clock& Clock;
    platform::Random& Random;
    platform::MainWindow& Window;
    platform::AppLoop& Loop;
    platform::MessageBoxes& Messages;
    platform::Sound& Sound;
    platform::Movie& Movie;
    platform::GlyphRasteriser& Glyphs;
    // The two bonus dialogs; none shows nothing.
    TBonusVoiceForm* BonusVoice = nullptr;
    TBonusWallForm* BonusWall = nullptr;
    ShellMachine Machine;
};

// The main window: it owns every object of the game, runs the frame loop from
// the application loop's idle calls and routes the reader's input. It is split
// into files by role (MainForm*.cpp).
class TMainForm final : public platform::AppEvents {
public:
    explicit TMainForm(ShellServices services);
    ~TMainForm() override;
    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;

    // ===== Entry and start-up (MainFormStartUp.cpp) =====
    // False when the constructor stopped early (the screen or the game
    // folder); nothing else of the start-up then runs.
    bool Constructed() const { return ConstructorDone; }
    // The create event; false when the start-up ended with a message.
    bool FormCreate();
    void FormShow();
    bool LocateDataFiles();
    // The native path of a movie or other loose data file (current
    // directory, game folder, disc), or "".
    std::string FindDataFile(std::string_view name);
    void SaveSystemData();
    // The caption of the window and of every box.
    static constexpr std::string_view ApplicationTitle = "『ぽるかむ』";
    // The player's partners of the system data's four blocks.
    static PlayerBlocks PlayerBlocksOf(TScnPlay& player);

    // ===== Frame loop and states (MainFormFrame.cpp) =====
    // platform::AppEvents: the loop's calls, each handed to the handler the
    // game names below.
    bool Idle() override;
    void KeyDown(int key, std::uint8_t shift, bool repeat) override;
    void KeyUp(int key, std::uint8_t shift) override;
    void MouseDown(platform::MouseButton button, std::uint8_t shift, int x, int y) override;
    void MouseUp(platform::MouseButton button, std::uint8_t shift, int x, int y) override;
    void MouseMove(std::uint8_t shift, int x, int y) override;
    void DoubleClick() override;
    void WheelStep(bool up, std::uint8_t shift, int x, int y) override;
    void FocusGained(platform::FocusCause cause) override;
    void FocusLost(platform::FocusCause cause) override;
    void CloseRequested(platform::CloseCause cause) override;
    void Exposed() override;
    void DisplaySwitchSettled() override;

    // Why the focus came or went in the focus event being handled (the
    // reader, or a modal window of the game itself), for its handlers.
    platform::FocusCause FocusCauseNow = platform::FocusCause::User;
    // done: true when nothing is left to do until the next event.
    void AppIdle(bool& done);
    void GameFrame();
    void StartUp();
    void ScnRepaint(TScnPlay* sender);
    void FormPaint();
    void RequestRedraw();
    void SaveScreen(bool toFade);
    void RestoreScreen(bool fromFade);
    void SetBusyCursor();
    void RestoreCursor();

    // ===== Input routing (MainFormInput.cpp) =====
    // repeat: an auto-repeat of a held key (Alt+Enter held down switches the
    // display once).
    void FormKeyDown(int& key, std::uint8_t shift, bool repeat = false);
    void FormKeyUp(int& key, std::uint8_t shift);
    void FormMouseDown(platform::MouseButton button, std::uint8_t shift, int x, int y);
    void FormMouseUp(platform::MouseButton button, std::uint8_t shift, int x, int y);
    void FormMouseMove(std::uint8_t shift, int x, int y);
    void FormMouseWheel();
    void FormMouseWheelDown(std::uint8_t shift, bool& handled);
    void FormMouseWheelUp(std::uint8_t shift, bool& handled);
    void FormDblClick();
    bool FormCanResize(int width, int height);

    // ===== Scenario start and end, hooks (MainFormScenario.cpp) =====
    // False when the scenario could not be opened.
    bool RunScenario(std::string_view name);
    void ScriptEndedToTitle(std::int32_t code);
    void GoToTitle(bool withMovie);
    void OnMessageEnd(TScnPlay* sender);
    void OnFlagChanged(std::int16_t index);
    void OnRegisterChanged(std::int16_t index);
    std::int32_t OnScriptFileChanged(std::string_view name);
    std::int32_t OnLabelReached(std::string_view label);

    // ===== Title screen (MainFormTitle.cpp) =====
    void TitleFrame();
    void TitleMenuSelect(TMenuMan* sender, int index);
    void CloseTitleMenu(bool stopMusic);
    // The menus' sound hook: 0 click, 1 focus, 2 leave, 3 cancel.
    void MenuSound(TMenuMan* sender, int kind);

    // ===== Shutdown (MainFormShutdown.cpp) =====
    // False when the reader cancelled.
    bool FormCloseQuery();
    void FormClose();
    void FormDestroy();
    // A close asked for inside a handler; the loop carries it out once the
    // handler has returned.
    void RequestClose(platform::CloseCause cause);

    // ===== Host commands (MainFormHostCommands.cpp) =====
    std::int32_t OnHostCommand(std::string_view text);
    void OnWindowShown(std::uint8_t shown);
    bool WindowShown(std::uint8_t shown);
    void AutoSave();

    // ===== System menu and message-window menu (MainFormMenus.cpp) =====
    void OpenSysMenu();
    void CloseSysMenu();
    void SysMenuSelect(TMenuMan* sender, int index);
    void WinMenuSelect(TMenuMan* sender, int index);
    void WinMenuPaint(TMenuMan* sender, int index);
    void ShowWindowMenu(TScnPlay* sender);
    void SyncWindowMenuIfRunning(TScnPlay* sender);
    void SyncWindowMenu(TScnPlay* sender);
    void OnWindowToggle(std::uint8_t shown);
    void OpenBacklog();

    // ===== Yes/no dialogs (MainFormDialogs.cpp) =====
    void OpenDialog(std::string_view name, bool saveScreen);
    void DialogSelect(TMenuMan* sender, int index);
    void CloseDialog();

    // ===== Save/load screen, the window's side (MainFormSavePanel.cpp) =====
    void OpenSavePanel(bool saveMode);
    void CloseSavePanel();
    void AfterLoad();

    // ===== Settings screen (MainFormSettings.cpp) =====
    void OpenSettings();
    void SettingsSelect(TMenuMan* sender, int index);
    // The selection hook of the back-to-title question asked from the screen.
    void SettingsDialogSelect(TMenuMan* sender, int index);
    void SettingsPaintHook(TMenuMan* sender, int index);
    void SettingsPaint();
    void CloseSettings();

    // ===== Display modes (MainFormDisplay.cpp) =====
    void ToFullScreen();
    void ToWindow();
    void AppActivate();
    void AppDeactivate();
    void FormDeactivate();

    // ===== Galleries (MainFormGalleries.cpp) =====
    void OpenCgGallery();
    void OpenMusicRoom();
    void OpenReplayGallery();
    void OpenMoviePage();
    void ShowCgPage();
    void ShowReplayPage();
    void ReplayLocks(TMenuMan* menu);
    void GalleryFrameSelect(TMenuMan* sender, int index);
    void GalleryPageSelect(TMenuMan* sender, int index);
    bool GalleryMouseDown(platform::MouseButton button, std::uint8_t shift, int x, int y);
    bool GalleryMouseMove(std::uint8_t shift, int x, int y);
    void CgViewerNext();
    void ReplayEnded(std::int32_t code);
    void GalleryToTitle();
    // The gallery's frame from the data archive with its hooks and its tab
    // checked; false (the frame deleted) when the set is missing.
    bool LoadGalleryFrame(std::string_view set, std::string_view tab);
    // A tab's key; true when the key was a tab. fromFrame: the tab of the
    // gallery shown does nothing.
    bool GalleryTab(std::string_view key, bool fromFrame);
    void LockCgItems();
    void ShowCgPicture();
    void MusicRoomSelect(std::string_view key);
    void StartReplayScene(std::string_view key);

    // ===== Movie (MainFormMovie.cpp) =====
    bool PlayMovie(const std::string& path);
    bool IsMoviePlaying();
    void StopMovie();

    // ===== Bonus dialogs, the window's side (MainFormBonus.cpp) =====
    // The 'V' and 'W' host commands, for the name after the letter.
    void BonusVoice(std::string_view name);
    void BonusWall(std::string_view name);

    // ===== Typing game, the window's side (MainFormTyping.cpp) =====
    void StartTyping(std::int32_t mode);
    // The gsTyping step of the frame, before the player's update.
    void TypingFrame();
    // While a game exists every key is its own.
    void TypingKeyDown(int key, std::uint8_t shift);
    void TypingKeyUp(int key, std::uint8_t shift);
    // Releases every key (the application lost the focus).
    void TypingRefresh();
    // What the game found when it started: the state and the end-of-script
    // hook it goes back to, so a game inside a replayed scene ends in the
    // replay.
    std::int32_t TypingReturnState = gsNone;
    platform::Hook<void(std::int32_t)> TypingEndHook;

    // ===== Services (the entry's, not owned) =====
    ShellServices Services;

    // ===== Owned, in the order FormDestroy deletes them =====
    std::unique_ptr<TTyping> Typing;
    std::unique_ptr<TSavePanel> SavePanel;
    std::unique_ptr<TMenuMan> TitleMenu;
    std::unique_ptr<TMenuMan> SysMenu;
    std::unique_ptr<TDIBUnit> SysMenuBase;
    std::unique_ptr<TDIBUnit> SysMenuBack;
    std::unique_ptr<TMenuMan> WinMenu;
    std::unique_ptr<TMenuMan> SettingsMenu;
    std::unique_ptr<TMenuMan> DialogMenu;
    std::unique_ptr<TMenuMan> GalleryPage;
    std::unique_ptr<TMenuMan> GalleryFrame;
    std::vector<std::string> CgVariants;
    std::unique_ptr<TScnPlay> ScnPlay;
    std::unique_ptr<TDIBBox> DibBox;

    // The data archive; the player owns it.
    TArcLoad* DataArchive = nullptr;
    // The compositor's "Store" surface; the compositor owns it.
    TDIBUnit* Store = nullptr;

    // ===== Start-up =====
    std::string PicturePath;
    std::string VoicePath;
    std::string MusicPath;
    // Native, with a trailing '/'; the current directory.
    std::string GameFolder;
    std::string InstallFolder;
    std::vector<std::string> FaceList;
    std::string FaceName;
    std::int32_t FaceIndex = 0;
    tagSYSTEMDATA SystemData{};
    SystemDataFile SystemFile;

    // ===== States =====
    std::int32_t GameState = gsNone;
    std::int32_t SubState = 0;
    std::int32_t ReturnState = gsNone;
    std::int32_t DialogReturnState = gsNone;
    bool Busy = true;
    bool InFrame = true;
    std::uint32_t FrameStart = 0;
    std::uint32_t FrameDeadline = 0;

    // ===== Display =====
    bool FullScreen = false;
    bool ModeSwitching = false;
    std::int32_t ScreenWidth = 0;
    std::int32_t ScreenHeight = 0;
    std::int32_t DesktopWidth = 0;
    std::int32_t DesktopHeight = 0;

    // ===== Shutdown =====
    bool QuitConfirmed = false;
    bool CloseAsked = false;
    platform::CloseCause CloseCauseAsked = platform::CloseCause::Window;
    bool Destroyed = false;

    // ===== Input =====
    std::int32_t BonusFlags = 0;
    std::int32_t MouseX = -1;
    std::int32_t MouseY = -1;
    std::uint8_t MouseShift = 0;

    // ===== Title =====
    bool SettingsOverTitle = false;

    // ===== Menus and dialogs =====
    bool SysMenuSuspend = false;
    std::int32_t DialogKind = 0;
    bool DialogSuspend = false;
    // The open dialog saved the screen into "Fade" and gives it back.
    bool DialogScreenSaved = false;
    // The kind of the dialog that is open, which a refused second question
    // must not change.
    std::int32_t OpenDialogKind = 0;

    // ===== Settings =====
    std::string ChosenFace;
    bool FaceChanged = false;

    // ===== Galleries =====
    std::int32_t GalleryKind = 0;
    std::int32_t CgPage = 1;
    std::int32_t ReplayPage = 1;
    std::int32_t CgViewIndex = 0;
    std::int32_t MusicTrack = -1;

private:
    // ===== Entry and start-up =====
    // The missing-files message; ends the start-up.
    bool StopStartUp();
    // The mount point of a disc that holds the file, asking for the disc
    // until it is found; "" when the reader cancelled.
    std::string FindDiscWithOk(std::string_view name, std::string_view text);
    bool ConstructorDone = false;
    // The idle handler runs frames only once the create event has finished.
    bool IdleInstalled = false;

    // ===== Frame loop =====
    // The frame's pause on the clock (the movie's, while one plays).
    void FramePause(std::uint32_t ms);

    // ===== Shutdown =====
    // The close asked for by a handler, carried out once it has returned.
    void CarryOutClose();
};
