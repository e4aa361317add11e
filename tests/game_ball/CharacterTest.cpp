// The ball on its own: hop arithmetic, the arc, landing and pickup scores with the combo, the
// praise words, the fall threshold, spikes and the revive placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "application/Controller.h"
#include "application/Counter.h"
#include "application/SceneData.h"
#include "engine/Clock.h"
#include "engine/Physics.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "framework/Pool.h"
#include "gameplay/Character.h"
#include "gameplay/Decorations/Coin.h"
#include "gameplay/Decorations/Obstacle.h"
#include "gameplay/Decorations/Point.h"
#include "gameplay/Elements.h"
#include "gameplay/Plate.h"

using State = Controller::State;

TEST(HopArithmetic, ApexClampsAndBeatGrid) {
    struct Case {
        float distance, hop, complete;
    };
    for (const Case& c : {Case{12, 3.5f, 3.25f}, Case{15, 3.75f, 3.75f}, Case{13.5f, 3.5f, 3.375f},
                          Case{20, 4, 3.75f}, Case{4, 3.5f, 3.25f}}) {
        EXPECT_FLOAT_EQ(Character::HopHeight(c.distance), c.hop) << c.distance;
        EXPECT_FLOAT_EQ(Character::CompleteHeight(c.distance), c.complete) << c.distance;
    }
    // On the grid a hop is one beat; a late landing shortens the next hop, an early one
    // lengthens it, never by more than a quarter beat.
    struct Grid {
        double now;
        float expected;
    };
    // With beats at 10.0 and 10.5, a landing at 10.02 leaves 0.48 s. At 10.2 only 0.3 s is left,
    // so the lower limit of 0.375 holds. At 10.3 the nearest beat is 10.5, so the hop aims for
    // 11.0, and its 0.7 s is cut to 0.625.
    for (const Grid& g : {Grid{10.0, 0.5f}, Grid{10.02, 0.48f}, Grid{9.97, 0.53f}, Grid{10.2, 0.375f},
                          Grid{10.24, 0.375f}, Grid{10.3, 0.625f}}) {
        EXPECT_NEAR(BeatLock::HopDuration(g.now, 0.0, 0.5f), g.expected, 1e-5) << g.now;
    }
    // 40.26 is 80.12 beats after 0.2 and goes back to beat 80, at 40.2; 40.47 is 80.54 beats and
    // goes on to beat 81, at 40.7.
    EXPECT_NEAR(BeatLock::SnapToBeat(40.26, 0.2, 0.5), 40.2, 1e-9);
    EXPECT_NEAR(BeatLock::SnapToBeat(40.47, 0.2, 0.5), 40.7, 1e-9);
    EXPECT_NEAR(BeatLock::SnapToBeat(0.0, 0.2, 0.5), 0.2, 1e-9) << "never before the first beat";
}

// The place in the list is kept in the ball between calls, so one ball is used throughout and the
// last two words depend on exactly ten calls before them.
TEST(Praise, WordsRotateAcrossTheList) {
    Character ball;
    std::string word;
    for (int i = 0; i < 10; ++i) word = ball.GetPerfectMessage();
    EXPECT_EQ(word, "good");
    EXPECT_EQ(ball.GetPerfectMessage(), "perfect");
    EXPECT_EQ(ball.GetPerfectMessage(), "brilliant");
}

namespace {

// Holds a ball and a counter wired to a bare Controller, without the full game. Tests call the
// ball's handlers directly and move time with Hop; no physics step runs, so a contact happens only
// when a test reports it or when an arc ends over a plate.
class BallFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SceneData::LoadFromText("{}");
        if (!engine::Prefs::IsOpen()) engine::Prefs::Open("");
        // Physics, tweens and clock are static and outlive a test, so leftovers of the one before
        // are cleared before anything is built.
        engine::Physics::Reset();
        engine::Tweens::KillAll();
        engine::Clock::Reset();
        scene = std::make_unique<engine::Scene>();
        Controller::Instance = &controller;
        counter = Counter::Build(*scene, nullptr);
        ball = Character::Build(*scene, nullptr);
        // The controller is not part of the scene, so its links are set by hand in both
        // directions, before AwakeAll runs.
        for (Entity* e : {static_cast<Entity*>(counter), static_cast<Entity*>(ball)})
            e->controller = &controller;
        controller.counter = counter;
        controller.character = ball;
        scene->AwakeAll();
        // Set after AwakeAll, so the tests count from zero whatever waking left in these values.
        counter->values.score.current = 0;
        counter->values.currency = 0;
        counter->values.level = 0;
        controller.state = State::GAME;
    }
    // Tweens go first, while the objects they move still exist, and the scene goes before the
    // Controller::Instance pointer is cleared.
    void TearDown() override {
        engine::Tweens::KillAll();
        scene.reset();
        Controller::Instance = nullptr;
        engine::Prefs::Close();
    }
    // The plate's z comes from its index alone, 4 units apiece. `distance` is only stored in
    // platePosition, so a test can change the hop's height without moving plates. Plates of
    // earlier calls stay in the scene.
    Plate* MakePlate(int32_t index, float x, float distance = 4, float beat = 0.5f) {
        Plate* p = Plate::Build(*scene, nullptr);
        p->controller = &controller;
        scene->AwakeAll();
        p->Create(true);
        p->index = index;
        p->duration = beat;
        p->platePosition.index = index;
        p->platePosition.distance = distance;
        p->platePosition.plateType = PlateType::STACK;
        p->gameObject->transform.SetPosition({x, 0, 4.0f * index});
        return p;
    }
    // Puts a pickup or spike on a plate. `x` is local to the plate, since the parent is set first
    // and localPosition after it: x = 1 on a plate at 1 is 2 in the world.
    template <class T>
    T* Put(T* node, Plate* plate, float x) {
        node->controller = &controller;
        scene->AwakeAll();
        node->Create(true);
        node->gameObject->transform.SetParent(&plate->gameObject->transform, false);
        node->gameObject->transform.localPosition = {x, 0.1f, 0};
        return node;
    }
    // The node must have a collider on itself or below it, as the result is dereferenced
    // unchecked.
    static engine::Collider& TriggerOf(Node* n) {
        return *n->gameObject->GetComponentInChildren<engine::Collider>();
    }
    int32_t Score() const { return counter->values.score.current; }
    // Steps the tween engine in frames of 1/60 s for `seconds`, tracking the ball's top height.
    float Hop(float seconds) {
        float top = -1e9f;
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) {
            engine::Clock::Advance(1.0f / 60);
            engine::Tweens::Step(1.0f / 60, 1.0f / 60);
            top = std::max(top, ball->gameObject->transform.Position().y);
        }
        return top;
    }

    // Released in TearDown while the controller is still alive. Left to the destructor it would go
    // after the controller, as members are destroyed in reverse order.
    std::unique_ptr<engine::Scene> scene;
    Controller controller;
    Counter* counter = nullptr;
    Character* ball = nullptr;
};

}  // namespace

// A point pays (combo + 1) times (level + 1), with the combo already raised by that point: 2, then
// 3 at level 0. The plain landing pays 1 and clears the combo, so the next point pays 2 again. At
// level 2 the second point in a row pays 3 * 3 = 9, for 17 in all.
TEST_F(BallFixture, ComboGrowsWithConsecutivePointsAndResetsOnAPlainLanding) {
    Plate* plate = MakePlate(0, 0);
    ball->OnPoint(Put(Point::Build(*scene, nullptr), plate, 0));
    EXPECT_EQ(Score(), 2);
    ball->OnPoint(Put(Point::Build(*scene, nullptr), plate, 0));
    EXPECT_EQ(Score(), 2 + 3);
    ball->OnSplash(plate);
    EXPECT_EQ(Score(), 2 + 3 + 1);
    ball->OnPoint(Put(Point::Build(*scene, nullptr), plate, 0));
    EXPECT_EQ(Score(), 2 + 3 + 1 + 2) << "a plain landing set the combo back";

    counter->values.level = 2;
    ball->OnPoint(Put(Point::Build(*scene, nullptr), plate, 0));
    EXPECT_EQ(Score(), 8 + 3 * 3) << "the combo counts in multiples of level + 1";
}

// The trigger comes before the plate's contact, as the tests call them, and the ball remembers it
// until the landing. That is how the landing after a point adds nothing to the score yet still
// moves the level progress on.
TEST_F(BallFixture, APickupDecidesWhatItsLandingScores) {
    Plate* first = MakePlate(0, 0);
    Plate* second = MakePlate(1, 0);
    counter->ResetLevelProgress(10);
    // A point, then its landing: only the combo value.
    ball->OnTriggerEnter(TriggerOf(Put(Point::Build(*scene, nullptr), first, 0)));
    ball->OnCollisionPlate(first);
    EXPECT_EQ(Score(), 2);
    EXPECT_EQ(counter->values.levelProgress.progress, 1);
    // A coin, then its landing: the landing's level + 1 and one gem.
    ball->OnTriggerEnter(TriggerOf(Put(Coin::Build(*scene, nullptr), second, 0)));
    // The gem is paid on touch, before the landing is reported.
    EXPECT_EQ(counter->values.currency, 1);
    ball->OnCollisionPlate(second);
    EXPECT_EQ(Score(), 2 + 1);
    EXPECT_EQ(ball->currentPlate, second);
    // A coin neither raises nor clears the combo: the 1 is still from the point on the first
    // plate.
    EXPECT_EQ(ball->perfectCount, 1);
}

TEST_F(BallFixture, ArcRisesToTheClampedApexAndEndsAfterOneBeat) {
    struct Case {
        float distance, apex;
    };
    // A quarter of 12 is 3, raised to 3.5; a quarter of 20 is 5, cut to 4. The apex is a height in
    // the world, not a rise above the start at 0.5.
    for (const Case& c : {Case{12, 3.5f}, Case{20, 4.0f}}) {
        engine::Tweens::KillAll();
        Plate* plate = MakePlate(0, 0, c.distance, 1.0f);  // 60 BPM
        ball->gameObject->transform.SetPosition({0, 0.5f, 0});
        ball->OnCollisionPlate(plate);
        // Nothing under the ball when the arc comes down: it drops.
        plate->gameObject->transform.SetPosition({20, 0, 0});
        auto* body = ball->gameObject->GetComponent<engine::RigidBody>();
        EXPECT_FALSE(body->useGravity);
        EXPECT_NEAR(Hop(0.5f), c.apex, 0.01f) << c.distance;
        // 30 + 27 frames leave the arc three frames short of its one second; the next three finish
        // it.
        Hop(0.45f);
        EXPECT_FALSE(body->useGravity) << "still on the arc";
        Hop(0.05f);
        EXPECT_TRUE(body->useGravity) << "the arc is over after one beat";
        EXPECT_FLOAT_EQ(body->velocity.y, Character::kFallSpeed);
        EXPECT_NEAR(ball->gameObject->transform.Position().y, 0.5f, 0.01f) << "back at the start height";
    }
}

// The arc's end over the next plate is its landing, in that frame: no physics step in between.
TEST_F(BallFixture, ArcComingDownOverAPlateLandsInTheSameFrame) {
    Plate* first = MakePlate(0, 0);
    Plate* second = MakePlate(1, 0);
    ball->gameObject->transform.SetPosition({0, 0.5f, 0});
    ball->OnCollisionPlate(first);
    // The hop's forward travel is the physics step's; here the ball is carried to the next plate.
    int frames = 0;
    // Read after the first contact, so the loop waits for the second landing.
    const int32_t before = ball->landings;
    while (ball->landings == before && frames < 60) {
        const float u = std::min(1.0f, static_cast<float>(frames + 1) / 30);
        // Only z is driven here; y is read back so the arc's height is kept. Moving before the
        // tween step puts the ball at z = 4, over the second plate, in the same frame 30 that ends
        // the arc.
        ball->gameObject->transform.SetPosition({0, ball->gameObject->transform.Position().y, 4 * u});
        engine::Clock::Advance(1.0f / 60);
        engine::Tweens::Step(1.0f / 60, 1.0f / 60);
        ++frames;
    }
    EXPECT_EQ(frames, 30) << "landed in the frame the half-second arc came down";
    EXPECT_EQ(ball->currentPlate, second);
    EXPECT_TRUE(ball->CurrentArc().active) << "the next hop is already on its way";
    EXPECT_FALSE(ball->gameObject->GetComponent<engine::RigidBody>()->useGravity);
}

TEST_F(BallFixture, FallingBelowTheThresholdLosesOnce) {
    struct Case {
        float y;
        State expected;
    };
    // The limit itself is pinned from both sides: at -0.5 the run goes on, at -0.52 it is lost.
    for (const Case& c : {Case{-0.5f, State::GAME}, Case{-0.52f, State::LOSE}}) {
        ball->gameOver = false;
        controller.state = State::GAME;
        ball->gameObject->transform.SetPosition({0, c.y, 0});
        ball->LateUpdate();
        EXPECT_EQ(controller.state, c.expected) << c.y;
    }
    EXPECT_STREQ(ball->result, "fall");
    controller.state = State::GAME;
    // The ball is still below the threshold, but gameOver stayed set from the loss, so the state
    // put back to GAME is left alone.
    ball->LateUpdate();
    EXPECT_EQ(controller.state, State::GAME) << "only the first failure counts";
}

TEST_F(BallFixture, SpikeLosesAfterOneSecondUnlessTheRunIsAlreadyOver) {
    Plate* plate = MakePlate(3, 1);
    Plate* other = MakePlate(2, 0);
    Obstacle* spike = Put(Obstacle::Build(*scene, nullptr), plate, 1);

    // With the run over, both ways in, the trigger and OnSpike, must leave plate and combo as they
    // are. Hop then runs past the one second after which a loss would show.
    ball->gameOver = true;
    ball->currentPlate = other;
    ball->perfectCount = 3;
    ball->OnTriggerEnter(TriggerOf(spike));
    ball->OnSpike(spike);
    EXPECT_EQ(ball->currentPlate, other);
    EXPECT_EQ(ball->perfectCount, 3);
    Hop(1.1f);
    EXPECT_EQ(controller.state, State::GAME) << "a spike after the end changes nothing";

    ball->gameOver = false;
    ball->OnTriggerEnter(TriggerOf(spike));
    EXPECT_TRUE(ball->gameOver);
    EXPECT_TRUE(ball->isTriggerEnter);
    EXPECT_EQ(ball->currentPlate, plate) << "a revive starts on the spike's plate";
    // The combo falls from 3 to 1, not to 0.
    EXPECT_EQ(ball->perfectCount, 1);
    // The loss is delayed on the tween clock: nothing at 0.9 s, done by 1.1 s.
    Hop(0.9f);
    EXPECT_EQ(controller.state, State::GAME);
    Hop(0.2f);
    EXPECT_EQ(controller.state, State::LOSE);
    EXPECT_FALSE(spike->IsCreated());
    EXPECT_STREQ(ball->result, "spike");
}

// The placement finds the next plate through controller.elements and its plate pool, which SetUp
// does not provide, so both are made here.
TEST_F(BallFixture, RevivePlacementClearsSpikesAndPullsAFarNextPlateClose) {
    engine::GameObject* poolGo = scene->CreateObject("plates");
    auto* pool = poolGo->AddComponent<Pool>();
    engine::GameObject* elementsGo = scene->CreateObject("Elements");
    auto* elements = elementsGo->AddComponent<Elements>();
    elements->plate = pool;
    controller.elements = elements;

    struct Case {
        float nextX, expected;
    };
    // The revive plate starts at x = 1.5. Next plates at 5 and at -4.5 both end at 2, whichever
    // side they were on, while one at 3.9 is near enough to stay.
    for (const Case& c : {Case{5, 2}, Case{3.9f, 3.9f}, Case{-4.5f, 2}}) {
        // Each case makes new plates 6 and 7 while the old ones remain in the scene, so the pool
        // must list only the current pair.
        pool->elements.clear();
        Plate* revive = MakePlate(6, 1.5f);
        Plate* next = MakePlate(7, c.nextX);
        pool->elements = {revive, next};
        Obstacle* spike = Put(Obstacle::Build(*scene, nullptr), revive, 1);
        // ResetCurrentPlate works from currentPlate, the plate the run ended on, so it has to be
        // set before the call.
        ball->currentPlate = revive;
        ball->gameOver = true;

        ball->ResetCurrentPlate();
        EXPECT_FALSE(spike->IsCreated());
        EXPECT_FALSE(ball->gameOver);
        EXPECT_TRUE(revive->isRevive);
        const engine::Vec3 b = ball->gameObject->transform.Position();
        EXPECT_FLOAT_EQ(b.y, Character::kFloatHeight);
        EXPECT_FLOAT_EQ(revive->gameObject->transform.Position().x, b.x)
            << "the plate is put back under the ball";
        EXPECT_FLOAT_EQ(next->gameObject->transform.Position().x, c.expected) << c.nextX;
    }
}
