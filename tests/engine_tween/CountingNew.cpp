/*
 * Replaces the global new and delete with malloc and free, adding one to a shared counter per
 * request while counting is switched on; the array form forwards to the single one.
 */
#include "CountingNew.h"

#include <cstdlib>
#include <new>

std::atomic<bool> gCounting{false};
std::atomic<size_t> gAllocations{0};

void* operator new(std::size_t n) {
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be thrown as bad_alloc, so an empty request asks for
    // one byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
