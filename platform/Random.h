#pragma once

#include <cstdint>

namespace platform {

// The run time's one random generator. The typing game's shuffle, the
// transitions' noise, the buttons, the frame loop and the bundle animations
// all draw from the same state, so their sequences depend on each other and
// on the number of frames run, as the game's always have.
class Random {
public:
    explicit Random(std::uint32_t seed = 1) : State(seed) {}

    void Seed(std::uint32_t seed) { State = seed; }
    std::uint32_t GetState() const { return State; }

    // 0 .. 0x7FFF, the C library's rand().
    int Rand15() {
        Step();
        return static_cast<int>((State >> 16) & 0x7FFF);
    }
    // 0 .. 0x7FFFFFFF, the C library's long draw from the same state.
    std::int32_t Rand31() {
        Step();
        return static_cast<std::int32_t>(State & 0x7FFFFFFF);
    }

private:
    void Step() { State = State * 22695477u + 1u; }

    std::uint32_t State;
};

} // namespace platform
