/*
 * Replaces the program's global new and delete with malloc and free, counting each request in one
 * atomic that Count reads. Frees are not subtracted, so callers compare two readings.
 */
#include "Allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<size_t> gCount{0};
}

size_t testing_alloc::Count() { return gCount.load(); }

void* operator new(std::size_t n) {
    gCount.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
