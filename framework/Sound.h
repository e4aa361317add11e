#pragma once
// The sound switch, persisted under "states.sound" and read once on first use.
#include <cstdint>
#include <string_view>

namespace engine {
class AudioSource;
}
namespace Audio {
class Node;
}

class Sound {
public:
    enum class State : int32_t { ENABLE = 0, DISABLE = 1 };
    static constexpr std::string_view kKey = "states.sound";

    static State GetState();
    static bool IsEnabled() { return GetState() == State::ENABLE; }
    // volume/pitch above -1 replace the source's own; -1 keeps them.
    static void Play(engine::AudioSource* source, float volume = -1, float pitch = -1);
    static void Play(Audio::Node* node, engine::AudioSource* source);
    static void Stop(engine::AudioSource* source);
    // Toggles, stores and saves; returns the new state.
    static State ChangeState();
    static void Reload();  // read the stored state again on next use
};
