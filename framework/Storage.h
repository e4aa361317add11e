#pragma once
// Typed view of the preference store: 32-bit integers by key, booleans as 1/0, absent reads 0.
// No setter saves by itself; writers call Save() after their group of writes.
#include <cstdint>
#include <string>

class Storage {
public:
    static int32_t GetInt(const std::string& index);
    static bool GetBool(const std::string& index);  // exactly 1 reads true
    static bool HasKey(const std::string& index);
    static void SetInt(const std::string& index, int32_t value);
    static void SetBool(const std::string& index, bool value);
    static void IncreaseInt(const std::string& index, int32_t value);
    static void DecreaseInt(const std::string& index, int32_t value);
    static void Save();
    static void Clear();

    static void setRateStatus(int32_t i);
    static int32_t getRateStatus();  // 1 when never written
    static void setLastRate(int32_t lastRate);
    static int32_t getLastRate();
};
