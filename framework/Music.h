#pragma once
// The music switch, persisted under "states.music". Turning it off pauses every audio source.
#include <cstdint>
#include <string_view>

#include "engine/Function.h"
#include "engine/Tween.h"

namespace engine {
class AudioSource;
}
namespace Audio {
class Node;
}

class Music {
public:
    enum class State : int32_t { ENABLE = 0, DISABLE = 1 };
    static constexpr std::string_view kKey = "states.music";

    static State GetState();
    static bool IsEnabled() { return GetState() == State::ENABLE; }
    static void Play(engine::AudioSource* source, float volume, float pitch);
    static void Play(Audio::Node* node, engine::AudioSource* source);
    static void Stop(engine::AudioSource* source);
    // Volume from start to finish over time (InOutSine), then action(source). Off: nothing at all.
    static engine::Tween Fade(engine::AudioSource* source, float time, float start, float finish,
                              engine::Function<void(engine::AudioSource*)> action = nullptr);
    static State ChangeState();
    static void Reload();
};
