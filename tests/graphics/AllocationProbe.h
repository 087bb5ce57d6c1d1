#pragma once

#include <cstddef>

// Records the largest single request made through operator new while a probe
// is alive, so that a test can show that a loader refuses a damaged header
// before it allocates what the header claims.
class AllocationProbe {
public:
    AllocationProbe();
    ~AllocationProbe();
    AllocationProbe(const AllocationProbe&) = delete;
    AllocationProbe& operator=(const AllocationProbe&) = delete;

    std::size_t Largest() const;
};
