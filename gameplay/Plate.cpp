#include "gameplay/Plate.h"

#include <string>

#include "application/Controller.h"
#include "application/Environment.h"
#include "engine/Resources.h"
#include "framework/Accessibility.h"
#include "framework/NodeAccess.h"
#include "framework/Pool.h"
#include "framework/Tweens.h"

namespace {
// Heights of the visible slab below the landing surface (y 0): the textured skins show a thicker
// block, the colour skin a flat tile.
constexpr float kThickness = 0.4f;
constexpr float kFlatThickness = 0.25f;

Node* AddNode(engine::GameObject* go) {
    auto* n = go->AddComponent<Node>();
    n->autocreate = true;
    return n;
}
}  // namespace

Plate* Plate::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* root = scene.CreateObject("Plate", parent);
    auto* p = root->AddComponent<Plate>();

    engine::GameObject* shapeGo = scene.CreateObject("Shape", root);
    shapeGo->tag = kTag;
    auto* col = shapeGo->AddComponent<engine::Collider>();
    col->shape = engine::ColliderShape::BOX;
    col->center = {0, -0.25f, 0};  // top face at the plate's origin, where the ball lands
    col->size = {1, 0.5f, 1};
    p->shape = AddNode(shapeGo);
    p->collider = col;

    engine::GameObject* topGo = scene.CreateObject("Top", shapeGo);
    p->plate = AddNode(topGo);
    engine::GameObject* meshGo = scene.CreateObject("Mesh", topGo);
    p->renderer = meshGo->AddComponent<engine::MeshRenderer>();
    p->renderer->mesh = engine::MeshKind::CUBE;
    p->scratch_.reserve(16);
    // Room for the decorations a plate carries, so attaching one later makes no heap block.
    root->transform.children.reserve(8);
    return p;
}

void Plate::DestroyChildren() {
    // Children detach while they go back to their pools, so walk a copy.
    scratch_.assign(transform().children.begin(), transform().children.end());
    for (engine::Transform* t : scratch_) {
        if (!t || !t->gameObject) continue;
        Node* n = t->gameObject->GetComponent<Node>();
        if (!n) continue;
        if (n->IsCreated()) {
            n->Destroy(true);
        } else if (n->states.pool && n->pool && n->pool->gameObject) {
            // Left here dormant by a pool clear: home to its pool, so plates collect no strays.
            t->SetParent(&n->pool->gameObject->transform, false);
        }
    }
    scratch_.clear();
}

void Plate::OnCreate() {
    Element::OnCreate();
    DestroyChildren();
    StopTweens(true);
    if (shape) shape->Create(true);
    if (controller && controller->environment && controller->environment->parent)
        Node_Misc::SetParent(this, controller->environment->parent, false);
    UpdateTexture();
    SetScale(3, false);
    UpdateColor();
    isRevive = false;
}

void Plate::OnDestroy() {
    index = -1;
    Element::OnDestroy();
}

void Plate::Reset() {
    Node::Create(true);
    DestroyChildren();
    Node_Position::SetPositionX(this, 0);
    if (shape) shape->Create(true);
    isRevive = false;
    UpdateTexture();
}

void Plate::SetScale(float s, bool anim) {
    if (shape) {
        Node_Scale::SetScaleX(shape, s);
        Node_Scale::SetScaleZ(shape, s);
    }
    if (anim) return;
    StopTween(kPopName);
    engine::Vec3& own = transform().localScale;
    own.x = 0;
    own.z = 0;
    Scale(this, kPopTime, 1, own.y, 1).SetEase(engine::Ease::InOutBounce);
    Name(this, kPopName);
    Sequence(this);
}

void Plate::UpdateTexture() {
    Environment* env = controller ? controller->environment : nullptr;
    if (!env || !renderer) return;
    const Environment::Skin& skin = env->GetCurrentSkin();
    renderer->mesh = skin.meshFilter;
    const int32_t skinIndex = env->GetSkinIndex();
    const int32_t k = env->GetCurrentPlateIndex();
    engine::Texture* texture = env->GetPlateTexture(skinIndex, k);
    if (!texture) {
        // A skin without a texture folder in the scene data: the naming rule of the packaged textures.
        texture = engine::Resources::LoadTexture(
            "Platform/" + std::to_string(Environment::kFirstSkinItem + skinIndex) + "/" + std::to_string(k));
    }
    // High contrast: plain slabs of one known lightness.
    renderer->material.mainTexture =
        Accessibility::HighContrast() ? engine::Resources::WhiteTexture() : texture;

    const bool flat = env->IsColorSkin();
    const float sy = flat ? 1.0f : 2.2f;
    const float py = flat ? 0.5f : 0.14f;
    if (plate) {
        Node_Scale::SetScaleY(plate, sy);
        Node_Position::SetPositionY(plate, py);
    }
    // The slab hangs below the landing surface whatever the top's own offset and scale.
    const float t = flat ? kFlatThickness : kThickness;
    engine::Transform& mesh = renderer->gameObject->transform;
    mesh.localScale = {1, t / sy, 1};
    mesh.localPosition = {0, (-py - t * 0.5f) / sy, 0};
}

void Plate::ApplyLook() {
    if (!IsCreated()) return;  // pooled: its spawn sets the look
    UpdateTexture();
    UpdateColor();
}

void Plate::UpdateColor() {
    if (!renderer) return;
    Environment* env = controller ? controller->environment : nullptr;
    renderer->material.color = Accessibility::HighContrast() ? Accessibility::HighContrastPalette().plate
                               : env && env->IsColorSkin()   ? env->GetColorScheme().plate
                                                             : engine::Color::White();
}
