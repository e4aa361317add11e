#pragma once
// The spin wheel widget: a disc of eight prize segments under a pointer. A spin turns the disc
// ten times plus the won segment (4 s, easing out) while the pointer ticks, slower and slower;
// the won segment blinks and the prize is handed to the caller. Sparkles twinkle round it.
#include <array>
#include <cstdint>
#include <vector>

#include "economy/WheelPrize.h"
#include "engine/Audio.h"
#include "engine/Components.h"
#include "engine/Function.h"
#include "engine/Scene.h"
#include "framework/Entity.h"

class Pool;
class Text;
class ControllerStore;

// One prize segment: its type, its gem amount and the icon of each kind.
class DisplayWheelElement : public Node {
public:
    struct States {
        Node* currency = nullptr;
        Node* plate = nullptr;
        Node* ball = nullptr;
    };
    WheelPrize::Type type = WheelPrize::Type::NONE;
    int32_t parameter = 0;  // gems of a CURRENCY segment
    States states;
    engine::Image* face = nullptr;  // blinks when won
    Text* amount = nullptr;         // the gems of the currency icon
    engine::Color color{1, 1, 1, 1};

    // Shows the icon of its type; a skin prize with nothing left to unlock becomes gems for good.
    void UpdateStates(ControllerStore* store);
};

// A pooled sparkle showing one of its sprites.
class WheelParticle : public Node {
public:
    std::vector<engine::Texture*> sprites;
    static engine::GameObject* Prefab(engine::Scene& scene, engine::GameObject* parent);
    void OnCreate() override;  // a random sprite
};

class DisplayWheel : public Entity {
public:
    struct AudioSources {
        engine::AudioSource* action = nullptr;    // the spin
        engine::AudioSource* complete = nullptr;  // the prize
    };
    using Prize = engine::Function<void(WheelPrize::Type, int32_t)>;

    static constexpr float kSpinTime = 4.0f;
    static constexpr int kWobbles = 39;

    Node* background = nullptr;   // the disc, carrying the elements
    Node* decoration1 = nullptr;  // the pointer
    Node* decoration2 = nullptr;  // the hub
    std::vector<DisplayWheelElement*> elements;
    AudioSources audioSources;
    Pool* particles = nullptr;  // the sparkles' pool; none: no sparkles

    static DisplayWheel* Build(engine::Scene& scene, engine::GameObject* parent);

    void OnCreate() override;   // pointer and disc upright, segment icons, sparkles start
    void OnDestroy() override;  // sparkles back to the pool
    void Update() override;     // the pointer's ticking and the sparkles' timer

    // Spins to segment `index` and, when the prize is shown, calls `action` with its type and
    // gems (about 4.6 s later).
    void Spin(int32_t index, float jitter, Prize action);
    // Draws the segment and the jitter, then spins.
    void OnAction(Prize action);
    // From the spin's start until the disc stands upright again after the prize.
    bool IsSpinning() const { return busy_; }

private:
    void Sparkle();
    // The running spin's answer, kept here so the steps that wait on the spin capture only the
    // wheel and fit their tweens' own storage.
    Prize prize_;
    bool spinning_ = false;  // the disc turns
    bool busy_ = false;
    float spinTime_ = 0;
    float wobblePhase_ = 0;
    float sparkleTimer_ = 0;
};
