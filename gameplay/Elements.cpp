/*
 * Builds the `Elements` object with one child pool per kind of track object and runs bulk
 * operations over those pools. Build creates the pools and gives most of them a reference, the
 * function that makes one new element. Start then reserves room under the track root and calls
 * Warmup, which prepares dormant elements from the counts in the scene data. Clear, Pause, Resume
 * and the two counters all walk the array from All. The name table, the field list in Build and
 * All share one order, and an index in one must mean the same pool in the others.
 */
#include "gameplay/Elements.h"

#include <string>

#include "application/Controller.h"
#include "application/Environment.h"
#include "application/SceneData.h"
#include "engine/Components.h"
#include "framework/Node.h"
#include "framework/Text.h"
#include "gameplay/CharacterDecoration1.h"
#include "gameplay/CharacterDecoration2.h"
#include "gameplay/CharacterDecoration3.h"
#include "gameplay/Decorations/Coin.h"
#include "gameplay/Decorations/ColorChanger.h"
#include "gameplay/Decorations/Decoration.h"
#include "gameplay/Decorations/Obstacle.h"
#include "gameplay/Decorations/PlateDecoration.h"
#include "gameplay/Decorations/Point.h"
#include "gameplay/Plate.h"

namespace {

// Entry i names the child object of pool i and is also its key in the "warmup" scene data. A pool
// inserted in the middle here must go to the same place in `fields` and in All(), or Warmup would
// apply one pool's count to another.
const char* const kNames[] = {"plate",
                              "coin",
                              "characterDecoration1",
                              "characterDecoration2",
                              "characterDecoration3",
                              "currency",
                              "wheelParticle",
                              "point",
                              "pointDecoration",
                              "plateDecoration",
                              "plateDecoration1",
                              "color",
                              "colorDecoration",
                              "obstacle",
                              "coinDecoration",
                              "pointCombo",
                              "pointComboDecoration"};

// Adapts a class whose Build returns a component to the engine::Prefab form, which has to return
// the game object that carries it.
template <class T>
engine::Prefab PrefabOf() {
    return
        [](engine::Scene& scene, engine::GameObject* parent) { return T::Build(scene, parent)->gameObject; };
}

// Only the function pointer is captured. `look()` runs each time an element is built, not when the
// pool is set up.
engine::Prefab DecorationPrefab(Decoration::Look (*look)()) {
    return [look](engine::Scene& scene, engine::GameObject* parent) {
        return Decoration::Build(scene, parent, look())->gameObject;
    };
}

// The floating text of landings and pickups: a 3D text the ball moves, scales and destroys.
engine::GameObject* BuildFloatingText(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* go = scene.CreateObject("FloatingText", parent);
    auto* mesh = go->AddComponent<engine::TextMesh>();
    mesh->fontSize = 64;
    mesh->characterSize = 0.1f;  // lines about 0.65 units tall at full size
    mesh->color = engine::Color::White();
    go->AddComponent<Text>();
    return go;
}

}  // namespace

Elements* Elements::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* go = scene.CreateObject("Elements", parent);
    auto* e = go->AddComponent<Elements>();
    e->autocreate = true;
    // Addresses of the members, so that the loop can fill them through `*fields[i]`. Same order as
    // kNames, since both are read with the same index.
    Pool** fields[] = {&e->plate,
                       &e->coin,
                       &e->characterDecoration1,
                       &e->characterDecoration2,
                       &e->characterDecoration3,
                       &e->currency,
                       &e->wheelParticle,
                       &e->point,
                       &e->pointDecoration,
                       &e->plateDecoration,
                       &e->plateDecoration1,
                       &e->color,
                       &e->colorDecoration,
                       &e->obstacle,
                       &e->coinDecoration,
                       &e->pointCombo,
                       &e->pointComboDecoration};
    for (size_t i = 0; i < std::size(fields); ++i) {
        engine::GameObject* poolGo = scene.CreateObject(kNames[i], go);
        Pool* pool = poolGo->AddComponent<Pool>();
        // Room for 32 entries up front, so the list does not reallocate during play until it grows
        // past that.
        pool->elements.reserve(32);
        poolGo->transform.children.reserve(64);  // elements come home here when they leave a plate
        *fields[i] = pool;
    }
    // `currency`, `wheelParticle`, `pointCombo` and `pointComboDecoration` get no reference in
    // this function. Until one is assigned, Warmup passes over them.
    e->plate->reference = PrefabOf<Plate>();
    e->coin->reference = PrefabOf<Coin>();
    e->point->reference = PrefabOf<Point>();
    e->color->reference = PrefabOf<ColorChanger>();
    e->obstacle->reference = PrefabOf<Obstacle>();
    e->plateDecoration1->reference = PrefabOf<PlateDecoration>();
    e->pointDecoration->reference = DecorationPrefab(&Decoration::PointLook);
    e->colorDecoration->reference = DecorationPrefab(&Decoration::ColorLook);
    e->coinDecoration->reference = DecorationPrefab(&Decoration::CoinLook);
    e->plateDecoration->reference = BuildFloatingText;
    // The ball's landing splashes live in these pools too; their templates are the ball's.
    e->characterDecoration1->reference = CharacterDecoration1::Prefab();
    e->characterDecoration2->reference = CharacterDecoration2::Prefab();
    e->characterDecoration3->reference = CharacterDecoration3::Prefab();
    return e;
}

// The order must stay that of kNames: Warmup takes pool i from here and its key from there.
std::array<Pool*, 17> Elements::All() const {
    return {
        plate,           coin,     characterDecoration1, characterDecoration2, characterDecoration3, currency,
        wheelParticle,   point,    pointDecoration,      plateDecoration,      plateDecoration1,     color,
        colorDecoration, obstacle, coinDecoration,       pointCombo,           pointComboDecoration};
}

// Objects of `currency` stay live when the track is cleared. The null test matters for an Elements
// not made by Build, whose pool fields start as null.
void Elements::Clear() {
    for (Pool* p : All())
        if (p && p != currency) p->Clear();
}

void Elements::Pause() {
    for (Pool* p : All())
        if (p && p != currency) p->Pause();
}

void Elements::Resume() {
    for (Pool* p : All())
        if (p && p != currency) p->Resume();
}

// Without a "warmup" object in the section nothing is prepared, and elements are then first made
// when asked for. With {"coin": 20}, index 1 of kNames matches and the coin pool gets Warmup(20),
// while pools without a key are left as they are. A count that is not an integer, such as 20.5 or
// "20", is skipped as well.
void Elements::Warmup() {
    const auto& section = SceneData::Section("elements");
    auto it = section.find("warmup");
    if (it == section.end() || !it->is_object()) return;
    const auto pools = All();
    for (size_t i = 0; i < pools.size(); ++i) {
        Pool* p = pools[i];
        if (!p || !p->reference) continue;
        auto n = it->find(kNames[i]);
        if (n == it->end() || !n->is_number_integer()) continue;
        p->Warmup(n->get<int32_t>());
    }
}

// References assigned after this point miss the warm-up, because Start calls it once and a pool
// without a reference is skipped. The reserve needs the whole chain from controller to track root;
// when a link is null the list simply grows on demand.
void Elements::Start() {
    Node::Start();
    // Plates and effects hang under the track root while live: no growth of its list in a run.
    if (controller && controller->environment && controller->environment->parent &&
        controller->environment->parent->gameObject)
        controller->environment->parent->gameObject->transform.children.reserve(256);
    Warmup();
}

// Counts `currency` too, unlike Clear, so the result can be above zero right after a Clear.
int32_t Elements::LiveCount() const {
    int32_t n = 0;
    for (Pool* p : All())
        if (p) n += p->Count();
    return n;
}

// Sums the capacity held in each pool's parameters, where LiveCount asks the pools for their
// current count.
int32_t Elements::TotalCapacity() const {
    int32_t n = 0;
    for (Pool* p : All())
        if (p) n += p->parameters.capacity;
    return n;
}
