// The screen parts on the parts set of the sample game, drawn into the back
// buffer with the tick delta the test sets.
#include "tests/typing/TypingDriver.h"

#include "graphics/DibBox.h"
#include "graphics/MenuMan.h"
#include "scenario/ScnPlay.h"
#include "tests/fixtures/TypingSets.h"
#include "tests/fixtures/Units.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fixtures::GetPixel;
using fixtures::Pixel;
using typingtest::TypingDriver;

Pixel Of(const fixtures::Colour& c) { return Pixel{c.B, c.G, c.R, 0}; }

class TypingParts : public testing::Test {
protected:
    TypingParts() {
        Set = D.Scn.Player->LoadMenu("Data\\タイピングアタック.mbf");
        State.dib = &D.Scn.Box;
        State.scn = D.Scn.Player.get();
        State.parts = Set.get();
        State.hearts = State.maxHearts = 5;
        Blank();
        D.Scn.Sound.Calls.clear();
    }
    ~TypingParts() override { TypingDelta = 0; }

    void Blank() { D.Scn.Box.Fill(nullptr, 0, 0, 0); }
    Pixel At(int x, int y) const { return GetPixel(*D.Scn.Box.BackBuffer, x, y); }
    // The part's colour at a point inside it (its top-left by default).
    Pixel Colour(const std::string& name) const { return Of(fixtures::TypingPartNamed(name).Fill); }
    bool Shows(const std::string& name, int dx = 0, int dy = 0) const {
        const auto& p = fixtures::TypingPartNamed(name);
        return At(p.X + dx, p.Y + dy) == Colour(name);
    }
    void DrawWith(TAnimUnit& part, std::uint32_t delta) {
        Blank();
        TypingDelta = delta;
        part.Draw();
    }

    TypingDriver D;
    std::unique_ptr<TMenuMan> Set;
    TTpState State;
};


TEST_F(TypingParts, ResultPopUpShowsForEightHundredMillisecondsAndRestartsWithTheNewImage) {
    ASSERT_TRUE(Set);
    TTpResult pop(State);
    DrawWith(pop, 0);
    EXPECT_EQ(At(300, 300), Pixel{});
    pop.shown = 2;
    pop.msLeft = TTpResult::ShowMs;
    struct Step {
        std::uint32_t delta;
        const char* drawn;
        std::int32_t shownAfter;
    };
    // Drawn in every tick that starts with time left; "to the tick".
    for (const Step& s : std::vector<Step>{{0, "GJ", 2}, {500, "GJ", 2}, {299, "GJ", 2}, {1, "GJ", 2}, {1, "GJ", 0},
                                           {1, nullptr, 0}}) {
        DrawWith(pop, s.delta);
        if (s.drawn) {
            EXPECT_TRUE(Shows(s.drawn)) << s.delta;
        } else {
            EXPECT_EQ(At(300, 300), Pixel{});
        }
        EXPECT_EQ(pop.shown, s.shownAfter);
    }
    pop.shown = 2;
    pop.msLeft = TTpResult::ShowMs;
    DrawWith(pop, 700);
    // A MISS while GJ shows: 800 ms of MISS from now.
    pop.shown = 1;
    pop.msLeft = TTpResult::ShowMs;
    DrawWith(pop, 700);
    EXPECT_TRUE(Shows("MISS"));
    DrawWith(pop, 100);
    EXPECT_TRUE(Shows("MISS"));
    EXPECT_EQ(pop.shown, 1);
    DrawWith(pop, 1);
    EXPECT_EQ(pop.shown, 0);
}

TEST_F(TypingParts, MascotHoldsResultsFifteenHundredAndKeysOneHundredMilliseconds) {
    TTpKirel kirel(State);
    const auto& p = fixtures::TypingPartNamed("Kirel_wait");
    auto image = [&] {
        for (const char* n : {"Kirel_wait", "Kirel_GJ", "Kirel_MISS", "Kirel_animA", "Kirel_animB"})
            if (At(p.X, p.Y) == Colour(n)) return std::string(n);
        return std::string("none");
    };
    DrawWith(kirel, 33);
    EXPECT_EQ(image(), "Kirel_wait");
    kirel.SetState(1);
    DrawWith(kirel, 1000);
    EXPECT_EQ(image(), "Kirel_GJ");
    // A key during GJ waits for its end.
    kirel.SetState(3);
    EXPECT_EQ(kirel.timer, 500u);
    DrawWith(kirel, 499);
    EXPECT_EQ(image(), "Kirel_GJ");
    DrawWith(kirel, 1);
    EXPECT_EQ(image(), "Kirel_animA");
    // Pressed and released within 100 ms: the key-up image at once when they end.
    kirel.SetState(3);
    EXPECT_EQ(kirel.timer, 100u);
    DrawWith(kirel, 40);
    kirel.SetState(4);
    DrawWith(kirel, 40);
    EXPECT_EQ(image(), "Kirel_animA");
    DrawWith(kirel, 20);
    EXPECT_EQ(image(), "Kirel_animB");
    kirel.SetState(2);
    DrawWith(kirel, 1499);
    EXPECT_EQ(image(), "Kirel_MISS");
    DrawWith(kirel, 1);
    EXPECT_EQ(image(), "Kirel_MISS");
    EXPECT_EQ(kirel.timer, 0u);
}

TEST_F(TypingParts, TimeBarShrinksFromTheRight) {
    TTpTimer timer(State);
    const auto& bar = fixtures::TypingPartNamed("TimeBar");
    struct Case {
        std::uint32_t rest;
        int width;
    };
    for (const Case& c : std::vector<Case>{{12000, 600}, {6000, 300}, {1, 0}, {0, 0}}) {
        State.restTime = c.rest;
        DrawWith(timer, 33);
        if (c.width > 0) {
            EXPECT_EQ(At(bar.X + c.width - 1, bar.Y + 15), Colour("TimeBar")) << c.rest;
        }
        if (c.width < bar.Width) {
            EXPECT_EQ(At(bar.X + c.width, bar.Y), Colour("TimeBase")) << c.rest;
        }
    }
}

TEST_F(TypingParts, HeartsProblemNumberAndCursor) {
    std::vector<std::unique_ptr<THpHeart>> hearts;
    for (int n = 1; n <= 5; ++n) hearts.push_back(std::make_unique<THpHeart>(State, n));
    State.hearts = 3;
    Blank();
    for (auto& h : hearts) h->Draw();
    for (int n = 1; n <= 5; ++n) {
        const std::string name = "HEART_" + std::to_string(n) + (n > 3 ? "B" : "");
        EXPECT_TRUE(Shows(name)) << name;
    }

    State.stage = 4;
    TTpProblem problem(State);
    struct Case {
        std::int16_t cleared;
        const char* number;
    };
    for (const Case& c : std::vector<Case>{{0, "01"}, {1, "02"}, {9, "10"}, {10, "10"}}) {
        State.cleared = c.cleared;
        DrawWith(problem, 33);
        EXPECT_TRUE(Shows("problem"));
        EXPECT_TRUE(Shows("left4"));
        EXPECT_TRUE(Shows(c.number)) << c.cleared;
    }

    TTpCursor cursor(State);
    const Pixel c = Colour("CURSOR");
    for (int pos : {0, 1, 5}) {
        State.pos = pos;
        DrawWith(cursor, 33);
        EXPECT_EQ(At(110 + 30 * pos, 240), c) << pos;
        EXPECT_EQ(At(110 + 30 * pos + 27, 243), c) << pos;
        EXPECT_EQ(At(110 + 30 * pos + 28, 240), Pixel{}) << pos;
    }
    State.pos = -1;
    DrawWith(cursor, 33);
    EXPECT_EQ(At(110, 240), Pixel{});
}

TEST_F(TypingParts, CountdownStepsFadeAndSoundsThenPhaseFive) {
    TTpPhase banner(State, D.Scn.Sound);
    State.phase = PhaseCountdown;
    TDIBBox& box = D.Scn.Box;
    struct Case {
        std::uint32_t at;
        const char* image;
        int opacity;
    };
    std::uint32_t clock = 0;
    for (const Case& c : std::vector<Case>{{0, "COUNT3", 255},
                                           {495, "COUNT3", 255},
                                           {496, "COUNT3", 254},
                                           {749, "COUNT3", 1},
                                           {750, "COUNT2", 255},
                                           {1500, "COUNT1", 255},
                                           {2250, "Start", 255},
                                           {2999, "Start", 1}}) {
        DrawWith(banner, c.at - clock);
        clock = c.at;
        EXPECT_EQ(banner.clock, c.at);
        EXPECT_EQ(State.phase, PhaseCountdown);
        // The same image at that opacity on a blank screen of its own.
        auto expected = std::make_unique<TDIBUnit>();
        expected->Create(800, 600, 24);
        TDIBUnit* image = Set->GetPartImage(Set->FindPart(c.image));
        ASSERT_TRUE(image);
        box.DrawOpacity(expected.get(), image, image->X, image->Y, c.opacity);
        const auto& p = fixtures::TypingPartNamed(c.image);
        EXPECT_EQ(At(p.X + 5, p.Y + 5), GetPixel(*expected, p.X + 5, p.Y + 5)) << c.at;
    }
    const auto sounds = D.TakeSound();
    EXPECT_EQ(sounds, (std::vector<std::string>{"VL_PlayStaticWav(\"count\", 70)", "VL_PlayStaticWav(\"count\", 70)",
                                                "VL_PlayStaticWav(\"count\", 70)",
                                                "VL_PlayStaticWav(\"start\", 80)"}));
    DrawWith(banner, 1);
    EXPECT_EQ(State.phase, PhaseNext);
    const auto& start = fixtures::TypingPartNamed("Start");
    EXPECT_EQ(At(start.X + 5, start.Y + 5), Pixel{});
    EXPECT_TRUE(D.TakeSound().empty());
}

TEST_F(TypingParts, ClearAndGameoverBannersEndThePhaseAndResumeThePlayer) {
    TTpPhase banner(State, D.Scn.Sound);
    struct Case {
        std::int32_t phase;
        const char* image;
        std::uint32_t ms;
        bool effect;
    };
    for (const Case& c : std::vector<Case>{{PhaseClear, "Clear", 3000, true}, {PhaseOver, "Gameover", 5000, false}}) {
        D.Scn.Player->SetSuspend(1);
        State.phase = c.phase;
        State.done = 0;
        DrawWith(banner, 0);
        EXPECT_TRUE(Shows(c.image, 10, 10));
        DrawWith(banner, c.ms - 1);
        EXPECT_TRUE(Shows(c.image, 10, 10));
        EXPECT_EQ(State.done, 0);
        // The same phase set again keeps the banner's clock.
        State.phase = c.phase;
        DrawWith(banner, 1);
        EXPECT_FALSE(Shows(c.image, 10, 10));
        EXPECT_EQ(State.phase, PhaseIdle);
        EXPECT_EQ(State.done, 1);
        EXPECT_EQ(D.Scn.Player->Suspended, 0);
        const auto sounds = D.TakeSound();
        EXPECT_EQ(sounds.size(), c.effect ? 1u : 0u);
        DrawWith(banner, 33);
    }
}

TEST_F(TypingParts, PartsOfAMissingSetDrawNothingAndNeverTheBackBuffer) {
    State.parts = nullptr;
    State.pos = 2;
    State.phase = PhaseClear;
    fixtures::FillUnit(*D.Scn.Box.BackBuffer, [](int x, int y) { return fixtures::PatternPixel(x, y); });
    const auto before = D.Scn.Box.BackBuffer->Clone();
    TypingDelta = 33;
    TTpResult pop(State);
    pop.shown = 1;
    pop.msLeft = 800;
    TTpCursor cursor(State);
    THpHeart heart(State, 1);
    TTpProblem problem(State);
    TTpTimer timer(State);
    TTpKirel kirel(State);
    TTpPhase banner(State, D.Scn.Sound);
    for (TAnimUnit* part : std::vector<TAnimUnit*>{&pop, &cursor, &heart, &problem, &timer, &kirel, &banner})
        part->Draw();
    for (int y = 0; y < 600; y += 7)
        for (int x = 0; x < 800; x += 5) ASSERT_EQ(At(x, y), GetPixel(*before, x, y)) << x << "," << y;
}

} // namespace
