#pragma once
// Replaces the global operator new with one that counts into testing_alloc::Count(). Replacement
// operators may exist once per program: include this header in exactly one source file of a test
// program, and AllocationCount.h in the others.
#include <cstdlib>
#include <new>

#include "tests/support/AllocationCount.h"

// Out of line: inlined into the test code, a malloc or free would be paired with a new-expression
// and draw mismatched-allocation warnings.
[[gnu::noinline]] void* operator new(std::size_t n) {
    testing_alloc::count.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t n) {
    return operator new(n);
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
