// The main window's construction and its create event: the game folder, the
// data files, the settings, and every object of the game built in its order.
#include "shell/MainForm.h"

#include "graphics/Arcload.h"
#include "graphics/Bal.h"
#include "graphics/DibBox.h"
#include "graphics/DibUnit.h"
#include "graphics/MenuMan.h"
#include "platform/AppLoop.h"
#include "platform/Clock.h"
#include "platform/DiscDrives.h"
#include "platform/Files.h"
#include "platform/MainWindow.h"
#include "platform/MessageBoxes.h"
#include "platform/NativeFiles.h"
#include "platform/Random.h"
#include "platform/Sound.h"
#include "scenario/ScnPlay.h"
#include "shell/BuiltinLayouts.h"
#include "shell/SavePanel.h"
#include "shell/SoundAliases.h"
#include "typing/Typing.h"

#include <filesystem>
#include <system_error>

namespace {

constexpr int ClientWidth = 800;
constexpr int ClientHeight = 600;

std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder.push_back('/');
    return folder;
}

// A game file's name below a folder of the machine exists.
bool ExistsBelow(const std::string& folder, std::string_view name) {
    return !folder.empty() && platform::NativeFileExists(platform::ResolveGamePathBelow(folder, name));
}

// A game file found below a folder of the machine, named as the game's files
// are: the machine's own spelling of a folder such as "/media/ユーザー/DISC"
// would be read as Shift-JIS on its way back. Empty when the file is not
// there or the folder's name cannot be spelled so.
std::string FoundBelow(const std::string& folder, std::string_view name) {
    std::string spelled;
    if (!ExistsBelow(WithSlash(folder), name) || !platform::GamePathOfNative(WithSlash(folder), spelled)) return {};
    return spelled + std::string(name);
}

} // namespace

TMainForm::TMainForm(ShellServices services) : Services(std::move(services)), SystemFile(Services.Messages) {
    // The random generator arrives seeded by the entry (from the wall clock)
    // or by a test.
    Services.Messages.SetTitle(std::string(ApplicationTitle));

    int width = 0;
    int height = 0;
    Services.Window.ScreenSize(width, height);
    ScreenWidth = DesktopWidth = width;
    ScreenHeight = DesktopHeight = height;
    if (DesktopWidth < ClientWidth || DesktopHeight < ClientHeight) {
        Services.Messages.ShowMessage("画面モードが800x600ドット以上でないと起動できません「画面のプロパティ」で画面モードを変更してください。");
        Services.Loop.Quit();
        return;
    }

    FaceList.assign(OfferedFaces.begin(), OfferedFaces.end());
    InstallFolder = Services.Machine.InstallFolder;
    GameFolder = Services.Machine.ExecutableFolder;
    if (!Services.Machine.Arguments.empty()) {
        const std::string folder = WithSlash(Services.Machine.Arguments.front());
        if (ExistsBelow(folder, "Pelmira.arc")) GameFolder = folder;
    }
    std::error_code entered;
    if (!GameFolder.empty()) std::filesystem::current_path(GameFolder, entered);
    if (GameFolder.empty() || entered) {
        Services.Messages.ShowMessage("『ぽるかむ』は正しくインストールされていません。\nCD-ROMからインストールしてからプレイしてください");
        Services.Loop.Quit();
        return;
    }
    // A relative argument named the folder from where the program started;
    // from here on the folder is named absolutely, as the current directory.
    const std::filesystem::path current = std::filesystem::current_path(entered);
    if (!entered && !current.empty()) GameFolder = current.string();
    GameFolder = WithSlash(GameFolder);

    QuitConfirmed = false;
    BonusFlags = 0;
    CgPage = 1;
    ReplayPage = 1;
    ConstructorDone = true;
}

TMainForm::~TMainForm() {
    if (!Destroyed) FormDestroy();
}

bool TMainForm::StopStartUp() {
    Services.Messages.ShowMessage("ゲームの実行に必要なファイルが不足しています。\n『ぽるかむ』のインストールをやりなおしてください。");
    Services.Loop.Quit();
    return false;
}

bool TMainForm::FormCreate() {
    if (!ConstructorDone || IdleInstalled) return false;

    // 1: the data files.
    if (!LocateDataFiles()) return StopStartUp();

    // 2, 3: the settings; a desktop of exactly the game's size runs full screen.
    SystemData = SystemFile.Read();
    if (DesktopWidth <= ClientWidth || DesktopHeight <= ClientHeight) SystemData.FullScreen = 1;
    // 4: the custom cursor the game asks for when the setting is 0 has no
    // image of its own, so both settings show the arrow the window starts with.

    // 5: the compositor, drawing with the run's glyphs and random generator.
    DibBox = std::make_unique<TDIBBox>();
    DibBox->Glyphs = &Services.Glyphs;
    DibBox->Rng = &Services.Random;
    DibBox->Create(ClientWidth, ClientHeight);
    DibBox->UseMMX(true);

    // 6: the sound library.
    platform::Sound& sound = Services.Sound;
    sound.VL_Init(&Services.Window);
    sound.VL_LoadWSM(MusicPath);
    sound.VL_SetWSMVolume(SystemData.MusicVolume);
    sound.VL_SetWavVolume(SystemData.EffectVolume);
    sound.VL_SetVoiceVolume(SystemData.VoiceVolume);
    sound.VL_SetWSMEnabled((SystemData.SoundOff & 1) ? 0 : 1);
    sound.VL_SetVoiceEnabled((SystemData.SoundOff & 2) ? 0 : 1);
    sound.VL_SetWavEnabled((SystemData.SoundOff & 4) ? 0 : 1);

    // 7: the player, its settings and its hooks.
    ScnPlay = std::make_unique<TScnPlay>(Services.Clock, sound);
    TScnPlay& player = *ScnPlay;
    player.Rng = &Services.Random;
    player.Messages = &Services.Messages;
    player.SetDIBBox(DibBox.get());
    TScnHooks& hooks = player.Hooks;
    hooks.Repaint = decltype(hooks.Repaint)::Bind<&TMainForm::ScnRepaint>(this);
    player.SetMessageSpeed(SystemData.MessageSpeed);
    player.SetAutoMessageSpeed(SystemData.MessageSpeed);
    player.SetAutoWait(SystemData.AutoWait);
    player.SetSpare(SystemData.Spare);
    player.SetEffectLevel(SystemData.EffectLevel);
    hooks.Wait = decltype(hooks.Wait)::Bind<&TMainForm::OnMessageEnd>(this);
    hooks.BacklogClosed = decltype(hooks.BacklogClosed)::Bind<&TMainForm::ShowWindowMenu>(this);
    hooks.MainWindow = decltype(hooks.MainWindow)::Bind<&TMainForm::SyncWindowMenuIfRunning>(this);
    hooks.FrameShown = decltype(hooks.FrameShown)::Bind<&TMainForm::SyncWindowMenu>(this);
    hooks.HostCommand = decltype(hooks.HostCommand)::Bind<&TMainForm::OnHostCommand>(this);
    hooks.FlagChanged = decltype(hooks.FlagChanged)::Bind<&TMainForm::OnFlagChanged>(this);
    hooks.RegisterChanged = decltype(hooks.RegisterChanged)::Bind<&TMainForm::OnRegisterChanged>(this);
    hooks.ScriptFile = decltype(hooks.ScriptFile)::Bind<&TMainForm::OnScriptFileChanged>(this);
    hooks.Label = decltype(hooks.Label)::Bind<&TMainForm::OnLabelReached>(this);
    hooks.WindowShown = decltype(hooks.WindowShown)::Bind<&TMainForm::OnWindowShown>(this);
    hooks.WindowToggled = decltype(hooks.WindowToggled)::Bind<&TMainForm::OnWindowToggle>(this);
    player.SetSkipMode(SystemData.SkipMode != 0);
    player.ReadOnlySkipSwitch = 1;

    // 8: the archives, owned by the player. One that is there but cannot be
    // opened would answer every later lookup with a box: the start-up ends.
    const auto openArchive = [this](std::string_view path) {
        auto archive = std::make_unique<TArcLoad>(Services.Messages);
        if (!archive->Open(path)) archive.reset();
        return archive;
    };
    player.ScriptArc = openArchive("Pelmira.scb");
    if (!player.ScriptArc) return StopStartUp();
    player.LoadNameTables();
    player.PictureArc = openArchive(PicturePath);
    if (!player.PictureArc) return StopStartUp();
    player.DataArc = openArchive("Pelmira.arc");
    if (!player.DataArc) return StopStartUp();
    DataArchive = player.DataArc.get();
    player.SetVoiceArchive(VoicePath);
    player.LoadScrollBar("Data\\VscrBar.mbf");

    // 9, 10: the face, the compositor's font, the layouts and the text switches.
    const FaceChoice face = ChooseFace(FaceNameOf(SystemData));
    FaceName = face.Name;
    FaceIndex = face.Index;
    SetCompositorFont(*DibBox, FaceName);
    BuildBuiltinLayouts(*DibBox, DataArchive, FaceName);
    ApplyTextSwitches(*DibBox, SystemData);

    // 11, 12: no title or settings screen yet; the marks go into the player.
    TitleMenu.reset();
    SettingsMenu.reset();
    CopyPlayerBlocks(BlocksOf(std::as_const(SystemData)), PlayerBlocksOf(player));

    // 13: the short effects.
    RegisterSoundAliases(DataArchive, sound);

    // 14: the system menu, hidden and inactive until opened.
    SysMenu = player.LoadMenu("data\\SysMenu.mbf");
    if (SysMenu) {
        SysMenu->OnSelect = TMenuMan::MenuHook::Bind<&TMainForm::SysMenuSelect>(this);
        SysMenu->SetActive(false);
        SysMenu->RightCancels = true;
        SysMenu->SetVisible(false);
        SysMenu->OnSound = TMenuMan::MenuHook::Bind<&TMainForm::MenuSound>(this);
        if (const TDIBUnit* base = SysMenu->GetBase()) {
            SysMenuBase = base->Clone();
            SysMenuBack = std::make_unique<TDIBUnit>();
            SysMenuBack->Create(base->Width, base->Height, 24);
            SysMenuBack->X = base->X;
            SysMenuBack->Y = base->Y;
            SysMenu->SetBase(SysMenuBack.get());
        }
    }

    // 15: the message-window menu, drawn without a base over the player's
    // background.
    WinMenu = player.LoadMenu("data\\WinMenu.mbf");
    if (WinMenu) {
        WinMenu->OnSelect = TMenuMan::MenuHook::Bind<&TMainForm::WinMenuSelect>(this);
        WinMenu->OnPaint = TMenuMan::MenuHook::Bind<&TMainForm::WinMenuPaint>(this);
        WinMenu->SetBase(nullptr);
        WinMenu->MaskTarget = player.Bg;
        WinMenu->SetActive(false);
        WinMenu->SetItemToggle(2, true);
        WinMenu->SetItemToggle(3, true);
        WinMenu->OnSound = TMenuMan::MenuHook::Bind<&TMainForm::MenuSound>(this);
    }
    DialogMenu.reset();

    // 16: the wait icons. Without the entry the bundle stays empty.
    if (DataArchive->Locate("data\\cursor.bal")) {
        DibBox->LoadBal(DataArchive->Handle, "CURSOR");
        // The bundle's loader closed the handle.
        DataArchive->Reset();
    } else {
        DibBox->LoadBal(platform::NoFileHandle, "CURSOR");
    }

    // 17 to 20: the pacing, the window (hidden until shown), the first state.
    FrameStart = Services.Clock.Milliseconds();
    FrameDeadline = 0;
    if (!Services.Window.IsOpen() && !Services.Window.OpenHidden(ApplicationTitle, ClientWidth, ClientHeight)) {
        Services.Loop.Quit();
        return false;
    }
    GameState = gsStartUp;
    SubState = 0;
    ModeSwitching = false;
    Busy = true;
    InFrame = false;

    // 21 to 23.
    SavePanel = std::make_unique<TSavePanel>(this);
    Store = DibBox->NewUnit(ClientWidth, ClientHeight, "Store");
    IdleInstalled = true;
    return true;
}

void TMainForm::FormShow() {
    if (!IdleInstalled) return;
    Services.Window.Show();
    Busy = false;
}

PlayerBlocks TMainForm::PlayerBlocksOf(TScnPlay& player) {
    return {player.VoiceOff, player.CGSeen, player.ScenarioSeen, player.ReadBitmap};
}

std::string TMainForm::FindDiscWithOk(std::string_view name, std::string_view text) {
    while (true) {
        // A disc whose mount point cannot be spelled as a game name could not
        // be read: it counts as no disc.
        const std::string drive = platform::FindOnDiscDrive(name, Services.Machine.MountsPath);
        if (std::string spelled; !drive.empty() && platform::GamePathOfNative(drive, spelled)) return spelled;
        // Only OK asks to look again: a request nobody could see would
        // otherwise keep the start-up waiting unseen for ever.
        if (Services.Messages.Show(text, ApplicationTitle, platform::MessageButtons::OkCancel) !=
            platform::MessageAnswer::Ok)
            return {};
        Services.Clock.Sleep(500);
    }
}

bool TMainForm::LocateDataFiles() {
    // The sound library is part of the program: only the two archives are required.
    for (const std::string_view required : {"Pelmira.SCB", "Pelmira.ARC"})
        if (!platform::FileExists(required)) return false;

    // An archive of the game folder is named relative to it (it is the
    // current directory): the game's names are converted from Shift-JIS on
    // their way to the machine, and a folder's own name, which the machine
    // gave, could not be trusted to survive that.
    const auto here = [this](std::string_view name) -> std::string {
        if (platform::FileExists(name)) return std::string(name);
        return FoundBelow(GameFolder, name);
    };
    std::string drive;
    if (std::string found = here("Pelmira.BMX"); !found.empty()) {
        PicturePath = std::move(found);
    } else {
        drive = FindDiscWithOk("Pelmira.BMX", "画像データがありません。『ぽるかむ』のDVD-ROMを挿入してください");
        if (drive.empty()) return false;
        PicturePath = WithSlash(drive) + "Pelmira.BMX";
    }
    if (std::string found = here("Pelmira.VPK"); !found.empty()) {
        VoicePath = std::move(found);
    } else if (!drive.empty()) {
        // The voices lie on the disc the pictures came from.
        VoicePath = WithSlash(drive) + "Pelmira.VPK";
    } else {
        drive = FindDiscWithOk("Pelmira.VPK", "音声データがありません。『ぽるかむ』のDVD-ROMを挿入してください");
        if (drive.empty()) return false;
        VoicePath = WithSlash(drive) + "Pelmira.VPK";
    }

    MusicPath = here("Pelmira.wsm");
    if (MusicPath.empty()) MusicPath = FoundBelow(InstallFolder, "Pelmira.wsm");
    return !MusicPath.empty();
}

std::string TMainForm::FindDataFile(std::string_view name) {
    if (platform::FileExists(name)) return std::string(name);
    if (ExistsBelow(GameFolder, name)) return platform::ResolveGamePathBelow(GameFolder, name);
    const std::string drive = platform::FindOnDiscDrive(name, Services.Machine.MountsPath);
    return drive.empty() ? std::string() : platform::ResolveGamePathBelow(drive, name);
}

void TMainForm::SaveSystemData() {
    if (!ScnPlay) return;
    TakeFromPlayer(SystemData, ScnPlay->ReadOnlySkip != 0, AsConst(PlayerBlocksOf(*ScnPlay)));
    SystemFile.Write(SystemData);
}
