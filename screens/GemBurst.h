#pragma once
// The shower of gem sprites that a reward popup plays when it pays: pooled gem images spread
// over the popup, each popping up, then falling and fading back into the pool.
#include "engine/Scene.h"
#include "engine/Types.h"

class Pool;

namespace GemBurst {

constexpr int kCount = 50;

// The template of one gem sprite (a UI image with a Node), for the currency pool.
engine::GameObject* Prefab(engine::Scene& scene, engine::GameObject* parent);
// `count` gems from `pool` under `layer`, x and y drawn in the given ranges (design units from
// the layer's centre). Without a pool nothing flies; the caller's payment does not depend on it.
void Play(Pool* pool, engine::GameObject* layer, int count, engine::Vec2 xRange, engine::Vec2 yRange);
// Makes the tween engine hold, as free slots, what one burst of kCount gems runs at once, so the
// first burst of a session takes them instead of growing the engine. Once per session.
void Warm();

}  // namespace GemBurst
