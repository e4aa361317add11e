/*
 * Runs the gem shower as tweens on pooled nodes. Prefab supplies the pool's template, Play takes
 * gems from the pool and queues their flight, and the last step of each flight destroys the gem.
 * Warm is meant to run before the first Play, since it only prepares the tween engine.
 */
#include "screens/GemBurst.h"

#include <vector>

#include "engine/Components.h"
#include "engine/Resources.h"
#include "framework/Math.h"
#include "framework/Node.h"
#include "framework/NodeAccess.h"
#include "framework/Pool.h"
#include "framework/Tweens.h"
#include "screens/UiKit.h"

namespace GemBurst {

engine::GameObject* Prefab(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* go = UiKit::MakeRect(scene, parent, "Gem", {0, 0}, {90, 90});
    auto* image = go->AddComponent<engine::Image>();
    image->sprite = engine::Resources::LoadTexture("UI/gem");
    image->color = {0.35f, 0.85f, 1, 1};
    // Gems fly over the popup's buttons and must not catch their taps.
    image->raycastTarget = false;
    go->AddComponent<Node>();
    return go;
}

void Play(Pool* pool, engine::GameObject* layer, int count, engine::Vec2 xRange, engine::Vec2 yRange) {
    if (!pool || !layer) return;
    for (int i = 0; i < count; ++i) {
        Node* gem = pool->Create();
        if (!gem) return;
        Node_Misc::SetParent(gem, &layer->transform, false);
        // A pooled gem comes back transparent, displaced and perhaps turned from its last flight,
        // so everything the tweens change is reset first.
        gem->StopTweens(false);
        Node_Color::SetFade(gem, 1);
        Node_Scale::SetScale(gem, 0);
        Node_Rotation::SetRotation(gem, 0);
        Node_Position::SetPosition(gem, Math::Random(xRange.x, xRange.y), Math::Random(yRange.x, yRange.y));
        // Both sequences use the same two draws. With wait 0.05 and pause 0.1, fall and fade both
        // start at 0.75 s and end at 0.95 s.
        const float wait = Math::Random(0.0f, 0.1f), pause = Math::Random(0.0f, 0.2f);
        Delay(gem, wait);
        Scale(gem, 0.6f, 1).SetEase(engine::Ease::OutElastic, 3, 0);
        Delay(gem, pause);
        MoveBy(gem, 0.2f, 0, -Math::Random(200.0f, 400.0f)).SetEase(engine::Ease::InSine);
        Sequence(gem);
        // The fade runs beside the fall.
        Delay(gem, wait + 0.6f + pause);
        Fade(gem, 0.2f, 0).SetEase(engine::Ease::InSine);
        Finish(gem, [gem] { gem->Destroy(true); });
        Sequence(gem);
    }
}

void Warm() {
    static bool warmed = false;
    if (warmed) return;
    warmed = true;
    // Each gem runs two sequences of three steps and a callback; more for the popup itself and
    // for what the screen under it runs meanwhile (the wheel's pointer and prize).
    constexpr int kSequences = 2 * kCount + 48, kSteps = 8 * kCount + 32;
    // With kCount at 50 this makes 148 sequences and 432 steps.
    std::vector<engine::Tween> made;
    made.reserve(kSequences + kSteps);
    for (int i = 0; i < kSequences; ++i) {
        engine::Tween s = engine::Tweens::Sequence();
        for (int k = 0; k < 4; ++k) s.AppendInterval(1);  // a timeline as long as a gem's
        made.push_back(s);
    }
    for (int i = 0; i < kSteps; ++i) made.push_back(engine::Tweens::Virtual(1, nullptr));
    // Killed only after all are made; killing each in turn would let the next one reuse its slot,
    // and little would be gained.
    for (engine::Tween& t : made) t.Kill();
}

}  // namespace GemBurst
