// An animation bundle (BAL0) loaded, every animation played a few hundred
// ticks on the compositor, every image and pattern drawn, restored and
// hit-tested.

#include "fuzz/FuzzSupport.h"
#include "graphics/Bal.h"
#include "graphics/DibBox.h"
#include "graphics/Soanm.h"
#include "platform/Files.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Loads one bundle, checks that its counts, name lists and images agree, then draws, restores,
// hit-tests and plays everything in it. The results of the hit tests are ignored: a run fails by
// crashing or through a failed check. The compositor outlives each input, so the entry point seeds
// it afresh and takes back the background it lent.
constexpr std::int32_t ScreenWidth = 64;
constexpr std::int32_t ScreenHeight = 48;
constexpr int Ticks = 200;

// Points inside, on the edges of and outside the screen.
constexpr std::int32_t Probes[][2] = {{0, 0}, {5, 3}, {31, 23}, {63, 47}, {-1, -1}, {64, 48}, {-30000, 30000}};

void DrawImages(TDIBBox& box, TBal* bal, TDIBUnit* saved) {
    // Goes one below and one past the valid numbers: with 3 images it asks for -1 to 3.
    for (std::int32_t i = -1; i <= bal->Images->ImageCount; ++i) {
        box.DrawImage(nullptr, bal, i, 10, 8);
        box.RestoreImage(nullptr, saved, bal, i, 10, 8);
        for (const auto& p : Probes) box.HitImage(bal, i, 10, 8, p[0], p[1]);
    }
}

void DrawPatterns(TDIBBox& box, TBal* bal, TDIBUnit* saved) {
    for (std::int32_t p = -1; p <= bal->PatternCount; ++p) {
        box.DrawPattern(nullptr, bal, p, 12, 6);
        for (const auto& q : Probes) {
            box.HitPattern(bal, p, 12, 6, q[0], q[1]);
            box.HitPatternIndex(bal, p, q[0], q[1]);
        }
    }
    for (const std::string& name : bal->PatternNames) {
        // Starts left of the screen and 8 rows above its bottom, so that drawing has to deal with
        // both edges.
        box.DrawPatternByName(nullptr, bal, name, -3, 40);
        box.RestorePatternByName(nullptr, saved, bal, name, -3, 40);
    }
}

void PlayAnimations(TDIBBox& box, TBal* bal) {
    for (std::int32_t a = 0; a < bal->AnimationCount; ++a) {
        // A fresh player for each animation, so no state carries over from the one before.
        SOANM player;
        player.SetBal(bal);
        player.AnimIndex = a;
        player.PosX = 20;
        player.PosY = 10;
        for (int tick = 0; tick < Ticks; ++tick) {
            if (!box.StepAnim(&player)) break;
            // At most seven rounds of hit tests, at ticks 0, 32 and on to 192.
            if (tick % 32 == 0)
                for (const auto& p : Probes) box.HitAnim(&player, p[0], p[1]);
        }
        box.EraseAnim(&player);
        // Stepping once more after a reset covers restarting a player that may already have
        // finished.
        box.ResetAnim(&player);
        box.StepAnim(&player);
        box.EraseAnim(&player);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzsupport::WriteInput({data, size});
    // Its check runs on return, after the bundle is released, so every handle the load opened must
    // be closed by then.
    fuzzsupport::HandleCheck handles;
    TDIBBox& box = fuzzsupport::Screen(ScreenWidth, ScreenHeight);
    // The compositor is kept between inputs; a fixed seed keeps one input's random draws from
    // depending on those before it.
    box.Rng->Seed(1);
    TBal* bal = new TBal;
    bal->Load(platform::FileOpenRead(path));
    // The counts bound the loops here while the names are walked by their own lists, so the two
    // must match.
    fuzzsupport::Require(bal->PatternCount == static_cast<std::int32_t>(bal->PatternNames.size()) &&
                             bal->AnimationCount == static_cast<std::int32_t>(bal->AnimationNames.size()),
                         "the name lists disagree with the counts");
    for (std::int32_t i = -1; i <= bal->Images->ImageCount; ++i) {
        // The numbers at both ends lie outside the set, so a null header is accepted and skipped.
        // Height is not checked, as a bitmap header may give a negative one for top-down rows.
        if (const BitmapInfoHeader* h = bal->Images->GetInfoHeader(i)) {
            fuzzsupport::Require(bal->Images->GetBits(i) != nullptr, "an image without rows");
            fuzzsupport::Require(h->Width >= 0, "an image of negative width");
        }
    }
    // What the players erase to, as the scenario player lends its background.
    const std::unique_ptr<TDIBUnit> saved = box.BackBuffer->Clone();
    box.Background = saved.get();
    DrawImages(box, bal, saved.get());
    DrawPatterns(box, bal, saved.get());
    PlayAnimations(box, bal);
    // The saved picture dies on return but the compositor does not, so the pointer must be cleared
    // first.
    box.Background = nullptr;
    bal->Release();
    return 0;
}
