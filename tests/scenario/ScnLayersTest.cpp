/*
 * Plays short scripts of picture and transition records against a small set of flat pictures and
 * checks the layers, the saved layer records, the window records and the composed pixels. A
 * picture record only loads and notes its layer; the transition later composes the layers into the
 * back buffer and presents it. Countdown records split a script so that a test can look at the
 * state, or change it, between two groups of records. ShowCG is tested apart, since it draws at
 * once and needs no script.
 */
#include "scenario/ScnPlay.h"

#include "graphics/DibUnit.h"
#include "tests/scenario/StageDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using fixtures::Pixel;
using testsupport::StageDriver;

// The components run blue, green, red, alpha.
const Pixel Red{0, 0, 200, 0};
const Pixel Green{0, 180, 0, 0};
const Pixel Blue{170, 0, 0, 0};
const Pixel Grey{90, 90, 90, 0};

// Pictures of a few layers, and a window record that is up with a face.
class ScnLayersTest : public ::testing::Test {
protected:
    ScnLayersTest() {
        D.AddFlat("BG", "A", 64, 48, Red);
        // B carries a stored position of (2, 3), which a layer adds to the position in its record.
        D.AddFlat("BG", "B", 8, 8, Green, 2, 3);
        D.AddFlat("BG", "C", 8, 8, Blue);
        D.AddFlat("EV", "E1", 64, 48, Grey);
        // The ramp runs from 0 at x = 0 to 252 at x = 63, so it fits a byte over the full width of
        // 64.
        D.AddRule("SYS", "RULE", 64, 48, [](int x, int) { return static_cast<std::uint8_t>(x * 4); });
    }
    // The window record is filled in after Start and before the first frame, so the picture
    // records of the script meet a window that is up. A test that wants to see it lowered or left
    // alone depends on this order.
    void PlayWithWindow(std::u8string_view source) {
        D.UseScenario(source, false);
        D.OpenPictures();
        D.Start("start");
        TScnPlay& p = *D.Player;
        p.State.WindowCount = 1;
        p.State.Windows[0].Flags = tagWINDOWREC::FlagUp;
        std::strcpy(p.State.Windows[0].FaceName, "face");
    }
    StageDriver D;
};

TEST_F(ScnLayersTest, ALayerRecordLoadsWithoutDrawingAndTheTransitionComposes) {
    PlayWithWindow(u8R"(
        file start
        picture 0 0 0 "BG\A"
        picture 2 10 20 "BG\B"
        countdown 1
        transition 0
        end
    )");
    D.Frame();
    TScnPlay& p = *D.Player;
    ASSERT_NE(p.LayerUnits[2], nullptr);
    EXPECT_EQ(p.LayerUnits[2]->Name, "PIC2");
    EXPECT_EQ(p.LayerUnits[2]->SourceName, "BG\\B");
    EXPECT_EQ(p.State.Layers[2].Mode, 1);
    EXPECT_EQ(p.State.Layers[2].X, 10);
    EXPECT_STREQ(p.State.Layers[2].PictureName, "BG\\B");
    // Nothing on screen yet; the windows lost their shown flag and face.
    EXPECT_EQ(D.Back(0, 0), Pixel{});
    EXPECT_EQ(p.State.Windows[0].Flags & tagWINDOWREC::FlagUp, 0);
    EXPECT_STREQ(p.State.Windows[0].FaceName, "");
    D.Frames(2);
    // Layer 2 at its record's position plus its stored one.
    EXPECT_EQ(D.Back(0, 0), Red);
    // 10 + 2 = 12 and 20 + 3 = 23 give the first pixel of the 8 x 8 picture, and (19, 30) is its
    // last. (11, 23) and (20, 30) lie just outside and show layer 0.
    EXPECT_EQ(D.Back(12, 23), Green);
    EXPECT_EQ(D.Back(11, 23), Red);
    EXPECT_EQ(D.Back(19, 30), Green);
    EXPECT_EQ(D.Back(20, 30), Red);
    EXPECT_EQ(D.Shown(12, 23), Green);
    EXPECT_EQ(D.Window.Presents.back(), (platform::HeadlessMainWindow::Drawn{0, 0, 64, 48}));
}

TEST_F(ScnLayersTest, LayerZeroStartsANewScene) {
    PlayWithWindow(u8R"(
        file start
        picture 1 0 0 "BG\B"
        picture 7 0 0 "BG\C"
        picture 10 0 0 "SYS\RULE"
        countdown 1
        picture 0 0 0 "BG\A"
        end
    )");
    D.Frame();
    TScnPlay& p = *D.Player;
    // Set by hand so that the clearing by layer 0 can be seen; the script itself adds no overlays
    // or buttons.
    p.State.OverlayCount = 3;
    p.State.ButtonCount = 2;
    EXPECT_NE(p.LayerUnits[1], nullptr);
    EXPECT_NE(p.LayerUnits[7], nullptr);
    D.Frames(2);
    for (int i = 1; i < 8; ++i) {
        EXPECT_EQ(p.LayerUnits[static_cast<std::size_t>(i)], nullptr) << i;
        EXPECT_EQ(p.State.Layers[i].Mode, 0) << i;
    }
    EXPECT_NE(p.LayerUnits[0], nullptr);
    EXPECT_EQ(p.State.OverlayCount, 0);
    EXPECT_EQ(p.State.ButtonCount, 0);
    // The effect picture stays.
    ASSERT_NE(p.EffectUnit, nullptr);
    EXPECT_EQ(p.EffectUnit->Name, "EFF");
    // Picture number 10 is kept in record 8, beyond the records 0 to 7 of the ordinary layers,
    // which is why the new scene passes it by.
    EXPECT_EQ(p.State.Layers[8].Mode, 1);
}

TEST_F(ScnLayersTest, TheEffectPictureLeavesTheWindowsAlone) {
    PlayWithWindow(u8"file start\npicture 10 0 0 \"SYS\\RULE\"\nend\n");
    D.Frame();
    EXPECT_NE(D.Player->State.Windows[0].Flags & tagWINDOWREC::FlagUp, 0);
    EXPECT_STREQ(D.Player->State.Windows[0].FaceName, "face");
}

TEST_F(ScnLayersTest, NumbersOutsideTheLayersAndAnEmptyNameClearOnlyTheirOwn) {
    PlayWithWindow(u8R"(
        file start
        picture 3 0 0 "BG\B"
        picture 4 0 0 "BG\C"
        countdown 1
        picture 8 0 0 "BG\A"
        picture 9 0 0 "BG\A"
        picture 11 0 0 "BG\A"
        picture -1 0 0 "BG\A"
        picture 8 0 0 ""
        picture 3 0 0 ""
        end
    )");
    D.Frame();
    TScnPlay& p = *D.Player;
    // Pictures 3 and 4 lowered the flag in the first frame. Raised again, it must outlast the
    // ignored numbers and also the empty name that clears layer 3.
    p.State.Windows[0].Flags = tagWINDOWREC::FlagUp;
    D.Frames(2);
    EXPECT_EQ(p.LayerUnits[3], nullptr);
    EXPECT_EQ(p.State.Layers[3].Mode, 0);
    EXPECT_NE(p.LayerUnits[4], nullptr);
    // Number 8 must not end up in record 8, which belongs to number 10.
    EXPECT_EQ(p.State.Layers[8].Mode, 0);
    EXPECT_EQ(p.EffectUnit, nullptr);
    // The ignored numbers touched no window either.
    EXPECT_NE(p.State.Windows[0].Flags & tagWINDOWREC::FlagUp, 0);
    EXPECT_TRUE(D.Messages.Boxes.empty());
}

TEST_F(ScnLayersTest, AMissingPictureGivesTwoMessagesAndKeepsTheLayer) {
    PlayWithWindow(u8R"(
        file start
        picture 0 0 0 "BG\A"
        picture 0 0 0 "EV\NONE"
        end
    )");
    D.Frame();
    TScnPlay& p = *D.Player;
    // The archive reports the missing file first, then the player reports the missing picture, so
    // the order of the two boxes is fixed.
    ASSERT_EQ(D.Messages.Boxes.size(), 2u);
    EXPECT_EQ(D.Messages.Boxes[0].Text, "ファイルが見つかりません:EV\\NONE");
    EXPECT_EQ(D.Messages.Boxes[1].Text, "存在しないＣＧ:EV\\NONE");
    ASSERT_NE(p.LayerUnits[0], nullptr);
    EXPECT_STREQ(p.State.Layers[0].PictureName, "BG\\A");
    // All 512 marks are still 0: a failed load marks nothing, and BG is not a folder whose
    // pictures are marked.
    EXPECT_EQ(std::count(p.CGSeen.begin(), p.CGSeen.end(), 0), 512);
}

TEST_F(ScnLayersTest, OnlyLayerZeroMarksThePictureSeen) {
    PlayWithWindow(u8"file start\npicture 2 0 0 \"EV\\E1\"\ncountdown 1\npicture 0 0 0 \"EV\\E1\"\nend\n");
    D.Frame();
    EXPECT_FALSE(D.Player->IsCGSeen("EV\\E1"));
    D.Frames(2);
    EXPECT_TRUE(D.Player->IsCGSeen("EV\\E1"));
}

TEST_F(ScnLayersTest, ShowCGDrawsAtTheCornerAndRaisesTheRedraw) {
    D.OpenPictures();
    TScnPlay& p = *D.Player;
    p.ShowCG("BG\\B");
    // The stored position (2, 3) of B is ignored here; the picture fills (0, 0) to (7, 7).
    EXPECT_EQ(D.Back(0, 0), Green);
    EXPECT_EQ(D.Back(7, 7), Green);
    EXPECT_EQ(D.Back(8, 8), Pixel{});
    EXPECT_EQ(p.RedrawRequest, 1);
    // Only the four surfaces of the player remain: the picture is freed again.
    EXPECT_EQ(D.Box.Units.size(), 4u);
    p.ShowCG("BG\\NONE");
    ASSERT_EQ(D.Messages.Boxes.size(), 2u);
    EXPECT_EQ(D.Messages.Boxes[1].Text, "存在しないＣＧ:BG\\NONE");
}

} // namespace
