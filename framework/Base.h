#pragma once
// Root of every game node: a behaviour that looks up the parts of its scene object once.
#include "engine/Components.h"
#include "engine/GameObject.h"

class Base : public engine::Behaviour {
public:
    // Parts of the node's scene object; any may be absent, so every user tests for presence.
    struct Components {
        engine::Camera* camera = nullptr;
        engine::RectTransform* rectTransform = nullptr;
        engine::SpriteRenderer* spriteRenderer = nullptr;
        engine::MeshRenderer* meshRenderer = nullptr;
        engine::Image* imageRenderer = nullptr;
        engine::CanvasGroup* canvasRenderer = nullptr;  // group alpha of a UI subtree
        engine::TrailRenderer* trailRenderer = nullptr;
        engine::UIText* text = nullptr;
        engine::TextMesh* textMesh = nullptr;
        engine::RigidBody* rigidBody = nullptr;
        engine::RigidBody2D* rigidBody2d = nullptr;
        engine::MeshRenderer* renderer = nullptr;  // the generic renderer with a material
        engine::Material* material = nullptr;      // &meshRenderer->material
        engine::Selectable* button = nullptr;
    };

    Components components;

    // Creation hook: fills `components` once; they are never refreshed.
    void Awake() override;
    virtual Components& GetComponents() { return components; }

protected:
    void FillComponents();
};
