#pragma once
// The ball: a physics body with a sphere collider that hops from plate to plate, one hop per beat
// of the song. Each landing starts the next hop (a constant forward speed that reaches the next
// plate's depth on the next beat, and a tweened up-and-down arc), scores the landing and the
// pickups on the way, starts and stops the music at stage plates, and ends the run on a fall, a
// spike or the level's last plate.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Components.h"
#include "engine/Particles.h"
#include "engine/Scene.h"
#include "engine/Types.h"
#include "framework/Accessibility.h"
#include "framework/Entity.h"
#include "gameplay/BeatLock.h"

class Plate;
struct PlatePosition;

class BallShadow;

class Character : public Entity {
public:
    static constexpr const char* kTag = "Player";
    static constexpr const char* kTagPlate = "PLATE";
    static constexpr const char* kTagSpike = "SPIKE";
    static constexpr const char* kTagCoin = "COIN";
    static constexpr const char* kTagPoint = "POINT";
    static constexpr const char* kTagColor = "COLOR";
    static constexpr float kFallHeight = -0.51f;               // below this the ball has missed its plate
    static constexpr float kFallSpeed = BeatLock::kFallSpeed;  // vertical speed when an arc ends
    static constexpr float kGravity = BeatLock::kGravity;
    static constexpr float kFloatHeight = 3.0f;  // where a reset ball waits for the run

    engine::Collider* collider = nullptr;
    Plate* currentPlate = nullptr;
    engine::Vec3 pos{0, 0.5f, 0};
    bool isTriggerEnter = false;
    double rotation = 10;  // roll, degrees per frame
    float velocityZ = 0;
    bool gameOver = false;
    bool levelComplete = false;
    int32_t perfectCount = 1;
    std::vector<std::string> perfectString{"brilliant", "fantastic", "great",   "wonderful",
                                           "amazing",   "superb",    "awesome", "fabulous",
                                           "marvelous", "good",      "perfect"};
    engine::ParticleSystem* confettiRain = nullptr;
    engine::ParticleSystem* confettiExplosion = nullptr;
    Node* content = nullptr;                      // moved to the ball by UpdateContent
    engine::Transform* squash = nullptr;          // "Body": flattened on landing, holds the rolling sphere
    BallShadow* shadow = nullptr;                 // on the plate under the ball
    static constexpr float kSquash = 0.22f;       // how much a landing flattens the ball
    static constexpr float kSquashTime = 0.16f;   // and how long it takes to come round again
    static constexpr float kTextGap = 0.25f;      // between the ball and a floating text beside it
    static constexpr float kTextMakeWay = 0.12f;  // a floating text fades this fast for the next
    engine::MeshRenderer* mesh = nullptr;         // the rolling sphere (a child, so the confetti do not roll)
    int32_t landings = 0;                         // plates landed on since the application started
    const char* result = "";                      // how the last run ended: "fall", "spike" or "complete"

    // Keeps the landings on the music's beat: the run's beat grid and the arc in flight.
    BeatLock beatLock;
    const BeatLock::Arc& CurrentArc() const { return beatLock.arc; }

    // The ball object: sphere mesh with the ball texture, dynamic body, sphere collider and the
    // two confetti systems as children.
    static Character* Build(engine::Scene& scene, engine::GameObject* parent);

    void OnStart() override;
    void Update() override;      // forward speed while in GAME
    void LateUpdate() override;  // fall check, roll
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;

    // Contacts.
    virtual void OnCollisionPlate(Plate* plate);
    virtual void OnSpike(Node* spike);
    virtual void OnCoin(Node* coin);

    virtual void OnPoint(Node* point);
    virtual void UpdateColor();
    virtual void OnColor(Node* changer);
    virtual void OnSplash(Plate* plate);
    virtual void OnPlate(Plate* plate) {}
    virtual void OnGame();
    virtual void OnPrepare();
    virtual void OnMenu();
    virtual void Reset();
    virtual void UpdateContent();
    virtual void OnPause();
    virtual void OnResume();
    virtual void OnRestart() {}
    virtual void OnFinish() {}
    virtual void OnStore() {}
    virtual void OnRent() {}
    virtual void OnMore() {}
    virtual void OnWheel() {}
    virtual void OnCapture() {}
    virtual void OnPromotion() {}
    virtual void OnLose() {}
    virtual void UpdateMenu() {}
    virtual void UpdateGame() {}
    virtual void UpdateFinish() {}
    virtual void UpdateRevive() {}
    virtual void UpdatePrepare() {}
    virtual void UpdateStore() {}
    virtual void UpdateRent() {}
    virtual void UpdateMore() {}
    virtual void UpdateWheel() {}
    virtual void UpdateCapture() {}
    virtual void UpdatePromotion() {}
    virtual void UpdateTexture();
    virtual void UpdateRotation();
    void Squash();

    // The revive placement: back on the failure plate, its spikes gone.
    void ResetCurrentPlate();
    // The next praise word; the list rotates for as long as the application runs.
    std::string GetPerfectMessage();

    // Hop arithmetic.
    static float HopHeight(float distance);       // apex of an ordinary hop
    static float CompleteHeight(float distance);  // half the power of the level-end jump

    // Current time on the beat clock: the song position while the music plays, else game time.
    double BeatClock(bool& music) const;

private:
    void ShowText(Plate* plate, float x, const std::string& text);
    void KillPlacementTweens();
    void StartHop(Plate* plate, const PlatePosition& next, double contact, bool music);
    void StepArc(float progress);
    double ContactTime(double now, bool music) const;
    engine::Tween arc_;
    float tickProgress_ = 0;  // the arc ticker's last progress, to recover its steps
    float tickLength_ = 0;
    float nextX_ = 0;  // world x of the plate the arc heads for
    bool tickCued_ = false;
    Node* lastText_ =
        nullptr;  // the floating text on screen   // the landing's sound is already on its way to the mixer
    double audioOffset_ = 0;  // the player's audio output delay, seconds
    bool fallPending_ = false;
    uint32_t look_ = Accessibility::Generation();  // the accessibility switches the look was made for
};
