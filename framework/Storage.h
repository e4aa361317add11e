#pragma once
// Typed view of the preference store: 32-bit integers by key, booleans as 1/0, absent reads 0.
// No setter saves by itself; writers call Save() after their group of writes. Keys are copied
// into StorageKey's kept buffers, so a key given as a literal or a view makes no heap block.
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

class Storage {
public:
    static int32_t GetInt(std::string_view index);
    static bool GetBool(std::string_view index);  // exactly 1 reads true
    static bool HasKey(std::string_view index);
    static void SetInt(std::string_view index, int32_t value);
    static void SetBool(std::string_view index, bool value);
    static void IncreaseInt(std::string_view index, int32_t value);
    static void DecreaseInt(std::string_view index, int32_t value);
    static void Save();
    static void Clear();

    static void setRateStatus(int32_t i);
    static int32_t getRateStatus();  // 1 when never written
    static void setLastRate(int32_t lastRate);
    static int32_t getLastRate();
};

// Storage keys made of parts ("missions." 3 ".state") in a small ring of kept buffers, so the key of
// one read or write makes no heap block once the buffers have grown. A key stays as it is for the
// next kRing - 1 keys made (main thread); copy it to keep it longer.
class StorageKey {
public:
    static constexpr int kRing = 8;

    template <class... Parts>
    static const std::string& Make(const Parts&... parts) {
        std::string& out = Next();
        out.clear();
        (Append(out, parts), ...);
        return out;
    }

private:
    static std::string& Next();
    static void Append(std::string& out, std::string_view part) { out.append(part); }
    template <class Int, class = std::enable_if_t<std::is_integral_v<Int>>>
    static void Append(std::string& out, Int value) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        out.append(digits, end);
    }
};
