#pragma once
// The best-score display of the finish screen: a crown and the best score in gold. After a new
// best in this run it pulses and flashes white for as long as it is shown.
#include "engine/Scene.h"
#include "framework/Entity.h"

class Text;

class DisplayScore : public Entity {
public:
    static constexpr engine::Color kGold{1, 185.0f / 255.0f, 0, 1};
    static constexpr float kPulse = 0.3f;  // seconds of each half of the pulse and of the flash

    Node* icon = nullptr;
    Text* text = nullptr;

    static DisplayScore* Build(engine::Scene& scene, engine::GameObject* parent);

    void OnCreate() override;
};
