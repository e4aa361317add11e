#pragma once
// The track builder: every frame of MENU, PREPARE and GAME it lays plates ahead of the ball up
// to `distance` (the look-ahead), through its builder components (children of its object).
#include <array>

#include "engine/Scene.h"
#include "framework/Entity.h"

namespace Generators {
class Components;
class Plate;
}  // namespace Generators

class Generator : public Entity {
public:
    struct Builders {
        Generators::Plate* plate = nullptr;
    };

    static constexpr float kDefaultDistance = 60.0f;
    static constexpr float kDefaultBpm = 120.0f;

    float distance = kDefaultDistance;  // scene data "generator.distance"
    // The builders. (Hides Base::components, the cached parts, which a generator has none of.)
    Builders components;

    // The generator object with its plate builder as a child; reads the "generator" section.
    static Generator* Build(engine::Scene& scene, engine::GameObject* parent);

    void OnStart() override;

    virtual void OnMenu();
    virtual void OnPrepare();
    virtual void OnGame();
    virtual void OnFinish();
    virtual void OnRevive() {}
    virtual void OnStore() {}
    virtual void OnRent() {}
    virtual void OnMore() {}
    virtual void OnWheel() {}
    virtual void OnCapture() {}
    virtual void OnPromotion() {}
    virtual void UpdateMenu() { UpdateComponents(); }
    virtual void UpdatePrepare() { UpdateComponents(); }
    virtual void UpdateGame() { UpdateComponents(); }
    virtual void UpdateFinish() {}
    virtual void UpdateRevive() {}
    virtual void UpdateStore() {}
    virtual void UpdateRent() {}
    virtual void UpdateMore() {}
    virtual void UpdateWheel() {}
    virtual void UpdateCapture() {}
    virtual void UpdatePromotion() {}

    // Rewinds every builder to the level's first record.
    virtual void Reset();
    // Builds until no builder needs more: fills the whole look-ahead in one frame.
    void UpdateComponents();
    // Seconds per beat of the current song (60 / BPM); 120 BPM without a song.
    float GetBeatTime() const;
    // The ball's z relative to the track root's world z (what the look-ahead is measured from).
    float GetBallZ() const;

private:
    void SetBuilding(bool on);
    std::array<Generators::Components*, 1> list_{};
};
