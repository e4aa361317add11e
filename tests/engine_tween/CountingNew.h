#pragma once
// A replaced global operator new that counts allocations while counting is on.
#include <atomic>
#include <cstddef>

extern std::atomic<bool> gCounting;
extern std::atomic<size_t> gAllocations;
