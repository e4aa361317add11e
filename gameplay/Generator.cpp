/*
 * Drives the builders that lay the track ahead of the ball. Entering MENU, PREPARE or GAME
 * switches them on and FINISH switches them off, while the update methods of the first three
 * states run UpdateComponents. That loop calls each builder's Create until none wants more, and
 * the builders in turn ask GetBallZ how far they have got and GetBeatTime how long a beat lasts.
 * OnStart has to fill `list_` first: before that its entry is null and switching, resetting and
 * building do nothing.
 */
#include "gameplay/Generator.h"

#include <cmath>
#include <string>

#include "application/Controller.h"
#include "application/Environment.h"
#include "application/SceneData.h"
#include "engine/Log.h"
#include "gameplay/ControllerSongs.h"
#include "gameplay/Decorations/Element.h"
#include "gameplay/Generators/Plate.h"

Generator* Generator::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* go = scene.CreateObject("Generator", parent);
    auto* g = go->AddComponent<Generator>();
    g->autocreate = true;
    // The test below is written as !(distance > 0) so that NaN fails it too. An infinite value is
    // refused as well, since it would lay the whole level in one go.
    g->distance = SceneData::Value<float>("generator", "distance", kDefaultDistance);
    // Nothing would ever be laid ahead of the ball: every run would end in a fall at once.
    if (!(g->distance > 0) || !std::isfinite(g->distance)) {
        engine::Log::Warning(
            "SCENE: [scene.json] member \"generator.distance\" = " + std::to_string(g->distance) +
            " is not a positive look-ahead, using " + std::to_string(kDefaultDistance));
        g->distance = kDefaultDistance;
    }
    engine::GameObject* plates = scene.CreateObject("Plates", go);
    auto* plate = plates->AddComponent<Generators::Plate>();
    plate->autocreate = true;
    plate->generator = g;
    g->components.plate = plate;
    return g;
}

// A controller the builder already has is kept; only a missing one is filled in from the
// generator.
void Generator::OnStart() {
    list_[0] = components.plate;
    for (Generators::Components* c : list_) {
        if (!c) continue;
        c->generator = this;
        if (!c->controller) c->controller = controller;
    }
}

void Generator::SetBuilding(bool on) {
    for (Generators::Components* c : list_)
        if (c) c->active = on;
}

// Rewinds only when coming from NONE, GAME or PROMOTION. From other states the plates already laid
// and the builder's index stay in step, and building carries on from there.
void Generator::OnMenu() {
    const Controller::State from = controller ? controller->p : Controller::State::NONE;
    if (from == Controller::State::NONE || from == Controller::State::GAME ||
        from == Controller::State::PROMOTION)
        Reset();
    SetBuilding(true);
}

void Generator::OnPrepare() {
    SetBuilding(true);
}

// A run entered from FINISH or REVIVE starts again at the first record. Entered from PREPARE, it
// continues on the plates laid there.
void Generator::OnGame() {
    SetBuilding(true);
    const Controller::State from = controller ? controller->p : Controller::State::NONE;
    if (from == Controller::State::FINISH || from == Controller::State::REVIVE) Reset();
}

void Generator::OnFinish() {
    SetBuilding(false);
}

// The controller is filled in before the call because the plate builder's Reset reaches the
// counter and the camera through it.
void Generator::Reset() {
    for (Generators::Components* c : list_) {
        if (!c) continue;
        if (!c->controller) c->controller = controller;
        c->Reset();
    }
}

void Generator::UpdateComponents() {
    // Passes until no builder wants more; a builder that wants more but builds nothing (no
    // records, no pool) ends the loop instead of spinning.
    for (;;) {
        bool more = false;
        for (Generators::Components* c : list_) {
            if (!c) continue;
            // Create comes first: State alone would stay true for a builder that cannot build, and
            // the loop would not end.
            if (c->Create() && c->State()) more = true;
        }
        if (!more) break;
    }
}

// Gives 0.5 seconds at 120 BPM and 0.4 at 150. A zero, negative, NaN or infinite tempo falls back
// to the default, which keeps the division finite.
float Generator::GetBeatTime() const {
    float bpm = kDefaultBpm;
    const char* title = "no song";
    if (controller && controller->controllers.songs) {
        const SongData& song = controller->controllers.songs->GetCurrentLevel();
        bpm = song.bpm;
        if (!song.title.empty()) title = song.title.c_str();
    }
    if (!(bpm > 0) || !std::isfinite(bpm)) {
        // Once per song: this runs for every plate laid.
        static std::string logged;
        if (logged != title) {
            engine::Log::Warning(std::string("TRACK: [") + title + "] has no tempo, plates use 120 BPM");
            logged = title;
        }
        bpm = kDefaultBpm;
    }
    return 60.0f / bpm;
}

// Subtracting the root's z puts the ball in the same space as the builders' local positions, so
// the comparison still holds when the root itself has moved. Returns 0 when no ball position is
// available.
float Generator::GetBallZ() const {
    float z = 0;
    if (!Element::BallZ(controller, z)) return 0;
    if (controller->environment && controller->environment->parent &&
        controller->environment->parent->gameObject)
        z -= controller->environment->parent->gameObject->transform.Position().z;
    return z;
}
