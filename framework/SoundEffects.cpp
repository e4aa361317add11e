/*
 * Loads short clips into one Bank and plays them as cues at a volume worked out per effect. Load
 * fills the clips and volumes and sets `loaded` last; until then Play does nothing. Play checks
 * the sound switch on each call, picks the clip, multiplies the master and effect volumes and
 * hands the result to the audio engine with the song position.
 */
#include "framework/SoundEffects.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "framework/Sound.h"

namespace {
using Effect = SoundEffects::Effect;
constexpr int kCount = static_cast<int>(Effect::COUNT);

// Same order as Effect, since the enum value is the index here and in kVolumes. A name serves both
// as the file name and as the settings member.
constexpr std::array<const char*, kCount> kNames = {"tick",     "gem", "point",     "spike",  "fall",
                                                    "complete", "tap", "countdown", "unlock", "reward"};
// Soft under the music for what repeats (the landing on every beat, UI taps), fuller for stings.
constexpr std::array<float, kCount> kVolumes = {0.35f, 0.6f, 0.55f, 0.8f, 0.7f, 0.8f, 0.4f, 0.6f, 0.8f, 0.8f};

struct Bank {
    std::array<std::shared_ptr<engine::AudioClip>, kCount> clips;
    std::array<std::shared_ptr<engine::AudioClip>, SoundEffects::kPointSteps> points;
    std::array<float, kCount> volumes = kVolumes;
    float volume = 1;
    bool loaded = false;
};

Bank& B() {
    static Bank* bank = new Bank();  // never destroyed: sounds may play during exit
    return *bank;
}

std::shared_ptr<engine::AudioClip> Clip(const std::string& name) {
    const std::string path = engine::Resources::DataPath() + "/Sounds/" + name + ".wav";
    auto clip = engine::AudioClip::FromFile(path);
    if (!clip) engine::Log::Warning("SOUND: [" + path + "] is missing or not audio; that sound stays silent");
    return clip;
}

float Number(const nlohmann::json& j, const char* member, float fallback) {
    // A missing or non-numeric member keeps the fallback; a number is held to 0..1, so 1.5 becomes
    // 1.
    auto it = j.find(member);
    if (it == j.end() || !it->is_number()) return fallback;
    return std::clamp(it->get<float>(), 0.0f, 1.0f);
}
}  // namespace

void SoundEffects::Load(const nlohmann::json& settings) {
    Bank& b = B();
    const nlohmann::json& s = settings.is_object() ? settings : nlohmann::json::object();
    b.volume = Number(s, "volume", 1);
    for (int i = 0; i < kCount; ++i) {
        b.volumes[i] = Number(s, kNames[i], kVolumes[i]);
        // POINT has no clip of its own, so its slot stays null; its sounds are point1 to point8,
        // loaded below.
        if (static_cast<Effect>(i) != Effect::POINT) b.clips[i] = Clip(kNames[i]);
    }
    for (int k = 0; k < kPointSteps; ++k) b.points[k] = Clip("point" + std::to_string(k + 1));
    b.loaded = true;
}

void SoundEffects::Play(Effect effect, double musicAt, int32_t step) {
    const int i = static_cast<int>(effect);
    if (i < 0 || i >= kCount || !Sound::IsEnabled()) return;
    Bank& b = B();
    if (!b.loaded) return;
    engine::AudioClip* clip = b.clips[i].get();
    // Steps count from 1 and slots from 0: step 3 takes points[2], step 12 is held to 8 and takes
    // points[7], and step 0 takes points[0].
    if (effect == Effect::POINT) clip = b.points[std::clamp(step, 1, kPointSteps) - 1].get();
    engine::Audio::PlayCue(clip, b.volume * b.volumes[i], musicAt);
}

double SoundEffects::Lead() {
    return engine::Audio::CueLead();
}

const char* SoundEffects::Name(Effect effect) {
    const int i = static_cast<int>(effect);
    return i >= 0 && i < kCount ? kNames[i] : "";
}

float SoundEffects::Volume(Effect effect) {
    const int i = static_cast<int>(effect);
    return i >= 0 && i < kCount ? B().volume * B().volumes[i] : 0;
}

bool SoundEffects::Loaded() {
    return B().loaded;
}
