#pragma once
// The timed present's button on the finish screen: counts down the current wait and, once it is
// over, pulses; a tap then claims the gift (the next wait and the 50 gems in one save) and opens
// the gift popup. A tap while it counts down only shakes it.
#include <cstdint>

#include "engine/Audio.h"
#include "engine/Components.h"
#include "engine/Scene.h"
#include "framework/Button.h"

class Controller;
class Text;

namespace Buttons {

class Present : public ::Button {
public:
    enum class State : int32_t { NONE = 0, NORMAL = 1, ACTIVE = 2 };
    struct Audio {
        engine::AudioSource* active1 = nullptr;
        engine::AudioSource* active2 = nullptr;
        engine::AudioSource* active3 = nullptr;
        engine::AudioSource* normal = nullptr;
    };

    Controller* controller = nullptr;
    Text* text1 = nullptr;  // "^1:^2", minutes and seconds left
    Text* text2 = nullptr;  // ready
    Audio audio;
    State state = State::NONE;

    static Present* Build(engine::Scene& scene, engine::GameObject* parent, engine::Vec2 position);

    static int32_t GetTime();
    static void ChangeTime();
    void ChangeState(State next);

    void OnCreate() override;
    void Update() override;
    void OnTap();

private:
    void UpdateText();
    int32_t shown_ = -1;
};

}  // namespace Buttons
