#include "framework/Accessibility.h"

#include <array>
#include <string>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Tween.h"

namespace {
constexpr int kCount = static_cast<int>(Accessibility::Switch::COUNT);
std::array<bool, kCount> gOn{};
std::array<bool, kCount> gForced{};
bool gLoaded = false;
uint32_t gGeneration = 1;

void Load() {
    if (gLoaded) return;
    gLoaded = true;
    for (int i = 0; i < kCount; ++i)
        gOn[i] = engine::Prefs::GetInt(std::string(Accessibility::kKeys[i])) == 1;
}
}  // namespace

bool Accessibility::Get(Switch s) {
    const int i = static_cast<int>(s);
    if (i < 0 || i >= kCount) return false;
    Load();
    return gOn[i] || gForced[i];
}

void Accessibility::Set(Switch s, bool on) {
    const int i = static_cast<int>(s);
    if (i < 0 || i >= kCount) return;
    Load();
    if (Get(s) != on) ++gGeneration;
    gOn[i] = on;
    gForced[i] = false;  // a switch the player turns from the settings wins over the session flag
    engine::Prefs::SetInt(std::string(kKeys[i]), on ? 1 : 0);
    engine::Prefs::Save();
    Apply();
}

void Accessibility::Force(Switch s) {
    const int i = static_cast<int>(s);
    if (i < 0 || i >= kCount) return;
    if (!gForced[i]) ++gGeneration;
    gForced[i] = true;
    Apply();
    engine::Log::Info("ACCESSIBILITY: [" + std::string(kKeys[i]) + "] on for this session");
}

void Accessibility::Reload() {
    gLoaded = false;
    ++gGeneration;
}

uint32_t Accessibility::Generation() {
    return gGeneration;
}

void Accessibility::Apply() {
    engine::SetCalmEases(ReducedMotion());
}

const Accessibility::Palette& Accessibility::HighContrastPalette() {
    static const Palette p{
        {0.02f, 0.03f, 0.07f, 1},  // sky top
        {0.06f, 0.08f, 0.16f, 1},  // sky bottom
        {0.24f, 0.28f, 0.36f, 1},  // plate: slate, plain
        {1.00f, 1.00f, 1.00f, 1},  // ball: white, the lightest thing on the track
        {0.10f, 0.85f, 1.00f, 1},  // gem: bright cyan, a cut stone
        {1.00f, 0.90f, 0.20f, 1},  // point: yellow, a small sphere
        {1.00f, 0.45f, 1.00f, 1},  // colour changer: light magenta rings
        {1.00f, 0.52f, 0.00f, 1},  // spike: orange cone
    };
    return p;
}
