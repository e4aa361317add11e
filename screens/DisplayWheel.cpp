/*
 * Builds and runs the prize wheel: eight segments on a turning disc, a ticking pointer and
 * drifting sparkles. The result is fixed before the disc moves; Spin then turns the disc to the
 * matching angle and chains the pointer reset, the blink, the prize callback and the return to
 * upright. Update moves the pointer and times the sparkles each frame, while tweens do the rest.
 * Two flags share the state: spinning_ lasts while the disc turns, and busy_ lasts until it stands
 * upright again and a new spin may start.
 */
#include "screens/DisplayWheel.h"

#include <algorithm>
#include <cmath>

#include "application/Controller.h"
#include "application/SceneData.h"
#include "economy/ControllerStore.h"
#include "engine/Clock.h"
#include "engine/Resources.h"
#include "framework/Math.h"
#include "framework/NodeAccess.h"
#include "framework/Pool.h"
#include "framework/Sound.h"
#include "framework/Text.h"
#include "framework/Tweens.h"
#include "screens/UiKit.h"

using engine::Ease;
using Type = WheelPrize::Type;

namespace {
constexpr float kDisc = 860;
// Distance from the disc's centre to a segment's centre. With 170-unit segments the outer edge
// lies at 285 + 85 = 370, inside the disc's half width of 430.
constexpr float kRadius = 285;

struct Segment {
    Type type;
    int32_t parameter;
};

// Scene data "wheel"/"segments": eight {type, parameter}; the defaults when absent or unusable.
std::array<Segment, WheelPrize::kSegments> Segments() {
    std::array<Segment, WheelPrize::kSegments> s{{{Type::CURRENCY, 50},
                                                  {Type::BALL, 150},
                                                  {Type::CURRENCY, 100},
                                                  {Type::PLATE, 150},
                                                  {Type::CURRENCY, 25},
                                                  {Type::BALL, 150},
                                                  {Type::CURRENCY, 250},
                                                  {Type::PLATE, 150}}};
    const auto& root = SceneData::Root();
    const auto wheel = root.find("wheel");
    if (wheel == root.end() || !wheel->is_object()) return s;
    const auto list = wheel->find("segments");
    // The list is taken only at exactly the expected length, because the index of an entry is its
    // place on the disc.
    if (list == wheel->end() || !list->is_array() || list->size() != s.size()) return s;
    for (size_t i = 0; i < s.size(); ++i) {
        const auto& j = (*list)[i];
        // An unusable entry keeps the default of its own slot, and the others still apply. The
        // range check on type also keeps the cast below within 0 to 3.
        if (!j.is_object()) continue;
        const int type = j.value("type", -1);
        const int parameter = j.value("parameter", -1);
        if (type < 0 || type > 3 || parameter < 0 || parameter > 100000) continue;
        s[i] = {static_cast<Type>(type), parameter};
    }
    return s;
}
}  // namespace

// ---- segment ----------------------------------------------------------------------------

void DisplayWheelElement::UpdateStates(ControllerStore* store) {
    // All pictures are hidden first, because the type may have changed since the last call and two
    // would overlap.
    for (Node* n : {states.currency, states.plate, states.ball})
        if (n) n->Destroy(true);
    // The result of Available replaces the stored type, so the picture shown and the prize paid
    // agree. A later call starts from the replaced type, not from the one set in Build.
    type = WheelPrize::Available(type, store);
    if (amount) amount->SetData(parameter);
    Node* shown = type == Type::CURRENCY ? states.currency
                  : type == Type::PLATE  ? states.plate
                  : type == Type::BALL   ? states.ball
                                         : nullptr;
    if (shown) shown->Create(true);
}

// ---- sparkle ----------------------------------------------------------------------------

engine::GameObject* WheelParticle::Prefab(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* go = UiKit::MakeRect(scene, parent, "WheelParticle", {0, 0}, {90, 90});
    auto* image = go->AddComponent<engine::Image>();
    image->color = {1, 0.95f, 0.7f, 1};
    image->raycastTarget = false;
    auto* particle = go->AddComponent<WheelParticle>();
    particle->sprites = {engine::Resources::LoadTexture("UI/star"), engine::Resources::LoadTexture("UI/gem")};
    return go;
}

void WheelParticle::OnCreate() {
    // Without sprites the upper bound of the random index would be -1, so the image is left as it
    // is.
    if (sprites.empty()) return;
    if (auto* image = gameObject->GetComponent<engine::Image>())
        image->sprite = sprites[static_cast<size_t>(Math::Random(0, static_cast<int>(sprites.size()) - 1))];
}

// ---- wheel ------------------------------------------------------------------------------

DisplayWheel* DisplayWheel::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* root = UiKit::MakeRect(scene, parent, "wheel", {0, 50}, {kDisc, kDisc + 120});
    auto* wheel = root->AddComponent<DisplayWheel>();

    wheel->background = UiKit::MakeNode(scene, root, "background", {0, 0}, {kDisc, kDisc});
    wheel->background->autocreate = true;
    UiKit::MakeImage(scene, wheel->background->gameObject, "disc", {0, 0}, {kDisc, kDisc},
                     UiKit::Colors::kWhite, "Wheel/disc");
    // Read once while building, so scene data changed later doesn't alter a wheel that already
    // exists.
    const auto segments = Segments();
    for (int i = 0; i < WheelPrize::kSegments; ++i) {
        // Element i sits 45 i degrees anticlockwise from the pointer at the top.
        const float a = (90.0f + 45.0f * static_cast<float>(i)) * 3.14159265f / 180.0f;
        engine::GameObject* go =
            UiKit::MakeRect(scene, wheel->background->gameObject, "element" + std::to_string(i),
                            {kRadius * std::cos(a), kRadius * std::sin(a)}, {170, 170});
        // The segment is turned by the same angle as its place, so its top faces outwards. Element
        // 2 sits at 180 degrees, at (-285, 0), and is turned by 90 so that its top points left.
        go->transform.localEulerAngles.z = 45.0f * static_cast<float>(i);
        auto* element = go->AddComponent<DisplayWheelElement>();
        element->autocreate = true;
        element->type = segments[static_cast<size_t>(i)].type;
        element->parameter = segments[static_cast<size_t>(i)].parameter;
        element->face = UiKit::MakeImage(scene, go, "face", {0, 0}, {150, 150}, {1, 1, 1, 0.22f}, "", true);
        // The resting colour is kept apart from the image, because the winning blink overwrites
        // the image's colour and has to find its way back.
        element->color = element->face->color;

        element->states.currency = UiKit::MakeNode(scene, go, "currency", {0, 0}, {170, 170});
        UiKit::MakeImage(scene, element->states.currency->gameObject, "gem", {0, 22}, {90, 90},
                         {0.35f, 0.85f, 1, 1}, "UI/gem");
        Text* amount = UiKit::MakeText(scene, element->states.currency->gameObject, "amount", {0, -45},
                                       {170, 60}, "^1", 46, UiKit::Colors::kWhite);
        amount->autocreate = true;
        element->amount = amount;
        element->states.plate = UiKit::MakeNode(scene, go, "plate", {0, 0}, {170, 170});
        UiKit::MakeImage(scene, element->states.plate->gameObject, "icon", {0, 0}, {120, 120},
                         UiKit::Colors::kWhite, "Plates/2002", true);
        element->states.ball = UiKit::MakeNode(scene, go, "ball", {0, 0}, {170, 170});
        // A ball: a round face with a shine.
        UiKit::MakeImage(scene, element->states.ball->gameObject, "icon", {0, 0}, {110, 110},
                         UiKit::Colors::kPink, "", true);
        UiKit::MakeImage(scene, element->states.ball->gameObject, "shine", {-22, 24}, {36, 36},
                         {1, 1, 1, 0.7f}, "", true);
        UiKit::MakeImage(scene, element->states.ball->gameObject, "star", {8, -8}, {56, 56},
                         UiKit::Colors::kWhite, "UI/star");
        wheel->elements.push_back(element);
    }

    wheel->decoration2 = UiKit::MakeNode(scene, root, "decoration2", {0, 0}, {150, 150});
    wheel->decoration2->autocreate = true;
    UiKit::MakeImage(scene, wheel->decoration2->gameObject, "hub", {0, 0}, {150, 150}, UiKit::Colors::kGold,
                     "", true);
    UiKit::MakeImage(scene, wheel->decoration2->gameObject, "icon", {0, 0}, {90, 90}, UiKit::Colors::kWhite,
                     "UI/star");
    // The pointer hangs over the top of the disc, turning about its upper end.
    wheel->decoration1 = UiKit::MakeNode(scene, root, "decoration1", {0, kDisc * 0.5f + 10}, {120, 150});
    wheel->decoration1->autocreate = true;
    UiKit::MakeImage(scene, wheel->decoration1->gameObject, "pointer", {0, 0}, {120, 150},
                     UiKit::Colors::kWhite, "Wheel/pointer");

    auto* spin = root->AddComponent<engine::AudioSource>();
    spin->clip = engine::AudioClip::Tone(520, 0.3f, 0.25f, "wheel.spin");
    wheel->audioSources.action = spin;
    auto* prize = root->AddComponent<engine::AudioSource>();
    prize->clip = engine::AudioClip::Tone(880, 0.4f, 0.3f, "wheel.prize");
    wheel->audioSources.complete = prize;
    // The sparkles (one a second, each for a moment) join the wheel as children while it shows.
    root->transform.children.reserve(root->transform.children.size() + 16);
    return wheel;
}

// Brings a wheel that is shown again to its starting state. Tweens are stopped before each
// rotation is reset, or a left-over turn would move the part again. Segments are refreshed here as
// well, since the store may have changed while the wheel was hidden.
void DisplayWheel::OnCreate() {
    spinning_ = busy_ = false;
    sparkleTimer_ = 1.0f;
    if (decoration1) {
        decoration1->StopTweens(false);
        Node_Rotation::SetRotation(decoration1, 0);
    }
    if (background) {
        background->StopTweens(false);
        Node_Rotation::SetRotation(background, 0);
    }
    ControllerStore* store = controller ? controller->controllers.store : nullptr;
    for (DisplayWheelElement* e : elements) {
        e->Create(true);
        e->UpdateStates(store);
    }
}

void DisplayWheel::OnDestroy() {
    if (!particles) return;
    // The pool's list can hold particles that are hidden or sit under another parent, so only the
    // visible ones attached to this wheel are returned.
    for (Node* n : particles->GetElements())
        if (n && n->IsCreated() && n->gameObject->Parent() == gameObject) n->Destroy(true);
}

void DisplayWheel::Update() {
    const float dt = engine::Clock::deltaTime;
    if (spinning_ && decoration1) {
        // The pointer ticks over the pegs: fast at first, slowing with the disc (2 -> 0.4, OutSine).
        spinTime_ += dt;
        // Progress is capped at 1, so a late frame can't carry the sine past its peak. Halfway
        // through, the rate is 2 - 1.6 * 0.707, about 0.87; the pointer goes from 20 ticks a
        // second at the start to 4 at the end.
        const float t = std::min(spinTime_ / kSpinTime, 1.0f);
        const float rate = 2.0f + (0.4f - 2.0f) * std::sin(t * 1.5707963f);
        wobblePhase_ += dt * rate / 0.1f;  // one tick (-20 and back) takes 0.1 s at rate 1
        // The fraction of the phase is the place within one tick: 0.25 gives -10 degrees, 0.5
        // gives -20 and 0.75 gives -10 again. After kWobbles ticks the pointer rests at 0 even if
        // the disc is still turning.
        const float cycle = wobblePhase_ - std::floor(wobblePhase_);
        const bool done = wobblePhase_ >= kWobbles;
        const float angle = done ? 0 : -20.0f * (cycle < 0.5f ? cycle * 2 : (1 - cycle) * 2);
        Node_Rotation::SetRotation(decoration1, angle);
    }
    if (!IsCreated() || !particles) return;
    sparkleTimer_ -= dt;
    if (sparkleTimer_ <= 0) {
        // Adding a second instead of setting it carries the overshoot over, so a frame that ends
        // at -0.2 makes the next wait 0.8 s and the average stays at one a second.
        sparkleTimer_ += 1.0f;
        Sparkle();
    }
}

// Particles come from a pool, so parent, tweens, fade, scale, position and rotation are all reset
// before new tweens start. The turn is sequenced apart from the grow, wait and shrink steps, so
// both run together, and the end of the shrink hands the particle back by destroying the node.
void DisplayWheel::Sparkle() {
    Node* p = particles->Create();
    if (!p) return;
    Node_Misc::SetParent(p, &gameObject->transform, false);
    p->StopTweens(false);
    Node_Color::SetFade(p, 1);
    Node_Scale::SetScale(p, 0);
    const float a = Math::Random(0.0f, 6.2831853f), r = Math::Random(0.0f, 400.0f);
    Node_Position::SetPosition(p, r * std::cos(a), r * std::sin(a));
    Node_Rotation::SetRotation(p, Math::Random(0.0f, 360.0f));
    RotateBy(p, Math::Random(0.2f, 0.3f), 100);
    Loops(p, engine::LoopType::Incremental);
    Sequence(p);
    Scale(p, Math::Random(0.1f, 0.5f), Math::Random(0.5f, 1.5f)).SetEase(Ease::InOutSine);
    Delay(p, 0.1f, 0.2f);
    Scale(p, Math::Random(0.1f, 0.5f), 0).SetEase(Ease::InOutSine);
    Finish(p, [p] { p->Destroy(true); });
    Sequence(p);
}

// Index and jitter are drawn here and passed on, so Spin itself holds no chance and gives the same
// turn for the same arguments.
void DisplayWheel::OnAction(Prize action) {
    Spin(WheelPrize::DrawIndex(), WheelPrize::DrawJitter(), std::move(action));
}

void DisplayWheel::Spin(int32_t index, float jitter, Prize action) {
    // A call during a spin is ignored and its callback dropped; the first one stays in place. The
    // check for no elements also keeps the upper bound of the clamp from becoming -1.
    if (busy_ || !background || elements.empty()) return;
    index = std::clamp(index, 0, static_cast<int32_t>(elements.size()) - 1);
    spinning_ = busy_ = true;
    spinTime_ = 0;
    wobblePhase_ = 0;
    Sound::Play(audioSources.action);
    DisplayWheelElement* won = elements[static_cast<size_t>(index)];
    background->StopTweens(false);
    // The turn has to start from upright, where element i sits 45 i degrees from the pointer; from
    // another angle the index would no longer match the place where the disc stops.
    Node_Rotation::SetRotation(background, 0);
    Rotate(background, kSpinTime, WheelPrize::FinalAngle(index, jitter)).SetEase(Ease::OutSine);
    prize_ = std::move(action);
    Finish(background, [this, won] {
        if (decoration1) Node_Rotation::SetRotation(decoration1, 0);
        spinning_ = false;
        Sound::Play(audioSources.complete);
        // Three blinks, then the prize; a second after the stop the disc stands upright again.
        if (won && won->face) {
            // Each blink goes to white in 0.1 s and back in 0.1 s, so three take 0.6 s, the same
            // as the delay before the prize. A resting alpha of 0.22 passes 0.61 halfway up and
            // reaches 1 at the peak.
            engine::Image* face = won->face;
            const engine::Color own = won->color;
            engine::Tween blink = engine::Tweens::Sequence();
            for (int k = 0; k < 3; ++k) {
                blink.Append(engine::Tweens::Virtual(0.1f, [face, own](float t) {
                    face->color = {own.r + (1 - own.r) * t, own.g + (1 - own.g) * t, own.b + (1 - own.b) * t,
                                   own.a + (1 - own.a) * t};
                }));
                blink.Append(engine::Tweens::Virtual(0.1f, [face, own](float t) {
                    face->color = {1 - (1 - own.r) * t, 1 - (1 - own.g) * t, 1 - (1 - own.b) * t,
                                   1 - (1 - own.a) * t};
                }));
            }
            blink.SetTarget(won);
        }
        // Copied at the stop, so a refresh that replaces the element's type during the blink can't
        // change the prize that is paid.
        const Type type = won ? won->type : Type::NONE;
        const int32_t parameter = won ? won->parameter : 0;
        Delay(this, 0.6f);
        Finish(this, [this, type, parameter] {
            // The callback is moved out and the member cleared before the call, so it runs once
            // per spin. busy_ is still set at this point, so a spin requested from inside the
            // callback is ignored.
            Prize prize = std::move(prize_);
            prize_ = nullptr;
            if (prize) prize(type, parameter);
        });
        Delay(this, 0.4f);
        // Runs 0.6 + 0.4 = 1 s after the stop. The segments are refreshed only now, after the
        // prize was paid, since that prize may have changed what is still available.
        Finish(this, [this] {
            busy_ = false;
            if (background) Node_Rotation::SetRotation(background, 0);
            ControllerStore* store = controller ? controller->controllers.store : nullptr;
            for (DisplayWheelElement* e : elements) e->UpdateStates(store);
        });
        Sequence(this);
    });
    Name(background, "animation");
    Sequence(background);
}
