/*
 * Reads and writes integer preferences under keys built by StorageKey. The typed calls all end in
 * GetInt or SetInt, except getRateStatus, which needs another default. Changes are made in the
 * preference store and Save is a separate call. StorageKey hands out its buffers in turn, so a
 * returned key is only lent.
 */
#include "framework/Storage.h"

#include "engine/Prefs.h"
#include "framework/Math.h"

namespace {
constexpr const char* kRate = "rate";
constexpr const char* kLastRate = "lastRate";
}  // namespace

int32_t Storage::GetInt(std::string_view index) {
    return engine::Prefs::GetInt(StorageKey::Make(index), 0);
}
bool Storage::GetBool(std::string_view index) {
    return GetInt(index) == 1;
}
bool Storage::HasKey(std::string_view index) {
    return engine::Prefs::HasKey(StorageKey::Make(index));
}
void Storage::SetInt(std::string_view index, int32_t value) {
    engine::Prefs::SetInt(StorageKey::Make(index), value);
}
void Storage::SetBool(std::string_view index, bool value) {
    SetInt(index, value ? 1 : 0);
}
void Storage::IncreaseInt(std::string_view index, int32_t value) {
    SetInt(index, Math::AddSaturated(GetInt(index), value));
}
void Storage::DecreaseInt(std::string_view index, int32_t value) {
    // INT32_MIN has no positive counterpart in 32 bits, so its negation is added in two parts:
    // from -10, adding INT32_MAX gives 2147483637 and adding 1 gives 2147483638.
    SetInt(index, value == INT32_MIN ? Math::AddSaturated(Math::AddSaturated(GetInt(index), INT32_MAX), 1)
                                     : Math::AddSaturated(GetInt(index), -value));
}
void Storage::Save() {
    engine::Prefs::Save();
}
void Storage::Clear() {
    engine::Prefs::DeleteAll();
}

void Storage::setRateStatus(int32_t i) {
    SetInt(kRate, i);
}
int32_t Storage::getRateStatus() {
    return engine::Prefs::GetInt(StorageKey::Make(kRate), 1);
}
void Storage::setLastRate(int32_t lastRate) {
    SetInt(kLastRate, lastRate);
}
int32_t Storage::getLastRate() {
    return GetInt(kLastRate);
}

std::string& StorageKey::Next() {
    static std::string ring[kRing];
    static int next = 0;
    std::string& out = ring[next];
    // Wraps from 7 to 0, so the ninth key overwrites the first.
    next = (next + 1) % kRing;
    return out;
}
