/*
 * Checks how an animation object splits a dotted name into its set and part, and how it takes and
 * gives back counted references to the bundle it is handed.
 */
#include "graphics/Soanm.h"

#include <gtest/gtest.h>

namespace {

TEST(AnimationPlayer, NameSplitsAtTheLastDot) {
    SOANM a;
    EXPECT_EQ(a.FullName, "0");
    EXPECT_EQ(a.AnimPart, "0");
    EXPECT_EQ(a.SetPart, "");
    struct Case {
        const char* Name;
        const char* Set;
        const char* Anim;
    } cases[] = {{"cursor.wait", "cursor", "wait"}, {"a.b.c", "a.b", "c"}, {"plain", "", "plain"}, {"end.", "end", ""}};
    for (const Case& c : cases) {
        a.SetName(c.Name);
        EXPECT_EQ(a.FullName, c.Name);
        EXPECT_EQ(a.SetPart, c.Set);
        EXPECT_EQ(a.AnimPart, c.Anim);
    }
}

TEST(AnimationPlayer, HoldsOneReferenceToItsBundle) {
    TBal* bal = new TBal;
    TBal* other = new TBal;
    {
        SOANM a;
        a.SetBal(bal);
        EXPECT_EQ(bal->RefCount, 2);
        // The count of 2 is the test's own reference plus the animation's; setting the same bundle
        // again must neither add a third nor drop one.
        a.SetBal(bal);
        EXPECT_EQ(bal->RefCount, 2);
        a.SetBal(other); // the first bundle's reference is given back
        EXPECT_EQ(bal->RefCount, 1);
        EXPECT_EQ(other->RefCount, 2);
    }
    EXPECT_EQ(other->RefCount, 1);
    bal->Release();
    other->Release();
}

} // namespace
