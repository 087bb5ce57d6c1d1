/*
 * Runs the transition types of the player frame by frame and checks how many updates they take,
 * which pixels they change and what they leave behind. Most tests start from FlatScenes or
 * ZoomScene, which play a script up to its transition record; the test then steps single frames
 * and reads the back buffer, the window and the player's values. The record itself sets up the
 * transition and the following updates in ModeTransition carry it out. Effect level and skipping
 * shorten or drop that work, so they must be set before the record runs.
 */
#include "scenario/ScnPlay.h"

#include "graphics/DibBox.h"
#include "graphics/DibUnit.h"
#include "tests/scenario/StageDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using fixtures::Pixel;
using testsupport::StageDriver;

// The channels stand in the order B, G, R. Each one differs between the two colours, so a blend
// with its weights swapped does not pass for the right one.
const Pixel OldColour{10, 60, 200, 0};
const Pixel NewColour{220, 120, 30, 0};

// Layer 0 carries the scene and layer 10 the rule picture. A transition record ends its update
// even when it shows at once, so this script needs two frames to reach the second one. The digits
// of the type are plain ASCII, which makes the cast to char8_t valid.
std::u8string Scene(int type) {
    // The old scene is shown at once, then the new one with the type.
    return u8"file start\npicture 0 0 0 \"BG\\OLD\"\ntransition 0\npicture 0 0 0 \"BG\\NEW\"\npicture 10 0 0 "
           u8"\"SYS\\RULE\"\ntransition " +
           std::u8string(reinterpret_cast<const char8_t*>(std::to_string(type).c_str())) +
           u8"\ncountdown 100\nend\n";
}

// Two flat scenes and a rule picture; the old one on screen, the player at
// the second '~' record after one update.
struct FlatScenes {
    // The rule is 4 times the column, stored in a byte: 0 to 252 across 64 columns, and on the 800
    // wide screen it starts again at 0 every 64 columns. Without the rule, layer 10 finds no
    // picture.
    explicit FlatScenes(int type, int width = 64, int height = 48, int level = 0, bool skip = false,
                        bool rule = true)
        : D(width, height) {
        D.AddFlat("BG", "OLD", width, height, OldColour);
        D.AddFlat("BG", "NEW", width, height, NewColour);
        if (rule) D.AddRule("SYS", "RULE", width, height, [](int x, int) { return static_cast<std::uint8_t>(x * 4); });
        D.Player->SetEffectLevel(level);
        D.Play(Scene(type));
        // A new game starts without skipping.
        if (skip) D.Player->Skip = 1;
        D.Frames(2);
    }
    // Goes through the box's own table, so the rounding is that of the player. The weights add up
    // to 255: o = 64 gives s a weight of 64 and d a weight of 191.
    std::uint8_t Blend(int o, std::uint8_t s, std::uint8_t d) const {
        return static_cast<std::uint8_t>(D.Box.BlendTable[o][s] + D.Box.BlendTable[255 - o][d]);
    }
    Pixel Blended(int o, const Pixel& s, const Pixel& d) const {
        return {Blend(o, s.B, d.B), Blend(o, s.G, d.G), Blend(o, s.R, d.R), 0};
    }
    StageDriver D;
};

// Expected updates for one type: at level 0, at level 1, and at level 0 while skipping. Type 25,
// for example, takes 16, 16 and 2.
struct CountCase {
    int Type;
    int Level0, Level1, Skipping;
};

// Updates in mode 3 from the '~' record to the one that ends the
// transition (that one included), on the 800 x 600 screen.
const CountCase Counts[] = {
    {1, 4, 4, 4},     {4, 4, 4, 4},     {5, 9, 9, 3},     {7, 32, 32, 32},  {11, 26, 26, 26}, {13, 35, 35, 18},
    {16, 42, 42, 22}, {17, 31, 31, 31}, {18, 31, 31, 31}, {19, 41, 41, 41}, {20, 41, 41, 41}, {22, 8, 8, 4},
    {23, 16, 8, 8},   {24, 16, 8, 8},   {25, 16, 16, 2},  {26, 8, 8, 2},    {27, 4, 4, 2},    {29, 16, 16, 16},
    {38, 32, 32, 16}, {40, 32, 32, 16}, {41, 39, 39, 20}, {42, 32, 32, 16}, {43, 16, 16, 4},   {60, 16, 16, 4},
    {61, 16, 16, 4},  {62, 32, 32, 8},  {63, 32, 32, 8},  {64, 4, 4, 4},    {-3, 4, 4, 4},
};

TEST(ScnTransitionsTest, FrameCountsOfEveryTypeAtEachLevelAndWhileSkipping) {
    for (const CountCase& c : Counts) {
        for (int run = 0; run < 4; ++run) {
            // Runs 0 and 1 are levels 0 and 1, run 2 is level 0 with skipping, and run 3 is level
            // 2, where the expected count is 0 because the scene is shown without entering the
            // mode.
            const int level = run == 3 ? 2 : run == 1 ? 1 : 0;
            const bool skip = run == 2;
            FlatScenes s(c.Type, 800, 600, level, skip);
            const int expected = run == 0 ? c.Level0 : run == 1 ? c.Level1 : run == 2 ? c.Skipping : 0;
            // The mode is looked at first because at level 2 there is nothing left to count.
            // Counting also runs the transition to its end, which the checks below rely on.
            EXPECT_EQ(s.D.Player->Mode == TScnPlay::ModeTransition ? s.D.UpdatesIn(TScnPlay::ModeTransition) : 0,
                      expected)
                << "type " << c.Type << " level " << level << " skipping " << skip;
            // Every transition ends on the new scene, also on the window.
            EXPECT_EQ(s.D.Back(400, 300), NewColour) << "type " << c.Type;
            EXPECT_EQ(s.D.Shown(799, 599), NewColour) << "type " << c.Type;
            // Bg has to take over the new scene too, since message windows are later composed from
            // it.
            EXPECT_EQ(fixtures::GetPixel(*s.D.Player->Bg, 0, 0), NewColour);
        }
    }
}

TEST(ScnTransitionsTest, TypeZeroAndTheInstantFlagShowAtOnce) {
    FlatScenes s(0);
    // The mode is still ModeRun although a countdown record follows: showing the scene ends the
    // update, and the countdown has not started yet.
    EXPECT_EQ(s.D.Player->Mode, TScnPlay::ModeRun);
    EXPECT_EQ(s.D.Back(5, 5), NewColour);
    StageDriver d;
    d.AddFlat("BG", "NEW", 64, 48, NewColour);
    // Type 25 would take 16 updates at this level; with the instant flag it takes none.
    d.Play(u8"file start\ninstant on\npicture 0 0 0 \"BG\\NEW\"\ntransition 25\ncountdown 9\nend\n");
    d.Frame();
    EXPECT_EQ(d.Player->Mode, TScnPlay::ModeRun);
    EXPECT_EQ(d.Shown(63, 47), NewColour);
}

TEST(ScnTransitionsTest, AFadeBlendsTheNewSceneOverTheOldFrameByFrame) {
    FlatScenes s(1);
    ASSERT_EQ(s.D.Player->Mode, TScnPlay::ModeTransition);
    // The record itself only puts the old picture back on screen.
    EXPECT_EQ(s.D.Back(0, 0), OldColour);
    // The weight of the new scene grows by 64 per update, and a fourth update ends the fade. Each
    // expected pixel is mixed from the two original colours, so a player that blended onto its own
    // last frame would fail at 128.
    for (int o : {64, 128, 192}) {
        s.D.Frame();
        for (int y = 0; y < 48; y += 7)
            for (int x = 0; x < 64; x += 5) ASSERT_EQ(s.D.Back(x, y), s.Blended(o, NewColour, OldColour)) << o;
        EXPECT_EQ(s.D.Shown(63, 47), s.Blended(o, NewColour, OldColour));
        // A fade changes every pixel, so the whole screen has to be presented.
        EXPECT_EQ(s.D.Window.Presents.back(), (platform::HeadlessMainWindow::Drawn{0, 0, 64, 48}));
    }
    s.D.Frame();
    EXPECT_EQ(s.D.Back(0, 0), NewColour);
    EXPECT_NE(std::find(s.D.Log.begin(), s.D.Log.end(), "aftertransition"), s.D.Log.end());
}

// The columns (or rows) of the back buffer that show the new scene.
std::set<int> NewColumns(const StageDriver& d, int width) {
    // One row is enough, since the wipes read this way change whole columns. The comparison is
    // exact, so a column that is merely blended does not count as new.
    std::set<int> out;
    for (int x = 0; x < width; ++x)
        if (d.Back(x, 10) == NewColour) out.insert(x);
    return out;
}

std::set<int> NewRows(const StageDriver& d, int height) {
    std::set<int> out;
    for (int y = 0; y < height; ++y)
        if (d.Back(10, y) == NewColour) out.insert(y);
    return out;
}

TEST(ScnTransitionsTest, TheColumnWipeCopiesEveryOtherColumnFromBothSides) {
    FlatScenes s(16);
    s.D.Frame();
    std::set<int> expected;
    // Ten columns from each side: 0, 2, up to 18 from the left and 63, 61, down to 45 from the
    // right. The two sides use even and odd columns, so they fill each other's gaps when they
    // cross.
    for (int k = 0; k < 10; ++k) {
        expected.insert(2 * k);
        expected.insert(63 - 2 * k);
    }
    EXPECT_EQ(NewColumns(s.D, 64), expected);
    // Skipping this frame: every fourth column, from position 20.
    s.D.Player->Skip = 1;
    s.D.Frame();
    // These join the columns of the first frame: 20, 24, up to 56 from the left and 43, 39, down
    // to 7 from the right. Skip is read again at this step, so the spacing can change in the
    // middle of a wipe.
    for (int k = 0; k < 10; ++k) {
        expected.insert(20 + 4 * k);
        expected.insert(63 - 20 - 4 * k);
    }
    // The far side has stepped off the screen's left edge.
    std::erase_if(expected, [](int x) { return x < 0 || x > 63; });
    EXPECT_EQ(NewColumns(s.D, 64), expected);
    // Old columns stay between them, and the window shows what was copied.
    EXPECT_EQ(s.D.Back(1, 10), OldColour);
    // The wipe presents parts of the screen, so the window is compared with the back buffer column
    // by column.
    for (int x = 0; x < 64; ++x) ASSERT_EQ(s.D.Shown(x, 47), s.D.Back(x, 47)) << x;
}

TEST(ScnTransitionsTest, TheRowWipeBlindsAndBandsCopyTheirRowsAndColumns) {
    {
        FlatScenes s(7);
        s.D.Frame();
        std::set<int> expected;
        // The same pattern turned by a quarter: rows 0 to 18 from the top and 47 to 29 from the
        // bottom, every other row.
        for (int k = 0; k < 10; ++k) {
            expected.insert(2 * k);
            expected.insert(47 - 2 * k);
        }
        EXPECT_EQ(NewRows(s.D, 48), expected);
    }
    {
        FlatScenes s(13);
        s.D.Frame();
        // Strips of 24, 22 and 20 columns starting 24 apart; the third
        // starts at 48 and is cut at the edge.
        std::set<int> expected;
        for (int x = 0; x < 24; ++x) expected.insert(x);
        for (int x = 24; x < 46; ++x) expected.insert(x);
        for (int x = 48; x < 64; ++x) expected.insert(x);
        EXPECT_EQ(NewColumns(s.D, 64), expected);
    }
    {
        FlatScenes s(11);
        s.D.Frame();
        std::set<int> expected;
        // Bands start 20 rows apart and the second is 2 rows shorter than the first, which leaves
        // rows 38 and 39 old. The third starts at 40 and is cut at the bottom.
        for (int y = 0; y < 20; ++y) expected.insert(y);
        for (int y = 20; y < 38; ++y) expected.insert(y);
        for (int y = 40; y < 48; ++y) expected.insert(y);
        EXPECT_EQ(NewRows(s.D, 48), expected);
    }
    {
        FlatScenes s(18);
        s.D.Frame();
        std::set<int> expected;
        // One band of 20 rows per update, going up from the bottom edge: 28 to 47 first, then 8 to
        // 27.
        for (int y = 28; y < 48; ++y) expected.insert(y);
        EXPECT_EQ(NewRows(s.D, 48), expected);
        s.D.Frame();
        for (int y = 8; y < 28; ++y) expected.insert(y);
        EXPECT_EQ(NewRows(s.D, 48), expected);
    }
    {
        FlatScenes s(20);
        s.D.Frames(3);
        // Bands from the right: 44 to 63, 24 to 43, 4 to 23.
        std::set<int> expected;
        // Three bands of 20 cover 60 of the 64 columns. Columns 0 to 3 are still old, so the
        // transition must still be running.
        for (int x = 4; x < 64; ++x) expected.insert(x);
        EXPECT_EQ(NewColumns(s.D, 64), expected);
        EXPECT_EQ(s.D.Player->Mode, TScnPlay::ModeTransition);
    }
}

TEST(ScnTransitionsTest, RuleWipesFollowTheEffectPicture) {
    {
        // Skipping: thresholds 64, 128, 192; the rule is 4 x the column.
        FlatScenes s(60, 64, 48, 0, true);
        // The step was chosen when the record ran with skipping on. Clearing the flag now does not
        // make the first threshold smaller.
        s.D.Player->Skip = 0;
        s.D.Frame();
        std::set<int> expected;
        // A pixel turns new where the rule is below the threshold: column 15 has 60 and changes,
        // column 16 has exactly 64 and stays.
        for (int x = 0; x < 16; ++x) expected.insert(x);
        EXPECT_EQ(NewColumns(s.D, 64), expected);
    }
    {
        FlatScenes s(61, 64, 48, 0, true);
        s.D.Frame();
        std::set<int> expected;
        // This type runs from the bright end. Column 49 has 196 and is new, while column 48 has
        // exactly 192 and is still old.
        for (int x = 49; x < 64; ++x) expected.insert(x);
        EXPECT_EQ(NewColumns(s.D, 64), expected);
    }
    {
        // Soft: alpha = rule + current, clamped.
        FlatScenes s(63);
        s.D.Frame();
        // Alpha is the weight of the new scene here. With -240 column 60 still gets 0, and column
        // 63 gets 252 - 240 = 12, so the new scene enters at the bright end.
        const int current = -256 + 16;
        for (int x = 0; x < 64; ++x) {
            const int alpha = std::clamp(x * 4 + current, 0, 255);
            ASSERT_EQ(s.D.Back(x, 3), s.Blended(alpha, NewColour, OldColour)) << x;
            ASSERT_EQ(s.D.Shown(x, 3), s.D.Back(x, 3)) << x;
        }
    }
    {
        FlatScenes s(62);
        s.D.Frame();
        // Here alpha is the weight of the old scene. Column 0 gets 239 and column 4 reaches 255,
        // so the new scene enters at the dark end.
        const int current = 255 - 16;
        for (int x = 0; x < 64; ++x) {
            const int alpha = std::clamp(x * 4 + current, 0, 255);
            ASSERT_EQ(s.D.Back(x, 3), s.Blended(alpha, OldColour, NewColour)) << x;
        }
    }
}

TEST(ScnTransitionsTest, RuleTypesWithoutAUsableEffectPictureFinishAtTheFirstStep) {
    // The mode is still entered, but its first update finds nothing to follow and shows the new
    // scene whole.
    for (int type : {60, 61, 62, 63}) {
        FlatScenes s(type, 64, 48, 0, false, false);
        EXPECT_EQ(s.D.UpdatesIn(TScnPlay::ModeTransition), 1) << type;
        EXPECT_EQ(s.D.Back(0, 0), NewColour);
    }
    // A colour picture, or one smaller than the screen, is no rule.
    for (int small : {0, 1}) {
        StageDriver d;
        d.AddFlat("BG", "NEW", 64, 48, NewColour);
        if (small) d.AddRule("SYS", "RULE", 32, 48, [](int, int) { return 0; });
        else d.AddFlat("SYS", "RULE", 64, 48, OldColour);
        d.Play(u8"file start\npicture 10 0 0 \"SYS\\RULE\"\npicture 0 0 0 \"BG\\NEW\"\ntransition 60\nend\n");
        d.Frame();
        EXPECT_EQ(d.UpdatesIn(TScnPlay::ModeTransition), 1);
    }
}

TEST(ScnTransitionsTest, TheNoiseTableComesFromTheSharedGenerator) {
    // Type 43 fills EffectTable when its record runs, so the table can be read before the first
    // step.
    FlatScenes s(43, 64, 48);
    // Recompute the table from the generator's state before the record.
    platform::Random r(1);
    // Nothing before the record draws; the table then takes 64 values.
    std::vector<std::int32_t> table;
    // The remainder lies in 0 to 31, so a value lies in -16 to 15.
    for (int i = 0; i < 64; ++i) table.push_back(r.Rand15() % 32 - 16);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(s.D.Player->EffectTable[static_cast<std::size_t>(i)], table[static_cast<std::size_t>(i)]);
    for (int v : table) {
        EXPECT_GE(v, -16);
        EXPECT_LE(v, 15);
    }
    // Equal states mean that exactly 64 numbers were drawn. One more or one less would change
    // every later number that the game takes from this generator.
    EXPECT_EQ(s.D.Player->Rng->GetState(), r.GetState());
}

TEST(ScnTransitionsTest, TheWaveTableFollowsTheSine) {
    FlatScenes s(38);
    // The values fit 2048 + 4096 * sin(2 * pi * i / 255), cut toward zero. For i = 64 that is
    // 6143.9, hence 6143; for i = 255 the sine is a hair below zero, hence 2047 and not 2048.
    const auto& t = s.D.Player->EffectTable;
    EXPECT_EQ(t[0], 2048);
    EXPECT_EQ(t[1], 2148);
    EXPECT_EQ(t[32], 4953);
    EXPECT_EQ(t[64], 6143);
    EXPECT_EQ(t[128], 1997);
    EXPECT_EQ(t[191], -2047);
    EXPECT_EQ(t[255], 2047);
}

TEST(ScnTransitionsTest, AWaveFrameIsTheShiftedOldSceneUnderTheNew) {
    StageDriver d(64, 8);
    // The old scene needs detail, because a shift cannot be seen in a flat colour.
    fixtures::Picture old = fixtures::MakeTestPicture(64, 8, 24, 3);
    d.Pictures.Add("BG", "OLD", fixtures::WriteBM(old));
    d.AddFlat("BG", "NEW", 64, 8, NewColour);
    d.Play(Scene(38));
    d.Frames(2);
    TScnPlay& p = *d.Player;
    // Bg still holds the old scene while the transition runs. It is copied before the frame so
    // that the expected pixels do not depend on what the step does.
    auto oldScene = p.Bg->Clone();
    d.Frame();
    // Second value 8 + 32 = 40, current value 8.
    for (int y = 0; y < 8; ++y) {
        // The table value is scaled by the current height of the wave: row 0 gives 2048 * 40 /
        // 4096 = 20 pixels.
        const int shift = p.EffectTable[static_cast<std::size_t>(y)] * 40 / 4096;
        for (int x = 0; x < 64; ++x) {
            // Pixels wrap round within the row. The remainder of a negative shift is negative in
            // C++, so 64 is added before the second remainder.
            int from = (x + shift % 64 + 64) % 64;
            const Pixel o = fixtures::GetPixel(*oldScene, from, y);
            const auto blend = [&](std::uint8_t a, std::uint8_t b) {
                return static_cast<std::uint8_t>(d.Box.BlendTable[8][a] + d.Box.BlendTable[247][b]);
            };
            ASSERT_EQ(d.Back(x, y), (Pixel{blend(NewColour.B, o.B), blend(NewColour.G, o.G), blend(NewColour.R, o.R), 0}))
                << x << "," << y;
        }
    }
}

// The value grows by 22 per update and steps from 252 past 256. A test for equality with the end
// value would let the loop below run on, so the end must be found by passing it.
TEST(ScnTransitionsTest, TheZoomInEndsThoughItNeverMeetsItsEndValue) {
    FlatScenes s(5);
    TScnPlay& p = *s.D.Player;
    std::vector<int> values;
    while (p.Mode == TScnPlay::ModeTransition) {
        s.D.Frame();
        values.push_back(p.CurrentValue);
    }
    // 274 passes the end: the value is put back to the end, 256.
    EXPECT_EQ(values, (std::vector<int>{98, 120, 142, 164, 186, 208, 230, 252, 256}));
    EXPECT_EQ(s.D.Back(0, 0), NewColour);
}

// Layer 0 grey, layer 1 a small green picture at record (8, 4) with stored
// position (2, 2).
struct ZoomScene {
    // Any type but 23 plays as 24. There is one transition in this script, so one frame brings the
    // player to it.
    explicit ZoomScene(int type, int level) {
        D.AddFlat("BG", "A", 64, 48, Pixel{90, 90, 90, 0});
        D.AddFlat("BG", "B", 8, 8, Pixel{0, 180, 0, 0}, 2, 2);
        D.Player->SetEffectLevel(level);
        D.Play(u8"file start\npicture 0 0 0 \"BG\\A\"\npicture 1 8 4 \"BG\\B\"\ntransition " +
               std::u8string(type == 23 ? u8"23" : u8"24") + u8"\ncountdown 100\nend\n");
        D.Frame();
    }
    StageDriver D;
};

TEST(ScnTransitionsTest, TheLayerZoomLandsAtTheLayersPositionAtEveryLevel) {
    for (int level : {0, 1, 2}) {
        ZoomScene z(23, level);
        // At level 2 the mode is not entered, and the pixels below must still be right.
        const int updates = z.D.Player->Mode == TScnPlay::ModeTransition ? z.D.UpdatesIn(TScnPlay::ModeTransition) : 0;
        EXPECT_EQ(updates, level == 0 ? 16 : level == 1 ? 8 : 0);
        // Record position plus stored position gives (10, 6) as the first pixel and (17, 13) as
        // the last. The two grey checks lie one column outside on either side.
        EXPECT_EQ(z.D.Back(10, 6), (Pixel{0, 180, 0, 0})) << level;
        EXPECT_EQ(z.D.Back(17, 13), (Pixel{0, 180, 0, 0})) << level;
        EXPECT_EQ(z.D.Back(18, 13), (Pixel{90, 90, 90, 0})) << level;
        EXPECT_EQ(z.D.Back(9, 6), (Pixel{90, 90, 90, 0})) << level;
    }
}

TEST(ScnTransitionsTest, AZoomFrameScalesTheLayerOverTheRestOfTheScene) {
    ZoomScene z(24, 1);
    // Before the first step "Work" holds layer 0 only.
    z.D.Frame();
    TScnPlay& p = *z.D.Player;
    // The zoom starts at 1024 and loses 96 per update at level 1, so 8 updates bring it to 256,
    // where the layer has its own size.
    ASSERT_EQ(p.CurrentValue, 1024 - 96);
    // 8 x 928 / 256 = 29 pixels, about the layer's own centre (14, 10).
    const int size = 8 * 928 / 256;
    // Half of 29 is cut to 14, which puts the corner at (0, -4). The part above the screen is
    // clipped, and the last visible row of the layer is -4 + 28 = 24.
    const int x = 10 + 4 - size / 2, y = 6 + 4 - size / 2;
    ASSERT_EQ(x, 0);
    ASSERT_EQ(y, -4);
    EXPECT_EQ(z.D.Back(0, 0), (Pixel{0, 180, 0, 0}));
    EXPECT_EQ(z.D.Back(size - 1, y + size - 1), (Pixel{0, 180, 0, 0}));
    EXPECT_EQ(z.D.Back(size, y + size - 1), (Pixel{90, 90, 90, 0}));
    EXPECT_EQ(z.D.Back(size - 1, y + size), (Pixel{90, 90, 90, 0}));
}

TEST(ScnTransitionsTest, AZoomLayerFreedUnderTheZoomEndsIt) {
    ZoomScene z(23, 0);
    z.D.Frame();
    // The script side may drop a layer while it is being zoomed. The next update must notice that
    // the picture is gone and finish without it.
    z.D.Player->ClearLayer(1);
    z.D.Frame();
    EXPECT_NE(z.D.Player->Mode, TScnPlay::ModeTransition);
    EXPECT_EQ(z.D.Back(12, 8), (Pixel{90, 90, 90, 0}));
}

TEST(ScnTransitionsTest, AZoomWithNoPictureShowsAtOnce) {
    StageDriver d;
    d.Play(u8"file start\ntransition 23\ncountdown 9\nend\n");
    d.Frame();
    EXPECT_EQ(d.Player->Mode, TScnPlay::ModeRun);
}

// The zoomed layer is kept out of the scene beneath it while it moves, so showing at once has to
// add it. Its picture has no stored offset here, which puts it at (8, 4) itself.
TEST(ScnTransitionsTest, TheInstantFlagShowsTheZoomLayerToo) {
    StageDriver d;
    d.AddFlat("BG", "A", 64, 48, Pixel{90, 90, 90, 0});
    d.AddFlat("BG", "B", 8, 8, Pixel{0, 180, 0, 0});
    d.Play(u8"file start\ninstant on\npicture 0 0 0 \"BG\\A\"\npicture 1 8 4 \"BG\\B\"\ntransition 23\nend\n");
    d.Frame();
    EXPECT_EQ(d.Player->Mode, TScnPlay::ModeRun);
    EXPECT_EQ(d.Shown(8, 4), (Pixel{0, 180, 0, 0}));
}

TEST(ScnTransitionsTest, TheTransitionHidesTheWindowAndReportsIt) {
    StageDriver d;
    d.Play(u8"file start\ntransition 1\ncountdown 9\nend\n");
    // The window state is set between Play and the first frame, so that the transition record
    // finds a window that is up.
    d.Player->State.WindowCount = 1;
    d.Player->State.Windows[0].Flags = tagWINDOWREC::FlagUp | tagWINDOWREC::FlagPageEnded;
    d.Player->State.Windows[0].FaceName[0] = 'f';
    d.Frame();
    // The next framed page draws its frame again; the face stays.
    EXPECT_EQ(d.Player->State.Windows[0].Flags, tagWINDOWREC::FlagPageEnded);
    EXPECT_EQ(d.Player->State.Windows[0].FaceName[0], 'f');
    FlatScenes s(1);
    EXPECT_EQ(s.D.Player->WindowShown, 0);
    const auto log = s.D.Take();
    EXPECT_NE(std::find(log.begin(), log.end(), "shown 0"), log.end());
}

} // namespace
