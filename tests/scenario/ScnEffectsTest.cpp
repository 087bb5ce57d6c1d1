/*
 * Plays short scripts of picture, effect, pan and window fade records and compares the screen with
 * pictures worked out beside it. EffectScene builds a patterned scene and stops on the update that
 * reads the first effect record, so the test's own first frame shows the first step. The other
 * tests drive StageDriver directly, because they use other pictures or set levels, windows or
 * screen contents between updates.
 */
#include "scenario/ScnPlay.h"

#include "graphics/DibBox.h"
#include "graphics/DibUnit.h"
#include "graphics/Stretch.h"
#include "tests/scenario/StageDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using fixtures::Pixel;
using testsupport::StageDriver;

// A patterned scene on screen (and in "Bg" and "Work"), then the lines.
struct EffectScene {
    explicit EffectScene(const std::string& lines, int w = 64, int h = 48) : D(w, h) {
        D.Pictures.Add("BG", "A", fixtures::WriteBM(fixtures::MakeTestPicture(w, h, 24, 7)));
        D.Play(std::u8string(u8"file start\npicture 0 0 0 \"BG\\A\"\ntransition 0\n") +
               reinterpret_cast<const char8_t*>(lines.c_str()) + u8"\ncountdown 100\nend\n");
        D.Frame();
        // Bg is cloned before the next frame, which reads the first effect record, so Scene stays
        // the picture no effect has touched. The countdown 100 keeps the script alive while a test
        // looks.
        Scene = D.Player->Bg->Clone();
        D.Frame();
    }
    bool BackIs(const TDIBUnit& u) const {
        for (int y = 0; y < u.Height; ++y)
            for (int x = 0; x < u.Width; ++x)
                if (D.Back(x, y) != fixtures::GetPixel(u, x, y)) return false;
        return true;
    }
    bool ShownIs(const TDIBUnit& u) const {
        for (int y = 0; y < u.Height; ++y)
            for (int x = 0; x < u.Width; ++x)
                if (D.Shown(x, y) != fixtures::GetPixel(u, x, y)) return false;
        return true;
    }
    StageDriver D;
    std::unique_ptr<TDIBUnit> Scene;
};

TEST(ScnEffectsTest, TheShakeShowsSixStretchedFramesThenRestores) {
    EffectScene s("effect 0");
    TScnPlay& p = *s.D.Player;
    ASSERT_EQ(p.Mode, TScnPlay::ModeEffect);
    // Each pair shifts a 48 by 32 source rectangle away from (8, 8) before it is stretched over
    // the full 64 by 48. The pair {-2, -8} reads from (6, 0), and {0, 8} from (8, 16), ending at
    // row 48, exactly the lower edge, so the source stays within the picture.
    const int offsets[6][2] = {{-2, -8}, {0, 8}, {2, -4}, {0, 4}, {-2, -2}, {0, 2}};
    for (const auto& o : offsets) {
        s.D.Frame();
        auto expected = s.Scene->Clone();
        StretchUnit(expected.get(), 0, 0, 64, 48, s.Scene.get(), 8 + o[0], 8 + o[1], 48, 32);
        EXPECT_TRUE(s.BackIs(*expected));
        EXPECT_TRUE(s.ShownIs(*expected));
        EXPECT_EQ(s.D.Window.Presents.back(), (platform::HeadlessMainWindow::Drawn{0, 0, 64, 48}));
        EXPECT_EQ(p.Mode, TScnPlay::ModeEffect);
    }
    s.D.Frame();
    EXPECT_NE(p.Mode, TScnPlay::ModeEffect);
    EXPECT_TRUE(s.ShownIs(*s.Scene));
}

TEST(ScnEffectsTest, InvertingTwiceGivesThePictureBack) {
    {
        EffectScene s("effect 1");
        s.D.Frame();
        auto inverted = s.Scene->Clone();
        s.D.Box.Invert(inverted.get());
        EXPECT_TRUE(s.ShownIs(*inverted));
        EXPECT_TRUE(s.BackIs(*inverted));
    }
    EffectScene s("effect 1\neffect 1");
    s.D.Frames(3);
    EXPECT_TRUE(s.ShownIs(*s.Scene));
}

TEST(ScnEffectsTest, AFlashStaysUntilARefreshBringsThePictureBack) {
    EffectScene s("effect 3\ncountdown 2\neffect 2");
    s.D.Frame();
    EXPECT_EQ(s.D.Shown(10, 10), (Pixel{255, 255, 255, 0}));
    s.D.Frames(2);
    EXPECT_EQ(s.D.Shown(10, 10), (Pixel{255, 255, 255, 0}));
    s.D.Frames(3);
    EXPECT_TRUE(s.ShownIs(*s.Scene));
    // Pixel lists blue, green, red, so type 4 fills with red and type 5 with blue. (63, 47) is the
    // last pixel of 64 by 48, so the fill must reach the far corner.
    for (const auto& [type, colour] : {std::pair{4, Pixel{0, 0, 255, 0}}, std::pair{5, Pixel{255, 0, 0, 0}}}) {
        EffectScene f("effect " + std::to_string(type));
        f.D.Frame();
        EXPECT_EQ(f.D.Shown(63, 47), colour);
    }
}

TEST(ScnEffectsTest, TheMosaicPulseRunsThirtyFramesOfGrowingThenShrinkingBlocks) {
    EffectScene s("effect 6");
    TScnPlay& p = *s.D.Player;
    auto work = p.Work->Clone();
    std::vector<int> sizes;
    // Sizes go from 1 to 16 and back from 15 to 2, which is 16 + 14 = 30 updates. Size 1 means an
    // unchanged scene, so Mosaic is skipped below 2. The 31st update leaves the mode.
    for (int i = 1; i <= 16; ++i) sizes.push_back(i);
    for (int i = 15; i >= 2; --i) sizes.push_back(i);
    ASSERT_EQ(sizes.size(), 30u);
    for (int size : sizes) {
        s.D.Frame();
        auto expected = s.Scene->Clone();
        if (size >= 2) s.D.Box.Mosaic(expected.get(), s.Scene.get(), size);
        ASSERT_TRUE(s.ShownIs(*expected)) << size;
        ASSERT_EQ(p.Mode, TScnPlay::ModeEffect);
    }
    s.D.Frame();
    EXPECT_NE(p.Mode, TScnPlay::ModeEffect);
    EXPECT_TRUE(s.ShownIs(*s.Scene));
    // "Work" kept the scene the menus restore from.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(fixtures::GetPixel(*p.Work, x, y), fixtures::GetPixel(*work, x, y));
}

TEST(ScnEffectsTest, AnUnknownEffectEndsAtOnce) {
    EffectScene s("effect 9");
    s.D.Frame();
    // The countdown behind the effect is still unread, otherwise the mode would be ModeCountdown.
    EXPECT_EQ(s.D.Player->Mode, TScnPlay::ModeRun);
}

TEST(ScnEffectsTest, AnEffectHidesTheWindowRecordsButKeepsTheirFaces) {
    StageDriver d;
    d.Play(u8"file start\neffect 2\nend\n");
    // The record is filled in after Play but before the frame that reads the effect, so the effect
    // meets a window that is up.
    d.Player->State.WindowCount = 1;
    d.Player->State.Windows[0].Flags = tagWINDOWREC::FlagUp;
    d.Player->State.Windows[0].FaceName[0] = 'f';
    d.Frame();
    EXPECT_EQ(d.Player->State.Windows[0].Flags & tagWINDOWREC::FlagUp, 0);
    EXPECT_EQ(d.Player->State.Windows[0].FaceName[0], 'f');
}

TEST(ScnEffectsTest, ThePanStepsLayerZeroToItsTarget) {
    StageDriver d;
    d.AddFlat("BG", "A", 32, 48, Pixel{0, 200, 0, 0});
    d.Play(u8"file start\npicture 0 0 0 \"BG\\A\"\ntransition 0\npan 12 0 5 0\ncountdown 100\nend\n");
    d.Frames(2);
    TScnPlay& p = *d.Player;
    ASSERT_EQ(p.Mode, TScnPlay::ModePan);
    // The command's own update takes the first step.
    EXPECT_EQ(p.State.Layers[0].X, 5);
    // From 5 the steps give 10, then 15 held at the target 12; a third update ends the pan without
    // moving, hence the second 12. The limit of 10 entries stops the loop if the mode never
    // changes.
    std::vector<int> xs;
    while (p.Mode == TScnPlay::ModePan && xs.size() < 10) {
        d.Frame();
        xs.push_back(p.State.Layers[0].X);
    }
    EXPECT_EQ(xs, (std::vector<int>{10, 12, 12}));
    // At X 12 the 32 pixel wide picture covers columns 12 to 43, the two ends checked here.
    EXPECT_EQ(d.Shown(43, 5), (Pixel{0, 200, 0, 0}));
    EXPECT_EQ(d.Shown(12, 5), (Pixel{0, 200, 0, 0}));
}

TEST(ScnEffectsTest, APanWithBothStepsZeroCopiesTheScreenIntoBgAndWork) {
    StageDriver d;
    d.Play(u8"file start\npan 0 0 0 0\ncountdown 100\nend\n");
    // The screen is coloured after Play and before the pan record is read. Fill takes red, green,
    // blue while Pixel starts with blue, so 1, 2, 3 reads back as {3, 2, 1, 0}.
    d.Box.Fill(nullptr, 1, 2, 3);
    d.Frame();
    EXPECT_EQ(fixtures::GetPixel(*d.Player->Bg, 5, 5), (Pixel{3, 2, 1, 0}));
    EXPECT_EQ(fixtures::GetPixel(*d.Player->Work, 5, 5), (Pixel{3, 2, 1, 0}));
    EXPECT_NE(d.Player->Mode, TScnPlay::ModePan);
}

// Before is the record played ahead of the fade. Updates counts those spent in ModeTransition, the
// fade record's own included; 0 means the window is shown at once.
struct FadeCase {
    const char* Before;
    int Level;
    int Updates;
};

TEST(ScnEffectsTest, TheWindowFadeEndsShownAtEveryLevel) {
    const FadeCase cases[] = {
        {"transition 1", 0, 31}, {"transition 1", 1, 3}, {"transition 1", 2, 0},
        // Type 0 and the shake have no step of their own: the plain fade.
        {"transition 0", 0, 31}, {"effect 0", 0, 31},
    };
    for (const FadeCase& c : cases) {
        StageDriver d;
        d.AddFlat("BG", "A", 64, 48, Pixel{0, 0, 200, 0});
        d.AddFlat("BG", "B", 64, 48, Pixel{200, 0, 0, 0});
        d.Player->SetEffectLevel(c.Level);
        d.Play(std::u8string(u8"file start\npicture 0 0 0 \"BG\\A\"\n") +
               reinterpret_cast<const char8_t*>(c.Before) + u8"\ncountdown 2\nshowwindowfade\ncountdown 100\nend\n");
        TScnPlay& p = *d.Player;
        ASSERT_TRUE(d.RunUntil([&] { return p.WindowFade || p.WindowShown; }, 100, "the window fade"));
        // The record's own update runs the first step.
        int blended = p.Mode == TScnPlay::ModeTransition ? 1 : 0;
        // The update that leaves the mode is not counted: 31 is the first step plus 30 frames.
        while (p.Mode == TScnPlay::ModeTransition && blended < 100) {
            d.Frame();
            if (p.Mode == TScnPlay::ModeTransition) ++blended;
        }
        EXPECT_EQ(blended, c.Updates) << c.Before << " level " << c.Level;
        EXPECT_EQ(d.Player->WindowShown, 1) << c.Before << " level " << c.Level;
        EXPECT_EQ(d.Player->FrameOnScreen, 1);
    }
}

} // namespace

namespace {

TEST(ScnEffectsTest, TheWindowFadeBlendsOnACheckerboard) {
    StageDriver d;
    d.AddFlat("BG", "A", 64, 48, Pixel{10, 20, 200, 0});
    d.Play(u8"file start\npicture 0 0 0 \"BG\\A\"\ntransition 0\ncountdown 1\nshowwindowfade\ncountdown 100\nend\n");
    // This update puts the picture on screen, so the fill that follows changes "Work" and leaves
    // the old colour to blend from.
    d.Frame();
    TScnPlay& p = *d.Player;
    // "Work" holds a scene the screen does not show yet.
    d.Box.Fill(p.Work, 0, 250, 40);
    const Pixel old{10, 20, 200, 0}, next{40, 250, 0, 0};
    ASSERT_TRUE(d.RunUntil([&] { return p.Mode == TScnPlay::ModeTransition; }, 5, "the window fade"));
    // Row o serves the new colour and row 255 - o the old one, here 8 and 247. On the first step
    // only cells with an even x + y are mixed: (0, 0) is, (1, 0) still shows the old colour.
    const auto blend = [&](int o, std::uint8_t s, std::uint8_t t) {
        return static_cast<std::uint8_t>(d.Box.BlendTable[o][s] + d.Box.BlendTable[255 - o][t]);
    };
    const Pixel mixed{blend(8, next.B, old.B), blend(8, next.G, old.G), blend(8, next.R, old.R), 0};
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(d.Back(x, y), (x + y) % 2 == 0 ? mixed : old) << x << "," << y;
}

} // namespace

namespace {

TEST(ScnEffectsTest, AWindowFadeAfterAnInstantSecondValueTypeStillEnds) {
    for (int type : {22, 29, 41}) {
        StageDriver d;
        d.AddFlat("BG", "A", 64, 48, Pixel{10, 20, 200, 0});
        d.Player->SetEffectLevel(2);
        d.Play(u8"file start\npicture 0 0 0 \"BG\\A\"\ntransition " +
               std::u8string(reinterpret_cast<const char8_t*>(std::to_string(type).c_str())) +
               u8"\ncountdown 1\nshowwindowfade\ncountdown 100\nend\n");
        // The transition runs at level 2 here; going back to level 0 before the window record is
        // read makes the fade run in steps.
        d.Frame();
        d.Player->SetEffectLevel(0);
        // The countdown before the fade has the same mode, so WindowShown tells the second one
        // apart.
        EXPECT_TRUE(d.RunUntil([&] { return d.Player->Mode == TScnPlay::ModeCountdown && d.Player->WindowShown; },
                               64 + 48 + 300, "the end of the window fade"))
            << type;
    }
}

} // namespace
