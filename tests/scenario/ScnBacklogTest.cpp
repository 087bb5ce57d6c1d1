/*
 * Drives the backlog of a real player: lines go in through AddHistory and AddHistoryName, the view
 * is opened, scrolled, hovered and clicked, and the results are read from the player's fields, the
 * back buffer and the driver's logs. The fixture first brings a small script to a waiting choice,
 * so that the tests act on a running game. The last test goes the other way and lets a script's
 * own voice, speaker and text records fill the backlog.
 */
#include "scenario/ScnPlay.h"

#include "graphics/DibBox.h"
#include "tests/fixtures/ScenarioAssembler.h"
#include "tests/scenario/ScnDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using testsupport::ScnDriver;
using Lines = std::vector<std::string>;

constexpr std::uint16_t VkEnter = 0x0D;

// Looks for the whole line, not a part of it.
bool Logged(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Stops at the first 0, so a voice record stored behind a name does not show up here.
std::string Entry(const TScnPlay& p, int i) { return reinterpret_cast<const char*>(p.GetHistory(i)); }

// The bytes come in the order blue, green, red, so {255, 0, 0} below is blue and {255, 255, 0} is
// cyan.
std::array<std::uint8_t, 3> PixelAt(const TDIBUnit* u, int x, int y) {
    const std::uint8_t* px = u->GetRow(y) + x * u->BytesPerPixel;
    return {px[0], px[1], px[2]};
}

// Copies whole rows by stride, padding included. The cast comes first so that the product is
// formed in size_t.
std::vector<std::uint8_t> Pixels(const TDIBUnit* u) {
    return {u->Pixels, u->Pixels + static_cast<std::size_t>(u->Stride) * u->Height};
}

// A voice record of an archive voice: size at 12, offset at 16.
std::array<std::uint8_t, 20> Voice(std::uint32_t size, std::uint32_t offset) {
    // Bytes not set here stay 0, and that matters because the tests compare all 20. The 3 at byte
    // 8 matches the first number of "voice 3 500 1000" in the last test.
    std::array<std::uint8_t, 20> v{};
    v[8] = 3;
    std::memcpy(v.data() + 12, &size, 4);
    std::memcpy(v.data() + 16, &offset, 4);
    return v;
}

struct BacklogFixture : ::testing::Test {
    ScnDriver d{200, 100};
    // Refers into d, so d has to be declared first.
    TScnPlay& p = *d.Player;

    void SetUp() override {
        d.UseScenario("file start\nwaitchoice\nend\n", false);
        d.Start("start");
        d.Frame();
        d.Take();
        // The owner sets this hook only for a call of its own.
        p.Hooks.ReturnToOwner.Clear();
    }
};

TEST_F(BacklogFixture, ThreeHundredLinesKeepTheLast256AndOpenOnTheNewest) {
    for (int i = 0; i < 300; ++i) p.AddHistory("line " + std::to_string(i));
    EXPECT_EQ(p.BacklogCount, 256);
    EXPECT_EQ(Entry(p, 0), "line 44");
    EXPECT_EQ(Entry(p, 255), "line 299");
    EXPECT_EQ(Entry(p, 9999), "line 299");

    p.ToggleHistory();
    EXPECT_EQ(p.BacklogOpen, 1);
    EXPECT_EQ(p.Suspended, 1);
    EXPECT_EQ(p.HistoryMax, 236);
    EXPECT_EQ(p.HistoryValue, 236);
    EXPECT_TRUE(Logged(d.Take(), "shown 0"));

    // Down (toward the reader) stops at the newest page; up goes back.
    for (int i = 0; i < 3; ++i) p.HistoryScrollDown();
    EXPECT_EQ(p.HistoryValue, 236);
    p.HistoryScrollUp();
    EXPECT_EQ(p.HistoryValue, 235);

    // Keys are ignored while the backlog is open.
    const std::int32_t mode = p.Mode;
    d.Key(VkEnter);
    d.Frame();
    EXPECT_EQ(p.Mode, mode);
    EXPECT_EQ(p.BacklogOpen, 1);

    // The click closes the view and lets the player run again; the frame after it gives the player
    // its turn to handle the click.
    d.Click(1);
    d.Frame();
    EXPECT_EQ(p.BacklogOpen, 0);
    EXPECT_EQ(p.Suspended, 0);
    const Lines log = d.Take();
    EXPECT_TRUE(Logged(log, "backlog"));
    EXPECT_TRUE(Logged(log, "shown 1"));
}

// A name line with a voice opens a passage and the "/" entry ends it. The first passage has both
// and gets a frame; the second has no "/" and gets none, which leaves one frame.
TEST_F(BacklogFixture, ASpokenPassageGetsAFrameThatLightsUpAndReplaysItsVoice) {
    const auto voice = Voice(500, 1000);
    p.AddHistoryName("ミナ", voice.data());
    p.AddHistory("a");
    p.AddHistory("b");
    p.AddHistory("/");
    // A passage whose page break is not on the page gets no frame.
    p.AddHistoryName("ミナ", voice.data());
    p.AddHistory("c");
    p.OpenHistory();
    ASSERT_EQ(p.VoiceFrames.size(), 1u);
    const TScnPlay::VoiceFrame& f = p.VoiceFrames[0];
    EXPECT_EQ(f.State, 1);
    EXPECT_EQ(f.Rect, (TRect{8, 2, 668, 64}));
    EXPECT_EQ(std::memcmp(f.Voice.data(), voice.data(), 20), 0);
    TDIBUnit* back = d.Box.BackBuffer.get();
    // x = 8 is the frame's left edge, so this pixel shows the colour of its border.
    EXPECT_EQ(PixelAt(back, 8, 32), (std::array<std::uint8_t, 3>{255, 0, 0}));

    p.RedrawRequest = 0;
    p.MouseMove(0, 20, 30);
    d.Frame();
    EXPECT_EQ(p.HoveredFrame, 0);
    EXPECT_EQ(PixelAt(back, 8, 32), (std::array<std::uint8_t, 3>{255, 255, 0}));
    d.TakeSound();
    p.VoiceArchive = "Pelmira.VPK";
    d.Click(0, 20, 30);
    d.Frame();
    // Voice takes size before offset, while the sound call takes offset before size: 500 and 1000
    // change places here.
    EXPECT_EQ(d.TakeSound(), (Lines{"VL_PlayVoice(\"Pelmira.VPK\", 1000, 500, 100)"}));
    // Off the frame: blue again, and no frame to replay.
    p.MouseMove(0, 5, 80);
    d.Frame();
    EXPECT_EQ(p.HoveredFrame, -1);
    EXPECT_EQ(PixelAt(back, 8, 32), (std::array<std::uint8_t, 3>{255, 0, 0}));
    d.Click(0, 5, 80);
    d.Frame();
    EXPECT_TRUE(d.TakeSound().empty());

    // The highlight raises the redraw request and never takes one back.
    p.RedrawRequest = 0;
    // The result says whether the highlight changed. Entering and leaving the frame both return
    // true; the repeat at the same spot returns false, yet the request stays at 1.
    EXPECT_TRUE(p.HoverVoiceIcons(20, 30));
    EXPECT_EQ(p.RedrawRequest, 1);
    EXPECT_TRUE(p.HoverVoiceIcons(5, 80));
    EXPECT_FALSE(p.HoverVoiceIcons(5, 80));
    EXPECT_EQ(p.RedrawRequest, 1);
}

TEST_F(BacklogFixture, EntriesAreCutBetweenCharactersAndKeepTheirTextCodes) {
    // 35 characters are 70 bytes. An entry has room for 63 and a 0, but the 63rd byte would be
    // half a character, so 31 characters or 62 bytes remain.
    std::string longText;
    for (int i = 0; i < 35; ++i) longText += "あ";
    p.AddHistory(longText);
    p.AddHistory("a/nb[01c");
    p.AddHistoryName(longText, nullptr);
    const auto voice = Voice(7, 9);
    p.AddHistoryName(longText, voice.data());
    const std::uint8_t* e = p.GetHistory(0);
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(e)), 62u);
    EXPECT_EQ(e[63], 0);
    EXPECT_EQ(Entry(p, 1), "a/nb[01c");
    EXPECT_EQ(Entry(p, 2), "%【" + longText.substr(0, 56) + "】");
    const std::uint8_t* named = p.GetHistory(3);
    // With a voice the name is cut shorter, because a 0, a '#' and the 20 bytes must follow it: 3
    // + 36 + 2 = 41 bytes, and 41 + 22 = 63. One more character would make 65 and overrun the 64.
    const std::string name = "%【" + longText.substr(0, 36) + "】";
    EXPECT_EQ(reinterpret_cast<const char*>(named), name);
    ASSERT_EQ(named[name.size() + 1], '#');
    EXPECT_EQ(std::memcmp(named + name.size() + 2, voice.data(), 20), 0);
    EXPECT_LE(name.size() + 2 + 20, 64u);

    // Lines written while a call of the owner runs are not kept.
    p.Hooks.ReturnToOwner = decltype(p.Hooks.ReturnToOwner)::Function(nullptr, [](void*, std::int32_t) {});
    p.AddHistory("not kept");
    EXPECT_EQ(p.BacklogCount, 4);
}

TEST_F(BacklogFixture, WorkAndTheScreenAreIntactAfterTheBacklogCloses) {
    // Different colours for the work picture and the screen, so that a mix-up of the two on
    // restoring would show.
    d.Box.Fill(p.Work, 11, 22, 33);
    d.Box.Fill(nullptr, 44, 55, 66);
    const auto work = Pixels(p.Work);
    const auto screen = Pixels(d.Box.BackBuffer.get());
    // 30 lines are more than the 20 of a page, so the scroll below has somewhere to go and really
    // redraws.
    for (int i = 0; i < 30; ++i) p.AddHistory("x");
    p.ToggleHistory();
    p.MouseMove(0, 20, 20);
    d.Frame();
    p.HistoryScrollUp();
    p.ToggleHistory();
    EXPECT_EQ(p.BacklogOpen, 0);
    EXPECT_EQ(Pixels(p.Work), work);
    EXPECT_EQ(Pixels(d.Box.BackBuffer.get()), screen);
    EXPECT_EQ(p.RedrawRequest, 1);
}

// With no entries the toggle does nothing, and in particular must not lift a suspension that
// someone else asked for.
TEST_F(BacklogFixture, AnEmptyBacklogLeavesASuspendedPlayerSuspended) {
    p.SetSuspend(1);
    p.ToggleHistory();
    EXPECT_EQ(p.BacklogOpen, 0);
    EXPECT_EQ(p.Suspended, 1);
    EXPECT_FALSE(Logged(d.Take(), "backlog"));
}

// The same call that scrolls an open backlog acts as the reader's "go on" when it is closed.
TEST_F(BacklogFixture, TheWheelTowardTheReaderAdvancesTheTextWhileTheBacklogIsClosed) {
    p.Mode = TScnPlay::ModeWaitReader;
    p.HistoryScrollDown();
    EXPECT_EQ(p.Mode, TScnPlay::ModeRun);
}

} // namespace

namespace {

// The speaker's record writes the backlog's name line with the voice that
// came just before it, so a replay from the backlog finds the voice.
TEST(BacklogNameLineTest, TheSpeakerRecordWritesTheNameLineWithThePendingVoice) {
    ScnDriver d{200, 100};
    TScnPlay& p = *d.Player;
    // A window to type into (no glyphs: nothing is drawn).
    d.Box.NewLayout();
    d.UseScenario(fixtures::Utf8(u8R"(file start
voice 3 500 1000
speaker "ミナ"
text "やあ/c"
end
)"),
                  false);
    // Must come before the start: the script writes its own lines, and AddHistory drops them while
    // this hook is set.
    p.Hooks.ReturnToOwner.Clear();
    d.Start("start");
    ASSERT_TRUE(d.RunUntil([&] { return p.Mode == TScnPlay::ModeLineWait; }, 40, "the line"));
    ASSERT_EQ(p.BacklogCount, 2);
    const std::uint8_t* entry = p.GetHistory(0);
    const std::string name = "%【ミナ】";
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(entry)), name);
    EXPECT_EQ(entry[name.size() + 1], '#');
    // The voice statement gives size before offset, and the record is kept whole behind the name's
    // 0 and the '#'.
    EXPECT_EQ(std::memcmp(entry + name.size() + 2, Voice(500, 1000).data(), 20), 0);
    EXPECT_EQ(Entry(p, 1), "やあ/c");
}

} // namespace
