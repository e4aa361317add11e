#include <cstdint>

#include "engine/App.h"

namespace engine {

namespace {
// xorshift128+: fast, good enough for games, and reproducible from one seed.
uint64_t s0 = 0x9E3779B97F4A7C15ull, s1 = 0xBF58476D1CE4E5B9ull;
uint64_t Next() {
    uint64_t x = s0, y = s1;
    s0 = y;
    x ^= x << 23;
    s1 = x ^ y ^ (x >> 17) ^ (y >> 26);
    return s1 + y;
}
uint64_t SplitMix(uint64_t& z) {
    uint64_t r = (z += 0x9E3779B97F4A7C15ull);
    r = (r ^ (r >> 30)) * 0xBF58476D1CE4E5B9ull;
    r = (r ^ (r >> 27)) * 0x94D049BB133111EBull;
    return r ^ (r >> 31);
}
}  // namespace

void Random::InitState(uint32_t seed) {
    uint64_t z = seed;
    s0 = SplitMix(z);
    s1 = SplitMix(z);
    if (s0 == 0 && s1 == 0) s1 = 1;
}

float Random::Value() {
    // 24 random bits over [0, 2^24] so both 0 and 1 can come out, as the engine's draw includes both ends.
    uint64_t v = Next() % ((1ull << 24) + 1);
    return static_cast<float>(v) / static_cast<float>(1 << 24);
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    return static_cast<int>(min + static_cast<int64_t>(Next() % span));
}

}  // namespace engine
