/*
 * Pins the byte sizes of the saved records and the values a player has right after construction,
 * before a script is played.
 */
#include "scenario/ScnPlay.h"

#include "tests/scenario/ScnDriver.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using testsupport::ScnDriver;

TEST(ScnStateTest, RecordsAndBlockHaveTheSlotFileSizes) {
    // The save image copies these byte for byte; the sizes are fixed by the
    // slot files of every version.
    EXPECT_EQ(sizeof(tagLAYERREC), 86u);
    EXPECT_EQ(sizeof(tagWINDOWREC), 2196u);
    EXPECT_EQ(sizeof(tagOVERLAYREC), 134u);
    EXPECT_EQ(sizeof(tagBUTTONREC), 254u);
    EXPECT_EQ(sizeof(tagSCNSTATE), 37452u);
}

TEST(ScnPlayTest, ConstructionLeavesThePlayerIdleWithItsSettings) {
    ScnDriver d;
    TScnPlay& p = *d.Player;
    EXPECT_EQ(p.Mode, 0);
    EXPECT_EQ(p.Running, 0);
    EXPECT_EQ(p.Suspended, 0);
    EXPECT_EQ(p.MessageSpeed, 3);
    EXPECT_EQ(p.AutoMessageSpeed, 1);
    EXPECT_EQ(p.TypingDelay, 1);
    EXPECT_EQ(p.EffectLevel, 0);
    EXPECT_EQ(p.CaptionColour, 12);
    EXPECT_EQ(p.CaptionShadowColour, 6);
    EXPECT_EQ(p.ScriptCapacity(), 131072u);
    EXPECT_EQ(p.ThumbSize, 57600);
    EXPECT_EQ(p.ScreenWidth, 64);
    EXPECT_EQ(p.ScreenHeight, 48);
    // Player and box hold the same background picture, so a change to it is seen by both.
    EXPECT_EQ(d.Box.Background, p.Bg);
    EXPECT_EQ(p.CurrentLayout, d.Box.DefaultLayout.get());
}

} // namespace
