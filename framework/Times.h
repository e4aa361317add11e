#pragma once
// Whole seconds since 1970-01-01 00:00:00 of the local wall clock, and timers on stamps kept
// in Storage (an absent stamp reads 0). Divisions truncate toward zero; comparisons are strict.
#include <cstdint>
#include <string>

class Times {
public:
    static int32_t Now();
    static int32_t Seconds(int32_t count) { return count; }
    static int32_t Minutes(int32_t count) { return count * 60; }
    static int32_t Hours(int32_t count) { return count * 3600; }
    static int32_t Days(int32_t count) { return count * 86400; }
    static bool SecondsElapsedSince(const std::string& index, int32_t count);
    static bool MinutesElapsedSince(const std::string& index, int32_t count);
    static bool HoursElapsedSince(const std::string& index, int32_t count);
    static bool DaysElapsedSince(const std::string& index, int32_t count);
    static bool DaysWithinSince(const std::string& index, int32_t count);
    // Count-down parts of a target stamp; hours are not reduced modulo 24.
    static int32_t HoursLeft(int32_t value);
    static int32_t MinutesLeft(int32_t value);
    static int32_t SecondsLeft(int32_t value);
    static std::string Decorate(int32_t value);  // "07", "12"
};
