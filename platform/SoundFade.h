#pragma once

#include <algorithm>
#include <cstdint>

namespace platform {

// A fade as the game asks for one: from a level to a level (percent of the
// kind's volume) by a step of percent per 33 ms. A step of 0, or one that
// points away from the target, ends the fade at once at its target: a
// mistyped script number must not leave a sound stuck half-way or growing
// without end.
struct SoundFade {
    static constexpr std::uint32_t StepMs = 33;

    SoundFade(int from, int to, int step)
        : From(std::clamp(from, 0, 100)), To(std::clamp(to, 0, 100)), Step(step) {}

    bool Moves() const { return (To > From && Step > 0) || (To < From && Step < 0); }

    // Milliseconds until the level reaches the target; 0 when it does not move.
    std::uint32_t DurationMs() const {
        if (!Moves()) return 0;
        const std::int64_t distance = To > From ? To - From : From - To;
        const std::int64_t step = Step > 0 ? std::int64_t{Step} : -std::int64_t{Step};
        return static_cast<std::uint32_t>((distance + step - 1) / step * StepMs);
    }

    // The level (0 to 100) after ms milliseconds; it moves smoothly rather
    // than in steps, which would click, and arrives when DurationMs says.
    double LevelAt(double ms) const {
        const std::uint32_t duration = DurationMs();
        if (duration == 0 || ms >= duration) return To;
        if (ms <= 0) return From;
        return From + (To - From) * (ms / duration);
    }

    // A fade to 0 ends what it fades: the track or effect stops there.
    bool EndsSilent() const { return To == 0; }

    int From;
    int To;
    int Step;
};

} // namespace platform

