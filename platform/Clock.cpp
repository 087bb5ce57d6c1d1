#include "platform/Clock.h"

#include <cerrno>
#include <ctime>

namespace platform {

namespace {
// <chrono> cannot be used here: one of its literals has no form in the
// execution character set, code page 932.
std::int64_t SteadyNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}
} // namespace

SystemClock::SystemClock() : StartNs(SteadyNs()) {}

std::uint32_t SystemClock::Milliseconds() {
    return static_cast<std::uint32_t>((SteadyNs() - StartNs) / 1000000);
}

void SystemClock::Sleep(std::uint32_t ms) {
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
    }
}

} // namespace platform
