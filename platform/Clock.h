#pragma once

#include <cstdint>

namespace platform {

// A 32-bit millisecond clock that wraps, and whole-millisecond sleeps.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint32_t Milliseconds() = 0;
    virtual void Sleep(std::uint32_t ms) = 0;
};

class SystemClock final : public Clock {
public:
    SystemClock();
    std::uint32_t Milliseconds() override;
    void Sleep(std::uint32_t ms) override;

private:
    std::int64_t StartNs;
};

// The headless clock: time moves only when a test advances it, or when the
// code under test sleeps.
class ManualClock final : public Clock {
public:
    explicit ManualClock(std::uint32_t start = 0) : Now(start) {}
    std::uint32_t Milliseconds() override { return Now; }
    void Sleep(std::uint32_t ms) override {
        Now += ms;
        Slept += ms;
    }
    void Advance(std::uint32_t ms) { Now += ms; }
    void Set(std::uint32_t ms) { Now = ms; }
    std::uint64_t TotalSlept() const { return Slept; }

private:
    std::uint32_t Now;
    std::uint64_t Slept = 0;
};

} // namespace platform
