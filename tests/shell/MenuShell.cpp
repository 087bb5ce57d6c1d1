#include "tests/shell/MenuShell.h"

#include "graphics/TextLayout.h"
#include "tests/fixtures/SampleMenus.h"
#include "tests/fixtures/ScenarioAssembler.h"
#include "tests/fixtures/TestLayouts.h"
#include "tests/fixtures/Units.h"

#include <gtest/gtest.h>

namespace shelltest {

namespace {

using fixtures::Colour;
using fixtures::PaintedPicture;
using fixtures::SolidPicture;

const char* const SysKeys[] = {"load", "quit", "conf", "save", "title", "close"};
const char* const WinKeys[] = {"title", "conf", "skip", "auto", "voice", "log"};

} // namespace

fixtures::MenuSetWriter TestSysMenu(char panel) {
    const SysMenuGeometry& g = SysGeometry;
    fixtures::MenuSetWriter set;
    if (panel == 'B') {
        set.Base(PaintedPicture(g.Width, g.Height, 32, g.X, g.Y, [&](int px, int py) {
            const bool rim = px < 4 || py < 4 || px >= g.Width - 4 || py >= g.Height - 4;
            return rim ? Colour{230, 230, 240, 255}
                       : Colour{static_cast<std::uint8_t>(px % 64), 40, static_cast<std::uint8_t>(90 + py % 32), 128};
        }));
    } else if (panel == 'P') {
        set.Part("panel", SolidPicture(g.Width, g.Height, 24, g.X, g.Y, {30, 30, 90}));
    }
    for (int i = 0; i < 6; ++i) {
        const int x = g.ItemX(i), y = g.ItemY(i);
        const auto shade = static_cast<std::uint8_t>(60 + i * 30);
        set.Item('N', SysKeys[i], SolidPicture(g.ItemWidth, g.ItemHeight, 24, x, y, {shade, 100, 160}));
        set.Item('F', SysKeys[i], SolidPicture(g.ItemWidth, g.ItemHeight, 32, x, y, {shade, 220, 160, 200}));
        set.Item('D', SysKeys[i], SolidPicture(g.ItemWidth, g.ItemHeight, 24, x, y, {90, 90, 90}));
    }
    return set;
}

fixtures::MenuSetWriter TestWinMenu() {
    const WinMenuGeometry& g = WinGeometry;
    fixtures::MenuSetWriter set;
    for (int i = 0; i < 6; ++i) {
        const int x = g.ItemX(i);
        const auto shade = static_cast<std::uint8_t>(40 + i * 35);
        set.Item('N', WinKeys[i], SolidPicture(g.Width, g.Height, 32, x, g.Y, {shade, 80, 200, 140}));
        set.Item('F', WinKeys[i], SolidPicture(g.Width, g.Height, 32, x, g.Y, {shade, 200, 80, 200}));
        set.Item('S', WinKeys[i], SolidPicture(g.Width, g.Height, 32, x, g.Y, {250, 250, shade, 220}));
    }
    return set;
}

std::unique_ptr<TDIBUnit> CopyOf(const TDIBUnit& unit) {
    auto copy = fixtures::MakeUnit(unit.Width, unit.Height, unit.BytesPerPixel * 8);
    fixtures::FillUnit(*copy, [&](int x, int y) { return fixtures::GetPixel(unit, x, y); });
    copy->X = unit.X;
    copy->Y = unit.Y;
    return copy;
}

MenuShell::MenuShell() : MenuShell(Options{}) {}

namespace {

testsupport::ShellDriver::Options DriverOptions(const MenuShell::Options& options) {
    testsupport::ShellDriver::Options o;
    // The host commands' bonus rows reach the dialogs.
    o.BonusDialogs = true;
    const std::u8string scenario = u8"file テスト\n" + options.Scenario;
    o.EditGame = [scenario](fixtures::SampleGame& game) {
        for (char panel : {'B', 'P', 'N'})
            game.Data.Add("test", std::string("SysMenu") + panel + ".mbf", TestSysMenu(panel).Build());
        game.Data.Add("test", "WinMenu.mbf", TestWinMenu().Build());
        // The replay gallery's first page, which the system menu's title
        // entry goes back to from a replayed scene.
        fixtures::MenuSetWriter replay;
        replay.Item('N', "CG", SolidPicture(80, 30, 24, 10, 10, {90, 60, 30}));
        game.Data.Add("DATA", "回想1.mbf", replay.Build());
        game.Scripts.Add(fixtures::AssembleScenario(scenario));
    };
    return o;
}

} // namespace

MenuShell::MenuShell(const Options& options) : D(DriverOptions(options)) {
    EXPECT_TRUE(D.Start());
    EXPECT_TRUE(D.RunUntil([&] { return D.State() == gsTitle && D.Form->SubState == 3; }, 100, "the title menu"));
    D.TakeBoxes();
    TMainForm& f = *D.Form;
    TScnPlay& p = *f.ScnPlay;
    // Whole messages at once: the tests wait for pages, not for typing.
    p.SetMessageSpeed(0);

    TDIBBox& box = *f.DibBox;
    for (const auto& layout : box.Layouts)
        if (layout->LayoutName == "イベント" && !options.MainWindowFramed) layout->FrameUnit = nullptr;
    // A second window of a scene, frameless.
    fixtures::AddTestLayout(box, {"別窓", 40, 40, 20, 2, 6, nullptr, 0, 0, 14});

    // The start-up's steps for the two menus, on these tests' sets.
    f.SysMenu.reset();
    f.SysMenuBase.reset();
    f.SysMenuBack.reset();
    using SysSet = Options::SysSet;
    if (options.Sys != SysSet::Missing) {
        const char panel = options.Sys == SysSet::Base ? 'B' : options.Sys == SysSet::Part ? 'P' : 'N';
        f.SysMenu = p.LoadMenu(std::string("test\\SysMenu") + panel + ".mbf");
        EXPECT_TRUE(f.SysMenu);
        TMenuMan& m = *f.SysMenu;
        m.OnSelect = TMenuMan::MenuHook::Bind<&TMainForm::SysMenuSelect>(&f);
        m.SetActive(false);
        m.RightCancels = true;
        m.SetVisible(false);
        m.OnSound = TMenuMan::MenuHook::Bind<&TMainForm::MenuSound>(&f);
        if (TDIBUnit* base = m.GetBase()) {
            f.SysMenuBase = base->Clone();
            f.SysMenuBack = std::make_unique<TDIBUnit>();
            f.SysMenuBack->Create(base->Width, base->Height, 24);
            f.SysMenuBack->X = base->X;
            f.SysMenuBack->Y = base->Y;
            m.SetBase(f.SysMenuBack.get());
        }
    }
    f.WinMenu = p.LoadMenu("test\\WinMenu.mbf");
    EXPECT_TRUE(f.WinMenu);
    TMenuMan& w = *f.WinMenu;
    w.OnSelect = TMenuMan::MenuHook::Bind<&TMainForm::WinMenuSelect>(&f);
    w.OnPaint = TMenuMan::MenuHook::Bind<&TMainForm::WinMenuPaint>(&f);
    w.SetBase(nullptr);
    w.MaskTarget = p.Bg;
    w.SetActive(false);
    w.SetItemToggle(2, true);
    w.SetItemToggle(3, true);
    w.OnSound = TMenuMan::MenuHook::Bind<&TMainForm::MenuSound>(&f);
    EXPECT_TRUE(D.TakeBoxes().empty());
}

void MenuShell::StartGame(std::int32_t state) {
    TMainForm& f = *D.Form;
    // The title's game entries.
    f.CloseTitleMenu(true);
    f.RunScenario("テスト");
    f.GameState = state;
    fixtures::FillUnit(*f.ScnPlay->Bg, [](int x, int y) { return fixtures::PatternPixel(x, y, 3); });
    f.ScnPlay->CopyScreen(nullptr, f.ScnPlay->Bg);
}

bool MenuShell::StartAtPage(std::int32_t state) {
    StartGame(state);
    Frames(3);
    EXPECT_EQ(Player().Mode, TScnPlay::ModePageWait);
    return Player().Mode == TScnPlay::ModePageWait;
}

bool MenuShell::NextPage() {
    Player().Advance();
    Frames(2);
    return Player().Mode == TScnPlay::ModePageWait;
}

MenuShell::Options TwoPages(MenuShell::Options::SysSet sys) {
    MenuShell::Options o;
    o.Scenario = u8R"(label start
window イベント
msg 1
text "あいう/p"
msg 2
text "えお/p"
msg 3
text "か/p"
end
)";
    o.Sys = sys;
    return o;
}

void MenuShell::Frame() { D.Frames(1); }

void MenuShell::Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
}

void MenuShell::MoveTo(TMenuMan& menu, int x, int y) {
    D.Form->MouseX = x;
    D.Form->MouseY = y;
    menu.MouseMove(nullptr, 0, x, y);
}

bool MenuShell::ClickOn(TMenuMan& menu, int x, int y, int button) {
    MoveTo(menu, x, y);
    return menu.MouseDown(nullptr, button, 0, x, y);
}

} // namespace shelltest
