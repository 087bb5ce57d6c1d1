#include "tests/shell/MenuShell.h"
#include "tests/shell/ShellDriver.h"

#include "graphics/TextLayout.h"
#include "platform/Files.h"
#include "scenario/SavFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <utime.h>

namespace {

namespace fs = std::filesystem;
using shelltest::MenuShell;

MenuShell::Options AtAPage() { return shelltest::TwoPages(); }

bool AnySlotFile() {
    for (int n = 1; n <= 48; ++n)
        if (platform::FileExists(savfile::SlotPath(n))) return true;
    return false;
}

// The bonus dialogs' names: none when the row never reached them.
constexpr const char* Untouched = "(untouched)";

struct HostCase {
    const char* Text;
    bool OpensMenu;
    bool Saves;
    const char* Voice;
    const char* Wall;
};

// Compared whole, in the table's order: the bonus letters win over every
// later row and hand on all that follows them, and no text but the exact
// ones does anything.
const HostCase HostCases[] = {
    {"", false, false, Untouched, Untouched},
    {"OpenMenu", true, false, Untouched, Untouched},
    {"OpenMenu ", false, false, Untouched, Untouched},
    {"openmenu", false, false, Untouched, Untouched},
    {"V", false, false, "", Untouched},
    {"Vボイス01", false, false, "ボイス01", Untouched},
    {"VAutoSave", false, false, "AutoSave", Untouched},
    {"W壁紙01", false, false, Untouched, "壁紙01"},
    {"WOpenMenu", false, false, Untouched, "OpenMenu"},
    {"AutoSave", false, true, Untouched, Untouched},
    {"autosave", false, false, Untouched, Untouched},
    {"ＡｕｔｏＳａｖｅ", false, false, Untouched, Untouched},
    {"AutoSave2", false, false, Untouched, Untouched},
    {"Movie", false, false, Untouched, Untouched},
    {"SetDate", false, false, Untouched, Untouched},
    {"MenuFocus", false, false, Untouched, Untouched},
    {"MenuUnFocus", false, false, Untouched, Untouched},
    {"MenuClose", false, false, Untouched, Untouched},
};

TEST(HostCommands, TheTableInItsOrderAnswersZeroForEveryText) {
    MenuShell s(AtAPage());
    ASSERT_TRUE(s.StartAtPage());
    TMainForm& f = s.F();
    for (const HostCase& c : HostCases) {
        SCOPED_TRACE(std::string("text \"") + c.Text + "\"");
        s.D.BonusVoice.VoiceName = Untouched;
        s.D.BonusWall.WallName = Untouched;
        s.D.Sound.Calls.clear();
        EXPECT_EQ(f.OnHostCommand(c.Text), 0);
        EXPECT_EQ(f.SysMenu->Visible, c.OpensMenu);
        EXPECT_EQ(s.Player().Suspended != 0, c.OpensMenu);
        EXPECT_EQ(AnySlotFile(), c.Saves);
        if (c.Saves) {
            EXPECT_TRUE(platform::FileExists(savfile::SlotPath(21)));
        }
        EXPECT_EQ(s.D.BonusVoice.VoiceName, c.Voice);
        EXPECT_EQ(s.D.BonusWall.WallName, c.Wall);
        // The voice is heard without the music, which comes back after it.
        const std::vector<std::string> calls = s.D.Sound.CallTexts();
        const bool voice = std::string(c.Voice) != Untouched;
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "VL_StopWSM()"), voice ? 1 : 0);
        EXPECT_EQ(f.GameState, gsEvent);
        // What the bonus dialogs say of their names is theirs.
        const std::vector<std::string> boxes = s.D.TakeBoxes();
        if (std::string(c.Wall) == Untouched && !voice)
            for (const std::string& b : boxes) ADD_FAILURE() << "box: " << b;
        // Back as it was for the next row.
        if (c.OpensMenu) f.SysMenuSelect(nullptr, 5);
        if (c.Saves) std::filesystem::remove(platform::ResolveGamePath(savfile::SlotPath(21)));
        ASSERT_EQ(s.Player().Suspended, 0);
    }
}

TEST(HostCommands, TheScenarioReachesTheTableThroughItsHook) {
    MenuShell::Options o;
    o.Scenario = u8R"(label start
window イベント
host "AutoSave"
msg 1
text "あ/p"
host "OpenMenu"
end
)";
    MenuShell s(o);
    s.StartGame();
    s.Frames(4);
    EXPECT_TRUE(platform::FileExists(savfile::SlotPath(21)));
    EXPECT_FALSE(s.F().SysMenu->Visible);
    // The page is read; the next record opens the menu over it.
    s.Player().Advance();
    s.Frames(2);
    EXPECT_TRUE(s.F().SysMenu->Visible);
    EXPECT_EQ(s.Player().Suspended, 1);
}

// The slot files 21 to 24 as the table gives them: absent (-1) or with a
// modification time in seconds after the base.
struct AutoSaveCase {
    const char* What;
    int Ages[4];
    int Expected;
};

const AutoSaveCase AutoSaveCases[] = {
    {"none exists", {-1, -1, -1, -1}, 21},
    {"21 and 23 exist", {0, -1, 0, -1}, 22},
    {"only 24 is missing", {0, 10, 20, -1}, 24},
    {"all four, 22 and 24 oldest and equal", {40, 0, 30, 0}, 22},
    {"all four equal", {6, 6, 6, 6}, 21},
    {"24 oldest", {50, 40, 30, 2}, 24},
    // The packed date counts seconds in steps of two: one second older is
    // the same date, and the lower number keeps the slot.
    {"23 one second older than 22, the same packed date", {90, 20, 21, 90}, 22},
};

void SetModified(const std::string& path, std::int64_t seconds) {
    struct utimbuf times{};
    times.actime = static_cast<time_t>(seconds);
    times.modtime = static_cast<time_t>(seconds);
    ASSERT_EQ(utime(path.c_str(), &times), 0) << path;
}

TEST(HostCommands, AutoSaveTakesTheFirstFreeSlotElseTheOldestAndLeavesTheSystemDataAlone) {
    // An even second of local time, so that +0 and +1 share a packed date.
    const std::int64_t base = 1700000000;
    MenuShell s(AtAPage());
    ASSERT_TRUE(s.StartAtPage());
    for (const AutoSaveCase& c : AutoSaveCases) {
        SCOPED_TRACE(c.What);
        for (int n = 21; n <= 24; ++n) fs::remove(platform::ResolveGamePath(savfile::SlotPath(n)));
        ASSERT_TRUE(platform::EnsureDirectory("Saves"));
        const std::vector<std::uint8_t> system(1024, 0x5A);
        ASSERT_TRUE(platform::WriteFileAtomic("Saves\\PelmiraX.SAV", system));
        const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
        for (int i = 0; i < 4; ++i) {
            if (c.Ages[i] < 0) continue;
            const std::string name = savfile::SlotPath(21 + i);
            ASSERT_TRUE(platform::WriteFileAtomic(name, old));
            SetModified(platform::ResolveGamePath(name), base + c.Ages[i]);
        }
        EXPECT_EQ(s.F().OnHostCommand("AutoSave"), 0);
        for (int n = 21; n <= 24; ++n) {
            const std::string path = platform::ResolveGamePath(savfile::SlotPath(n));
            const bool exists = fs::exists(path);
            if (n == c.Expected) {
                ASSERT_TRUE(exists) << n;
                EXPECT_EQ(fs::file_size(path), savfile::FileSize(0)) << n;
            } else if (c.Ages[n - 21] < 0) {
                EXPECT_FALSE(exists) << n;
            } else {
                EXPECT_EQ(fs::file_size(path), old.size()) << n;
            }
        }
        std::vector<std::uint8_t> after(1024, 0);
        const platform::FileHandle h = platform::FileOpenRead("Saves\\PelmiraX.SAV");
        ASSERT_NE(h, platform::NoFileHandle);
        EXPECT_EQ(platform::FileLength(h), 1024);
        EXPECT_TRUE(platform::FileReadExact(h, after.data(), after.size()));
        platform::FileClose(h);
        EXPECT_EQ(after, system);
        EXPECT_EQ(s.F().GameState, gsEvent);
        EXPECT_EQ(s.Player().Suspended, 0);
    }
}

struct ShownCase {
    const char* What;
    std::int32_t State;
    std::uint8_t Shown;
    const char* Window;
    bool Answer;
    bool ActiveAfter;
    bool LockedAfter;
    bool Frameless = false;
};

// The menu starts active and locked, the pointer over its entry 4.
const ShownCase ShownCases[] = {
    {"outside gsEvent", gsReplay, 1, "イベント", false, true, true},
    {"in the title", gsTitle, 1, "イベント", false, true, true},
    {"hidden", gsEvent, 0, "イベント", false, false, true},
    {"the main window shown", gsEvent, 1, "イベント", true, true, false},
    {"another window shown", gsEvent, 1, "別窓", false, true, true},
    {"the main window shown without its frame", gsEvent, 1, "イベント", false, true, true, true},
};

TEST(HostCommands, WindowShownFollowsTheMainWindowInGsEventOnly) {
    MenuShell s;
    TMainForm& f = s.F();
    TScnPlay& p = s.Player();
    for (const ShownCase& c : ShownCases) {
        SCOPED_TRACE(c.What);
        p.CurrentLayout = nullptr;
        for (const auto& layout : f.DibBox->Layouts)
            if (layout->LayoutName == c.Window) p.CurrentLayout = layout.get();
        ASSERT_NE(p.CurrentLayout, nullptr);
        p.Frameless = c.Frameless ? 1 : 0;
        f.GameState = c.State;
        f.WinMenu->SetActive(true);
        f.WinMenu->SetLocked(true);
        f.MouseX = shelltest::WinGeometry.ItemX(4) + 5;
        f.MouseY = shelltest::WinGeometry.Y + 5;
        EXPECT_EQ(f.WindowShown(c.Shown), c.Answer);
        EXPECT_EQ(f.WinMenu->Active, c.ActiveAfter);
        EXPECT_EQ(f.WinMenu->Locked, c.LockedAfter);
        // Unlocked, the menu has taken the hover at the last point seen.
        EXPECT_EQ(f.WinMenu->Hover, c.Answer ? 4 : -1);
        // The hook is the same handler without the answer.
        f.WinMenu->SetActive(true);
        f.WinMenu->SetLocked(true);
        f.OnWindowShown(c.Shown);
        EXPECT_EQ(f.WinMenu->Active, c.ActiveAfter);
        EXPECT_EQ(f.WinMenu->Locked, c.LockedAfter);
    }
}

} // namespace

namespace {

// The sample game's own scene, on its own menus: the system menu comes up
// at the choice, the choice is made once it is closed, and the game saves
// itself once.
TEST(HostCommands, TheSampleGameOpensTheMenuAtItsChoiceAndSavesOnce) {
    testsupport::ShellDriver d;
    ASSERT_TRUE(d.Start());
    TMainForm& f = *d.Form;
    ASSERT_TRUE(d.RunUntil([&] { return f.GameState == gsTitle && f.SubState == 3; }, 100, "the title menu"));
    f.CloseTitleMenu(true);
    ASSERT_TRUE(f.RunScenario("メニュー場面"));
    f.GameState = gsEvent;
    TScnPlay& p = *f.ScnPlay;
    ASSERT_TRUE(d.RunUntil([&] { return p.Mode == TScnPlay::ModePageWait; }, 200, "the first page"));
    d.Click(400, 300);
    ASSERT_TRUE(d.RunUntil([&] { return f.SysMenu->Visible; }, 100, "the system menu"));
    EXPECT_EQ(p.Registers[900], 7);
    EXPECT_EQ(p.Buttons.size(), 2u);
    // Its close entry, the sample's sixth item.
    d.Click(610, 40 + 44 * 5 + 10);
    ASSERT_TRUE(d.RunUntil([&] { return !f.SysMenu->Visible; }, 10, "the menu closed"));
    EXPECT_EQ(p.Suspended, 0);
    EXPECT_FALSE(platform::FileExists(savfile::SlotPath(21)));
    ASSERT_TRUE(d.RunUntil([&] { return p.Mode == TScnPlay::ModeChoice; }, 10, "the choice"));
    d.Post(platform::AppEvent::MouseMove(320, 220));
    d.Frames(2);
    d.Click(320, 220);
    ASSERT_TRUE(d.RunUntil([&] { return p.Registers[901] != 0 && p.Mode == TScnPlay::ModePageWait; }, 100,
                           "the page after the choice"));
    EXPECT_FALSE(platform::FileExists(savfile::SlotPath(21)));
    d.Click(400, 300);
    ASSERT_TRUE(d.RunUntil([&] { return platform::FileExists(savfile::SlotPath(21)); }, 200, "the automatic save"));
    EXPECT_EQ(p.Registers[901], 1);
    EXPECT_FALSE(platform::FileExists(savfile::SlotPath(22)));
    EXPECT_TRUE(d.TakeBoxes().empty());
}

} // namespace
