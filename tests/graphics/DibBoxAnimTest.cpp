#include "graphics/Bal.h"
#include "graphics/DibBox.h"
#include "graphics/Mbf.h"
#include "graphics/Soanm.h"
#include "platform/ByteReader.h"
#include "platform/Random.h"
#include "tests/fixtures/BalWriter.h"
#include "tests/fixtures/MbfWriter.h"
#include "tests/fixtures/TempDir.h"

#include <gtest/gtest.h>

namespace {

using namespace fixtures;
using Pixel = std::vector<int>;

const Pixel White{255, 255, 255}, Grey{50, 50, 50}, Red{0, 0, 255}, Green{0, 255, 0}, Blue{255, 0, 0},
    Black{0, 0, 0};

// Image 0: 2 x 2 8-bit (indices 0 1 / 2 3, index 0 transparent), entry dx 1.
// Image 1: 2 x 1 32-bit (black at alpha 128, then opaque white).
// Image 2: image 0 again, marked opaque. Image 3: an entry without an image.
BalBundle Bundle(std::vector<BalAnimation> animations = {}) {
    BalBundle b;
    const std::vector<std::uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    b.Images.push_back({true, 1, 0, 0x10, MakeBankImage8(2, 2, {0, 1, 2, 3}, palette)});
    b.Images.push_back({true, 0, 0, 0, MakeBankImage32(2, 1, {0x80000000, 0xFFFFFFFF})});
    b.Images.push_back({true, 0, 0, 0x30, MakeBankImage8(2, 2, {0, 1, 2, 3}, palette)});
    b.Images.push_back({false, 0, 0, 0, {}});
    b.Patterns = {{"Pair", {{0, 0, 0}, {1, 1, 0}}}, {"Hole", {{3, 0, 0}}}};
    b.Animations = std::move(animations);
    return b;
}

BalOp Op(std::uint16_t kind, std::uint16_t arg, std::uint16_t frames) { return BalOp{kind, arg, frames, {}}; }

class AnimTest : public ::testing::Test {
protected:
    void SetUp() override {
        Box.Create(8, 6);
        Box.Fill(nullptr, 255, 255, 255);
        Background.Create(8, 6, 24);
        for (int i = 0; i < Background.Stride * 6; ++i) Background.Pixels[i] = 50;
        Box.Background = &Background;
        Box.BackBuffer->ResetDirty();
    }

    TBal* Load(const BalBundle& b, const char* name = "TEST") {
        Dir.Write("a.bal", WriteBal(b));
        const int before = platform::OpenFileHandleCount();
        platform::FileHandle h = platform::FileOpenRead(Dir / "a.bal");
        TBal* bal = Box.LoadBal(h, name);
        EXPECT_EQ(platform::OpenFileHandleCount(), before);
        return bal;
    }

    Pixel At(int x, int y) const {
        const std::uint8_t* p = Box.BackBuffer->GetRow(y) + 3 * x;
        return {p[0], p[1], p[2]};
    }
    TRect Dirty() const {
        const TDIBUnit& b = *Box.BackBuffer;
        return {b.DirtyLeft, b.DirtyTop, b.DirtyRight, b.DirtyBottom};
    }
    bool AllWhite() const {
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                if (At(x, y) != White) return false;
        return true;
    }

    TDIBBox Box;
    TDIBUnit Background;
    fixtures::TempDir Dir;
    // The run's shared generator, for tests that point the compositor at one.
    platform::Random Shared{0};
};

TEST_F(AnimTest, EightBitImagesSkipIndexZeroUnlessOpaque) {
    TBal* bal = Load(Bundle());
    Box.DrawImage(nullptr, bal, 0, 2, 1); // entry dx 1: lands at (3, 1)
    EXPECT_EQ(At(3, 1), White);
    EXPECT_EQ(At(4, 1), Red);
    EXPECT_EQ(At(3, 2), Green);
    EXPECT_EQ(At(4, 2), Blue);
    EXPECT_EQ(Dirty(), (TRect{3, 1, 5, 3})); // the drawn size plus one
    Box.DrawImage(nullptr, bal, 2, 0, 4);
    EXPECT_EQ(At(0, 4), Black);
    // Flags 0x10 or 0x20 alone do not make it opaque.
    for (std::uint16_t flags : {0x10, 0x20}) {
        BalBundle b = Bundle();
        b.Images[2].Flags = flags;
        TBal* other = Load(b, "OTHER");
        Box.Fill(nullptr, 255, 255, 255);
        Box.DrawImage(nullptr, other, 2, 0, 0);
        EXPECT_EQ(At(0, 0), White) << flags;
    }
}

TEST_F(AnimTest, ThirtyTwoBitImagesBlendAndMapTheirRectangle) {
    TBal* bal = Load(Bundle());
    Box.DrawImage(nullptr, bal, 1, 7, 5); // cut at the right edge
    // Black at alpha 128 over white: BlendTable[128][0] + BlendTable[127][255].
    EXPECT_EQ(At(7, 5), (Pixel{127, 127, 127}));
    EXPECT_EQ(Box.MappedRect, (TRect{7, 5, 8, 5}));
    EXPECT_EQ(Dirty(), (TRect{7, 5, 8, 5}));
}

TEST_F(AnimTest, NothingIsDrawnFromOutsideTheTargetOrWithoutAnImage) {
    TBal* bal = Load(Bundle());
    Box.DrawImage(nullptr, bal, 2, -1, 0);
    Box.DrawImage(nullptr, bal, 2, 0, 6);
    Box.DrawImage(nullptr, bal, 2, 8, 0);
    Box.DrawImage(nullptr, bal, 3, 0, 0);
    Box.DrawImage(nullptr, bal, 99, 0, 0);
    Box.DrawPattern(nullptr, bal, 2, 0, 0);
    Box.DrawPattern(nullptr, bal, -1, 0, 0);
    Box.DrawPattern(nullptr, bal, 1, 0, 0);
    EXPECT_TRUE(AllWhite());
}

TEST_F(AnimTest, PatternsDrawTheirFirstItemOnTop) {
    TBal* bal = Load(Bundle());
    // Item 1 (the 32-bit image at +1, 0) is drawn first, then item 0 (the
    // 8-bit image, entry dx 1) over it; its transparent pixel shows item 1.
    Box.DrawPatternByName(nullptr, bal, "pair", 0, 0);
    EXPECT_EQ(At(1, 0), (Pixel{127, 127, 127}));
    EXPECT_EQ(At(2, 0), Red);
    EXPECT_EQ(At(1, 1), Green);
    // Only a target with a device context of its own takes a pattern by name.
    TDIBUnit plain;
    plain.Create(8, 6, 24);
    Box.DrawPatternByName(&plain, bal, "Pair", 0, 0);
    EXPECT_EQ(plain.GetRow(0)[2 * 3 + 2], 0);
}

TEST_F(AnimTest, RestoreGivesBackOnlyWhatAnImageDrew) {
    TBal* bal = Load(Bundle());
    Box.DrawImage(nullptr, bal, 0, 0, 0);
    Box.RestoreImage(nullptr, &Background, bal, 0, 0, 0);
    EXPECT_EQ(At(1, 0), White); // index 0: never drawn, never restored
    EXPECT_EQ(At(2, 0), Grey);
    EXPECT_EQ(At(1, 1), Grey);
    Box.RestoreImage(nullptr, &Background, bal, 1, 6, 5); // 32-bit: the whole rectangle
    EXPECT_EQ(At(6, 5), Grey);
    EXPECT_EQ(At(7, 5), Grey);
    Box.RestoreImage(nullptr, nullptr, bal, 2, 3, 3); // no source: nothing
    EXPECT_EQ(At(3, 3), White);
}

TEST_F(AnimTest, ImageShowsForItsFramesThenTheJumpRedrawsItWithoutErasing) {
    TBal* bal = Load(Bundle({{"Show", {Op(1, 1, 10), Op(3, 0, 0)}}}));
    SOANM p;
    p.SetBal(bal);
    for (int tick = 0; tick < 10; ++tick) {
        ASSERT_TRUE(Box.StepAnim(&p)) << tick;
        EXPECT_EQ(p.Step, 1);
    }
    EXPECT_EQ(At(0, 0), (Pixel{127, 127, 127}));
    // The jump runs the image op again in the same tick; it is still the
    // op on screen, so nothing is erased and the half-transparent pixel is
    // blended a second time (over 127, not over the background's 50).
    ASSERT_TRUE(Box.StepAnim(&p));
    EXPECT_EQ(p.Step, 1);
    EXPECT_EQ(p.Wait, 9);
    EXPECT_EQ(At(0, 0), (Pixel{63, 63, 63}));
}

TEST_F(AnimTest, AHoldStopsAtOnceAndKeepsThePicture) {
    TBal* bal = Load(Bundle({{"Hold", {Op(1, 2, 5), Op(4, 0, 0)}}}));
    SOANM p;
    p.SetBal(bal);
    EXPECT_TRUE(Box.StepAnim(&p));
    for (int tick = 0; tick < 6; ++tick) EXPECT_FALSE(Box.StepAnim(&p));
    EXPECT_EQ(p.Step, 1);
    EXPECT_EQ(At(0, 0), Black);
}

TEST_F(AnimTest, RunningOutOfOpsEndsWithStepAtTheCount) {
    TBal* bal = Load(Bundle({{"Once", {Op(1, 2, 1), Op(7, 0, 1)}}}));
    SOANM p;
    p.SetBal(bal);
    EXPECT_TRUE(Box.StepAnim(&p));
    EXPECT_EQ(At(1, 1), Blue);
    EXPECT_TRUE(Box.StepAnim(&p)); // erase
    EXPECT_EQ(At(1, 1), Grey);
    EXPECT_EQ(p.LastOp, nullptr);
    EXPECT_FALSE(Box.StepAnim(&p));
    EXPECT_FALSE(Box.StepAnim(&p));
    EXPECT_EQ(p.Step, 2);
}

TEST_F(AnimTest, JumpsThatCannotGoOnStop) {
    struct Case {
        const char* Name;
        std::vector<BalOp> Ops;
    } cases[] = {
        {"to itself", {Op(3, 0, 0)}},
        {"past the end", {Op(1, 2, 0), Op(3, 2, 0)}},
        {"a two-jump cycle", {Op(3, 1, 0), Op(3, 0, 0)}},
        {"a longer cycle", {Op(3, 1, 0), Op(3, 2, 0), Op(3, 0, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TBal* bal = Load(Bundle({{"A", c.Ops}}), c.Name);
        SOANM p;
        p.SetBal(bal);
        bool running = true;
        for (int tick = 0; tick < 3 && running; ++tick) running = Box.StepAnim(&p);
        EXPECT_FALSE(running);
        EXPECT_EQ(p.Step, -1);
        EXPECT_FALSE(Box.StepAnim(&p));
    }
}

TEST_F(AnimTest, RandomWaits) {
    {
        // An argument of 0 waits exactly the tick that runs it.
        TBal* bal = Load(Bundle({{"R", {Op(6, 0, 0), Op(0, 0, 0)}}}), "R0");
        SOANM p;
        p.SetBal(bal);
        EXPECT_TRUE(Box.StepAnim(&p));
        EXPECT_FALSE(Box.StepAnim(&p));
    }
    // Otherwise 1 to the argument ticks, from the shared generator.
    TBal* bal = Load(Bundle({{"R", {Op(6, 3, 0), Op(0, 0, 0)}}}), "R3");
    Shared = platform::Random(12345);
    platform::Random& shared = Shared;
    Box.Rng = &Shared;
    for (int round = 0; round < 20; ++round) {
        platform::Random copy(shared.GetState());
        const int expected = 1 + copy.Rand31() % 3;
        SOANM p;
        p.SetBal(bal);
        int ticks = 0;
        while (Box.StepAnim(&p)) ++ticks;
        EXPECT_EQ(ticks, expected);
        EXPECT_EQ(shared.GetState(), copy.GetState());
    }
}

TEST_F(AnimTest, PatternOpsEraseWhatWasShownBefore) {
    TBal* bal = Load(Bundle({{"Swap", {Op(1, 2, 1), Op(2, 0, 1), Op(5, 0, 1)}}}));
    SOANM p;
    p.SetBal(bal);
    p.PosX = 4;
    p.PosY = 2;
    EXPECT_TRUE(Box.StepAnim(&p)); // image 2 at (4, 2)
    EXPECT_EQ(At(4, 2), Black);
    EXPECT_TRUE(Box.StepAnim(&p)); // the pattern replaces it: the image is erased first
    EXPECT_EQ(At(4, 2), Grey);
    EXPECT_EQ(At(4, 3), Grey);
    EXPECT_EQ(At(5, 2), (Pixel{25, 25, 25})); // item 1 over the restored background
    EXPECT_EQ(At(6, 2), Red);                 // item 0 on top
    EXPECT_EQ(At(5, 3), Green);
    EXPECT_TRUE(Box.HitAnim(&p, 6, 3));
    EXPECT_FALSE(Box.HitAnim(&p, 4, 3));
    EXPECT_TRUE(Box.StepAnim(&p)); // erase and wait
    EXPECT_EQ(At(6, 2), Grey);
    EXPECT_FALSE(Box.HitAnim(&p, 6, 3));
}

TEST_F(AnimTest, HitTestsUseRectanglesOnly) {
    TBal* bal = Load(Bundle());
    EXPECT_TRUE(Box.HitImage(bal, 0, 0, 0, 1, 0)); // entry dx 1
    EXPECT_FALSE(Box.HitImage(bal, 0, 0, 0, 0, 0));
    EXPECT_TRUE(Box.HitImage(bal, 0, 0, 0, 2, 1));
    EXPECT_FALSE(Box.HitImage(bal, 0, 0, 0, 3, 1));
    EXPECT_FALSE(Box.HitImage(bal, 3, 0, 0, 0, 0));
    EXPECT_FALSE(Box.HitImage(bal, 99, 0, 0, 0, 0));
    // (1, 0) lies on both items: the first, drawn on top, answers.
    EXPECT_EQ(Box.HitPatternIndex(bal, 0, 1, 0), 0);
    EXPECT_EQ(Box.HitPatternIndex(bal, 0, 1, 1), 0);
    EXPECT_EQ(Box.HitPatternIndex(bal, 0, 5, 5), -1);
    EXPECT_EQ(Box.HitPatternIndex(bal, 7, 1, 0), -1);
    EXPECT_TRUE(Box.HitPattern(bal, 0, 10, 10, 11, 10));
    EXPECT_FALSE(Box.HitPattern(bal, 0, 10, 10, 10, 11));
}

TEST_F(AnimTest, PlayersWithoutABundleOrAnimationDoNothing) {
    SOANM p;
    EXPECT_FALSE(Box.StepAnim(&p));
    Box.EraseAnim(&p);
    Box.ResetAnim(&p);
    EXPECT_FALSE(Box.HitAnim(&p, 0, 0));
    TBal* bal = Load(Bundle({{"A", {Op(1, 2, 1)}}}));
    SOANM q;
    q.SetBal(bal);
    q.AnimIndex = 5;
    EXPECT_FALSE(Box.StepAnim(&q));
    EXPECT_TRUE(AllWhite());
}

// A bundle is found by its name whatever its load gave, so a script that
// keeps asking for a damaged one gets the same bundle instead of another copy.
TEST_F(AnimTest, BundleListFindsEveryListedBundle) {
    TBal* first = Load(Bundle(), "Cursor");
    TBal* second = Load(Bundle(), "CURSOR");
    EXPECT_EQ(Box.FindBal("cursor"), first);
    (void)second;
    Dir.Write("bad.bal", {'B', 'A', 'L', '1'});
    TBal* bad = Box.LoadBal(platform::FileOpenRead(Dir / "bad.bal"), "Broken");
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->AnimationNames, std::vector<std::string>{"Untitled0"});
    EXPECT_EQ(Box.FindBal("broken"), bad);

    std::vector<std::uint8_t> damaged = WriteBal(Bundle());
    damaged[platform::LoadU32(&damaged[16]) + 1] = 'X'; // the bank's magic
    Dir.Write("partial.bal", damaged);
    TBal* partial = Box.LoadBal(platform::FileOpenRead(Dir / "partial.bal"), "Partial");
    EXPECT_EQ(partial->Images->BankEmpty, 1);
    const std::size_t listed = Box.Bals.size();
    EXPECT_EQ(Box.FindBal("PARTIAL"), partial);
    EXPECT_EQ(Box.Bals.size(), listed);
    EXPECT_EQ(Box.FindBal("none"), nullptr);
}

TEST_F(AnimTest, ImageSetsAreFoundByTheNameTheyWereLoadedUnder) {
    MbfWriter w;
    w.Add("a", MakeBmp(2, 2, 24, 1));
    Dir.Write("menu.mbf", w.Build());
    TMBF* set = Box.LoadMBF(Dir / "menu.mbf", platform::FileOpenRead(Dir / "menu.mbf"), "SYS\\Menu.MBF");
    EXPECT_EQ(set->Name, "Menu.MBF");
    EXPECT_EQ(Box.FindMBF("SYS\\Menu.MBF"), set);
    EXPECT_EQ(Box.FindMBF("menu.mbf"), set);
    EXPECT_EQ(Box.FindMBF("other.mbf"), nullptr);
    TMBF stranger;
    Box.FreeMBF(&stranger); // not in the list: left alone
    EXPECT_EQ(Box.Mbfs.size(), 1u);
    Box.FreeMBF(set);
    EXPECT_TRUE(Box.Mbfs.empty());
}

} // namespace
