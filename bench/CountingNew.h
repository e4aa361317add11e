#pragma once
// Replaces the global operator new and delete so a bench can count heap allocations: every new
// calls bench::RecordAllocation(bytes), which the including bench defines, then takes the memory
// from malloc. Replacement operators may not be inline, so include this from exactly one source
// file of an executable (every bench executable is one source file).
#include <cstddef>
#include <cstdlib>
#include <new>

namespace bench {
void RecordAllocation(size_t n);

namespace counting_new {
inline void* Allocate(size_t n) {
    RecordAllocation(n);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
inline void* AllocateAligned(size_t n, std::align_val_t a) {
    RecordAllocation(n);
    const size_t al = static_cast<size_t>(a);
    if (void* p = std::aligned_alloc(al, (n + al - 1) / al * al)) return p;
    throw std::bad_alloc();
}
}  // namespace counting_new
}  // namespace bench

void* operator new(size_t n) {
    return bench::counting_new::Allocate(n);
}
void* operator new[](size_t n) {
    return bench::counting_new::Allocate(n);
}
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    try {
        return bench::counting_new::Allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
    try {
        return bench::counting_new::Allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(size_t n, std::align_val_t a) {
    return bench::counting_new::AllocateAligned(n, a);
}
void* operator new[](size_t n, std::align_val_t a) {
    return bench::counting_new::AllocateAligned(n, a);
}
// The replaced operator new above takes its memory from malloc, so free is the matching release;
// GCC, inlining a new-expression next to one of these, cannot see that and would warn.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop
