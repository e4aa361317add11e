/*
 * Forwards random draws to the engine's generator and cosine and sine to the standard library; the
 * chance tests build on the Random overloads.
 */
#include "framework/Math.h"

#include <cmath>
#include <limits>

#include "engine/App.h"

float Math::Random(float min, float max) {
    return engine::Random::Range(min, max);
}
float Math::Random(double min, double max) {
    return engine::Random::Range(static_cast<float>(min), static_cast<float>(max));
}
int Math::Random(int min, int max) {
    // max is inclusive; at INT_MAX the exclusive bound max + 1 does not fit, so draw one lower.
    if (max < std::numeric_limits<int>::max()) return engine::Random::Range(min, max + 1);
    // Draws one lower and shifts back: for min 5 and max INT_MAX the draw covers 4 to INT_MAX - 1,
    // and adding 1 gives 5 to INT_MAX.
    if (min > std::numeric_limits<int>::min()) return engine::Random::Range(min - 1, max) + 1;
    return engine::Random::Range(min, max);
}
bool Math::Probably(int value) {
    return Random(0, 100) < value;
}
bool Math::Probably(double value) {
    return Random(0.0f, 100.0f) < value;
}
int Math::Chance(double value) {
    return Random(0.0f, 100.0f) < value ? 1 : -1;
}
float Math::Cos(float radians) {
    return std::cos(radians);
}
float Math::Sin(float radians) {
    return std::sin(radians);
}
