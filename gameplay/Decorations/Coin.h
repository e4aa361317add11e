#pragma once
// A coin (shown as a gem): faceted and glowing, bobbing and spinning, with a trigger tagged
// "COIN". Leaves its plate when it goes back to its pool.
#include "engine/Scene.h"
#include "gameplay/Decorations/Element.h"

class Coin : public Element {
public:
    static constexpr const char* kTag = "COIN";
    static constexpr float kBobHeight = 0.3f;
    static constexpr float kBobTime = 0.5f;
    static constexpr float kSpinStep = 10.0f;  // degrees about y per step
    static constexpr float kSpinTime = 0.1f;

    static Coin* Build(engine::Scene& scene, engine::GameObject* parent);
    void OnCreate() override;   // starts the bob and the spin
    void OnDestroy() override;  // detaches from the plate
    void ApplyLook() override;  // the colour, and the spin stops or starts with reduced motion

private:
    static constexpr const char* kSpinName = "coin.spin";
    void Spin();
    bool spinning_ = false;
};
