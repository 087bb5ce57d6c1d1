/*
 * Checks how clips play into the player's "Bg" picture, how sliders, pattern buttons and animation
 * buttons react to the pointer, and finally one scene that joins them with text and the backlog.
 * The clock moves on 33 ms with each update, so a test counts updates to find when a frame
 * changes. Most clip scripts set register 1 right after the clip, which shows whether the script
 * has gone on. Pictures for the later tests come from a small bundle that has to be loaded before
 * the script starts.
 */
#include "scenario/ScnPlay.h"

#include "graphics/Bal.h"
#include "graphics/DibBox.h"
#include "graphics/Soanm.h"
#include "graphics/TextLayout.h"
#include "scenario/ScnButton.h"
#include "tests/fixtures/BalWriter.h"
#include "tests/fixtures/ClipWriter.h"
#include "platform/Files.h"
#include "tests/scenario/ButtonPanels.h"
#include "tests/scenario/ScnDriver.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using testsupport::ScnDriver;

int Reg(const ScnDriver& d, int n) { return d.Player->Registers[static_cast<std::size_t>(n)]; }

// The colour frame k of SimpleClip shows, as the screen's bytes.
std::array<std::uint8_t, 3> FrameColour(int k) {
    // Gives {3, 2, 1} for frame 0, {6, 4, 2} for frame 1 and {9, 6, 3} for frame 2. None is black,
    // so a "Bg" that was never drawn on cannot pass for a frame.
    const int i = k + 1;
    return {static_cast<std::uint8_t>(3 * i), static_cast<std::uint8_t>(2 * i), static_cast<std::uint8_t>(i)};
}

std::array<std::uint8_t, 3> BgAt(const ScnDriver& d, int x, int y) {
    const std::uint8_t* p = d.Player->Bg->GetRow(y) + x * 3;
    return {p[0], p[1], p[2]};
}

// Puts the clip into an archive and starts a script that plays it, without running an update.
// Register 1 stays 0 while the clip holds up the script and becomes 1 once it goes on.
void Begin(ScnDriver& d, const std::vector<std::uint8_t>& clip, const std::string& how = "once") {
    fixtures::ArcgWriter data;
    data.Add("Data", "op.anm", clip);
    d.UseData(data);
    d.UseScenario("file start\nclip " + how + " Data\\op.anm\nreg 1 = 1\nwaitchoice\n", false);
    d.Start("start");
}

// The duration stored with a frame tells how long the frame before it stays. Here frame 0 is held
// for the 3 of frame 1: after two further updates, 66 ms, the clip still runs, and the third, at
// 99 ms, ends it.
TEST(ScnClipsTest, TwoFramesWithoutLoopShowFrameZeroForTheDurationOfFrameOne) {
    ScnDriver d;
    Begin(d, fixtures::WriteClip(fixtures::SimpleClip(6, 4, {0, 3})));
    d.Frame();
    EXPECT_EQ(d.Player->Mode, TScnPlay::ModeClip);
    EXPECT_EQ(BgAt(d, 0, 0), FrameColour(0));
    EXPECT_EQ(BgAt(d, 5, 3), FrameColour(0));
    // Beyond the frame "Bg" is untouched.
    EXPECT_EQ(BgAt(d, 6, 0), (std::array<std::uint8_t, 3>{0, 0, 0}));
    d.Frames(2);
    EXPECT_EQ(d.Player->Mode, TScnPlay::ModeClip);
    EXPECT_EQ(Reg(d, 1), 0);
    d.Frame();  // 99 ms: the clip ends, frame 1 never shown
    EXPECT_EQ(d.Player->Mode, TScnPlay::ModeRun);
    // The update that ends the clip only returns to the run mode; the script's next record runs in
    // the one after it.
    d.Frame();
    EXPECT_EQ(Reg(d, 1), 1);
    EXPECT_EQ(BgAt(d, 0, 0), FrameColour(0));
}

TEST(ScnClipsTest, ALoopShowsFrameZeroOnceAndThenTheRestUntilARightClick) {
    ScnDriver d;
    Begin(d, fixtures::WriteClip(fixtures::SimpleClip(6, 4, {1, 1, 1})), "loop");
    d.Frame();
    std::vector<int> shown;
    const auto which = [&] {
        for (int k = 0; k < 3; ++k)
            if (BgAt(d, 2, 2) == FrameColour(k)) return k;
        return -1;
    };
    shown.push_back(which());
    for (int i = 0; i < 6; ++i) {
        d.Frame();
        shown.push_back(which());
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 1, 2, 1, 2}));
    // Button 1 is the right one. The click ends the loop, the script goes on, the frame on show
    // stays in "Bg" and the clip's data is released.
    d.Click(1);
    d.Frame();
    EXPECT_EQ(Reg(d, 1), 1);
    EXPECT_EQ(which(), 2);
    EXPECT_TRUE(d.Player->ClipBuffer.empty());
}

// Frame 0 stays for the 2 of frame 1, which covers the first two updates. Frame 1 appears in the
// third and has the 0 of frame 2, so it lasts a single update. Frame 2 then stays for the 5 of
// frame 3.
TEST(ScnClipsTest, ADurationOfZeroShowsTheNextFrameAtTheNextUpdate) {
    ScnDriver d;
    Begin(d, fixtures::WriteClip(fixtures::SimpleClip(6, 4, {0, 2, 0, 5})));
    d.Frames(2);
    EXPECT_EQ(BgAt(d, 0, 0), FrameColour(0));
    d.Frame();
    EXPECT_EQ(BgAt(d, 0, 0), FrameColour(1));
    d.Frame();
    EXPECT_EQ(BgAt(d, 0, 0), FrameColour(2));
    d.Frame();
    EXPECT_EQ(BgAt(d, 0, 0), FrameColour(2));
}

TEST(ScnClipsTest, TheFrameTimerSurvivesTheClockWrapping) {
    ScnDriver d;
    // 41 ms before the 32-bit clock comes round to zero: one step of 33 ms stays below that point,
    // the second passes it. Frame 1 must still appear in the third update.
    d.Clock.Set(0xFFFFFFFFu - 40);
    Begin(d, fixtures::WriteClip(fixtures::SimpleClip(6, 4, {0, 2, 9})));
    d.Frame();
    EXPECT_EQ(BgAt(d, 0, 0), FrameColour(0));
    d.Frame();  // the clock wraps here: 33 ms have gone, not four billion
    EXPECT_EQ(BgAt(d, 0, 0), FrameColour(0));
    d.Frame();
    EXPECT_EQ(BgAt(d, 0, 0), FrameColour(1));
}

// Damaged headers and frames: a clip that cannot be shown does not start, one
// whose later frame cannot be had ends where it is.
TEST(ScnClipsTest, DamagedClips) {
    // Overwrites four bytes at any offset; the caller has to keep at + 4 within the buffer.
    const auto put32 = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
        std::memcpy(b.data() + at, &v, 4);
    };
    // The cases reach into the frame table by 16-byte entries: table + 16 is the start of entry 1,
    // and table + 32 + 4 is the second field of entry 2.
    const std::size_t table = fixtures::ClipFrameTableAt;
    struct Case {
        const char* What;
        std::function<void(std::vector<std::uint8_t>&)> Damage;
        bool Starts;
        int LastFrame;  // the frame "Bg" keeps, -1 for none
    } cases[] = {
        {"no frames", [&](auto& b) { put32(b, 8, 0); }, false, -1},
        {"257 frames", [&](auto& b) { put32(b, 8, 257); }, false, -1},
        {"wider than the screen", [&](auto& b) { put32(b, 68, 65); }, false, -1},
        {"no height", [&](auto& b) { put32(b, 72, 0); }, false, -1},
        {"frame 0 past the entry", [&](auto& b) { put32(b, table, static_cast<std::uint32_t>(b.size())); }, false, -1},
        {"frame 0 larger than a frame", [&](auto& b) { put32(b, table + 4, 0x7FFFFFFF); }, false, -1},
        {"a short header", [&](auto& b) { b.resize(2000); }, false, -1},
        {"frame 0 does not decode", [](auto& b) { b[5228] = 'X'; }, false, -1},
        {"frame 2 does not decode", [&](auto& b) { put32(b, table + 32 + 4, 3); }, true, 1},
        {"one frame, table garbage after it", [&](auto& b) { put32(b, 8, 1); put32(b, table + 16, 0xFFFFFFF0u); }, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ScnDriver d;
        // Durations of zero change the frame at every update, so the four further updates below
        // are enough to reach the end of the clip.
        std::vector<std::uint8_t> clip = fixtures::WriteClip(fixtures::SimpleClip(6, 4, {0, 0, 0}));
        c.Damage(clip);
        Begin(d, clip);
        d.Frame();
        // A refused clip does not hold up the script: register 1 is set in the same update and
        // "Bg" stays black.
        if (!c.Starts) {
            EXPECT_EQ(Reg(d, 1), 1);
            EXPECT_EQ(BgAt(d, 0, 0), (std::array<std::uint8_t, 3>{0, 0, 0}));
            continue;
        }
        d.Frames(4);
        EXPECT_EQ(Reg(d, 1), 1);
        // "Bg" keeps the last frame that could be had: frame 1 when frame 2 is damaged, frame 0
        // when the header counts one frame and the entries after it do not matter.
        EXPECT_EQ(BgAt(d, 0, 0), FrameColour(c.LastFrame));
    }
}

TEST(ScnClipsTest, AMissingClipShowsTheMessageAndDoesNotStart) {
    ScnDriver d;
    fixtures::ArcgWriter data;
    // The archive is there but holds another entry, so it is the clip that is not found. One
    // message appears and the script goes on.
    data.Add("Data", "other", std::string("x"));
    d.UseData(data);
    d.UseScenario("file start\nclip once Data\\op.anm\nreg 1 = 1\nwaitchoice\n", false);
    d.Start("start");
    d.Frame();
    EXPECT_EQ(Reg(d, 1), 1);
    EXPECT_EQ(d.Messages.Boxes.size(), 1u);
}

TEST(ScnClipsTest, ASliderWithoutItsBundleMakesNoButton) {
    ScnDriver d;
    d.UseScenario("file start\nslider 7 knobs.bar done \"vol\"\nwaitchoice\n", false);
    d.Start("start");
    d.Frame();
    EXPECT_TRUE(d.Player->Buttons.empty());
}

} // namespace

namespace {

// Bundle "knobs": patterns "bar0" to "bar2", each three 8 x 8 items side by
// side at x 0, 10 and 20; the slider's pattern k is the knob at value k.
TBal* LoadKnobs(ScnDriver& d) {
    fixtures::BalBundle b;
    for (int k = 0; k < 3; ++k) {
        fixtures::BalPattern p;
        p.Name = "bar" + std::to_string(k);
        for (int i = 0; i < 3; ++i) p.Items.push_back({static_cast<std::int16_t>(i), static_cast<std::int16_t>(10 * i), 0});
        b.Patterns.push_back(p);
    }
    for (int i = 0; i < 3; ++i) {
        fixtures::BalImage img;
        img.Bmp = fixtures::MakeBankImage8(8, 8, std::vector<std::uint8_t>(64, 1), {0, 0x00FF8040u});
        img.Flags = fixtures::BalImage{}.Flags;
        b.Images.push_back(img);
    }
    // Animations 0 to 2 each show one of the patterns and stay on it.
    for (int a = 0; a < 3; ++a) {
        fixtures::BalAnimation anim;
        anim.Name = "anim" + std::to_string(a);
        fixtures::BalOp show;
        show.Kind = 2;
        show.Arg = static_cast<std::uint16_t>(a);
        show.Frames = 1;
        fixtures::BalOp stop;
        stop.Kind = 4;
        anim.Ops = {show, stop};
        b.Animations.push_back(anim);
    }
    const std::string path = d.Dir / "knobs.bal";
    const std::vector<std::uint8_t> bytes = fixtures::WriteBal(b);
    EXPECT_TRUE(platform::WriteFileAtomic(path, bytes));
    // The name given here is the one scripts use: "pattern knobs" and "anim knobs" mean the
    // bundle, "knobs.bar0" a pattern in it.
    TBal* bal = d.Box.LoadBal(platform::FileOpenRead(path), "knobs");
    EXPECT_GT(bal->AnimationCount, 0);
    return bal;
}

void StartWithKnobs(ScnDriver& d, const std::string& source) {
    // Loaded before the start, because the script's buttons look the bundle up in the first
    // update.
    LoadKnobs(d);
    d.UseScenario(source, false);
    d.Start("start");
    d.Frame();
}

// A slider uses its hit rectangle for numbers: Left is the value and Right the item under the
// pointer, -1 for none. At x = 12 the pointer is on item 1, which covers 10 to 17, so both become
// 1 and so does register 7. Leaving the pictures resets Right but not the register.
TEST(ScnClipsTest, ASliderStoresTheHoveredItemWheneverItChanges) {
    ScnDriver d;
    StartWithKnobs(d, "file start\nslider 7 knobs.bar0 done \"vol\"\nslider 5000 knobs.bar0 done \"far\"\nwaitchoice\n");
    TScnPlay& p = *d.Player;
    ASSERT_EQ(p.Buttons.size(), 2u);
    const tagSBUTTON& s = *p.Buttons[0];
    EXPECT_EQ(s.Kind, tagSBUTTON::KindSlider);
    EXPECT_EQ(s.HitRect.Left, 0);
    EXPECT_EQ(s.HitRect.Right, -1);
    // Sliders write no saved record.
    EXPECT_EQ(p.State.ButtonCount, 0);

    p.Hover(12, 3);
    EXPECT_EQ(Reg(d, 7), 1);
    EXPECT_EQ(s.HitRect.Left, 1);
    EXPECT_EQ(s.HitRect.Right, 1);
    EXPECT_EQ(p.FocusedButton(), &s);
    // The same item again writes nothing.
    p.Registers[7] = 99;
    p.Hover(13, 4);
    EXPECT_EQ(Reg(d, 7), 99);
    p.Hover(22, 3);
    EXPECT_EQ(Reg(d, 7), 2);
    p.Hover(50, 40);
    EXPECT_EQ(s.HitRect.Right, -1);
    EXPECT_EQ(Reg(d, 7), 2);
}

TEST(ScnClipsTest, APatternButtonIsHitOnItsPictures) {
    ScnDriver d;
    StartWithKnobs(d, "file start\nbutton 4 30 \"p\" go pattern knobs\nwaitchoice\nlabel go\nreg 1 = 1\nwaitchoice\n");
    TScnPlay& p = *d.Player;
    ASSERT_EQ(p.Buttons.size(), 1u);
    EXPECT_EQ(p.Buttons[0]->Kind, tagSBUTTON::KindPattern);
    EXPECT_EQ(p.State.Buttons[0].Kind, 1);
    // Placed at x 4, the 8-pixel items cover 4 to 11, 14 to 21 and 24 to 31. So 12 falls into a
    // gap and 25 hits the third item.
    p.Hover(12, 31);
    EXPECT_EQ(p.FocusedButton(), nullptr);  // between the items
    p.Hover(25, 31);
    EXPECT_EQ(p.FocusedButton(), p.Buttons[0].get());
    d.Click(0, 25, 31);
    d.Frame();
    EXPECT_EQ(Reg(d, 1), 1);
    EXPECT_TRUE(p.Buttons.empty());
}

// The bundle's animations stand for the button's states: 1 plays under the pointer, 2 once the
// button is chosen. The dot target keeps the button and the wait, but the chosen button takes no
// focus again, so with nothing left to choose a click ends the wait.
TEST(ScnClipsTest, AnAnimationButtonChosenWithADotTargetCanNoLongerBeChosen) {
    ScnDriver d;
    StartWithKnobs(d, "file start\nbutton 4 30 \"a\" .keep anim knobs\nwaitchoice\nreg 1 = 1\nwaitchoice\n");
    TScnPlay& p = *d.Player;
    ASSERT_EQ(p.Buttons.size(), 1u);
    EXPECT_EQ(p.Buttons[0]->Kind, tagSBUTTON::KindAnim);
    d.Frame();
    p.MouseMove(0, 6, 32);
    d.Frame();
    ASSERT_EQ(p.FocusedButton(), p.Buttons[0].get());
    EXPECT_EQ(p.Buttons[0]->Player->AnimIndex, 1);
    d.Click(0, 6, 32);
    d.Frame();
    EXPECT_EQ(p.SelectAnimButton, p.Buttons[0].get());
    EXPECT_EQ(p.Buttons[0]->Player->AnimIndex, 2);
    EXPECT_EQ(p.Mode, TScnPlay::ModeChoice);
    // Nothing can be chosen any more: the next click goes on.
    p.MouseMove(0, 6, 33);
    d.Frame();
    EXPECT_EQ(p.FocusedButton(), nullptr);
    d.Click(0, 6, 33);
    d.Frame();
    EXPECT_EQ(Reg(d, 1), 1);
}

// A whole scene: two lines of text, a look at the backlog, a clip, then a
// panel, a pattern button and a slider offered together, with a link word
// on the page; the reader clicks, turns the wheel and uses the keys.
TEST(ScnChoiceSceneTest, TextBacklogClipAndChoicesOfEveryKindDrivenByTheReader) {
    ScnDriver d(200, 160);
    TScnPlay& p = *d.Player;
    LoadKnobs(d);
    // A window to type into (no glyphs: nothing is drawn).
    d.Box.NewLayout();
    const testsupport::Panels panels(d.Box);
    fixtures::ArcgWriter data;
    data.Add("Data", "op.anm", fixtures::WriteClip(fixtures::SimpleClip(6, 4, {0, 2})));
    d.UseData(data);
    d.UseScenario(fixtures::Utf8(u8R"(file start
text "一行目/c"
text "二行目/c"
pageend
clip once Data\op.anm
button place 0 0 0 40
button 0 0 "一" A layout 選択パネル
button 4 120 "p" B pattern knobs
slider 7 knobs.bar0 done "vol"
waitchoice
label A
reg 1 = 1
end
label B
reg 2 = 2
end
)"), false);
    p.Hooks.ReturnToOwner.Clear();
    d.Start("start");
    const auto waiting = [&] { return p.Mode == TScnPlay::ModeLineWait; };
    ASSERT_TRUE(d.RunUntil(waiting, 40, "the first line"));

    // A link word on the page lights up and reports its click without advancing.
    p.LinkWords.push_back(std::make_unique<LINKWORDS>(LINKWORDS{"word", {100, 100, 140, 116}}));
    p.MouseMove(0, 120, 110);
    d.Frame();
    EXPECT_TRUE(p.LinkHovered());
    d.Take();
    d.Click(0, 120, 110);
    d.Frame();
    EXPECT_EQ(d.Take(), (std::vector<std::string>{"link word"}));
    EXPECT_EQ(p.Mode, TScnPlay::ModeLineWait);
    // The pointer leaves the word first, so that the next click turns to the text instead of
    // reporting the link.
    p.MouseMove(0, 190, 150);
    d.Frame();

    d.Click();
    d.Frame();
    ASSERT_TRUE(d.RunUntil(waiting, 40, "the second line"));
    ASSERT_EQ(p.BacklogCount, 2);
    p.ToggleHistory();
    EXPECT_EQ(p.BacklogOpen, 1);
    p.HistoryScrollUp();
    // Enter does not close the backlog and does not advance the text behind it; the right click
    // below closes it.
    d.Key(0x0D);
    d.Frame();
    EXPECT_EQ(p.BacklogOpen, 1);
    d.Click(1);
    d.Frame();
    EXPECT_EQ(p.BacklogOpen, 0);

    // The wheel toward the reader goes on like a click: the page ends and
    // the clip plays.
    p.HistoryScrollDown();
    d.Frame();
    EXPECT_EQ(p.Mode, TScnPlay::ModeClip);
    EXPECT_EQ(BgAt(d, 0, 0), FrameColour(0));
    // Two updates use up the 2 that frame 0 is held for and end the clip; the third runs the
    // button records up to the wait.
    d.Frames(3);
    ASSERT_EQ(p.Mode, TScnPlay::ModeChoice);
    ASSERT_EQ(p.Buttons.size(), 3u);

    // The slider follows the pointer into its register.
    p.MouseMove(0, 22, 3);
    d.Frame();
    EXPECT_EQ(Reg(d, 7), 2);
    // Keys: the panel, then the pattern button; Enter chooses it.
    d.Key(0x28);
    EXPECT_EQ(p.FocusedButton(), p.Buttons[0].get());
    d.Key(0x28);
    EXPECT_EQ(p.FocusedButton(), p.Buttons[1].get());
    d.Key(0x0D);
    d.RunToEnd();
    // Only label B writes register 2, so Enter chose the pattern button and not the panel.
    EXPECT_EQ(Reg(d, 2), 2);
    EXPECT_EQ(Reg(d, 1), 0);
}

} // namespace
