#include "tests/graphics/AllocationProbe.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The test program's own operator new and delete: plain malloc and free, with
// the size of every request seen while a probe is alive. The aligned forms
// stay the library's; they come in pairs, so nothing mixes.
namespace {

std::atomic<int> Probes{0};
std::atomic<std::size_t> LargestSeen{0};

void* Allocate(std::size_t size) noexcept {
    if (Probes.load(std::memory_order_relaxed) > 0) {
        std::size_t seen = LargestSeen.load(std::memory_order_relaxed);
        while (size > seen && !LargestSeen.compare_exchange_weak(seen, size)) {
        }
    }
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateOrThrow(std::size_t size) {
    void* p = Allocate(size);
    if (!p) throw std::bad_alloc();
    return p;
}

} // namespace

AllocationProbe::AllocationProbe() {
    LargestSeen = 0;
    ++Probes;
}

AllocationProbe::~AllocationProbe() { --Probes; }

std::size_t AllocationProbe::Largest() const { return LargestSeen.load(); }

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
