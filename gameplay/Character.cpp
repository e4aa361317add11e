/*
 * Drives the ball from contacts and the song clock. OnGame turns gravity on so the ball drops; a
 * plate contact reaches OnCollisionPlate, which lines up the song and then ends the level or calls
 * StartHop. A ticker then runs StepArc, which writes the height while the physics body carries the
 * ball forward at velocityZ, until the next contact or a fall. gameOver is the shared gate: once a
 * spike, a fall or the last plate sets it, contacts are ignored until Reset clears it. Reset
 * places the ball from the builder's currentPosition, which landings and spikes keep up to date.
 */
#include "gameplay/Character.h"

#include <algorithm>
#include <cmath>

#include "application/Controller.h"
#include "application/Counter.h"
#include "application/Environment.h"
#include "economy/ControllerMissions.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Components.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Resources.h"
#include "engine/Tween.h"
#include "framework/Accessibility.h"
#include "framework/NodeAccess.h"
#include "framework/Pool.h"
#include "framework/SoundEffects.h"
#include "framework/Text.h"
#include "framework/Tweens.h"
#include "framework/Vibration.h"
#include "gameplay/BallShadow.h"
#include "gameplay/Calibration.h"
#include "gameplay/Challenges/ChallengeStageData.h"
#include "gameplay/CharacterDecoration1.h"
#include "gameplay/CharacterDecoration2.h"
#include "gameplay/CharacterDecoration3.h"
#include "gameplay/ControllerSongs.h"
#include "gameplay/Decorations/Obstacle.h"
#include "gameplay/Effects/Confetti.h"
#include "gameplay/Elements.h"
#include "gameplay/Generator.h"
#include "gameplay/Generators/Plate.h"
#include "gameplay/MainCamera.h"
#include "gameplay/Plate.h"
#include "gameplay/ScreenFit.h"
#include "platform/TrackCounter.h"
#include "platform/Tracker.h"

namespace {
using State = Controller::State;

// Accessors for the finish jump's tween. ctx must be an engine::Transform, and it has to outlive
// the tween.
engine::Vec4 GetLocal(void* ctx, int) {
    const engine::Vec3 p = static_cast<engine::Transform*>(ctx)->localPosition;
    return {p.x, p.y, p.z, 0};
}
void SetLocal(void* ctx, int, const engine::Vec4& v) {
    static_cast<engine::Transform*>(ctx)->localPosition = {v.x, v.y, v.z};
}

// Searches go itself first, then its ancestors, and returns the nearest match. A null start gives
// null, so callers can pass Parent() unchecked.
template <class T>
T* FindUp(engine::GameObject* go) {
    for (engine::GameObject* g = go; g; g = g->Parent())
        if (auto* t = g->GetComponent<T>()) return t;
    return nullptr;
}

Generators::Plate* Builder(Controller* c) {
    return c && c->generator ? c->generator->components.plate : nullptr;
}

ControllerSongs* Songs(Controller* c) {
    return c ? c->controllers.songs : nullptr;
}

// Level 0 stands in when there is no counter, so the scores built on Level + 1 are still at least
// 1.
int32_t Level(Controller* c) {
    return c && c->counter ? c->counter->values.level : 0;
}

Node* Take(Pool* pool) {
    return pool ? pool->Create() : nullptr;
}

constexpr float kPlateHalf = 1.25f;  // half the width of an ordinary plate

void Pickup(const char* kind) {
    if (engine::Trace::Enabled()) engine::Trace::Event("pickup", {{"kind", kind}});
}

// "+5", or "great\n+5".
std::string ScoreText(int32_t s) {
    return "+" + std::to_string(s);
}
}  // namespace

// ---- building -------------------------------------------------------------------------------

Character* Character::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* go = scene.CreateObject("Ball", parent);
    go->tag = kTag;
    go->transform.localPosition = {0, kFloatHeight, 0};
    auto* body = go->AddComponent<engine::RigidBody>();
    // The height comes from the hop arc; gravity is switched on where the ball has to drop by
    // itself.
    body->useGravity = false;
    auto* sphere = go->AddComponent<engine::Collider>();
    sphere->shape = engine::ColliderShape::SPHERE;
    sphere->radius = 0.5f;
    auto* node = go->AddComponent<Character>();
    node->collider = sphere;

    // The squash on landing scales "Body" in world y; the roll turns "Sphere" inside it.
    engine::GameObject* squash = scene.CreateObject("Body", go);
    node->squash = &squash->transform;
    engine::GameObject* look = scene.CreateObject("Sphere", squash);
    auto* mr = look->AddComponent<engine::MeshRenderer>();
    mr->mesh = engine::MeshKind::SPHERE;
    mr->material.mainTexture = engine::Resources::LoadTexture("Balls/2002");
    node->mesh = mr;

    node->confettiExplosion = Effects::Confetti::BuildExplosion(scene, go);
    // The rain falls over the track ahead of the ball, in front of the camera.
    node->confettiRain = Effects::Confetti::BuildRain(scene, go);
    node->confettiRain->gameObject->transform.localPosition = {0, 8, 6};
    node->shadow = BallShadow::Build(scene, parent, node);
    return node;
}

// Fills in what Build sets directly, for a ball that was made another way.
void Character::OnStart() {
    if (!collider) collider = gameObject->GetComponent<engine::Collider>();
    if (!mesh) mesh = gameObject->GetComponentInChildren<engine::MeshRenderer>();
    // The ball's own effects: their pools get this class's templates unless the scene gave some.
    if (controller && controller->elements) {
        Elements* e = controller->elements;
        if (e->characterDecoration1 && !e->characterDecoration1->reference)
            e->characterDecoration1->reference = CharacterDecoration1::Prefab();
        if (e->characterDecoration2 && !e->characterDecoration2->reference)
            e->characterDecoration2->reference = CharacterDecoration2::Prefab();
        if (e->characterDecoration3 && !e->characterDecoration3->reference)
            e->characterDecoration3->reference = CharacterDecoration3::Prefab();
    }
}

// ---- per frame ------------------------------------------------------------------------------

void Character::Update() {
    // The high-contrast switch turned: the ball's look follows on the next frame drawn.
    if (look_ != Accessibility::Generation()) {
        // Remembered before the refresh, so the look is rebuilt once per change and not every
        // frame.
        look_ = Accessibility::Generation();
        UpdateTexture();
        UpdateColor();
    }
    // Outside GAME the body's velocity is left alone. A kinematic body, as after the last plate,
    // is skipped too.
    if (!controller || controller->state != State::GAME) return;
    // Collisions must not slow the hop.
    if (auto* body = components.rigidBody; body && !body->isKinematic) body->velocity.z = velocityZ;
}

// Ends the run when the ball drops below kFallHeight. Setting gameOver first makes this fire once,
// and a ball already lost to a spike keeps that result.
void Character::LateUpdate() {
    if (!controller) return;
    if (gameObject->transform.Position().y < kFallHeight && !gameOver && !levelComplete) {
        gameOver = true;
        result = "fall";
        SoundEffects::Play(SoundEffects::Effect::FALL);
        StopTweens(false);
        KillPlacementTweens();
        // The frame is over for the ball; the state switch closes it.
        controller->ChangeState(State::LOSE);
    }
    if (!controller->IsPause()) UpdateRotation();
}

void Character::UpdateRotation() {
    if (!mesh) return;
    // `rotation` is an amount per call, not per second; a negative value turns nothing.
    mesh->gameObject->transform.localEulerAngles.x += static_cast<float>(std::max(0.0, rotation));
}

void Character::UpdateContent() {
    if (content) Node_Position::SetPosition(content, gameObject->transform.Position());
}

// ---- contacts -------------------------------------------------------------------------------

void Character::OnCollisionEnter(const engine::Collision& collision) {
    // The tag is tested on the object that was hit, while the Plate component may sit on one of
    // its ancestors.
    if (!collision.gameObject || !collision.gameObject->CompareTag(kTagPlate)) return;
    if (Plate* plate = FindUp<Plate>(collision.gameObject)) OnCollisionPlate(plate);
}

// Sorts pickups and spikes by tag. isTriggerEnter carries the outcome to the landing: a point or
// spike sets it, and OnCollisionPlate then skips the plain splash and its score. Coins and color
// changers leave it false, so the splash still follows them.
void Character::OnTriggerEnter(engine::Collider& other) {
    if (gameOver) return;
    isTriggerEnter = false;
    engine::GameObject* go = other.gameObject;
    Node* node = FindUp<Node>(go);
    // A node was found, so go is not null in the tag tests below.
    if (!node) return;
    if (go->CompareTag(kTagSpike)) {
        OnSpike(node);
        isTriggerEnter = true;
    } else if (go->CompareTag(kTagCoin)) {
        OnCoin(node);
    } else if (go->CompareTag(kTagPoint)) {
        OnPoint(node);
        isTriggerEnter = true;
    } else if (go->CompareTag(kTagColor)) {
        OnColor(node);
    }
}

// Handles one landing in a fixed order: record the plate, align the song, play the tick, then
// finish the level or start the next hop, and squash last. It runs from a physics contact or,
// through Physics::Touch, from inside StepArc, so a new arc may begin before the old arc's step
// has returned.
void Character::OnCollisionPlate(Plate* plate) {
    if (!plate || pause.state || gameOver) return;
    // Touching the plate the hop in flight left from is no landing (a pause as the hop starts
    // ends with the ball still on it, and the contact begins again on the resume).
    if (plate == currentPlate && beatLock.arc.active) return;
    currentPlate = plate;
    // Reset puts the ball back at this record, so a revive resumes at the last plate touched.
    if (auto* builder = Builder(controller)) builder->currentPosition = plate->platePosition;
    pos = gameObject->transform.Position();
    // StepArc compares this count before and after Physics::Touch to learn whether a landing
    // happened.
    ++landings;
    // Read and cleared together: the cue belongs to the hop that just ended and must not silence
    // the next landing.
    const bool ticked = tickCued_;
    tickCued_ = false;

    if (controller && controller->counter) controller->counter->OnProgress(1);
    rotation = 5;

    const PlateType type = plate->platePosition.plateType;
    const float beatTime = plate->duration > 0 ? plate->duration : 0.5f;
    bool music = false;
    // `seen` is the clock as this code runs; `contact` is the lock's estimate of when the ball
    // touched, which the sounds and the next hop are timed from.
    double seen = BeatClock(music);
    double contact = ContactTime(seen, music);
    if (ControllerSongs* songs = Songs(controller)) {
        if (plate->isRevive || type == PlateType::BEGIN_STAGE) {
            // Start the song on a kick, so the landing and the beat coincide from the first hop.
            const SongData& song = songs->GetCurrentLevel();
            // A position past the song's known end is left as it is; a duration of 0 or less
            // counts as unknown and is snapped.
            if (song.duration <= 0 || songs->timeLast <= song.duration)
                songs->timeLast =
                    static_cast<float>(BeatLock::SnapToBeat(songs->timeLast, song.start, beatTime));
            songs->Play();
            // The song starts (or jumps) here: this landing is its first beat.
            seen = contact = BeatClock(music);
        } else if (type == PlateType::END_STAGE) {
            // `music` was read before the pause and stays as it was, so the tick and the finishing
            // sound below still use the song position.
            songs->Pause();
        }
    }
    beatLock.arc.ended = false;
    // Sent ahead by the arc as it came down when it could be; else now, as late as the landing.
    if (!ticked) SoundEffects::Play(SoundEffects::Effect::TICK, music ? contact : -1);
    if (engine::Trace::Enabled()) {
        nlohmann::json fields{{"plate", plate->index}, {"beat", beatTime}};
        if (music) {
            fields["music"] = contact;
            fields["handled"] = seen;  // the music clock as the game reacts to the landing
            fields["seen"] = seen;
            if (ControllerSongs* songs = Songs(controller))
                fields["songStart"] = songs->GetCurrentLevel().start;
        }
        engine::Trace::Event("landing", std::move(fields));
    }

    auto* body = components.rigidBody;
    if (type == PlateType::END_STAGE) {
        // Collider off and body kinematic, so neither contacts nor physics disturb the finish
        // jump.
        if (collider) collider->enabled = false;
        if (body) {
            body->isKinematic = true;
            body->velocity = {0, 0, 0};
        }
        // gameOver closes the contact handlers; levelComplete marks that the run was won.
        gameOver = true;
        levelComplete = true;
        result = "complete";
        velocityZ = 0;
        // Must come before the jump, which targets the same transform and would otherwise be
        // killed with the arc.
        KillPlacementTweens();
        if (controller && controller->state == State::GAME) {
            const float j = CompleteHeight(plate->platePosition.distance);
            // Jumps on the spot: it ends at the landing position after two beats. With a plate
            // distance of 12, CompleteHeight gives 3.25 and the jump is passed 6.5.
            engine::Tweens::Jump(&gameObject->transform, 0, GetLocal, SetLocal, pos, 2 * j, 1, 2 * beatTime)
                .SetTarget(&gameObject->transform);
            rotation = 0;
            SoundEffects::Play(SoundEffects::Effect::COMPLETE, music ? contact : -1);
            Controller* c = controller;
            c->ChangeState(State::COMPLETE);
            engine::ParticleSystem* rain = confettiRain;
            engine::ParticleSystem* burst = confettiExplosion;
            // Waits as long as the jump lasts, so the confetti starts as the ball comes down. The
            // steps hang on the controller, and the callback holds the two particle systems
            // instead of the ball.
            Delay(c, 2 * beatTime);
            Finish(c, [rain, burst] {
                if (burst) burst->Play();
                if (rain) rain->Play();
            });
            Sequence(c);
        }
    } else {
        // Clears the old arc and any squash still running before StartHop sets up new ones on the
        // same transform.
        KillPlacementTweens();
        // Stays a default record at the track root's origin when there is no builder or stage.
        // GetPlatePosition wraps, so index + 1 is valid on the last plate as well.
        PlatePosition next;
        if (auto* builder = Builder(controller))
            if (ChallengeStageData* stage = builder->GetCurrentStage())
                next = stage->GetPlatePosition(plate->index + 1);
        // StepArc writes the height from here on; gravity would pull against it.
        if (body) body->useGravity = false;
        if (collider) collider->enabled = true;
        StartHop(plate, next, contact, music);
        plate->StopTweens(false);
        if (!isTriggerEnter) OnSplash(plate);
        // Cleared after use, so one pickup suppresses one splash.
        isTriggerEnter = false;
    }
    // Comes after KillPlacementTweens, which kills every tween on the ball's transform and would
    // take the squash with it.
    Squash();
    OnPlate(plate);
}

void Character::Squash() {
    engine::Transform* t = squash;
    if (!t) return;
    const float r = collider ? collider->radius : 0.5f;
    // Flattened at once, then back round with the ball's bottom kept on the plate.
    engine::Tweens::Virtual(kSquashTime,
                            [t, r](float u) {
                                // The amount falls from kSquash to 0 and is a quarter of it at
                                // half time. The sphere's bottom is at -a * r - r * (1 - a) = -r,
                                // whatever a is, so it stays on the plate.
                                const float a = kSquash * (1 - u) * (1 - u);
                                t->localScale = {1 + 0.5f * a, 1 - a, 1 + 0.5f * a};
                                t->localPosition = {0, -a * r, 0};
                            })
        .SetEase(engine::Ease::Linear)
        .SetTarget(&gameObject->transform);
}

// Plans the flight to the next plate: BeatLock::Land gives the hop's length in seconds, the
// distance left sets the forward speed, and a ticker then feeds StepArc. Without music, no song
// start is used and the times come from the game clock.
void Character::StartHop(Plate* plate, const PlatePosition& next, double contact, bool music) {
    const float beatTime = plate->duration > 0 ? plate->duration : 0.5f;
    ControllerSongs* songs = music ? Songs(controller) : nullptr;
    const float hop = beatLock.Land(contact, music, songs ? songs->GetCurrentLevel().start : 0, beatTime);

    engine::Transform& t = gameObject->transform;
    const float z = t.Position().z;
    // The record's z is local to the track root; the ball's is world.
    float rootZ = 0, rootX = 0;
    if (controller && controller->environment && controller->environment->parent) {
        rootZ = controller->environment->parent->gameObject->transform.Position().z;
        rootX = controller->environment->parent->gameObject->transform.Position().x;
    }
    // World x of the target plate's record, used by StepArc to judge whether the ball is over it.
    nextX_ = next.position.x + rootX;
    tickCued_ = false;
    // Measured from where the ball really is, so a landing off the plate's centre does not add up
    // over hops. From z 8.1 to 12 in 0.5 s gives 7.8 units per second.
    velocityZ = (next.position.z + rootZ - z) / hop;
    // Sideways speed is kept; vertical speed is cleared because the arc sets the height.
    if (auto* body = components.rigidBody) body->velocity = {body->velocity.x, 0, velocityZ};

    beatLock.BeginArc(hop, t.Position().y, HopHeight(plate->platePosition.distance), velocityZ, beatTime,
                      contact, music);
    // The arc is a ticker on the ball's transform, so pausing and killing the ball's placement
    // tweens pause and stop it; it outlasts any arc the lock can stretch.
    tickProgress_ = 0;
    // A hop of 0.5 s gets a 2 s ticker.
    tickLength_ = 2 * hop + 1;
    arc_ = engine::Tweens::Virtual(tickLength_, [this](float progress) { StepArc(progress); })
               .SetEase(engine::Ease::Linear)
               .SetTarget(&t);
}

void Character::StepArc(float progress) {
    const float dt = (progress - tickProgress_) * tickLength_;
    tickProgress_ = progress;
    if (!beatLock.arc.active || dt <= 0) return;
    bool music = false;
    const double now = BeatClock(music);
    const BeatLock::Step step = beatLock.Advance(dt, now, music);
    engine::Transform& t = gameObject->transform;
    auto* body = components.rigidBody;
    engine::Vec3 p = t.Position();
    // The landing's sound goes to the mixer ahead of the beat, once the ball is over its plate so
    // late that it can only land there. The mixer is ahead of "now" by the audio offset: the tick
    // mixed at the beat's song position is heard with the landing.
    const BeatLock::Arc& arc = beatLock.arc;
    // Adding the audio offset back turns "now" into the source's own position: with a target of
    // 10.0, now 9.9 and an offset of 0.05, the mixer has 0.05 s left. A frame's time is added to
    // the lead because the next check may come too late. The sideways test allows 1.25 plus the
    // radius, 1.75 for a radius of 0.5.
    if (!tickCued_ && music && arc.music &&
        std::fabs(p.x - nextX_) < kPlateHalf + (collider ? collider->radius : 0.5f) &&
        arc.target - (now + audioOffset_) <= SoundEffects::Lead() + engine::Clock::unscaledDeltaTime + 1e-4) {
        // Limits the cue to one per hop and tells OnCollisionPlate not to play the tick again.
        tickCued_ = true;
        SoundEffects::Play(SoundEffects::Effect::TICK, arc.target);
    }
    // Only y is replaced; x and z stay where the physics body has moved them.
    p.y = step.height;
    t.SetPosition(p);
    if (step.ended) {
        // Killed before Touch, since a landing there stores a new ticker in arc_ that a later Kill
        // would stop.
        arc_.Kill();
        // Down on the beat: a plate under the ball is landed on in this frame, not a physics step
        // later; without one the ball drops.
        const int32_t before = landings;
        if (body && gameObject->scene) engine::Physics::Touch(*gameObject->scene, body);
        // The landing has already set the speed, gravity and arc for the next hop, or finished the
        // level, so nothing below may overwrite them.
        if (landings != before) return;
        if (body) {
            // No plate was hit: the ball falls from here until LateUpdate finds it below
            // kFallHeight.
            body->useGravity = true;
            body->velocity.y = kFallSpeed;
        }
        return;
    }
    // The forward speed follows the arc's rate, so the ball reaches the next plate's depth as the
    // arc comes down.
    velocityZ = beatLock.arc.speed * static_cast<float>(step.rate);
    if (body && !body->isKinematic) body->velocity.z = velocityZ;
}

// Passes the lock how far the ball now is below the height its arc started from; the value is
// negative while the ball is above it.
double Character::ContactTime(double now, bool music) const {
    return beatLock.ContactTime(now, music, beatLock.arc.y0 - gameObject->transform.Position().y);
}

// Kills every tween that targets the ball's transform, so the squash and the finish jump go along
// with the arc. The handle and the lock are cleared too, so no stale arc counts as active. A
// squash cut short keeps its scale until the next Squash or Reset.
void Character::KillPlacementTweens() {
    engine::Tweens::KillByTarget(&gameObject->transform);
    arc_ = engine::Tween();
    beatLock.StopArc();
}

// ---- scoring --------------------------------------------------------------------------------

void Character::OnSplash(Plate* plate) {
    if (!plate) return;
    const int32_t s = Level(controller) + 1;
    const float localX = gameObject->transform.Position().x - plate->gameObject->transform.Position().x;
    if (controller && controller->elements) {
        if (Node* splash = Take(controller->elements->characterDecoration1)) {
            // Parented first, so the position that follows is set relative to the plate.
            Node_Misc::SetParent(splash, plate, false);
            Node_Position::SetPosition(splash, localX, 0, 0);
            if (auto* d = dynamic_cast<CharacterDecoration1*>(splash)) d->OnSplash();
        }
    }
    if (controller && controller->counter) controller->counter->OnScore(s);
    ShowText(plate, localX, ScoreText(s));
    // Ends a streak of points; the next point raises the count to 2.
    perfectCount = 1;
}

// Scores a point and lengthens the streak, which multiplies the score and is passed on to the
// sound. The plate and the local position are read before the point is detached and destroyed, as
// both depend on its parent.
void Character::OnPoint(Node* point) {
    if (!point) return;
    Pickup("point");
    perfectCount += 1;
    SoundEffects::Play(SoundEffects::Effect::POINT, -1, perfectCount - 1);
    // At level 2, the first point after a plain landing scores 2 * 3 = 6 and the one after it 3 *
    // 3 = 9.
    const int32_t s = perfectCount * (Level(controller) + 1);
    if (controller && controller->counter) controller->counter->OnScore(s);
    Plate* plate = FindUp<Plate>(point->gameObject->Parent());
    if (plate && controller && controller->elements) {
        if (Node* effect = Take(controller->elements->pointDecoration)) {
            Node_Misc::SetParent(effect, plate, false);
            Node_Position::SetPosition(effect, point->gameObject->transform.localPosition);
            Node_Scale::SetScale(effect, 0);
            Node_Color::SetFade(effect, 1);
            Fade(effect, 0.5f, 0);
            Sequence(effect);
            Scale(effect, 0.5f, 0.5f).SetEase(engine::Ease::OutCubic);
            Sequence(effect);
        }
    }
    if (plate) {
        const float localX = gameObject->transform.Position().x - plate->gameObject->transform.Position().x;
        ShowText(plate, localX, GetPerfectMessage() + "\n" + ScoreText(s));
    }
    // Detached before Destroy, so the plate no longer has the point among its children.
    Node_Misc::SetParent(point, static_cast<engine::Transform*>(nullptr));
    point->Destroy(true);
}

// Scores a color changer like a plain landing and ends the streak. The plate is looked up before
// the changer is destroyed, while the parent link still exists.
void Character::OnColor(Node* changer) {
    if (!changer) return;
    Pickup("color");
    Plate* plate = FindUp<Plate>(changer->gameObject->Parent());
    if (plate && controller && controller->elements) {
        if (Node* effect = Take(controller->elements->colorDecoration)) {
            Node_Misc::SetParent(effect, plate, false);
            Node_Position::SetPosition(effect, changer->gameObject->transform.localPosition);
        }
    }
    changer->Destroy(true);
    const int32_t s = Level(controller) + 1;
    if (controller && controller->counter) controller->counter->OnScore(s);
    if (plate) {
        Delay(this, 0.05f);
        Finish(this, [this, plate, s] {
            // The plate may have been released during the delay, hence the check. The score is
            // captured by value, so the text shows what was awarded.
            if (plate->IsCreated()) ShowText(plate, 0, GetPerfectMessage() + "\n" + ScoreText(s));
        });
        Sequence(this);
    }
    perfectCount = 1;
}

// Adds one coin to the run's counter and to the missions, with no score or text of its own; it
// ends the point streak.
void Character::OnCoin(Node* coin) {
    if (!coin) return;
    Pickup("coin");
    SoundEffects::Play(SoundEffects::Effect::GEM);
    if (controller && controller->counter) controller->counter->OnCurrency(1);
    if (controller && controller->controllers.mission) controller->controllers.mission->OnCurrency(1);
    if (controller && controller->elements) {
        if (Node* effect = Take(controller->elements->coinDecoration)) {
            engine::Transform* parent = coin->gameObject->transform.parent;
            // Copied before the coin is detached, so the effect appears in its place under the
            // same parent.
            const engine::Vec3 p = coin->gameObject->transform.localPosition;
            Node_Misc::SetParent(effect, parent, false);
            effect->gameObject->transform.localPosition = p;
        }
    }
    Node_Misc::SetParent(coin, static_cast<engine::Transform*>(nullptr));
    coin->Destroy(true);
    perfectCount = 1;
}

// Shows a score text on a plate: retire the previous text, choose a spot beside the ball, fit it
// to the screen, then animate it and remove it after 2 s. x is the ball's sideways offset from the
// plate's centre.
void Character::ShowText(Plate* plate, float x, const std::string& text) {
    if (!plate || !controller || !controller->elements) return;
    // One text at a time: the one before makes way, so two never stack up on screen.
    if (Node* old = lastText_; old && old->IsCreated()) {
        // Stops the old text's own steps and its screen-fit ticker, so its earlier timed removal
        // does not run as well as the one queued here.
        old->StopTweens(false);
        engine::Tweens::KillByTarget(old);
        Fade(old, kTextMakeWay, 0);
        Finish(old, [old] { old->Destroy(true); });
        Sequence(old);
    }
    Node* node = Take(controller->elements->plateDecoration);
    lastText_ = node;
    if (!node) return;
    Node_Misc::SetParent(node, plate, false);
    Node_Color::SetFade(node, 1);
    // The whole word stays on screen: moved in where it ends up, and kept in while the camera
    // comes closer as the ball hops on.
    engine::Camera* cam = controller->cameras.main ? controller->cameras.main->cam : nullptr;
    engine::TextMesh* label = node->gameObject->GetComponent<engine::TextMesh>();
    if (label) {
        // Beside the ball, over the other half of the plate, so the ball never hides it.
        const float scale = std::max(1e-3f, std::fabs(plate->gameObject->transform.LossyScale().x));
        const float half = 0.5f * ScreenFit::TextWidth(text, label->characterSize *
                                                                 static_cast<float>(label->fontSize) / 10.0f);
        const float radius = collider ? collider->radius : 0.5f;
        // A ball right of the centre puts the text on its left, and the other way round. The shift
        // is ball radius plus gap plus half the text, divided by the plate's scale because x is in
        // the plate's local units.
        x += (x >= 0 ? -1.0f : 1.0f) * (radius + kTextGap + half) / scale;
    }
    // The position before fitting. The ticker below fits from this each time, so corrections do
    // not pile up and the text can return when there is room.
    const float wantedX = x;
    if (label) x = ScreenFit::FitLocalX(cam, plate->gameObject->transform, *label, text, {x, 2, 0});
    // Starts at the plate's height; the Move raises it to 2 in 0.3 s.
    Node_Position::SetPosition(node, 0, 0, 0);
    Node_Position::SetPositionX(node, x);
    if (auto* t = dynamic_cast<Text*>(node)) t->SetValue(text);
    Move(node, 0.3f, x, 2, 0);
    Sequence(node);
    Scale(node, 0.3f, 1).SetEase(engine::Ease::InCubic);
    Sequence(node);
    if (label && cam) {
        // Runs for the same 2 s as the delay before removal. It targets the node, which lets the
        // next ShowText kill it before the node is destroyed.
        engine::Tweens::Virtual(2, [node, plate, label, cam, wantedX](float) {
            engine::Vec3& p = node->gameObject->transform.localPosition;
            p.x = ScreenFit::FitLocalX(cam, plate->gameObject->transform, *label, label->text,
                                       {wantedX, p.y, p.z});
        }).SetTarget(node);
    }
    Delay(node, 2);
    Finish(node, [node] { node->Destroy(true); });
    Sequence(node);
}

// Hands out the words in turn: from a, b, c it returns a and leaves b, c, a. Points and color
// changers draw from the same list; an empty list gives an empty word.
std::string Character::GetPerfectMessage() {
    if (perfectString.empty()) return {};
    std::string word = perfectString.front();
    // The word was copied above, as the rotation moves the strings.
    std::rotate(perfectString.begin(), perfectString.begin() + 1, perfectString.end());
    return word;
}

// ---- failure --------------------------------------------------------------------------------

void Character::OnSpike(Node* spike) {
    // The first spike decides the run: later ones, or one already released, change nothing.
    if (gameOver || !spike || !spike->IsCreated()) return;
    Pickup("spike");
    SoundEffects::Play(SoundEffects::Effect::SPIKE);
    // Set at once, although LOSE follows a second later; meanwhile further contacts and the fall
    // check are shut out.
    gameOver = true;
    result = "spike";
    Vibration::Vibrate(Vibration::Style::MEDIUM);
    if (controller && controller->cameras.main) {
        MainCamera* cam = controller->cameras.main;
        if (!Accessibility::ReducedMotion()) Shake(cam, 0.5f, 0.5f, 10, 10, true);
        // With reduced motion the shake is left out and this named sequence is a plain wait.
        Delay(cam, 0.5f);
        Name(cam, "shake");
        Sequence(cam);
    }
    if (controller) {
        Controller* c = controller;
        // Clears the controller's earlier steps before the delayed loss is queued on it; the other
        // way round, the loss itself would be stopped.
        c->StopTweens(false);
        Delay(c, 1);
        Finish(c, [c, spike] {
            Node_Misc::SetParent(spike, static_cast<engine::Transform*>(nullptr));
            spike->Destroy(true);
            c->ChangeState(State::LOSE);
        });
        Sequence(c);
    }
    rotation = 0;
    // Looked up now, while the spike still hangs on its plate. currentPlate and currentPosition
    // are what ResetCurrentPlate and Reset work from.
    if (Plate* plate = FindUp<Plate>(spike->gameObject->Parent())) {
        currentPlate = plate;
        plate->StopTweens(false);
        if (auto* builder = Builder(controller)) builder->currentPosition = plate->platePosition;
    }
    perfectCount = 1;
}

// ---- state hooks ----------------------------------------------------------------------------

void Character::OnMenu() {
    Create(true);
    Reset();
}

void Character::OnPrepare() {
    Create(true);
    Reset();
}

void Character::OnGame() {
    // Cached for the run, as BeatClock needs it at every step of an arc; OnResume reads it again.
    audioOffset_ = Calibration::AudioOffsetSeconds();
    if (auto* body = components.rigidBody) {
        // Lets the ball drop from its floating height. Its first landing, on a BEGIN_STAGE or
        // revived plate, starts the song.
        body->useGravity = true;
        body->isKinematic = false;
    }
    if (ControllerSongs* songs = Songs(controller)) {
        const SongData& song = songs->GetCurrentLevel();
        Tracker::SongEvents::Send(Tracker::SongFireEvent::song_start, song.id, song.filename, song.unlockType,
                                  "");
    }
    TrackCounter::OnCounter(TrackCounter::CountType::pro_song_start);
}

void Character::OnPause() {
    // Holds the arc and the squash where they are, and with gravity off the ball is not pulled
    // down meanwhile.
    engine::Tweens::PauseByTarget(&gameObject->transform);
    if (auto* body = components.rigidBody) body->useGravity = false;
}

void Character::OnResume() {
    audioOffset_ = Calibration::AudioOffsetSeconds();  // the settings may have been calibrated meanwhile
    engine::Tweens::PlayByTarget(&gameObject->transform);
    // Needed if the ball was dropping when the pause came; during an arc the height is written by
    // StepArc anyway.
    if (auto* body = components.rigidBody) body->useGravity = true;
    if (collider) collider->enabled = true;
}

// Returns the ball to a resting state above the builder's current plate, for a new run and for a
// revive alike. The environment's indexes are updated first, because UpdateTexture reads the ball
// index from them.
void Character::Reset() {
    if (controller && controller->environment) controller->environment->UpdateIndexes();
    Node_Physics::ResetVelocity(this);
    gameOver = false;
    UpdateTexture();
    engine::Vec3 start{0, kFloatHeight, 0};
    if (auto* builder = Builder(controller)) {
        start.x = builder->currentPosition.position.x;
        start.z = builder->currentPosition.position.z;
    }
    // The ball is in place before the camera is reset.
    gameObject->transform.SetPosition(start);
    if (controller && controller->cameras.main) controller->cameras.main->ResetToZero();
    levelComplete = false;
    if (auto* body = components.rigidBody) {
        body->useGravity = false;
        body->velocity = {0, 0, 0};
    }
    // Gravity is global to the physics engine, so this reaches beyond the ball.
    engine::Physics::gravity = {0, kGravity, 0};
    if (collider) collider->enabled = true;
    rotation = 0;
    velocityZ = 0;
    UpdateColor();
    for (engine::ParticleSystem* p : {confettiRain, confettiExplosion})
        if (p) {
            p->Stop();
            p->Clear();
        }
    beatLock = BeatLock{};
    tickCued_ = false;
    if (squash) {
        squash->localScale = {1, 1, 1};
        squash->localPosition = {0, 0, 0};
    }
}

void Character::UpdateTexture() {
    if (!mesh) return;
    Environment* env = controller ? controller->environment : nullptr;
    std::string path = "Balls/2002";
    // A color skin keeps the default texture and gets its look from the tint in UpdateColor.
    if (env && !env->IsColorSkin()) path = "Balls/" + std::to_string(env->index.ball);
    // High contrast: a plain ball, the lightest thing on the track.
    mesh->material.mainTexture = Accessibility::HighContrast() ? engine::Resources::WhiteTexture()
                                                               : engine::Resources::LoadTexture(path);
}

void Character::UpdateColor() {
    if (!mesh) return;
    Environment* env = controller ? controller->environment : nullptr;
    // High contrast wins over a color skin's scheme; otherwise white leaves the texture's own
    // colors.
    mesh->material.color = Accessibility::HighContrast() ? Accessibility::HighContrastPalette().ball
                           : env && env->IsColorSkin()   ? env->GetColorScheme().ball
                                                         : engine::Color::White();
}

// Prepares a revive on the plate where the run ended: remove its spikes, reset the ball, bring the
// plate under it and pull the next plate within reach. Without a current plate nothing happens,
// not even the Reset.
void Character::ResetCurrentPlate() {
    Plate* plate = currentPlate;
    if (!plate) return;
    // Destroying detaches, so collect the spikes first.
    std::vector<Obstacle*> spikes;
    for (engine::Transform* child : plate->gameObject->transform.children)
        if (auto* o = child->gameObject->GetComponent<Obstacle>()) spikes.push_back(o);
    for (Obstacle* o : spikes) o->Destroy(true);
    Reset();
    const float ballX = gameObject->transform.Position().x;
    engine::Transform& pt = plate->gameObject->transform;
    engine::Vec3 p = pt.Position();
    // The plate may have slid away from its recorded x, where Reset has put the ball, so it is
    // moved to the ball.
    p.x = ballX;
    pt.SetPosition(p);
    // Makes the next landing here start the song again, as on a first plate.
    plate->isRevive = true;
    if (!controller || !controller->elements || !controller->elements->plate) return;
    for (Node* n : controller->elements->plate->GetElements()) {
        auto* next = dynamic_cast<Plate*>(n);
        if (!next || next->index != plate->index + 1) continue;
        // Stopped so that it does not slide away from the position checked below.
        next->StopTweens(false);
        engine::Transform& nt = next->gameObject->transform;
        engine::Vec3 np = nt.Position();
        // With the ball at x 0, a next plate at 4.5 is moved to 2, while one at 4 stays.
        if (std::fabs(np.x - p.x) > 4) {
            np.x = p.x + 2;
            nt.SetPosition(np);
        }
        break;
    }
}

// ---- arithmetic -----------------------------------------------------------------------------

float Character::HopHeight(float distance) {
    // A quarter of the distance within limits: 15 gives 3.75, 14 or less gives 3.5, and 16 or more
    // gives 4.
    return std::clamp(distance * 0.25f, 3.5f, 4.0f);
}

float Character::CompleteHeight(float distance) {
    // Same rule with lower limits: 14 gives 3.5, 13 or less 3.25, 15 or more 3.75.
    return std::clamp(distance * 0.25f, 3.25f, 3.75f);
}

// Returns seconds on the song while it plays, else on the game clock, and reports which through
// `music`. The two clocks have different zero points, so times are comparable only when the flag
// agrees. With an offset of 0.1, a source at 10.0 reads 9.9.
double Character::BeatClock(bool& music) const {
    Controller* c = controller;
    ControllerSongs* songs = c ? c->controllers.songs : nullptr;
    if (songs && songs->source && songs->source->IsPlaying()) {
        music = true;
        // Heard later than played by the output's delay: "now" is that much earlier in the song.
        return songs->source->GetTime() - audioOffset_;
    }
    music = false;
    return engine::Clock::time;
}
