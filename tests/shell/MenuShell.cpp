#include "tests/shell/MenuShell.h"

#include "graphics/Arcload.h"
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

fixtures::MenuSetWriter TestSysMenu(bool withBase) {
    const SysMenuGeometry& g = SysGeometry;
    fixtures::MenuSetWriter set;
    if (withBase) {
        set.Base(PaintedPicture(g.Width, g.Height, 32, g.X, g.Y, [&](int px, int py) {
            const bool rim = px < 4 || py < 4 || px >= g.Width - 4 || py >= g.Height - 4;
            return rim ? Colour{230, 230, 240, 255}
                       : Colour{static_cast<std::uint8_t>(px % 64), 40, static_cast<std::uint8_t>(90 + py % 32), 128};
        }));
    } else {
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

MenuShell::MenuShell(const Options& options) {
    fixtures::SampleGame game = fixtures::BuildSampleGame();
    if (!options.WithDialogs) {
        // The same game without its two questions.
        fixtures::SampleGame bare;
        fixtures::AddSampleStartUp(bare);
        game.Data = bare.Data;
    }
    game.Data.Add("test", "SysMenu.mbf", TestSysMenu(true).Build());
    game.Data.Add("test", "SysMenuP.mbf", TestSysMenu(false).Build());
    game.Data.Add("test", "WinMenu.mbf", TestWinMenu().Build());
    game.Scripts.Add(fixtures::AssembleScenario(u8"file テスト\n" + options.Scenario));
    EXPECT_TRUE(game.Scripts.WriteTo(Dir / "Pelmira.scb"));
    EXPECT_TRUE(game.Data.WriteTo(Dir / "Pelmira.arc"));
    EXPECT_TRUE(game.Pictures.WriteTo(Dir / "Pelmira.BMX"));
    EXPECT_TRUE(Window.Open("test", 800, 600));

    Form = std::make_unique<TMainForm>(ShellServices{Clock, Rng, Window, Loop, Messages, Sound, Movie, Glyphs, nullptr, nullptr, ShellMachine{}});
    TMainForm& f = *Form;
    f.DibBox = std::make_unique<TDIBBox>();
    f.DibBox->Create(800, 600);
    f.ScnPlay = std::make_unique<TScnPlay>(Clock, Sound);
    TScnPlay& p = *f.ScnPlay;
    p.SetDIBBox(f.DibBox.get());
    p.Messages = &Messages;
    p.ReadOnlySkipSwitch = 1;
    // Whole messages at once: the tests wait for pages, not for typing.
    p.SetMessageSpeed(0);
    TScnHooks& h = p.Hooks;
    h.BacklogClosed = decltype(h.BacklogClosed)::Bind<&TMainForm::ShowWindowMenu>(&f);
    h.MainWindow = decltype(h.MainWindow)::Bind<&TMainForm::SyncWindowMenuIfRunning>(&f);
    h.FrameShown = decltype(h.FrameShown)::Bind<&TMainForm::SyncWindowMenu>(&f);
    h.HostCommand = decltype(h.HostCommand)::Bind<&TMainForm::OnHostCommand>(&f);
    h.WindowShown = decltype(h.WindowShown)::Bind<&TMainForm::OnWindowShown>(&f);
    h.WindowToggled = decltype(h.WindowToggled)::Bind<&TMainForm::OnWindowToggle>(&f);
    const auto open = [&](std::unique_ptr<TArcLoad>& arc, const char* name) {
        arc = std::make_unique<TArcLoad>(Messages);
        EXPECT_TRUE(arc->Open(name));
    };
    open(p.ScriptArc, "Pelmira.scb");
    open(p.PictureArc, "Pelmira.BMX");
    open(p.DataArc, "Pelmira.arc");
    p.LoadNameTables();
    f.DataArchive = p.DataArc.get();
    f.DibBox->LoadBal(platform::NoFileHandle, "CURSOR");

    // The main window's frame: 800 x 176 at the bottom, translucent.
    auto frame = fixtures::MakeUnit(800, 176, 32);
    fixtures::FillUnit(*frame, [](int x, int y) {
        fixtures::Pixel px = fixtures::PatternPixel(x, y, 11);
        px.A = 150;
        return px;
    });
    frame->X = 0;
    frame->Y = 424;
    FrameUnit = std::move(frame);
    TDIBBox& box = *f.DibBox;
    box.Glyphs = &Glyphs;
    box.Font->Name = "ＭＳ ゴシック";
    box.Font->Height = -20;
    box.SetDefaultFont(64);
    box.GlyphMode = true;
    fixtures::AddTestLayout(box, {"イベント", 266, 46, 26, 3, 6, FrameUnit.get(), 0, 424, 14});
    // A second window of a scene, and a frameless page.
    fixtures::AddTestLayout(box, {"別窓", 40, 40, 20, 2, 6, nullptr, 0, 0, 14});

    f.Store = f.DibBox->NewUnit(800, 600, "Store");

    if (options.WithSysMenu) {
        f.SysMenu = p.LoadMenu(options.SysMenuBase ? "test\\SysMenu.mbf" : "test\\SysMenuP.mbf");
        EXPECT_TRUE(f.SysMenu);
        TMenuMan& m = *f.SysMenu;
        m.OnSelect = TMenuMan::MenuHook::Bind<&TMainForm::SysMenuSelect>(&f);
        m.SetActive(false);
        m.RightCancels = true;
        m.SetVisible(false);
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
    // What the start-up's lookups said (a sample game without name tables)
    // is not the tests' concern.
    Messages.Boxes.clear();
    f.GameState = gsTitle;
    f.SubState = 3;
    f.Busy = false;
    f.InFrame = false;
}

MenuShell::~MenuShell() {
    if (!Form) return;
    // The order of the window's destroy: menus before the player, the
    // player before the compositor.
    Form->DialogMenu.reset();
    Form->SysMenu.reset();
    Form->WinMenu.reset();
    Form->ScnPlay.reset();
    Form->DibBox.reset();
    Form.reset();
}

void MenuShell::StartGame(std::int32_t state) {
    TMainForm& f = *Form;
    f.ScnPlay->StartScenario("テスト");
    fixtures::FillUnit(*f.ScnPlay->Bg, [](int x, int y) { return fixtures::PatternPixel(x, y, 3); });
    f.ScnPlay->CopyScreen(nullptr, f.ScnPlay->Bg);
    f.WinMenu->SetActive(true);
    f.GameState = state;
}

void MenuShell::Frame() {
    Clock.Advance(33);
    Form->ScnPlay->Update(1);
}

void MenuShell::Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
}

void MenuShell::MoveTo(TMenuMan& menu, int x, int y) {
    Form->MouseX = x;
    Form->MouseY = y;
    menu.MouseMove(nullptr, 0, x, y);
}

bool MenuShell::ClickOn(TMenuMan& menu, int x, int y, int button) {
    MoveTo(menu, x, y);
    return menu.MouseDown(nullptr, button, 0, x, y);
}

} // namespace shelltest
