/*
 * Runs overlay records for patterns, set images and animations and checks three things together:
 * the pixels, the list of overlay records in the saved state, and the running animations. The
 * fixture offers one bundle already loaded in the compositor, a second one that has to come from
 * the data archive, and an image set. Play puts a grey scene on screen and appends the lines of
 * the test, which then run in the following frames. Records and animations are separate lists, so
 * a test often has to look at both. The last test follows a strip wipe, which holds the script
 * until the image is fully revealed.
 */
#include "scenario/ScnPlay.h"

#include "graphics/Bal.h"
#include "graphics/DibBox.h"
#include "graphics/DibUnit.h"
#include "graphics/Mbf.h"
#include "graphics/Soanm.h"
#include "platform/Files.h"
#include "tests/fixtures/BalWriter.h"
#include "tests/fixtures/MbfWriter.h"
#include "tests/scenario/StageDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fixtures::Pixel;
using testsupport::StageDriver;

const Pixel Grey{90, 90, 90, 0};
const Pixel Red{0, 0, 255, 0};

// One opaque red 2 x 2 image; the pattern "Dot" shows it at (4, 2); the
// animation "Run" shows it for two frames and ends.
fixtures::BalBundle Bundle() {
    fixtures::BalBundle b;
    // 0xFFFF0000 has alpha and red at 255, which on the screen is the Red above.
    b.Images.push_back({true, 0, 0, 0, fixtures::MakeBankImage32(2, 2, {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000})});
    b.Patterns = {{"Dot", {{0, 4, 2}}}};
    b.Animations = {{"Run", {{1, 0, 2, {}}, {0, 0, 0, {}}}}};
    return b;
}

// A grey scene on screen, the bundle "FX" in the compositor, "FY" only in
// the data archive, and the image set "OV" with three units.
class ScnOverlaysTest : public ::testing::Test {
protected:
    ScnOverlaysTest() {
        D.AddFlat("BG", "A", 64, 48, Grey);
        D.Dir.Write("fx.bal", fixtures::WriteBal(Bundle()));
        D.Box.LoadBal(platform::FileOpenRead(D.Dir / "fx.bal"), "FX");
        fixtures::ArcgWriter data;
        // FY is never given to the compositor, so a record that names it has to fetch PAnm\FY.bal
        // through the player's DataArc.
        data.Add("PAnm", "FY.bal", fixtures::WriteBal(Bundle()));
        EXPECT_TRUE(data.WriteTo(D.Dir / "Pelmira.ARC"));
        D.Player->DataArc = std::make_unique<TArcLoad>(D.Messages);
        EXPECT_TRUE(D.Player->DataArc->Open(D.Dir / "Pelmira.ARC"));
        fixtures::MbfWriter set;
        // The last two numbers of each image are its place on screen. U1, U2 and U3 cover x 1 to
        // 4, 8 to 11 and 16 to 19 and do not overlap, so a single pixel tells whether one of them
        // is there.
        set.Add("U1", fixtures::MakeBmp(4, 4, 24, 1, 1, 1));
        set.Add("U2", fixtures::MakeBmp(4, 4, 24, 2, 8, 1));
        set.Add("U3", fixtures::MakeBmp(4, 4, 24, 3, 16, 1));
        set.Add("Wide", fixtures::MakeBmp(40, 4, 24, 4, 3, 20));
        EXPECT_TRUE(set.WriteTo(D.Dir / "ov.mbf"));
        D.Box.LoadMBF(D.Dir / "ov.mbf", platform::FileOpenRead(D.Dir / "ov.mbf"), "OV");
    }
    // The frame run here ends at the transition; the lines of the test start with the next one,
    // which leaves room to change the player in between. The closing countdown of 100 keeps the
    // script from ending while the test looks at it.
    void Play(std::u8string_view lines) {
        D.Play(std::u8string(u8"file start\npicture 0 0 0 \"BG\\A\"\ntransition 0\n") + std::u8string(lines) +
               u8"\ncountdown 100\nend\n");
        D.Frame();
    }
    // Gives each record in use as kind, set and item, for example "1 OV.U1". Kind 0 is a pattern,
    // 1 an image of a set, 2 an animation.
    std::vector<std::string> Records() const {
        std::vector<std::string> out;
        for (int i = 0; i < D.Player->State.OverlayCount; ++i) {
            const tagOVERLAYREC& r = D.Player->State.Overlays[i];
            out.push_back(std::to_string(r.Kind) + " " + r.SetName + "." + r.ItemName);
        }
        return out;
    }
    StageDriver D;
};

TEST_F(ScnOverlaysTest, APatternIsDrawnAndErasedWithItsRecord) {
    Play(u8"overlay O \"FX.Dot\"\ncountdown 1\noverlay O \"-FX.Dot\"\noverlay O \"FX.Dot\"\noverlay O \"-FX.Dot\"");
    D.Frame();
    // The 2 x 2 image covers (4, 2) to (5, 3), so (6, 2) is the first column beside it.
    EXPECT_EQ(D.Shown(4, 2), Red);
    EXPECT_EQ(D.Shown(5, 3), Red);
    EXPECT_EQ(D.Shown(6, 2), Grey);
    EXPECT_EQ(Records(), (std::vector<std::string>{"0 FX.Dot"}));
    D.Frames(2);
    EXPECT_EQ(D.Shown(4, 2), Grey);
    EXPECT_TRUE(Records().empty());
    // Erasing what is not there leaves the count alone.
    D.Player->State.OverlayCount = 0;
    TScnPlay& p = *D.Player;
    const auto rec = fixtures::AssembleRecord(u8"overlay O \"-FX.Dot\"");
    // The record runs straight through PartRecord, without a script around it. Bytes behind its
    // end in the buffer are 0.
    std::vector<std::uint8_t> buffer(256, 0);
    std::copy(rec.begin(), rec.end(), buffer.begin());
    p.PartRecord(buffer.data());
    EXPECT_EQ(p.State.OverlayCount, 0);
}

TEST_F(ScnOverlaysTest, RecordsStayInsideTheirArray) {
    std::u8string lines;
    for (int i = 0; i < 25; ++i) lines += u8"overlay O \"FX.Dot\"\n";
    Play(lines);
    D.Frame();
    // The draws past the limit add no record; the count stops at the size of the array.
    EXPECT_EQ(D.Player->State.OverlayCount, tagSCNSTATE::MaxOverlays);
}

TEST_F(ScnOverlaysTest, ErasingTheMiddleImageKeepsTheOtherTwoInOrder) {
    Play(u8"overlay M \"OV.U1\"\noverlay M \"OV.U2\"\noverlay M \"OV.U3\"\ncountdown 1\noverlay M \"-OV.U2\"");
    D.Frame();
    TDIBUnit* u2 = D.Box.FindMBF("OV")->FindUnit("U2");
    ASSERT_NE(u2, nullptr);
    EXPECT_EQ(D.Back(8, 1), fixtures::GetPixel(*u2, 0, 0));
    EXPECT_EQ(Records(), (std::vector<std::string>{"1 OV.U1", "1 OV.U2", "1 OV.U3"}));
    D.Frames(2);
    // The later record moves down to close the gap. Without that, the count of 2 would cover the
    // erased record and lose U3.
    EXPECT_EQ(Records(), (std::vector<std::string>{"1 OV.U1", "1 OV.U3"}));
    EXPECT_EQ(D.Back(8, 1), Grey);
}

TEST_F(ScnOverlaysTest, APopAfterAnAnimationDoesNothing) {
    Play(u8"overlay M \"OV.U1\"\noverlay A \"FX.Run\"\noverlay M \"\"\ncountdown 1\noverlay A s \"FX.Run\"\noverlay M \"\"");
    D.Frame();
    // An empty name takes away the newest record only if that is an image. Here it is an
    // animation, so the pop neither removes it nor reaches down to U1.
    EXPECT_EQ(Records(), (std::vector<std::string>{"1 OV.U1", "2 FX.Run"}));
    EXPECT_EQ(D.Player->Anims.size(), 1u);
}

TEST_F(ScnOverlaysTest, APopTakesTheLastImageAway) {
    Play(u8"overlay M \"OV.U1\"\ncountdown 1\noverlay M \"\"");
    D.Frame();
    EXPECT_NE(D.Back(1, 1), Grey);
    D.Frames(2);
    EXPECT_TRUE(Records().empty());
    EXPECT_EQ(D.Back(1, 1), Grey);
}

TEST_F(ScnOverlaysTest, AnAnimationFromTheArchiveRunsAndIsRewoundByWait) {
    Play(u8"overlay A \"FY.Run\"\ncountdown 6\noverlay A w \"FY.Run\"");
    TScnPlay& p = *D.Player;
    // Set after the first frame, so that only the animation record can be what clears it.
    p.Skip = 1;
    D.Frame();
    ASSERT_EQ(p.Anims.size(), 1u);
    EXPECT_EQ(p.Anims[0]->FullName, "FY.Run");
    EXPECT_EQ(p.Skip, 0) << "an animation record stops skipping";
    EXPECT_EQ(D.Shown(0, 0), Red);
    D.Frames(8);
    // The second record rewound the one that runs instead of adding one.
    ASSERT_EQ(p.Anims.size(), 1u);
    // AwaitedAnim owns nothing; it points at an entry of Anims and must be the same object that
    // was rewound.
    EXPECT_EQ(p.AwaitedAnim, p.Anims[0].get());
    EXPECT_EQ(Records(), (std::vector<std::string>{"2 FY.Run"}));
    ASSERT_TRUE(D.RunUntil([&] { return p.Mode != TScnPlay::ModeAnimWait; }, 10, "the animation's end"));
    EXPECT_EQ(p.AwaitedAnim, nullptr);
}

TEST_F(ScnOverlaysTest, ACompositorBundleStartsAFurtherAnimationButAStopStartsNone) {
    Play(u8"overlay A \"FX.Run\"\noverlay A \"FX.Run\"\noverlay A s \"FX.Run\"\noverlay A s \"FX.Other\"");
    D.Frame();
    TScnPlay& p = *D.Player;
    ASSERT_EQ(p.Anims.size(), 2u);
    // The stop ends the first match by setting its step to -1 but leaves it in the list, so both
    // entries and both records are still counted. The name FX.Other, which the bundle lacks, adds
    // nothing.
    EXPECT_EQ(p.Anims[0]->Step, -1);
    EXPECT_EQ(Records(), (std::vector<std::string>{"2 FX.Run", "2 FX.Run"}));
}

TEST_F(ScnOverlaysTest, ALeadingMinusOnAnAnimationIsStrippedBeforeTheSplit) {
    Play(u8"overlay A \"-FX.Run\"\noverlay A \"-FY.Run\"");
    D.Frame();
    EXPECT_TRUE(D.Player->Anims.empty());
    EXPECT_TRUE(Records().empty());
    // Whether a message appears is left open; if one does, it must name the set without the minus.
    for (const auto& box : D.Messages.Boxes) EXPECT_EQ(box.Text.find("-FY"), std::string::npos) << box.Text;
}

TEST_F(ScnOverlaysTest, LayerZeroDeletesTheAnimationsAndTheAwaitedOne) {
    Play(u8"overlay A w \"FY.Run\"");
    TScnPlay& p = *D.Player;
    D.Frame();
    ASSERT_NE(p.AwaitedAnim, nullptr);
    p.SetLayer("BG\\A", 0, 0, 0);
    EXPECT_TRUE(p.Anims.empty());
    // The pointer leads into Anims, so it has to be cleared together with the list or it would
    // dangle.
    EXPECT_EQ(p.AwaitedAnim, nullptr);
    EXPECT_EQ(p.State.OverlayCount, 0);
}

TEST_F(ScnOverlaysTest, TheStripWipeRevealsGradedStripsFromItsOwnCopy) {
    Play(u8"overlay M H \"OV.Wide\"\nreg 1 = 7");
    TScnPlay& p = *D.Player;
    D.Frame();
    ASSERT_EQ(p.Mode, TScnPlay::ModeStripWipe);
    EXPECT_EQ(p.Registers[1], 0) << "the wipe holds the records after it";
    // The comparison needs its own copy as well, since the set is freed before the pixels are
    // checked.
    auto wide = D.Box.FindMBF("OV")->FindUnit("Wide")->Clone();
    // The image set goes; the wipe keeps its own copy.
    D.Box.FreeMBF(D.Box.FindMBF("OV"));
    // Wide lies at (3, 20), so its column x is found at 3 + x on the screen. One row is enough
    // because the strips are vertical.
    const auto revealed = [&] {
        std::vector<int> cols;
        for (int x = 0; x < 40; ++x)
            if (D.Back(3 + x, 20) == fixtures::GetPixel(*wide, x, 0)) cols.push_back(x);
        return cols;
    };
    D.Frame();
    // Strips 0, 1, 2 at 0, 16 and 32: 16, 15 and 14 columns wide (the last cut at 40).
    std::vector<int> expected;
    for (int x = 0; x < 16; ++x) expected.push_back(x);
    // Strip 1 is one column short of its 16, so column 31 is the only one of the 40 still hidden.
    for (int x = 16; x < 31; ++x) expected.push_back(x);
    for (int x = 32; x < 40; ++x) expected.push_back(x);
    EXPECT_EQ(revealed(), expected);
    D.Frames(2);
    EXPECT_EQ(revealed().size(), 40u);
    // With all columns revealed the mode still lasts; the next frame leaves it, and the one after
    // that runs the held register record.
    EXPECT_EQ(p.Mode, TScnPlay::ModeStripWipe);
    D.Frame();
    EXPECT_NE(p.Mode, TScnPlay::ModeStripWipe);
    D.Frame();
    EXPECT_EQ(p.Registers[1], 7);
    // The finished wipe leaves no overlay record behind.
    EXPECT_TRUE(Records().empty());
}

} // namespace
