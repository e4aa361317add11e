#pragma once
// The wheel screen (state WHEEL): the wheel, a free spin once an hour and, while it cools down,
// a spin for a rewarded video with the count-down to the next free one. Each spin stores the
// next free moment and the won segment before the disc turns, so a kill mid-spin hands the
// prize out on the next visit.
#include <cstdint>

#include "economy/WheelPrize.h"
#include "engine/Scene.h"
#include "framework/Entity.h"
#include "framework/ScreensScreen.h"

class Button;
class Text;
class DisplayWheel;

namespace Screens {
class Wheel;
}

// The count-down to the next free spin; switches the screen to the free spin when it arrives.
class DisplayWheelCounter : public Entity {
public:
    Text* text = nullptr;  // "^1:^2:^3"
    Screens::Wheel* wheel = nullptr;
    static int32_t GetTime();
    void Update() override;

private:
    int32_t shown_ = -1;
};

namespace Screens {

class Wheel : public Screen {
public:
    Button* close = nullptr;
    Button* action1 = nullptr;  // free spin
    Button* action2 = nullptr;  // spin for a video
    Text* title = nullptr;
    Node* background = nullptr;
    Node* decoration = nullptr;
    DisplayWheelCounter* counter = nullptr;
    DisplayWheel* wheel = nullptr;

    static constexpr float kFreeHeight = 50;
    static constexpr float kVideoHeight = 100;
    static constexpr float kButtonY = 250;  // the spin buttons' place above the bottom edge

    static Wheel* Build(engine::Scene& scene, engine::GameObject* parent);

    bool CustomShow() override;
    bool CustomHide() override;
    void OnHide() override;
    void OnReset();
    void OnWheelStart();
    void OnWheelFinish(WheelPrize::Type type, int32_t parameter);
    void OnClose();
    void OnAction1();
    void OnAction2();

    bool Spinning() const;

private:
    void Spin();
    void ShowCounter();
    void HideCounter();
    bool counterShown_ = false;
};

}  // namespace Screens
