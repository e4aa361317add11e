#pragma once
// Base of every pooled track object (plates, pickups, spikes, effects): during a run it sends
// itself back to its pool once it has fallen far enough behind the ball.
#include <cstdint>
#include <vector>

#include "engine/Components.h"
#include "engine/Scene.h"
#include "engine/Types.h"
#include "framework/Entity.h"

class Element : public Entity {
public:
    // How far behind the ball (along z, world units) an element may fall before it goes back.
    static constexpr float kCleanupDistance = 20.0f;

    void OnCreate() override { RefreshLook(); }
    void OnDestroy() override {}
    void OnBecameInvisible() override {}
    void OnBecameVisible() override {}
    void Update() override;  // the look, then the clean-up behind the ball
    virtual void UpdateColor() {}

    // Brings the look in line with the accessibility switches when they changed since it was last
    // applied: on every spawn and every frame, so a switch shows on the next frame drawn.
    void RefreshLook();
    // Sets each part added with AddTint to its plain or its high-contrast colour.
    virtual void ApplyLook();
    // A part whose colour follows the high-contrast switch.
    void AddTint(engine::MeshRenderer* part, engine::Color plain, engine::Color contrast);

    // Returns the element to its pool when the application is in GAME and the element's world z
    // is more than kCleanupDistance behind the ball's; true when it did.
    bool CleanUp();
    // The ball's world z; false when there is no ball.
    static bool BallZ(const Controller* controller, float& z);

    // One visible part of a decoration: a child object with a mesh, placed and tinted.
    // alpha < 1 draws it transparent; glow draws it additive (a soft halo).
    static engine::MeshRenderer* AddMesh(engine::Scene& scene, engine::GameObject* parent, const char* name,
                                         engine::MeshKind mesh, engine::Vec3 position, engine::Vec3 scale,
                                         engine::Color color, engine::Vec3 euler = {0, 0, 0},
                                         bool glow = false);
    // Returns the object to its pool's own object, out of the plate it sat on.
    void Detach();

private:
    struct Tint {
        engine::MeshRenderer* part;
        engine::Color plain, contrast;
    };
    std::vector<Tint> tints_;
    uint32_t look_ = 0;
};
