// Where each click and move goes, by the state and the screens that are open.
// Every menu the routing offers events to is replaced by a probe whose one
// item lies under the pointer, so a receiver shows by its hook being called;
// the player shows by the input it recorded.
#include "tests/shell/ShellDriver.h"
#include "tests/shell/WaitingScenarios.h"

#include "graphics/MenuMan.h"
#include "platform/Files.h"
#include "scenario/ScnPlay.h"
#include "shell/SavePanel.h"
#include "tests/fixtures/MenuSetWriter.h"
#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::MouseButton;
using Receivers = std::vector<std::string>;

constexpr int PointX = 400;
constexpr int PointY = 300;

// What one probe menu was told.
struct ProbeLog {
    std::string Name;
    bool Selected = false;
    bool Focused = false;
    void Select(TMenuMan*, int) { Selected = true; }
    void Focus(TMenuMan*, int) { Focused = true; }
};

enum Screen : unsigned {
    None = 0,
    Dialog = 1u << 0,
    SaveScreen = 1u << 1,
    SysMenuOpen = 1u << 2,
    WinMenuOff = 1u << 3,
    WindowShown = 1u << 4,
    Backlog = 1u << 5,
    InsideFrame = 1u << 6,
    BusyFlag = 1u << 7,
    NoTitleMenu = 1u << 8,
};

enum class Event { LeftDown, RightDown, Move };

struct Row {
    const char* Name;
    std::int32_t State;
    unsigned Screens;
    Event What;
    Receivers Expected;
};

class InputRoutingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Driver.Start());
        ASSERT_TRUE(Driver.RunUntil([&] { return Driver.State() == gsTitle && Form().SubState == 3; }, 20,
                                    "the title menu"));
        const fixtures::MenuSetWriter set = fixtures::MenuSetWriter()
                                                .Item('N', "probe", fixtures::SolidPicture(100, 100, 24, 350, 250, {10, 20, 30, 255}))
                                                .Item('F', "probe", fixtures::SolidPicture(100, 100, 24, 350, 250, {90, 80, 70, 255}));
        ProbeDir.Write("probe.mbf", set.Build());
    }

    TMainForm& Form() { return *Driver.Form; }

    std::unique_ptr<TMenuMan> Probe(ProbeLog& log, const char* name, bool hovered) {
        log = ProbeLog{name};
        auto menu = std::make_unique<TMenuMan>(Form().DibBox.get());
        const std::string path = ProbeDir / "probe.mbf";
        menu->Load(path, platform::FileOpenRead(path));
        // A click selects the item the pointer is over; a move onto it focuses it.
        if (hovered) menu->Hover = 0;
        menu->OnSelect = TMenuMan::MenuHook::Bind<&ProbeLog::Select>(&log);
        menu->OnFocus = TMenuMan::MenuHook::Bind<&ProbeLog::Focus>(&log);
        return menu;
    }

    // Puts the screens of the row in place, delivers its event and names
    // every receiver.
    Receivers Route(const Row& row) {
        TMainForm& form = Form();
        TScnPlay& player = *form.ScnPlay;
        const bool click = row.What != Event::Move;
        for (ProbeLog* log : {&Title, &Sys, &Win, &DialogLog, &Settings}) *log = ProbeLog{};
        // The real screen, over whatever state the row names; the probes
        // below come after it, so that none is locked by its opening.
        if (row.Screens & SaveScreen) {
            form.GameState = gsEvent;
            form.OpenSavePanel(false);
            EXPECT_TRUE(form.SavePanel->isOpen);
        }
        form.GameState = row.State;
        form.TitleMenu = (row.Screens & NoTitleMenu) ? nullptr : Probe(Title, "title", click);
        form.SysMenu = Probe(Sys, "sys", click);
        form.SysMenu->SetActive((row.Screens & SysMenuOpen) != 0);
        form.WinMenu = Probe(Win, "win", click);
        form.WinMenu->SetActive((row.Screens & WinMenuOff) == 0);
        form.DialogMenu = (row.Screens & Dialog) ? Probe(DialogLog, "dialog", click) : nullptr;
        form.SettingsMenu = Probe(Settings, "settings", click);
        player.WindowShown = (row.Screens & WindowShown) ? 1 : 0;
        player.BacklogOpen = (row.Screens & Backlog) ? 1 : 0;
        form.InFrame = (row.Screens & InsideFrame) != 0;
        form.Busy = (row.Screens & BusyFlag) != 0;
        form.MouseX = form.MouseY = -1;
        player.ClickPending = 0;
        player.MovePending = 0;

        switch (row.What) {
        case Event::LeftDown: form.FormMouseDown(MouseButton::Left, 0, PointX, PointY); break;
        case Event::RightDown: form.FormMouseDown(MouseButton::Right, 0, PointX, PointY); break;
        case Event::Move: form.FormMouseMove(0, PointX, PointY); break;
        }

        Receivers got;
        for (const ProbeLog* log : {&DialogLog, &Settings, &Sys, &Win})
            if (log->Selected || log->Focused) got.push_back(log->Name);
        if (player.ClickPending || player.MovePending) got.push_back("player");
        if (Title.Selected || Title.Focused) got.push_back("title");

        form.InFrame = false;
        form.Busy = false;
        form.SavePanel->Close();
        player.BacklogOpen = 0;
        return got;
    }

    testsupport::ShellDriver Driver{testsupport::WaitingGame()};
    fixtures::TempDir ProbeDir;
    ProbeLog Title, Sys, Win, DialogLog, Settings;
};

TEST_F(InputRoutingTest, EachEventGoesToTheReceiversOfItsStateAndScreens) {
    const Row rows[] = {
        // Clicks.
        {"title: the player, then the title menu", gsTitle, None, Event::LeftDown, {"player", "title"}},
        {"title, window shown: the message-window menu", gsTitle, WindowShown, Event::LeftDown, {"win"}},
        {"event: the message-window menu is offered", gsEvent, NoTitleMenu, Event::LeftDown, {"win"}},
        {"event, its menu off: the player", gsEvent, WinMenuOff | NoTitleMenu, Event::LeftDown, {"player"}},
        {"event, the system menu open: it alone", gsEvent, SysMenuOpen | NoTitleMenu, Event::LeftDown, {"sys"}},
        {"replay, window shown: the message-window menu", gsReplay, WindowShown | NoTitleMenu, Event::LeftDown, {"win"}},
        {"replay, window hidden: the player", gsReplay, NoTitleMenu, Event::LeftDown, {"player"}},
        {"a dialog: it alone", gsEvent, Dialog | SysMenuOpen | WindowShown, Event::LeftDown, {"dialog"}},
        {"a dialog inside a frame: still the dialog", gsTitle, Dialog | InsideFrame, Event::LeftDown, {"dialog"}},
        {"a dialog over the settings: the dialog", gsSettings, Dialog, Event::LeftDown, {"dialog"}},
        {"typing: nobody", gsTyping, WindowShown, Event::LeftDown, {}},
        {"viewer: the next picture, nobody else", gsCgViewer, SysMenuOpen, Event::LeftDown, {}},
        {"viewer, right button: the same", gsCgViewer, None, Event::RightDown, {}},
        {"settings: the settings menu alone", gsSettings, SysMenuOpen | WindowShown, Event::LeftDown, {"settings"}},
        {"the save/load screen: it alone", gsSavePanel, SaveScreen | SysMenuOpen | WindowShown, Event::LeftDown, {}},
        {"inside a frame: nobody", gsEvent, InsideFrame | SysMenuOpen | WindowShown, Event::LeftDown, {}},
        {"busy: nobody", gsTitle, BusyFlag, Event::LeftDown, {}},
        {"gallery: the gallery alone", gsGallery, SysMenuOpen | WindowShown, Event::LeftDown, {}},
        // Moves.
        {"move, title: the player, then the title menu", gsTitle, None, Event::Move, {"player", "title"}},
        {"move, window shown: the player, then its menu", gsEvent, WindowShown | SysMenuOpen, Event::Move,
         {"win", "player"}},
        {"move, the system menu open: the player, then it", gsEvent, SysMenuOpen | NoTitleMenu, Event::Move,
         {"sys", "player"}},
        {"move, a menu that changed ends the order", gsEvent, SysMenuOpen, Event::Move, {"sys", "player"}},
        {"move, a dialog: it alone", gsEvent, Dialog | WindowShown, Event::Move, {"dialog"}},
        {"move, typing: nobody", gsTyping, WindowShown, Event::Move, {}},
        {"move, backlog: the player alone", gsEvent, Backlog | WindowShown | SysMenuOpen, Event::Move, {"player"}},
        {"move, settings: the settings menu alone", gsSettings, WindowShown, Event::Move, {"settings"}},
        {"move, the save/load screen: it alone", gsSavePanel, SaveScreen | WindowShown, Event::Move, {}},
        {"move, gallery: the player, then the gallery", gsGallery, None, Event::Move, {"player"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(Route(row), row.Expected);
    }
}

TEST_F(InputRoutingTest, AMoveToWhereThePointerAlreadyIsChangesNothing) {
    Route({"", gsTitle, None, Event::Move, {}});
    TMainForm& form = Form();
    form.ScnPlay->MovePending = 0;
    Title = ProbeLog{"title"};
    form.FormMouseMove(platform::shift::Ctrl, PointX, PointY);
    EXPECT_EQ(form.ScnPlay->MovePending, 0);
    EXPECT_FALSE(Title.Focused);
    // The shift state stays the one of the last real move.
    EXPECT_EQ(form.MouseShift, 0);
    form.FormMouseMove(platform::shift::Ctrl, PointX + 1, PointY);
    EXPECT_EQ(form.ScnPlay->MovePending, 1);
    EXPECT_EQ(form.MouseX, PointX + 1);
    EXPECT_EQ(form.MouseShift, platform::shift::Ctrl);
}

TEST_F(InputRoutingTest, TheHiddenSpotOfADialogCountsBothEndsAndTheDialogStillGetsTheClick) {
    struct Spot {
        int X, Y;
        bool Bonus;
    };
    const Spot spots[] = {{700, 580, true}, {710, 590, true}, {705, 585, true},
                          {711, 590, false}, {700, 579, false}, {699, 585, false}, {705, 591, false}};
    for (const Spot& spot : spots) {
        SCOPED_TRACE(std::to_string(spot.X) + ", " + std::to_string(spot.Y));
        TMainForm& form = Form();
        form.BonusFlags = 0x10;
        form.DialogMenu = Probe(DialogLog, "dialog", true);
        Driver.Sound.Calls.clear();
        form.FormMouseDown(MouseButton::Left, 0, spot.X, spot.Y);
        EXPECT_EQ(form.BonusFlags, spot.Bonus ? 0x11 : 0x10);
        bool played = false;
        for (const auto& call : Driver.Sound.Calls)
            if (call.Op == "VL_PlayWav") {
                played = true;
                // The effect at full volume, once.
                EXPECT_EQ(call.Args.at(4), "100");
            }
        EXPECT_EQ(played, spot.Bonus);
        EXPECT_TRUE(DialogLog.Selected);
    }
}

TEST_F(InputRoutingTest, TheWheelReachesThePlayerInEveryState) {
    TMainForm& form = Form();
    form.TitleMenuSelect(form.TitleMenu.get(), 0);
    TScnPlay& player = *form.ScnPlay;
    ASSERT_TRUE(Driver.RunUntil([&] { return player.Mode == TScnPlay::ModePageWait; }, 300, "the first page"));
    player.OpenHistory();
    ASSERT_EQ(player.BacklogOpen, 1);
    player.HistoryMax = 5;
    for (const std::int32_t state : {gsTitle, gsEvent, gsGallery, gsCgViewer, gsSavePanel, gsSettings, gsDialog,
                                     gsReplay, gsTyping}) {
        SCOPED_TRACE(state);
        form.GameState = state;
        player.HistoryValue = 2;
        bool handled = false;
        form.FormMouseWheelDown(0, handled);
        EXPECT_TRUE(handled);
        EXPECT_EQ(player.HistoryValue, 3);
        handled = false;
        form.FormMouseWheelUp(0, handled);
        EXPECT_TRUE(handled);
        EXPECT_EQ(player.HistoryValue, 2);
    }
    form.GameState = gsEvent;
}

TEST_F(InputRoutingTest, TheButtonsReleaseReachesThePlayerOutsideTypingAndTheSettings) {
    TMainForm& form = Form();
    TScnPlay& player = *form.ScnPlay;
    ASSERT_TRUE(player.HistoryMenu);
    ASSERT_FALSE(player.HistoryMenu->Items.empty());
    // The backlog's scroll bar is being dragged; the release ends the drag.
    player.BacklogOpen = 1;
    for (const std::int32_t state : {gsTitle, gsEvent, gsReplay, gsGallery, gsSavePanel, gsTyping, gsSettings}) {
        SCOPED_TRACE(state);
        form.GameState = state;
        player.HistoryMenu->DragItem = player.HistoryMenu->Items[0].get();
        form.FormMouseUp(MouseButton::Left, 0, PointX, PointY);
        const bool toPlayer = state != gsTyping && state != gsSettings;
        EXPECT_EQ(player.HistoryMenu->DragItem == nullptr, toPlayer);
    }
    player.HistoryMenu->DragItem = nullptr;
    player.BacklogOpen = 0;
}

TEST_F(InputRoutingTest, ClicksBeforeTheFirstFrameAreIgnored) {
    testsupport::ShellDriver fresh;
    ASSERT_TRUE(fresh.Start());
    // Created and shown, no frame run yet: still the start-up.
    TMainForm& form = *fresh.Form;
    form.Busy = true;
    form.ScnPlay->ClickPending = 0;
    form.FormMouseDown(MouseButton::Left, 0, 10, 10);
    EXPECT_EQ(form.ScnPlay->ClickPending, 0);
    form.Busy = false;
    form.FormMouseDown(MouseButton::Left, 0, 10, 10);
    EXPECT_EQ(form.ScnPlay->ClickPending, 1);

    // Clicks on the first entry's place in the start-up frame and the
    // movie's step start nothing: the menu is not there yet.
    fresh.Click(400, 350);
    fresh.Frames(1);
    fresh.Click(400, 350);
    ASSERT_TRUE(fresh.RunUntil([&] { return form.GameState == gsTitle && form.SubState == 3; }, 10, "the title"));
    EXPECT_EQ(form.ScnPlay->Running, 0);
    fresh.Frames(2);
    EXPECT_EQ(form.GameState, gsTitle);
    EXPECT_TRUE(form.TitleMenu);
}

TEST_F(InputRoutingTest, TheWindowKeepsItsSize) {
    EXPECT_FALSE(Form().FormCanResize(1024, 768));
    EXPECT_FALSE(Form().FormCanResize(800, 600));
}

} // namespace

namespace {

// Keys, in a game whose first page waits for the reader.
class KeyRoutingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Driver.Start());
        ASSERT_TRUE(Driver.RunUntil([&] { return Driver.State() == gsTitle && Form().SubState == 3; }, 20,
                                    "the title menu"));
        Form().TitleMenuSelect(Form().TitleMenu.get(), 0);
        ASSERT_TRUE(Driver.RunUntil([&] { return Player().Mode == TScnPlay::ModePageWait; }, 300, "the first page"));
    }
    TMainForm& Form() { return *Driver.Form; }
    TScnPlay& Player() { return *Driver.Form->ScnPlay; }

    // The key as the window's handler leaves it, and the milliseconds it took.
    std::pair<int, std::uint32_t> Press(int key, std::uint8_t shift, bool repeat = false) {
        const std::uint32_t before = Driver.Clock.Milliseconds();
        Form().FormKeyDown(key, shift, repeat);
        return {key, Driver.Clock.Milliseconds() - before};
    }

    testsupport::ShellDriver Driver{testsupport::WaitingGame()};
};

TEST_F(KeyRoutingTest, EnterGoesToThePlayer) {
    const auto [key, ms] = Press(platform::vk::Return, 0);
    EXPECT_EQ(key, platform::vk::Return);
    EXPECT_EQ(ms, 0u);
    EXPECT_NE(Player().Mode, TScnPlay::ModePageWait);
}

TEST_F(KeyRoutingTest, AltEnterSwitchesTheDisplayPausesAndIsGivenToNoOneElse) {
    // The save/load screen would take Enter as its execute key.
    Form().OpenSavePanel(true);
    ASSERT_TRUE(Form().SavePanel->isOpen);
    const bool fullScreen = Form().FullScreen;
    const auto [key, ms] = Press(platform::vk::Return, platform::shift::Alt);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(ms, 1000u);
    EXPECT_NE(Form().FullScreen, fullScreen);
    EXPECT_TRUE(Form().SavePanel->isOpen);
    EXPECT_EQ(Form().GameState, gsSavePanel);
    Form().SavePanel->Close();
    Form().CloseSavePanel();
    EXPECT_EQ(Player().Mode, TScnPlay::ModePageWait);
    // And back.
    EXPECT_EQ(Press(platform::vk::Return, platform::shift::Alt).second, 1000u);
    EXPECT_EQ(Form().FullScreen, fullScreen);
}

TEST_F(KeyRoutingTest, AHeldAltEnterSwitchesOnce) {
    const auto [key, ms] = Press(platform::vk::Return, platform::shift::Alt, true);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(ms, 0u);
    EXPECT_EQ(Player().Mode, TScnPlay::ModePageWait);
}

TEST_F(KeyRoutingTest, TheLoopsRepeatMarkReachesTheRouting) {
    // Held down: the press and two auto-repeats, then the release.
    const std::uint32_t before = Driver.Clock.Milliseconds();
    const bool fullScreen = Form().FullScreen;
    Driver.Post(platform::AppEvent::KeyDown(platform::vk::Return, platform::shift::Alt));
    Driver.Post(platform::AppEvent::KeyDown(platform::vk::Return, platform::shift::Alt, true));
    Driver.Post(platform::AppEvent::KeyDown(platform::vk::Return, platform::shift::Alt, true));
    Driver.Post(platform::AppEvent::KeyUp(platform::vk::Return, platform::shift::Alt));
    Driver.Frames(1);
    EXPECT_NE(Form().FullScreen, fullScreen);
    // One pause of a second, and one frame of 33 ms at the most.
    const std::uint32_t spent = Driver.Clock.Milliseconds() - before;
    EXPECT_GE(spent, 1000u);
    EXPECT_LE(spent, 1000u + 33u);
    EXPECT_EQ(Player().Mode, TScnPlay::ModePageWait);
}

TEST_F(KeyRoutingTest, DuringAMovieAltEnterDoesNothingAndEscapeStopsIt) {
    Driver.Movie.PollsOf["clip.mpg"] = 100;
    ASSERT_TRUE(Form().PlayMovie("clip.mpg"));
    ASSERT_TRUE(Form().IsMoviePlaying());
    const auto [key, ms] = Press(platform::vk::Return, platform::shift::Alt);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(ms, 0u);
    EXPECT_EQ(Player().Mode, TScnPlay::ModePageWait);
    EXPECT_TRUE(Form().IsMoviePlaying());

    Press(platform::vk::Escape, 0);
    EXPECT_FALSE(Form().IsMoviePlaying());
    EXPECT_NE(std::find(Driver.Movie.Calls.begin(), Driver.Movie.Calls.end(), "Stop"), Driver.Movie.Calls.end());
    // The movie switched the message-window menu off and its stop on again.
    if (Form().WinMenu) {
        EXPECT_TRUE(Form().WinMenu->Active);
    }
}

TEST_F(KeyRoutingTest, ATypingGameTakesEveryKeyAlone) {
    Form().StartTyping(0);
    if (!Form().Typing) GTEST_SKIP() << "this build has no typing game";
    for (const auto& [k, shift] : std::vector<std::pair<int, std::uint8_t>>{
             {platform::vk::Return, 0}, {platform::vk::Return, platform::shift::Alt}, {'A', 0},
             {platform::vk::Escape, 0}}) {
        SCOPED_TRACE(k);
        const auto [key, ms] = Press(k, shift);
        EXPECT_EQ(key, 0);
        EXPECT_EQ(ms, 0u);
        int up = k;
        Form().FormKeyUp(up, shift);
        EXPECT_EQ(up, 0);
    }
}

TEST_F(KeyRoutingTest, ClicksWhileTypingReachNoOne) {
    TMainForm& form = Form();
    form.GameState = gsTyping;
    Player().ClickPending = 0;
    form.FormMouseDown(platform::MouseButton::Left, 0, 400, 300);
    EXPECT_EQ(Player().ClickPending, 0);
    form.GameState = gsEvent;
    form.FormMouseDown(platform::MouseButton::Left, 0, 400, 300);
    EXPECT_EQ(Player().ClickPending, 1);
}

} // namespace
