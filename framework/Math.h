#pragma once
// Draws from the engine's single global random generator, chances and clamps.
#include <cstdint>

class Math {
public:
    static float Random(float min, float max);    // [min, max]
    static float Random(double min, double max);  // the same, in single precision
    static int Random(int min, int max);          // both ends included
    static bool Probably(int value);              // a whole number 0..100 below value
    static bool Probably(double value);           // a float in [0, 100] below value
    static int Chance(double value);              // 1 when a float in [0, 100] is below value, else -1

    static int Abs(int v) { return v < 0 ? -v : v; }
    static float Abs(float v) { return v < 0 ? -v : v; }
    static double Abs(double v) { return v < 0 ? -v : v; }
    static int Max(int a, int b) { return a > b ? a : b; }
    static float Max(float a, float b) { return a > b ? a : b; }
    static double Max(double a, double b) { return a > b ? a : b; }
    static int Min(int a, int b) { return a < b ? a : b; }
    static float Min(float a, float b) { return a < b ? a : b; }
    static double Min(double a, double b) { return a < b ? a : b; }
    // Stored counters stop at the ends of int32 instead of wrapping into nonsense.
    static int32_t AddSaturated(int32_t a, int32_t b) {
        int32_t sum = 0;
        if (!__builtin_add_overflow(a, b, &sum)) return sum;
        return b > 0 ? INT32_MAX : INT32_MIN;
    }
    static int Range(int num, int min, int max) { return num < min ? min : (num > max ? max : num); }
    static float Range(float num, float min, float max) { return num < min ? min : (num > max ? max : num); }
    static double Range(double num, double min, double max) {
        return num < min ? min : (num > max ? max : num);
    }
    static float Cos(float radians);
    static float Sin(float radians);
};
