#pragma once
// The wheel's entry button (menu and finish screen): its look says whether the free spin is
// ready, re-checked every frame; a tap opens the wheel screen.
#include <cstdint>

#include "engine/Function.h"
#include "engine/Scene.h"
#include "framework/Button.h"

class Controller;
class Text;

namespace Buttons {

class Wheel : public ::Button {
public:
    enum class State : int32_t { NONE = 0, ENABLE = 1, DISABLE = 2 };

    Controller* controller = nullptr;
    Node* stateEnable = nullptr;
    Node* stateDisable = nullptr;
    Text* counter = nullptr;  // inside the disabled look: "^1:^2" until the free spin
    State state = State::NONE;
    engine::Action open;  // what a tap does (bound by the screen that holds it)

    // The wheel icon with `label` (may be empty): under the icon on a square button, beside it on
    // a wide one; the disabled look shows the minutes and seconds to the free spin instead.
    static Wheel* Build(engine::Scene& scene, engine::GameObject* parent, engine::Vec2 position,
                        engine::Vec2 size, const char* label);

    void OnCreate() override;
    void Update() override;
    void ChangeState(State next);

private:
    int32_t shown_ = -1;
};

}  // namespace Buttons
