#include "framework/Storage.h"

#include "engine/Prefs.h"
#include "framework/Math.h"

namespace {
constexpr const char* kRate = "rate";
constexpr const char* kLastRate = "lastRate";
}  // namespace

int32_t Storage::GetInt(const std::string& index) {
    return engine::Prefs::GetInt(index, 0);
}
bool Storage::GetBool(const std::string& index) {
    return GetInt(index) == 1;
}
bool Storage::HasKey(const std::string& index) {
    return engine::Prefs::HasKey(index);
}
void Storage::SetInt(const std::string& index, int32_t value) {
    engine::Prefs::SetInt(index, value);
}
void Storage::SetBool(const std::string& index, bool value) {
    SetInt(index, value ? 1 : 0);
}
void Storage::IncreaseInt(const std::string& index, int32_t value) {
    SetInt(index, Math::AddSaturated(GetInt(index), value));
}
void Storage::DecreaseInt(const std::string& index, int32_t value) {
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
    return engine::Prefs::GetInt(kRate, 1);
}
void Storage::setLastRate(int32_t lastRate) {
    SetInt(kLastRate, lastRate);
}
int32_t Storage::getLastRate() {
    return GetInt(kLastRate);
}
