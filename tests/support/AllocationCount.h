#pragma once
// The number of heap allocations this test program has made, so a test can assert that a frame
// makes none. The counting operators live in CountingNew.h.
#include <atomic>
#include <cstddef>

namespace testing_alloc {
inline std::atomic<size_t> count{0};
inline size_t Count() {
    return count.load();
}
}  // namespace testing_alloc
