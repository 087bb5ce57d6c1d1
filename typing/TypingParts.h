#pragma once

#include <cstdint>
#include <string_view>

class TDIBBox;
class TDIBUnit;
class TMenuMan;
class TScnPlay;

namespace platform {
class Sound;
}

// The phases of a typing game.
enum TypingPhase : std::int32_t {
    PhaseIdle = 0,
    PhaseCountdown = 1,
    PhaseTyping = 2,
    PhaseClear = 3,
    PhaseOver = 4,
    PhaseNext = 5,
};

// The record the game shares with its screen parts. The game writes it; the
// phase banner also writes the phase and done, since it ends the countdown
// and the final banners.
struct TTpState {
    // Characters of the reading typed correctly; -1 while no problem shows.
    std::int32_t pos = -1;
    // Hearts left in the current problem; -1 in event mode.
    std::int32_t hearts = 0;
    std::int32_t maxHearts = 5;
    std::uint32_t totalTime = 12000;
    std::uint32_t restTime = 12000;
    std::int32_t phase = PhaseIdle;
    // 3 attack mode, -1 event mode; only the sign counts.
    std::int32_t mode = 0;
    // 0 running, 1 finished, -1 the script ended during the game.
    std::int32_t done = 0;
    // The main window's bonus flags; bit 0 stops the time.
    std::int32_t flags = 0;
    std::int16_t stage = 0;
    std::int16_t cleared = 0;
    TDIBBox* dib = nullptr;
    TScnPlay* scn = nullptr;
    TMenuMan* parts = nullptr;
};

// Milliseconds between the two latest ticks of the typing game; every part
// timer counts by it, so the parts follow the clock and not the frame rate.
extern std::uint32_t TypingDelta;

// A screen part: draws itself into the back buffer once a tick from images
// of the parts set, found once when the part is made. A part owns nothing;
// the game deletes parts through this base.
class TAnimUnit {
public:
    explicit TAnimUnit(TTpState& shared);
    virtual ~TAnimUnit() = default;
    TAnimUnit(const TAnimUnit&) = delete;
    TAnimUnit& operator=(const TAnimUnit&) = delete;

    // Draws the part for this tick and moves its timer on.
    virtual void Draw() = 0;
    virtual void Update() = 0;

protected:
    // The part of that name, or none when the set lacks it (or there is no set).
    TDIBUnit* Find(std::string_view name) const;
    // The image at its own position; a missing image draws nothing, never the
    // back buffer.
    void Put(TDIBUnit* image) const;
    void PutAt(TDIBUnit* image, std::int32_t x, std::int32_t y) const;

    TDIBBox* dib;
    TMenuMan* parts;
    TTpState& state;
};

// The MISS or GJ pop-up, for 800 ms.
class TTpResult final : public TAnimUnit {
public:
    static constexpr std::uint32_t ShowMs = 800;
    explicit TTpResult(TTpState& shared);
    void Draw() override;
    void Update() override {}

    // 0 nothing, 1 MISS, 2 GJ.
    std::int32_t shown = 0;
    std::uint32_t msLeft = 0;

private:
    TDIBUnit* miss;
    TDIBUnit* gj;
};

// The cursor under the next character of the reading.
class TTpCursor final : public TAnimUnit {
public:
    explicit TTpCursor(TTpState& shared);
    void Draw() override;
    void Update() override {}

private:
    TDIBUnit* cursor;
};

// One heart of an attack-mode problem: full, or lost once hearts < number.
class THpHeart final : public TAnimUnit {
public:
    THpHeart(TTpState& shared, std::int32_t n);
    void Draw() override;
    void Update() override {}

    std::int32_t number;

private:
    TDIBUnit* full;
    TDIBUnit* lost;
};

// The attack-mode problem frame with the stage and the problem number.
class TTpProblem final : public TAnimUnit {
public:
    explicit TTpProblem(TTpState& shared);
    void Draw() override;
    void Update() override {}

private:
    TDIBUnit* frame;
    TDIBUnit* left;
    TDIBUnit* numbers[10];
};

// The time bar, shrinking from the right as the problem's time runs.
class TTpTimer final : public TAnimUnit {
public:
    explicit TTpTimer(TTpState& shared);
    void Draw() override;
    void Update() override {}

private:
    TDIBUnit* base;
    TDIBUnit* bar;
};

// The mascot: GJ and MISS for 1,500 ms, key images 100 ms after the key.
class TTpKirel final : public TAnimUnit {
public:
    static constexpr std::uint32_t ResultMs = 1500;
    static constexpr std::uint32_t KeyMs = 100;
    explicit TTpKirel(TTpState& shared);
    void Draw() override;
    void Update() override {}
    // 1 GJ, 2 MISS, 3 key down, 4 key up.
    void SetState(std::int32_t s);

    std::int32_t current = 0;
    std::int32_t next = 0;
    std::uint32_t timer = 0;

private:
    TDIBUnit* images[5];
};

// The banners: the countdown, "Clear" and "Gameover". It ends the phases 1,
// 3 and 4 when their time is up.
class TTpPhase final : public TAnimUnit {
public:
    static constexpr std::uint32_t CountdownMs = 3000;
    static constexpr std::uint32_t ClearMs = 3000;
    static constexpr std::uint32_t OverMs = 5000;
    static constexpr std::uint32_t StepMs = 750;
    TTpPhase(TTpState& shared, platform::Sound& sound);
    void Draw() override;
    void Update() override {}

    std::int32_t seenPhase = 0;
    std::int32_t lastIndex = -1;
    std::uint32_t clock = 0;
    std::uint32_t duration = 0;

private:
    platform::Sound& Sound;
    TDIBUnit* clear;
    TDIBUnit* over;
    TDIBUnit* steps[4];
};
