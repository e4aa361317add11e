#pragma once
// Counts heap allocations made by this test program, so tests can assert a frame makes none.
#include <cstddef>

namespace testing_alloc {
size_t Count();
}
