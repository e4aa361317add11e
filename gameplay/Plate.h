#pragma once
// A plate of the track: a slab the ball lands on (solid box collider tagged "PLATE"), textured
// with the current plate skin, carrying its decorations as children. Pooled by Elements.
#include <cstdint>
#include <vector>

#include "engine/Components.h"
#include "engine/Scene.h"
#include "gameplay/ChallengeTypes.h"
#include "gameplay/Decorations/Element.h"

class Plate : public Element {
public:
    static constexpr const char* kTag = "PLATE";
    static constexpr const char* kPopName = "plate.pop";    // the pop-in scale sequence
    static constexpr const char* kMoveName = "plate.move";  // the sideways slide
    static constexpr float kPopTime = 0.25f;

    Node* shape = nullptr;  // its x and z scale give the plate its size; carries the collider
    Node* plate = nullptr;  // the visible top: mesh, texture, colour
    PlatePosition platePosition;
    double speed = 0;
    int32_t index = -1;  // -1 while pooled
    bool isRevive = false;
    float duration = 0;  // the song's beat time, 60 / BPM
    engine::Collider* collider = nullptr;
    engine::MeshRenderer* renderer = nullptr;  // on `plate`'s mesh child

    // The plate object: root (Plate) -> shape (collider, tag "PLATE") -> plate (visible top).
    static Plate* Build(engine::Scene& scene, engine::GameObject* parent);

    void OnCreate() override;
    void OnDestroy() override;
    void UpdateColor() override;
    void ApplyLook() override;  // texture and colour, plain or high contrast
    virtual void SetSpeed(double s) { speed = s; }
    virtual double GetSpeed() { return speed; }
    virtual void SetIndex(int32_t i) { index = i; }
    virtual int32_t GetIndex() { return index; }
    virtual void UpdateTexture();

    // Sets the size (x and z scale of `shape`). anim true: at once; false: the plate also pops
    // in (its own x and z scale 0 -> 1 over 0.25 s, InOutBounce).
    void SetScale(float s, bool anim);
    // Back to a bare plate: live, no children, x 0, shape on, not a revive plate, skin refreshed.
    void Reset();
    void UpdateScale() {}

private:
    void DestroyChildren();
    std::vector<engine::Transform*> scratch_;  // children being destroyed (they detach meanwhile)
};
