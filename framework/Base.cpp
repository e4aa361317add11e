/*
 * Looks up the engine components on the node's own scene object at creation and keeps the
 * pointers, so later code reads a struct instead of searching by type.
 */
#include "framework/Base.h"

void Base::Awake() {
    FillComponents();
}

void Base::FillComponents() {
    engine::GameObject* g = gameObject;
    // With no scene object the struct keeps its null defaults.
    if (!g) return;
    components.camera = g->GetComponent<engine::Camera>();
    components.rectTransform = g->GetComponent<engine::RectTransform>();
    components.spriteRenderer = g->GetComponent<engine::SpriteRenderer>();
    components.meshRenderer = g->GetComponent<engine::MeshRenderer>();
    components.imageRenderer = g->GetComponent<engine::Image>();
    components.canvasRenderer = g->GetComponent<engine::CanvasGroup>();
    components.trailRenderer = g->GetComponent<engine::TrailRenderer>();
    components.text = g->GetComponent<engine::UIText>();
    components.textMesh = g->GetComponent<engine::TextMesh>();
    components.rigidBody = g->GetComponent<engine::RigidBody>();
    components.rigidBody2d = g->GetComponent<engine::RigidBody2D>();
    components.renderer = components.meshRenderer;
    // Points into the mesh renderer instead of copying, so it must not outlive that renderer.
    components.material = components.meshRenderer ? &components.meshRenderer->material : nullptr;
    components.button = g->GetComponent<engine::Selectable>();
}
