/*
 * Reads and writes a node's parts through static calls that hold no state of their own: what is
 * set lives in the node, its game object's transform or its components. A getter looks for the
 * parts it knows in a fixed order and answers from the first one present; a setter quietly does
 * nothing when the part is absent. Single-axis calls mostly go through the full-vector ones.
 * Pausing builds on the physics calls: it stores the motion in the node, stops the simulation, and
 * resuming writes the motion back.
 */
#include "framework/NodeAccess.h"

#include "engine/Resources.h"

namespace {
// Folds two tests, a null node and a node without a game object, into one null result, so callers
// need a single check. The pointer leads into the game object itself and must not be kept beyond
// that object's life.
engine::Transform* TransformOf(Node* node) {
    return node && node->gameObject ? &node->gameObject->transform : nullptr;
}
// The const covers the set of part pointers, not the parts they point to, which is why the colour
// setters can still write through it.
const Base::Components* PartsOf(Node* node) {
    return node ? &node->components : nullptr;
}
}  // namespace

// Position -------------------------------------------------------------------------------------

engine::Vec3 Node_Position::GetPosition(Node* node) {
    if (!node) return {};
    // A UI rectangle wins over the transform even though the node may have both. Its anchored
    // position has two axes, so Z reads as 0 here whatever the transform holds.
    if (auto* r = node->components.rectTransform) return {r->anchoredPosition.x, r->anchoredPosition.y, 0};
    if (auto* t = TransformOf(node)) return t->localPosition;
    return {};
}
float Node_Position::GetPositionX(Node* node) {
    return GetPosition(node).x;
}
float Node_Position::GetPositionY(Node* node) {
    return GetPosition(node).y;
}
float Node_Position::GetPositionZ(Node* node) {
    return GetPosition(node).z;
}

// Chooses its target in the same order as GetPosition, so a value read, changed and set again
// lands where it came from. For a rectangle p.z is dropped: setting {10, 20, 5} stores {10, 20},
// and the transform is not touched.
void Node_Position::SetPosition(Node* node, engine::Vec3 p) {
    if (!node) return;
    if (auto* r = node->components.rectTransform)
        r->anchoredPosition = {p.x, p.y};
    else if (auto* t = TransformOf(node))
        t->localPosition = p;
}
void Node_Position::SetPosition(Node* node, float x, float y, float z) {
    SetPosition(node, engine::Vec3{x, y, z});
}
void Node_Position::SetPosition(Node* node, float x, float y) {
    // For a rectangle the Z read back is 0 and is dropped again on the way in, so this works the
    // same for both kinds of node.
    SetPosition(node, x, y, GetPositionZ(node));
}
void Node_Position::SetPositionX(Node* node, float x) {
    engine::Vec3 p = GetPosition(node);
    SetPosition(node, x, p.y, p.z);
}
void Node_Position::SetPositionY(Node* node, float y) {
    engine::Vec3 p = GetPosition(node);
    SetPosition(node, p.x, y, p.z);
}
// Has no visible effect on a UI rectangle, since SetPosition stores X and Y for it and those are
// written back unchanged.
void Node_Position::SetPositionZ(Node* node, float z) {
    engine::Vec3 p = GetPosition(node);
    SetPosition(node, p.x, p.y, z);
}

// Rotation -------------------------------------------------------------------------------------

engine::Vec3 Node_Rotation::GetRotation(Node* node) {
    // Unlike position, rotation comes from the transform for UI rectangles too, so no component is
    // consulted.
    auto* t = TransformOf(node);
    return t ? t->localEulerAngles : engine::Vec3{};
}
float Node_Rotation::GetRotationX(Node* node) {
    return GetRotation(node).x;
}
float Node_Rotation::GetRotationY(Node* node) {
    return GetRotation(node).y;
}
float Node_Rotation::GetRotationZ(Node* node) {
    return GetRotation(node).z;
}
void Node_Rotation::SetRotation(Node* node, engine::Vec3 euler) {
    if (auto* t = TransformOf(node)) t->localEulerAngles = euler;
}
void Node_Rotation::SetRotation(Node* node, float x, float y, float z) {
    SetRotation(node, engine::Vec3{x, y, z});
}
void Node_Rotation::SetRotation(Node* node, float angle) {
    SetRotationZ(node, angle);
}
void Node_Rotation::SetRotationX(Node* node, float x) {
    // Writes one angle in place and leaves the other two as stored, with no read and rewrite of
    // the whole vector.
    if (auto* t = TransformOf(node)) t->localEulerAngles.x = x;
}
void Node_Rotation::SetRotationY(Node* node, float y) {
    if (auto* t = TransformOf(node)) t->localEulerAngles.y = y;
}
void Node_Rotation::SetRotationZ(Node* node, float z) {
    if (auto* t = TransformOf(node)) t->localEulerAngles.z = z;
}

// Scale ----------------------------------------------------------------------------------------

engine::Vec3 Node_Scale::GetScale(Node* node) {
    auto* t = TransformOf(node);
    // Without a transform the scale is zero, not one, so a product with it, as in GetScaledWidth,
    // is zero as well.
    return t ? t->localScale : engine::Vec3{};
}
float Node_Scale::GetScaleX(Node* node) {
    return GetScale(node).x;
}
float Node_Scale::GetScaleY(Node* node) {
    return GetScale(node).y;
}
float Node_Scale::GetScaleZ(Node* node) {
    return GetScale(node).z;
}
void Node_Scale::SetScale(Node* node, float s) {
    // Z is scaled along with X and Y; use the three-value form to keep a flat node's depth scale
    // apart.
    SetScale(node, engine::Vec3{s, s, s});
}
void Node_Scale::SetScale(Node* node, float x, float y, float z) {
    SetScale(node, engine::Vec3{x, y, z});
}
void Node_Scale::SetScale(Node* node, engine::Vec3 s) {
    if (auto* t = TransformOf(node)) t->localScale = s;
}
void Node_Scale::SetScaleX(Node* node, float x) {
    if (auto* t = TransformOf(node)) t->localScale.x = x;
}
void Node_Scale::SetScaleY(Node* node, float y) {
    if (auto* t = TransformOf(node)) t->localScale.y = y;
}
void Node_Scale::SetScaleZ(Node* node, float z) {
    if (auto* t = TransformOf(node)) t->localScale.z = z;
}
bool Node_Scale::GetFlipX(Node* node) {
    // Flipping is a flag on the sprite renderer and independent of the scale: a node mirrored
    // through a negative X scale still reports false here.
    return node && node->components.spriteRenderer && node->components.spriteRenderer->flipX;
}
bool Node_Scale::GetFlipY(Node* node) {
    return node && node->components.spriteRenderer && node->components.spriteRenderer->flipY;
}
void Node_Scale::SetFlipX(Node* node, bool flip) {
    if (node && node->components.spriteRenderer) node->components.spriteRenderer->flipX = flip;
}
void Node_Scale::SetFlipY(Node* node, bool flip) {
    if (node && node->components.spriteRenderer) node->components.spriteRenderer->flipY = flip;
}

// Size -----------------------------------------------------------------------------------------

engine::Vec3 Node_Size::GetSize(Node* node) {
    // A non-null transform proves the node is non-null too, so the component reads below need no
    // test of their own.
    auto* t = TransformOf(node);
    if (!t) return {};
    // This is the scale accumulated through the parents, whereas GetScaledWidth and
    // GetScaledHeight use the node's local scale alone.
    const engine::Vec3 s = t->LossyScale();
    // Built-in meshes and sprites are unit sized before scaling.
    if (node->components.spriteRenderer) {
        // A sprite of size {2, 3} under an accumulated scale of {2, 2, 1} gives {4, 6, 0}. The
        // sprite is tested before the mesh, so it decides when both exist.
        const engine::Vec2 sz = node->components.spriteRenderer->size;
        return {sz.x * s.x, sz.y * s.y, 0};
    }
    if (node->components.meshRenderer) return s;
    // A node with neither renderer, such as a bare UI rectangle, has zero size here although
    // GetWidth and GetHeight do answer for it.
    return {};
}

float Node_Size::GetWidth(Node* node) {
    if (!node) return 0;
    // The stored width, before any scaling. The rectangle comes first here, in GetHeight and in
    // SetSize, and the three must agree for SetWidth and SetHeight to work.
    if (auto* r = node->components.rectTransform) return r->sizeDelta.x;
    if (auto* s = node->components.spriteRenderer) return s->size.x;
    return 0;
}
float Node_Size::GetHeight(Node* node) {
    if (!node) return 0;
    if (auto* r = node->components.rectTransform) return r->sizeDelta.y;
    if (auto* s = node->components.spriteRenderer) return s->size.y;
    return 0;
}
float Node_Size::GetScaledWidth(Node* node) {
    // The sign of the scale carries over: width 4 at a local X scale of -0.5 gives -2, so take the
    // absolute value where a length is needed.
    return GetWidth(node) * Node_Scale::GetScaleX(node);
}
float Node_Size::GetScaledHeight(Node* node) {
    return GetHeight(node) * Node_Scale::GetScaleY(node);
}

// Changes the size of the rectangle or sprite and leaves the scale alone. A node drawn by a mesh
// alone ignores the call; resize it through its scale.
void Node_Size::SetSize(Node* node, float width, float height) {
    if (!node) return;
    if (auto* r = node->components.rectTransform)
        r->sizeDelta = {width, height};
    else if (auto* s = node->components.spriteRenderer)
        s->size = {width, height};
}
void Node_Size::SetWidth(Node* node, float width) {
    // Passes the present height back in, because SetSize replaces both dimensions at once.
    SetSize(node, width, GetHeight(node));
}
void Node_Size::SetHeight(Node* node, float height) {
    SetSize(node, GetWidth(node), height);
}

// Colour ---------------------------------------------------------------------------------------

engine::Color Node_Color::GetColor(Node* node) {
    // The order of tests is the rule to keep: SetColor must walk the same one, or a colour read
    // here would be written to another part. A canvas renderer is not consulted, since it
    // contributes an alpha and no colour.
    const Base::Components* c = PartsOf(node);
    if (!c) return {};
    if (c->spriteRenderer) return c->spriteRenderer->color;
    if (c->textMesh) return c->textMesh->color;
    if (c->material) return c->material->color;
    if (c->camera) return c->camera->backgroundColor;
    if (c->imageRenderer) return c->imageRenderer->color;
    if (c->text) return c->text->color;
    return {};
}

// Stops at the first part found. A node with both a sprite and a text mesh has its sprite tinted
// while the text keeps its colour; colour such parts through separate nodes.
void Node_Color::SetColor(Node* node, engine::Color color) {
    const Base::Components* c = PartsOf(node);
    if (!c) return;
    if (c->spriteRenderer)
        c->spriteRenderer->color = color;
    else if (c->textMesh)
        c->textMesh->color = color;
    else if (c->material)
        c->material->color = color;
    else if (c->camera)
        c->camera->backgroundColor = color;
    else if (c->imageRenderer)
        c->imageRenderer->color = color;
    else if (c->text)
        c->text->color = color;
}

// The order differs from GetColor, so the two may speak of different parts: with a canvas renderer
// at alpha 0.5 and an image whose colour has alpha 1, this returns 0.5 and GetColor gives alpha 1.
// A camera has no fade, and 0 then means "nothing to fade" as well as "fully transparent".
float Node_Color::GetFade(Node* node) {
    const Base::Components* c = PartsOf(node);
    if (!c) return 0;
    if (c->canvasRenderer) return c->canvasRenderer->alpha;
    if (c->spriteRenderer) return c->spriteRenderer->color.a;
    if (c->imageRenderer) return c->imageRenderer->color.a;
    if (c->text) return c->text->color.a;
    if (c->textMesh) return c->textMesh->color.a;
    if (c->material) return c->material->color.a;
    return 0;
}

// Follows the order of GetFade, so a fade that starts from the current value stays on one part.
// Red, green and blue are kept, and alpha is stored as given, without clamping to 0..1.
void Node_Color::SetFade(Node* node, float alpha) {
    const Base::Components* c = PartsOf(node);
    if (!c) return;
    if (c->canvasRenderer)
        c->canvasRenderer->alpha = alpha;
    else if (c->spriteRenderer)
        c->spriteRenderer->color.a = alpha;
    else if (c->imageRenderer)
        c->imageRenderer->color.a = alpha;
    else if (c->text)
        c->text->color.a = alpha;
    else if (c->textMesh)
        c->textMesh->color.a = alpha;
    else if (c->material)
        c->material->color.a = alpha;
}

// Physics --------------------------------------------------------------------------------------

engine::Vec3 Node_Physics::GetVelocity(Node* node) {
    if (!node) return {};
    // The 3D body is asked first; a 2D velocity is widened with Z = 0 so callers handle one vector
    // type.
    if (auto* b = node->components.rigidBody) return b->velocity;
    if (auto* b = node->components.rigidBody2d) return {b->velocity.x, b->velocity.y, 0};
    return {};
}
void Node_Physics::SetVelocity(Node* node, engine::Vec3 v) {
    if (!node) return;
    // Two separate tests, not an either-or: each kind of body present receives the velocity, and
    // the 2D one loses Z.
    if (auto* b = node->components.rigidBody) b->velocity = v;
    if (auto* b = node->components.rigidBody2d) b->velocity = {v.x, v.y};
}
void Node_Physics::SetVelocityX(Node* node, float x) {
    // The current velocity is read first because the setter replaces the whole vector; the other
    // two axes go back as they were.
    engine::Vec3 v = GetVelocity(node);
    SetVelocity(node, {x, v.y, v.z});
}
void Node_Physics::SetVelocityY(Node* node, float y) {
    engine::Vec3 v = GetVelocity(node);
    SetVelocity(node, {v.x, y, v.z});
}
void Node_Physics::SetVelocityZ(Node* node, float z) {
    engine::Vec3 v = GetVelocity(node);
    SetVelocity(node, {v.x, v.y, z});
}
engine::Vec3 Node_Physics::GetAngularVelocity(Node* node) {
    if (!node) return {};
    if (auto* b = node->components.rigidBody) return b->angularVelocity;
    // A 2D body turns about Z alone, so its single number travels in the Z slot; the setter below
    // takes it from there, using 3 out of {1, 2, 3}.
    if (auto* b = node->components.rigidBody2d) return {0, 0, b->angularVelocity};
    return {};
}
void Node_Physics::SetAngularVelocity(Node* node, engine::Vec3 v) {
    if (!node) return;
    if (auto* b = node->components.rigidBody) b->angularVelocity = v;
    if (auto* b = node->components.rigidBody2d) b->angularVelocity = v.z;
}
void Node_Physics::AddForce(Node* node, engine::Vec3 force) {
    // Forces and torque act on the 3D body; a node with just a 2D body ignores these three calls.
    if (node && node->components.rigidBody) node->components.rigidBody->AddForce(force);
}
void Node_Physics::AddExplosionForce(Node* node, float force, engine::Vec3 center, float radius) {
    if (node && node->components.rigidBody)
        node->components.rigidBody->AddExplosionForce(force, center, radius);
}
void Node_Physics::AddTorque(Node* node, engine::Vec3 torque) {
    if (node && node->components.rigidBody) node->components.rigidBody->AddTorque(torque);
}
engine::BodyType2D Node_Physics::GetBodyType(Node* node) {
    // DYNAMIC is also the answer for a node with no 2D body, so it does not prove that one exists.
    return node && node->components.rigidBody2d ? node->components.rigidBody2d->bodyType
                                                : engine::BodyType2D::DYNAMIC;
}
void Node_Physics::SetBodyType(Node* node, engine::BodyType2D type) {
    if (node && node->components.rigidBody2d) node->components.rigidBody2d->bodyType = type;
}
bool Node_Physics::GetGravity(Node* node) {
    // The on/off switch belongs to the 3D body and the gravity scale below to the 2D one; setting
    // one has no effect on the other kind.
    return node && node->components.rigidBody && node->components.rigidBody->useGravity;
}
void Node_Physics::SetGravity(Node* node, bool useGravity) {
    if (node && node->components.rigidBody) node->components.rigidBody->useGravity = useGravity;
}
float Node_Physics::GetGravityScale(Node* node) {
    return node && node->components.rigidBody2d ? node->components.rigidBody2d->gravityScale : 0;
}
void Node_Physics::SetGravityScale(Node* node, float scale) {
    if (node && node->components.rigidBody2d) node->components.rigidBody2d->gravityScale = scale;
}
bool Node_Physics::GetSimulate(Node* node) {
    if (!node) return false;
    // Kinematic is the opposite of simulated, hence the negation here and in SetSimulate; the 2D
    // flag is used as it is.
    if (auto* b = node->components.rigidBody) return !b->isKinematic;
    if (auto* b = node->components.rigidBody2d) return b->simulated;
    return false;
}
void Node_Physics::SetSimulate(Node* node, bool simulate) {
    if (!node) return;
    if (auto* b = node->components.rigidBody) b->isKinematic = !simulate;
    if (auto* b = node->components.rigidBody2d) b->simulated = simulate;
}
void Node_Physics::ResetVelocity(Node* node) {
    SetVelocity(node, {0, 0, 0});
    SetAngularVelocity(node, {0, 0, 0});
}

// Pause ----------------------------------------------------------------------------------------

void Node_Pause::Pause(Node* node) {
    // The state flag guards the saved motion. Without it a second call would store the motion of
    // an already stopped body over the real one.
    if (!node || node->pause.state) return;
    node->pause.state = true;
    // The motion must be saved before the simulation is switched off, as stopping a body may
    // change what it reports.
    node->pause.velocity = Node_Physics::GetVelocity(node);
    node->pause.angularVelocity = Node_Physics::GetAngularVelocity(node);
    Node_Physics::DisableSimulations(node);
    node->PauseTweens();
}

void Node_Pause::Resume(Node* node) {
    // Resuming a node that was not paused must do nothing, since the saved velocities would be old
    // or unset and would overwrite its real motion.
    if (!node || !node->pause.state) return;
    node->pause.state = false;
    Node_Physics::SetVelocity(node, node->pause.velocity);
    Node_Physics::SetAngularVelocity(node, node->pause.angularVelocity);
    Node_Physics::EnableSimulations(node);
    node->ResumeTweens();
}

// Misc -----------------------------------------------------------------------------------------

engine::Transform* Node_Misc::GetParent(Node* node) {
    auto* t = TransformOf(node);
    return t ? t->parent : nullptr;
}
void Node_Misc::SetParent(Node* node, engine::Transform* parent, bool worldPositionStays) {
    if (auto* t = TransformOf(node)) t->SetParent(parent, worldPositionStays);
}
void Node_Misc::SetParent(Node* node, Node* parent, bool worldPositionStays) {
    // A null parent node, or one without a game object, is passed on as a null transform.
    SetParent(node, TransformOf(parent), worldPositionStays);
}
void Node_Misc::SetLayer(Node* node, int layer) {
    // Sets the layer on this object and does not walk its children.
    if (node && node->gameObject) node->gameObject->layer = layer;
}
void Node_Misc::SetMaterial(Node* node, const engine::Material& material) {
    // Copies the values into the existing material rather than swapping the pointer, so whatever
    // else points to that material changes too.
    if (node && node->components.material) *node->components.material = material;
}
void Node_Misc::SetSprite(Node* node, engine::Texture* sprite) {
    if (!node) return;
    if (node->components.spriteRenderer) node->components.spriteRenderer->sprite = sprite;
    if (node->components.imageRenderer) node->components.imageRenderer->sprite = sprite;
}
void Node_Misc::SetSprite(Node* node, const std::string& path) {
    // The texture is loaded before the node is examined, so the load happens even if the node has
    // nowhere to show it.
    SetSprite(node, engine::Resources::LoadTexture(path));
}
void Node_Misc::SetTexture(Node* node, engine::Texture* texture) {
    if (node && node->components.material) node->components.material->mainTexture = texture;
}
void Node_Misc::SetTexture(Node* node, const std::string& path) {
    SetTexture(node, engine::Resources::LoadTexture(path));
}

// Trail, progress, camera -----------------------------------------------------------------------

void Node_Trail::EnableTrail(Node* node, bool clear) {
    if (!node || !node->components.trailRenderer) return;
    // Old points go before emission starts, so that a node moved while its trail was off does not
    // keep the former streak.
    if (clear) node->components.trailRenderer->Clear();
    node->components.trailRenderer->emitting = true;
}
void Node_Trail::DisableTrail(Node* node) {
    // Stops new points but leaves those already drawn; call ClearTrail to remove them at once.
    if (node && node->components.trailRenderer) node->components.trailRenderer->emitting = false;
}
void Node_Trail::ClearTrail(Node* node) {
    if (node && node->components.trailRenderer) node->components.trailRenderer->Clear();
}

float Node_Progress::GetProgress(Node* node) {
    // A result of 0 can mean an empty bar or a node without an image. The setter stores its value
    // without clamping.
    return node && node->components.imageRenderer ? node->components.imageRenderer->fillAmount : 0;
}
void Node_Progress::SetProgress(Node* node, float value) {
    if (node && node->components.imageRenderer) node->components.imageRenderer->fillAmount = value;
}

void Node_Camera::SetField(Node* node, float degrees) {
    // A node without a camera ignores this call and the next.
    if (node && node->components.camera) node->components.camera->fieldOfView = degrees;
}
void Node_Camera::SetRenderTexture(Node* node, engine::RenderTexture* target) {
    if (node && node->components.camera) node->components.camera->targetTexture = target;
}
