#pragma once
// The game's short sounds: landings, pickups, failure, level complete, UI taps, the revive
// count-down and the unlock and reward stings. Each plays through the sound switch at its own
// volume, mixed on the music's clock, so a sound tied to a beat starts on that beat.
#include <cstdint>
#include <nlohmann/json.hpp>

class SoundEffects {
public:
    enum class Effect : int32_t {
        TICK,
        GEM,
        POINT,
        SPIKE,
        FALL,
        COMPLETE,
        TAP,
        COUNTDOWN,
        UNLOCK,
        REWARD,
        COUNT
    };
    static constexpr int kPointSteps = 8;  // the combo's pickups climb this many notes, then stay

    // Reads the clips under <data>/Sounds and the volumes of `settings` (the scene's "sounds"
    // section: "volume" for all of them, and one member per effect name). A missing clip is
    // logged once and stays silent.
    static void Load(const nlohmann::json& settings = nlohmann::json::object());
    // Nothing while the sound switch is off. musicAt: the song position the sound belongs to
    // (a landing's beat), < 0 for at once. step: the combo's count for POINT, from 1.
    static void Play(Effect effect, double musicAt = -1, int32_t step = 1);
    // Seconds ahead of what is heard that the mixer works; a sound meant for a beat must be asked
    // for at least this early to start on it.
    static double Lead();
    static const char* Name(Effect effect);
    static float Volume(Effect effect);
    static bool Loaded();
};
