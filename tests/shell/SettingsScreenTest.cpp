// The settings screen of the sample game, clicked through the main window's
// routing: the checks of a stored record, every selection's effect, the face
// sample, closing, and the screens it is opened from.
#include "tests/shell/ShellDriver.h"

#include "graphics/DibBox.h"
#include "graphics/DibUnit.h"
#include "graphics/FontCash.h"
#include "graphics/MenuMan.h"
#include "graphics/TextLayout.h"
#include "scenario/ScnPlay.h"
#include "shell/SystemData.h"
#include "tests/fixtures/GlyphShapes.h"
#include "tests/fixtures/SampleGameSettings.h"
#include "tests/fixtures/SampleMenus.h"
#include "tests/fixtures/Units.h"
#include "tests/graphics/Golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using testsupport::ShellDriver;

constexpr std::string_view Gothic = "ＭＳ ゴシック";
constexpr std::string_view Mincho = "ＭＳ 明朝";

// The title's items (the sample game's "DATA\タイトル.mbf"): 200 x 40 at
// (300, 330 + 48 i).
constexpr int TitleX = 400;
int TitleY(int item) { return 350 + 48 * item; }
constexpr int TitleSettings = 2;
// The message-window menu's settings entry.
constexpr int WinSettingsX = 556;
constexpr int WinSettingsY = 440;

const fixtures::SettingsItemPlace& Place(std::string_view key) {
    static const std::vector<fixtures::SettingsItemPlace> places = fixtures::SettingsItemPlaces();
    const auto it = std::find_if(places.begin(), places.end(), [&](const auto& p) { return p.Key == key; });
    if (it == places.end()) throw std::invalid_argument("no settings item " + std::string(key));
    return *it;
}

// Every character of the two faces gets a visible glyph of its own, so the
// sample shows which face is chosen.
void GiveFacesGlyphs(platform::HeadlessRasteriser& glyphs) {
    int i = 0;
    for (const std::string_view face : {Gothic, Mincho}) {
        for (const std::uint16_t code : fixtures::SjisCodes(face)) {
            glyphs.SetGlyph(code, fixtures::SolidShape(8 + i % 8, 10 + i % 6, 64, 1, 15, 20));
            ++i;
        }
    }
}

struct Game {
    explicit Game(ShellDriver::Options options = {}) : D(std::move(options)) {
        GiveFacesGlyphs(D.Glyphs);
        ok = D.Start();
    }

    TMainForm& F() { return *D.Form; }
    TMenuMan& Menu() { return *D.Form->SettingsMenu; }
    TDIBUnit& Back() { return *D.Form->DibBox->BackBuffer; }

    bool ToTitle() {
        return D.RunUntil([&] { return D.State() == gsTitle && F().SubState == 3; }, 50, "the title menu");
    }
    // From the title's own entry.
    bool OpenFromTitle() {
        if (!ToTitle()) return false;
        D.Click(TitleX, TitleY(TitleSettings));
        D.Frames(1);
        return D.State() == gsSettings && F().SettingsMenu != nullptr;
    }
    void Select(std::string_view key) {
        const fixtures::SettingsItemPlace& p = Place(key);
        D.Click(p.X + p.Width / 2, p.Y + p.Height / 2);
        D.Frames(1);
    }
    // The checked items among these keys, in their order.
    std::vector<std::string> CheckedOf(const std::vector<std::string>& keys) {
        std::vector<std::string> checked;
        for (const std::string& key : keys)
            if (Menu().GetItemChecked(Menu().FindItem(key))) checked.push_back(key);
        return checked;
    }
    std::vector<std::string> Checked() {
        std::vector<std::string> keys;
        for (int i = 0; i < Menu().GetItemCount(); ++i) keys.push_back(Menu().GetItemName(i));
        return CheckedOf(keys);
    }
    // The settings calls of the sound service since the last call.
    std::vector<std::string> TakeSoundSettings() {
        std::vector<std::string> calls;
        for (; SoundSeen < D.Sound.Calls.size(); ++SoundSeen)
            if (D.Sound.Calls[SoundSeen].Op.starts_with("VL_Set")) calls.push_back(D.Sound.Calls[SoundSeen].Text());
        return calls;
    }

    ShellDriver D;
    bool ok = false;
    std::size_t SoundSeen = 0;
};

std::vector<std::string> Numbered(const std::string& prefix) {
    std::vector<std::string> keys;
    for (int i = 1; i <= 10; ++i) keys.push_back(prefix + (i < 10 ? "0" : "") + std::to_string(i));
    return keys;
}

TEST(SettingsScreen, TheDefaultRecordChecksItsItems) {
    Game g;
    ASSERT_TRUE(g.ok);
    ASSERT_TRUE(g.OpenFromTitle());
    TMainForm& f = g.F();
    EXPECT_EQ(f.ReturnState, gsTitle);
    EXPECT_TRUE(f.SettingsOverTitle);
    EXPECT_TRUE(f.TitleMenu->Locked);
    EXPECT_EQ(f.ScnPlay->Suspended, 1);
    EXPECT_TRUE(g.Menu().RightCancels);
    const std::vector<std::string> expected = {"skip_02",  "speed_03",   "wait_04",    "sound_on",
                                               "sound_07", "effect1_on", "effect1_07", "effect2_on",
                                               "effect2_07", "effect3_02", "CUR_S",    "screen_01"};
    std::vector<std::string> checked = g.Checked();
    std::vector<std::string> sortedExpected = expected;
    std::sort(checked.begin(), checked.end());
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(checked, sortedExpected);
    EXPECT_FALSE(g.Menu().GetItemEnabled(g.Menu().FindItem("select_02")));
    EXPECT_FALSE(g.Menu().GetItemEnabled(g.Menu().FindItem("select_03")));
    EXPECT_TRUE(g.Menu().GetItemEnabled(g.Menu().FindItem("select_04")));
}

// Stored values and the item each checks on opening; the wait is shown on
// the step it was stored from, 90 on wait_10.
TEST(SettingsScreen, StoredValuesCheckTheirSteps) {
    struct Case {
        std::function<void(tagSYSTEMDATA&)> Store;
        std::vector<std::string> Group;
        std::vector<std::string> Checked;
    };
    const Case cases[] = {
        {[](tagSYSTEMDATA& s) { s.AutoWait = 90; }, Numbered("wait_"), {"wait_10"}},
        {[](tagSYSTEMDATA& s) { s.AutoWait = 70; }, Numbered("wait_"), {"wait_08"}},
        {[](tagSYSTEMDATA& s) { s.AutoWait = 9; }, Numbered("wait_"), {"wait_01"}},
        {[](tagSYSTEMDATA& s) { s.AutoWait = 500; }, Numbered("wait_"), {"wait_10"}},
        {[](tagSYSTEMDATA& s) { s.MusicVolume = 66; }, Numbered("sound_"), {"sound_07"}},
        {[](tagSYSTEMDATA& s) { s.EffectVolume = 100; }, Numbered("effect1_"), {"effect1_10"}},
        {[](tagSYSTEMDATA& s) { s.VoiceVolume = 10; }, Numbered("effect2_"), {"effect2_01"}},
        {[](tagSYSTEMDATA& s) { s.MessageSpeed = 0; }, {"speed_01", "speed_02", "speed_03", "speed_04"}, {"speed_04"}},
        {[](tagSYSTEMDATA& s) { s.MessageSpeed = 3; }, {"speed_01", "speed_02", "speed_03", "speed_04"}, {"speed_01"}},
        {[](tagSYSTEMDATA& s) { s.MessageSpeed = 4; }, {"speed_01", "speed_02", "speed_03", "speed_04"}, {}},
        {[](tagSYSTEMDATA& s) { s.SoundOff = 7; },
         {"sound_on", "sound_off", "effect1_on", "effect1_off", "effect2_on", "effect2_off"},
         {"sound_off", "effect1_off", "effect2_off"}},
        {[](tagSYSTEMDATA& s) { s.SoundOff = 2; },
         {"sound_on", "sound_off", "effect1_on", "effect1_off", "effect2_on", "effect2_off"},
         {"sound_on", "effect1_on", "effect2_off"}},
        {[](tagSYSTEMDATA& s) { s.EffectLevel = 1; }, {"effect3_01", "effect3_02"}, {"effect3_01"}},
        {[](tagSYSTEMDATA& s) { s.EffectLevel = 2; }, {"effect3_01", "effect3_02"}, {}},
        {[](tagSYSTEMDATA& s) { s.Cursor = 1; }, {"CUR_N", "CUR_S"}, {"CUR_N"}},
    };
    Game g;
    ASSERT_TRUE(g.ok);
    ASSERT_TRUE(g.ToTitle());
    const tagSYSTEMDATA stored = g.F().SystemData;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Checked.empty() ? "none" : c.Checked.front());
        g.F().SystemData = stored;
        c.Store(g.F().SystemData);
        g.F().OpenSettings();
        ASSERT_NE(g.F().SettingsMenu, nullptr);
        EXPECT_EQ(g.CheckedOf(c.Group), c.Checked);
        g.F().CloseSettings();
        EXPECT_EQ(g.D.State(), gsTitle);
    }
    // The skip item follows the player's setting.
    g.F().ScnPlay->SetSkipMode(true);
    g.F().OpenSettings();
    EXPECT_EQ(g.CheckedOf({"skip_01", "skip_02"}), std::vector<std::string>{"skip_01"});
}

// Every selection, one after another on one open screen: what the record,
// the player and the sound service get, and which items of the group are
// checked after it.
TEST(SettingsScreen, EverySelectionTakesEffectAtOnce) {
    struct Row {
        const char* Key;
        std::function<void(TMainForm&)> Effect;
        std::vector<std::string> Sound;
        std::vector<std::string> Group;
        std::vector<std::string> Checked;
    };
    const std::vector<std::string> skip = {"skip_01", "skip_02"};
    const std::vector<std::string> speed = {"speed_01", "speed_02", "speed_03", "speed_04"};
    const std::vector<std::string> music = {"sound_on", "sound_off"};
    const std::vector<std::string> effects = {"effect1_on", "effect1_off"};
    const std::vector<std::string> voices = {"effect2_on", "effect2_off"};
    const std::vector<std::string> level = {"effect3_01", "effect3_02"};
    const std::vector<std::string> cursor = {"CUR_N", "CUR_S"};
    const Row rows[] = {
        {"skip_01", [](TMainForm& f) { EXPECT_EQ(f.ScnPlay->ReadOnlySkip, 1); }, {}, skip, {"skip_01"}},
        {"skip_02", [](TMainForm& f) { EXPECT_EQ(f.ScnPlay->ReadOnlySkip, 0); }, {}, skip, {"skip_02"}},
        {"speed_01",
         [](TMainForm& f) {
             EXPECT_EQ(f.SystemData.MessageSpeed, 3);
             EXPECT_EQ(f.ScnPlay->MessageSpeed, 3);
             EXPECT_EQ(f.ScnPlay->AutoMessageSpeed, 3);
         },
         {}, speed, {"speed_01"}},
        {"speed_04",
         [](TMainForm& f) {
             EXPECT_EQ(f.SystemData.MessageSpeed, 0);
             EXPECT_EQ(f.ScnPlay->MessageSpeed, 0);
             EXPECT_EQ(f.ScnPlay->AutoMessageSpeed, 0);
         },
         {}, speed, {"speed_04"}},
        {"wait_01",
         [](TMainForm& f) {
             EXPECT_EQ(f.SystemData.AutoWait, 0);
             EXPECT_EQ(f.ScnPlay->AutoWait, 0);
         },
         {}, Numbered("wait_"), {"wait_01"}},
        {"wait_10",
         [](TMainForm& f) {
             EXPECT_EQ(f.SystemData.AutoWait, 90);
             EXPECT_EQ(f.ScnPlay->AutoWait, 90);
         },
         {}, Numbered("wait_"), {"wait_10"}},
        {"sound_off", [](TMainForm& f) { EXPECT_EQ(f.SystemData.SoundOff, 1); }, {"VL_SetWSMEnabled(0)"}, music,
         {"sound_off"}},
        {"effect1_off", [](TMainForm& f) { EXPECT_EQ(f.SystemData.SoundOff, 5); }, {"VL_SetWavEnabled(0)"}, effects,
         {"effect1_off"}},
        {"effect2_off", [](TMainForm& f) { EXPECT_EQ(f.SystemData.SoundOff, 7); }, {"VL_SetVoiceEnabled(0)"},
         voices, {"effect2_off"}},
        {"sound_on", [](TMainForm& f) { EXPECT_EQ(f.SystemData.SoundOff, 6); }, {"VL_SetWSMEnabled(1)"}, music,
         {"sound_on"}},
        {"effect1_on", [](TMainForm& f) { EXPECT_EQ(f.SystemData.SoundOff, 2); }, {"VL_SetWavEnabled(1)"}, effects,
         {"effect1_on"}},
        {"effect2_on", [](TMainForm& f) { EXPECT_EQ(f.SystemData.SoundOff, 0); }, {"VL_SetVoiceEnabled(1)"}, voices,
         {"effect2_on"}},
        {"sound_01", [](TMainForm& f) { EXPECT_EQ(f.SystemData.MusicVolume, 0); }, {"VL_SetWSMVolume(0)"},
         Numbered("sound_"), {"sound_01"}},
        {"sound_10", [](TMainForm& f) { EXPECT_EQ(f.SystemData.MusicVolume, 99); }, {"VL_SetWSMVolume(99)"},
         Numbered("sound_"), {"sound_10"}},
        {"effect1_03", [](TMainForm& f) { EXPECT_EQ(f.SystemData.EffectVolume, 22); }, {"VL_SetWavVolume(22)"},
         Numbered("effect1_"), {"effect1_03"}},
        {"effect2_05", [](TMainForm& f) { EXPECT_EQ(f.SystemData.VoiceVolume, 44); }, {"VL_SetVoiceVolume(44)"},
         Numbered("effect2_"), {"effect2_05"}},
        {"effect3_01",
         [](TMainForm& f) {
             EXPECT_EQ(f.SystemData.EffectLevel, 1);
             EXPECT_EQ(f.ScnPlay->EffectLevel, 1);
         },
         {}, level, {"effect3_01"}},
        {"effect3_02",
         [](TMainForm& f) {
             EXPECT_EQ(f.SystemData.EffectLevel, 0);
             EXPECT_EQ(f.ScnPlay->EffectLevel, 0);
         },
         {}, level, {"effect3_02"}},
        {"CUR_N", [](TMainForm& f) { EXPECT_EQ(f.SystemData.Cursor, 1); }, {}, cursor, {"CUR_N"}},
        {"CUR_S", [](TMainForm& f) { EXPECT_EQ(f.SystemData.Cursor, 0); }, {}, cursor, {"CUR_S"}},
        // Nothing changes but the checks: the game is already in a window.
        {"screen_01", [](TMainForm& f) { EXPECT_FALSE(f.FullScreen); }, {}, {"screen_01", "screen_02"},
         {"screen_01"}},
    };
    Game g;
    ASSERT_TRUE(g.ok);
    ASSERT_TRUE(g.OpenFromTitle());
    g.TakeSoundSettings();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Key);
        g.Select(row.Key);
        ASSERT_EQ(g.D.State(), gsSettings);
        row.Effect(g.F());
        EXPECT_EQ(g.TakeSoundSettings(), row.Sound);
        EXPECT_EQ(g.CheckedOf(row.Group), row.Checked);
    }
}

TEST(SettingsScreen, AStoredChoiceIsCheckedAgainOnReopening) {
    Game g;
    ASSERT_TRUE(g.ok);
    ASSERT_TRUE(g.OpenFromTitle());
    g.Select("sound_07");
    g.Select("wait_10");
    EXPECT_EQ(g.F().SystemData.MusicVolume, 66);
    EXPECT_EQ(g.F().SystemData.AutoWait, 90);
    g.Select("select_01");
    ASSERT_EQ(g.D.State(), gsTitle);
    EXPECT_EQ(g.F().SettingsMenu, nullptr);
    g.D.Click(TitleX, TitleY(TitleSettings));
    g.D.Frames(1);
    ASSERT_EQ(g.D.State(), gsSettings);
    EXPECT_EQ(g.CheckedOf(Numbered("sound_")), std::vector<std::string>{"sound_07"});
    EXPECT_EQ(g.CheckedOf(Numbered("wait_")), std::vector<std::string>{"wait_10"});
}

// Numbers outside the ten steps uncheck the whole group and store nothing.
TEST(SettingsScreen, NumbersOutsideTheStepsChangeNothing) {
    Game g;
    ASSERT_TRUE(g.ok);
    ASSERT_TRUE(g.OpenFromTitle());
    TMainForm& f = g.F();
    // Items the sample's image set lacks, added as a damaged set would bring them.
    for (const char* key : {"sound_00", "sound_11", "sound_xx", "sound_", "wait_00", "wait_1x", "effect1_99"}) {
        SCOPED_TRACE(key);
        f.CloseSettings();
        f.OpenSettings();
        auto item = std::make_unique<tagMENUITEM>();
        item->Key = key;
        g.Menu().Items.push_back(std::move(item));
        const tagSYSTEMDATA before = f.SystemData;
        g.TakeSoundSettings();
        f.SettingsSelect(nullptr, g.Menu().GetItemCount() - 1);
        EXPECT_EQ(f.SystemData.MusicVolume, before.MusicVolume);
        EXPECT_EQ(f.SystemData.EffectVolume, before.EffectVolume);
        EXPECT_EQ(f.SystemData.AutoWait, before.AutoWait);
        EXPECT_EQ(f.ScnPlay->AutoWait, before.AutoWait);
        EXPECT_TRUE(g.TakeSoundSettings().empty());
        const std::string k = key;
        const std::string prefix = k.substr(0, k.find('_') + 1);
        EXPECT_TRUE(g.CheckedOf(Numbered(prefix)).empty());
    }
}

TEST(SettingsScreen, TheFaceButtonsStopAtTheEndsAndTheSampleRedraws) {
    Game g;
    ASSERT_TRUE(g.ok);
    ASSERT_TRUE(g.OpenFromTitle());
    TMainForm& f = g.F();
    const auto sample = [&] {
        TDIBUnit& back = g.Back();
        std::vector<fixtures::Pixel> pixels;
        for (int y = fixtures::SettingsSampleY; y < fixtures::SettingsSampleY + fixtures::SettingsSampleHeight; ++y)
            for (int x = fixtures::SettingsSampleX; x < fixtures::SettingsSampleX + fixtures::SettingsSampleWidth; ++x)
                pixels.push_back(fixtures::GetPixel(back, x, y));
        return pixels;
    };
    const auto scribble = [&] {
        for (int y = fixtures::SettingsSampleY; y < fixtures::SettingsSampleY + 20; ++y)
            fixtures::SetPixel(g.Back(), fixtures::SettingsSampleX + 20, y, {1, 2, 3, 255});
    };
    const std::vector<fixtures::Pixel> gothic = sample();
    tagTXTLAYOUT* layout = f.DibBox->FindLayout("設定");
    ASSERT_NE(layout, nullptr);

    scribble();
    g.Select("font_up");
    EXPECT_EQ(f.FaceIndex, 0);
    EXPECT_EQ(f.ChosenFace, Gothic);
    EXPECT_FALSE(f.FaceChanged);
    EXPECT_EQ(layout->LayoutFont.Name, Gothic);
    EXPECT_TRUE(sample() == gothic);

    g.Select("font_dw");
    EXPECT_EQ(f.FaceIndex, 1);
    EXPECT_EQ(f.ChosenFace, Mincho);
    EXPECT_TRUE(f.FaceChanged);
    EXPECT_EQ(layout->LayoutFont.Name, Mincho);
    // Only the sample changes face while the screen is open.
    EXPECT_EQ(f.FaceName, Gothic);
    EXPECT_EQ(f.DibBox->FindLayout("イベント名前")->LayoutFont.Name, Gothic);
    const std::vector<fixtures::Pixel> mincho = sample();
    EXPECT_FALSE(mincho == gothic);

    scribble();
    g.Select("font_dw");
    EXPECT_EQ(f.FaceIndex, 1);
    EXPECT_EQ(f.ChosenFace, Mincho);
    EXPECT_TRUE(sample() == mincho);
}

TEST(SettingsScreen, ClosingAppliesTheFaceToEveryLayout) {
    for (const bool changeBack : {false, true}) {
        SCOPED_TRACE(changeBack ? "changed and changed back" : "changed");
        Game g;
        ASSERT_TRUE(g.ok);
        ASSERT_TRUE(g.OpenFromTitle());
        TMainForm& f = g.F();
        g.Select("font_dw");
        if (changeBack) g.Select("font_up");
        const std::string_view chosen = changeBack ? Gothic : Mincho;
        // A layout that has lost its face since start gets it back: the face
        // is applied whenever a face button was used.
        f.DibBox->GetLayout(0)->LayoutFont.Name = "elsewhere";
        // A glyph in the compositor's cache, which closing must forget.
        TFontCash& cache = *f.DibBox->FontCash;
        platform::GlyphMetrics metrics;
        cache.GetGlyph(0x8250, metrics);
        const int renders = g.D.Glyphs.Renders(0x8250);
        g.Select("select_01");
        ASSERT_EQ(g.D.State(), gsTitle);
        EXPECT_EQ(f.FaceName, chosen);
        EXPECT_EQ(FaceNameOf(f.SystemData), chosen);
        ASSERT_EQ(f.DibBox->GetLayoutCount(), 12);
        for (std::int32_t i = 0; i < 12; ++i)
            EXPECT_EQ(f.DibBox->GetLayout(i)->LayoutFont.Name, chosen) << f.DibBox->GetLayout(i)->LayoutName;
        EXPECT_EQ(f.DibBox->Font->Name, chosen);
        EXPECT_EQ(cache.FaceName, chosen);
        cache.GetGlyph(0x8250, metrics);
        EXPECT_EQ(g.D.Glyphs.Renders(0x8250), renders + 1);
    }
}

TEST(SettingsScreen, ARightClickClosesLikeTheCloseItem) {
    for (const bool rightClick : {true, false}) {
        SCOPED_TRACE(rightClick ? "right click" : "select_01");
        Game g;
        ASSERT_TRUE(g.ok);
        ASSERT_TRUE(g.OpenFromTitle());
        TMainForm& f = g.F();
        g.Select("font_dw");
        // The pointer over the title's first entry while the screen closes.
        if (rightClick) {
            g.D.Click(TitleX, TitleY(0), platform::MouseButton::Right);
            g.D.Frames(1);
        } else {
            g.Select("select_01");
            g.D.Post(platform::AppEvent::MouseMove(TitleX, TitleY(0)));
            g.D.Frames(1);
        }
        EXPECT_EQ(g.D.State(), gsTitle);
        EXPECT_EQ(f.SettingsMenu, nullptr);
        EXPECT_FALSE(f.SettingsOverTitle);
        EXPECT_EQ(f.FaceName, Mincho);
        ASSERT_NE(f.TitleMenu, nullptr);
        EXPECT_FALSE(f.TitleMenu->Locked);
        // The title's item under the pointer lights, and the music goes on.
        EXPECT_EQ(f.TitleMenu->Hover, 0);
        EXPECT_EQ(g.D.Sound.VL_GetWSMPlaying(), 20);
        EXPECT_EQ(f.ScnPlay->Suspended, 0);
    }
}

TEST(SettingsScreen, TheScreenWithTheDefaultRecord) {
    Game g;
    ASSERT_TRUE(g.ok);
    ASSERT_TRUE(g.ToTitle());
    // The pointer away from every item.
    g.D.Post(platform::AppEvent::MouseMove(790, 590));
    g.D.Frames(1);
    g.F().OpenSettings();
    g.D.Frames(1);
    EXPECT_TRUE(testsupport::MatchesGolden(g.Back(), PELMIRA_SHELL_GOLDEN_DIR, "settings_default", "Settings"));
    // What the window shows is the back buffer.
    EXPECT_EQ(g.D.Window.ClientPixel(10, 590)[0], fixtures::GetPixel(g.Back(), 10, 590).B);
}

TEST(SettingsScreen, AMissingImageSetDoesNotOpenTheScreen) {
    ShellDriver::Options o;
    o.EditGame = [](fixtures::SampleGame& game) {
        fixtures::SampleGame without;
        fixtures::AddSampleStartUp(without);
        fixtures::AddSampleMenus(without);
        fixtures::AddSampleSaveScreen(without);
        fixtures::AddSampleGalleries(without);
        fixtures::AddSampleBonus(without);
        fixtures::AddSampleTyping(without);
        game.Data = without.Data;
    };
    Game g(o);
    ASSERT_TRUE(g.ok);
    ASSERT_TRUE(g.ToTitle());
    // The pointer on the entry first: its hover changes the screen.
    g.D.Post(platform::AppEvent::MouseMove(TitleX, TitleY(TitleSettings)));
    g.D.Frames(2);
    g.D.TakeBoxes();
    auto before = fixtures::MakeUnit(800, 600, 24);
    const TDIBUnit& back = g.Back();
    std::copy(back.Pixels, back.Pixels + back.Stride * back.Height, before->Pixels);
    g.D.Click(TitleX, TitleY(TitleSettings));
    g.D.Frames(1);
    const std::vector<std::string> boxes = g.D.TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("コンフィグ.mbf"), std::string::npos);
    TMainForm& f = g.F();
    EXPECT_EQ(f.GameState, gsTitle);
    EXPECT_EQ(f.SubState, 3);
    EXPECT_FALSE(f.SettingsOverTitle);
    EXPECT_FALSE(f.TitleMenu->Locked);
    EXPECT_EQ(f.ScnPlay->Suspended, 0);
    EXPECT_TRUE(std::equal(back.Pixels, back.Pixels + back.Stride * back.Height, before->Pixels));
    // The title still answers.
    g.D.Click(TitleX, TitleY(4));
    g.D.Frames(1);
    EXPECT_EQ(f.GameState, gsDialog);
}

} // namespace

namespace {

// A game of the title's first entry at its choice, its pages read, the
// message-window menu up.
bool AtTheChoice(Game& g) {
    if (!g.ToTitle()) return false;
    g.D.Click(TitleX, TitleY(0));
    return g.D.ReadUntil([&] { return g.D.State() == gsEvent && g.F().ScnPlay->Mode == TScnPlay::ModeChoice; }, 300,
                        "the choice");
}

std::vector<std::uint8_t> Pixels(const TDIBUnit& unit) {
    return {unit.Pixels, unit.Pixels + static_cast<std::size_t>(unit.Stride) * static_cast<std::size_t>(unit.Height)};
}

std::vector<std::uint8_t> Shown(const platform::HeadlessMainWindow& window) {
    const platform::DibView v = window.ClientView();
    return {v.Pixels, v.Pixels + static_cast<std::size_t>(v.Stride) * static_cast<std::size_t>(v.Height)};
}

TEST(SettingsScreen, FromTheMessageWindowMenuTheGameScreenComesBack) {
    Game g;
    ASSERT_TRUE(g.ok);
    ASSERT_TRUE(AtTheChoice(g));
    TMainForm& f = g.F();
    ASSERT_TRUE(f.WinMenu->Active);
    EXPECT_FALSE(f.SysMenu->Visible);
    // The pointer on the settings entry first, so the screen kept is the one
    // with its hover.
    g.D.Post(platform::AppEvent::MouseMove(WinSettingsX, WinSettingsY));
    g.D.Frames(2);
    const std::vector<std::uint8_t> game = Pixels(g.Back());
    EXPECT_EQ(Shown(g.D.Window), game);

    g.D.Click(WinSettingsX, WinSettingsY);
    g.D.Frames(1);
    ASSERT_EQ(g.D.State(), gsSettings);
    EXPECT_EQ(f.ReturnState, gsEvent);
    EXPECT_TRUE(f.WinMenu->Locked);
    EXPECT_TRUE(f.SysMenu->Locked);
    EXPECT_EQ(f.ScnPlay->Suspended, 1);
    EXPECT_NE(Shown(g.D.Window), game);

    g.Select("select_01");
    EXPECT_EQ(g.D.State(), gsEvent);
    EXPECT_FALSE(f.WinMenu->Locked);
    EXPECT_FALSE(f.SysMenu->Locked);
    EXPECT_EQ(f.ScnPlay->Suspended, 0);
    // Put back pixel for pixel and shown, once the pointer is back on the
    // entry it left for the screen's close item.
    g.D.Post(platform::AppEvent::MouseMove(WinSettingsX, WinSettingsY));
    g.D.Frames(1);
    EXPECT_EQ(Pixels(g.Back()), game);
    EXPECT_EQ(Shown(g.D.Window), game);
    // The choice still waits for the reader.
    EXPECT_EQ(f.ScnPlay->Mode, TScnPlay::ModeChoice);
}

constexpr int DialogYesX = fixtures::SampleDialog.YesX + 20;
constexpr int DialogNoX = fixtures::SampleDialog.NoX + 20;
constexpr int DialogY = fixtures::SampleDialog.ItemY + 20;

TEST(SettingsScreen, NoToTheTitleQuestionReturnsToTheScreen) {
    Game g;
    ASSERT_TRUE(g.ok);
    ASSERT_TRUE(AtTheChoice(g));
    g.D.Click(WinSettingsX, WinSettingsY);
    g.D.Frames(1);
    ASSERT_EQ(g.D.State(), gsSettings);
    g.Select("sound_03");
    // The screen as the question finds it: its item lit under the pointer.
    const fixtures::SettingsItemPlace& ask = Place("select_04");
    g.D.Post(platform::AppEvent::MouseMove(ask.X + 10, ask.Y + 10));
    g.D.Frames(1);
    const std::vector<std::uint8_t> screen = Pixels(g.Back());

    g.Select("select_04");
    TMainForm& f = g.F();
    ASSERT_EQ(g.D.State(), gsDialog);
    EXPECT_EQ(f.DialogKind, 2);
    EXPECT_EQ(f.DialogReturnState, gsSettings);
    g.D.Click(DialogNoX, DialogY);
    g.D.Frames(1);
    EXPECT_EQ(g.D.State(), gsSettings);
    EXPECT_EQ(f.DialogMenu, nullptr);
    ASSERT_NE(f.SettingsMenu, nullptr);
    EXPECT_EQ(g.CheckedOf(Numbered("sound_")), std::vector<std::string>{"sound_03"});
    EXPECT_EQ(Pixels(g.Back()), screen);
    EXPECT_EQ(f.ScnPlay->Suspended, 1);
    // The screen still answers, and closes back into the game.
    g.Select("select_01");
    EXPECT_EQ(g.D.State(), gsEvent);
    EXPECT_EQ(f.ScnPlay->Suspended, 0);
}

TEST(SettingsScreen, YesToTheTitleQuestionClosesTheScreenFirst) {
    for (const bool fromTitle : {false, true}) {
        SCOPED_TRACE(fromTitle ? "over the title" : "over a game");
        Game g;
        ASSERT_TRUE(g.ok);
        TMainForm& f = g.F();
        if (fromTitle) {
            ASSERT_TRUE(g.OpenFromTitle());
        } else {
            ASSERT_TRUE(AtTheChoice(g));
            g.D.Click(WinSettingsX, WinSettingsY);
            g.D.Frames(1);
        }
        ASSERT_EQ(g.D.State(), gsSettings);
        g.Select("font_dw");
        g.Select("select_04");
        ASSERT_EQ(g.D.State(), gsDialog);
        g.D.Click(DialogYesX, DialogY);
        ASSERT_TRUE(g.ToTitle());
        EXPECT_EQ(f.SettingsMenu, nullptr);
        EXPECT_EQ(f.DialogMenu, nullptr);
        EXPECT_FALSE(f.SettingsOverTitle);
        // The face chosen on the screen is the game's.
        EXPECT_EQ(f.FaceName, Mincho);
        EXPECT_EQ(f.DibBox->FindLayout("イベント")->LayoutFont.Name, Mincho);
        EXPECT_EQ(f.ScnPlay->Running, 0);
        ASSERT_NE(f.TitleMenu, nullptr);
        EXPECT_FALSE(f.TitleMenu->Locked);
        // The title works: its settings entry opens the screen again.
        g.D.Click(TitleX, TitleY(TitleSettings));
        g.D.Frames(1);
        EXPECT_EQ(g.D.State(), gsSettings);
        EXPECT_EQ(f.ReturnState, gsTitle);
    }
}

TEST(SettingsScreen, TheSystemDataFileAtTheEndHoldsEveryChange) {
    Game g;
    ASSERT_TRUE(g.ok);
    ASSERT_TRUE(g.OpenFromTitle());
    for (const char* key : {"skip_01", "speed_02", "font_dw", "wait_06", "sound_off", "effect1_off", "effect2_off",
                            "sound_02", "effect1_09", "effect2_04", "effect3_01", "CUR_N"})
        g.Select(key);
    g.Select("select_01");
    ASSERT_EQ(g.D.State(), gsTitle);
    g.D.Close(platform::CloseCause::Signal);
    ASSERT_TRUE(g.D.RunToQuit());
    tagSYSTEMDATA saved{};
    ASSERT_TRUE(ParseSystemData(g.D.SystemFileBytes(), saved));
    EXPECT_EQ(saved.SkipMode, 1);
    EXPECT_EQ(saved.MessageSpeed, 2);
    EXPECT_EQ(FaceNameOf(saved), Mincho);
    EXPECT_EQ(saved.AutoWait, 50);
    EXPECT_EQ(saved.SoundOff, 7);
    EXPECT_EQ(saved.MusicVolume, 11);
    EXPECT_EQ(saved.EffectVolume, 88);
    EXPECT_EQ(saved.VoiceVolume, 33);
    EXPECT_EQ(saved.EffectLevel, 1);
    EXPECT_EQ(saved.Cursor, 1);
    EXPECT_EQ(saved.FullScreen, 0);
}

} // namespace
