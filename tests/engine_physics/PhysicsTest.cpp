/*
 * Builds small scenes of plates, triggers and balls, steps them at a fixed 1/60 s and checks where
 * the balls end up and which contacts were reported. Objects are made and placed first, then the
 * scene is stepped, and a Recorder on an object counts the callbacks it got. Physics keeps state
 * outside the scene, so it is reset around each test, and again wherever a test builds a scene of
 * its own. Expected heights come from the geometry: top of the support plus the ball's radius.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Components.h"
#include "engine/FrameCode.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "tests/support/CountingNew.h"

using namespace engine;

namespace {

// Sixty steps make one second, so a speed in units per second times steps / 60 gives the distance
// a test expects.
constexpr float kDt = 1.0f / 60.0f;

// Counts the contacts its object is told of and keeps the latest collision. The other party's name
// goes to the log only when one is attached, so several recorders can share a log and show the
// order across objects. The onContact hook runs last: a hook that switches the object off still
// leaves that contact counted and logged.
struct Recorder : Behaviour {
    int collisions = 0;
    int triggers = 0;
    Collision last;
    std::vector<std::string>* log = nullptr;
    std::function<void()> onContact;
    void OnCollisionEnter(const Collision& c) override {
        ++collisions;
        last = c;
        if (log) log->push_back(gameObject->name + " hit " + c.gameObject->name);
        if (onContact) onContact();
    }
    void OnTriggerEnter(Collider& other) override {
        ++triggers;
        if (log) log->push_back(gameObject->name + " entered " + other.gameObject->name);
        if (onContact) onContact();
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Physics::Reset();
        Physics::gravity = {0, -9.81f, 0};
    }
    // Runs before the fixture's scene is destroyed, so Physics is reset while the objects it has
    // seen still exist.
    void TearDown() override { Physics::Reset(); }

    // The size is the full extent: a plate 0.2 thick at height 0 has its top at 0.1. There is no
    // RigidBody, so the box stays where it is put.
    GameObject* Box(const char* name, Vec3 pos, Vec3 size, bool trigger = false) {
        GameObject* g = scene.CreateObject(name);
        g->transform.localPosition = pos;
        auto* c = g->AddComponent<Collider>();
        c->shape = ColliderShape::BOX;
        c->size = size;
        c->isTrigger = trigger;
        g->AddComponent<Recorder>();
        return g;
    }
    // Unlike a box, a ball gets a RigidBody, so gravity and its velocity move it. Its lowest point
    // is one radius under its position.
    GameObject* Ball(Vec3 pos, float radius = 0.5f) {
        GameObject* g = scene.CreateObject("ball");
        g->transform.localPosition = pos;
        auto* c = g->AddComponent<Collider>();
        c->shape = ColliderShape::SPHERE;
        c->radius = radius;
        g->AddComponent<RigidBody>();
        g->AddComponent<Recorder>();
        return g;
    }
    void Run(int steps) {
        for (int i = 0; i < steps; ++i) Physics::Step(scene, kDt);
    }
    static Recorder& Rec(GameObject* g) { return *g->GetComponent<Recorder>(); }
    static RigidBody& Body(GameObject* g) { return *g->GetComponent<RigidBody>(); }

    Scene scene;
};

// The plate's top is at 0.1 and the radius is 0.5, so the ball rests at 0.6. It falls 2.4 in about
// 0.7 s, which leaves more than two of the three seconds lying on the plate, where a contact
// reported per step would push the count far over one.
TEST_F(PhysicsTest, BallLandsOnPlateRestsOnTopAndReportsTheContactOnce) {
    GameObject* plate = Box("plate", {0, 0, 0}, {4, 0.2f, 4});
    GameObject* ball = Ball({0, 3, 0});
    scene.AwakeAll();

    float highestAfterLanding = -1e9f;
    for (int i = 0; i < 180; ++i) {
        Physics::Step(scene, kDt);
        if (Rec(ball).collisions > 0)
            highestAfterLanding = std::max(highestAfterLanding, ball->transform.localPosition.y);
    }
    EXPECT_NEAR(ball->transform.localPosition.y, 0.6f, 1e-3f);
    // One step of gravity adds about 0.16 to the speed, so the tolerance of 0.2 allows a resting
    // ball to carry a single step's worth.
    EXPECT_NEAR(Body(ball).velocity.y, 0.0f, 0.2f);
    EXPECT_LE(highestAfterLanding, 0.6f + 1e-3f) << "no bounce";
    EXPECT_EQ(Rec(ball).collisions, 1);
    EXPECT_EQ(Rec(plate).collisions, 1);
    EXPECT_EQ(Rec(ball).last.gameObject, plate);
    // The normal points towards the object that is told: up for the ball, down for the plate. The
    // other object in each report is the opposite party.
    EXPECT_NEAR(Rec(ball).last.normal.y, 1.0f, 1e-4f);
    EXPECT_EQ(Rec(plate).last.gameObject, ball);
    EXPECT_NEAR(Rec(plate).last.normal.y, -1.0f, 1e-4f);

    // Lifted off and dropped again: a new contact begins.
    ball->transform.localPosition.y = 2;
    // From height 2 the ball needs about 32 steps to land, so 120 leave time to settle. It counts
    // as a new contact because the two were apart in between.
    Run(120);
    EXPECT_EQ(Rec(ball).collisions, 2);
}

TEST_F(PhysicsTest, SlidingOverAPlateKeepsTheSidewaysAndForwardSpeed) {
    Box("plate", {0, 0, 0}, {4, 0.2f, 40});
    GameObject* ball = Ball({0, 0.6f, 0});
    scene.AwakeAll();
    // The ball starts exactly at its resting height and is driven hard into the plate. Only the
    // part of the velocity along the normal may be taken away: 8 for half a second must still
    // carry it 4 forward.
    Body(ball).velocity = {1, -15, 8};
    Run(30);
    EXPECT_NEAR(Body(ball).velocity.x, 1.0f, 1e-4f);
    EXPECT_NEAR(Body(ball).velocity.z, 8.0f, 1e-4f);
    EXPECT_NEAR(ball->transform.localPosition.z, 4.0f, 1e-3f);
    EXPECT_NEAR(ball->transform.localPosition.y, 0.6f, 1e-3f);
    EXPECT_EQ(Rec(ball).collisions, 1);
}

TEST_F(PhysicsTest, FastBallDoesNotTunnelThroughAThinPlate) {
    struct Case {
        float radius, speedDown, speedForward;
    };
    // At 25 a ball moves about 0.42 per step, and at 40 about 0.67, while plate and ball together
    // are only 0.2 thick in the last case. Comparing positions at the ends of steps could miss the
    // plate altogether, so the path between them has to count. Unstopped, the slower ones would
    // travel 12.5 in these 30 steps.
    for (Case c : {Case{0.5f, 25, 0}, Case{0.25f, 25, 8}, Case{0.1f, 25, 20}, Case{0.05f, 40, 0}}) {
        Physics::Reset();
        Scene local;
        GameObject* plate = local.CreateObject("plate");
        auto* pc = plate->AddComponent<Collider>();
        pc->size = {4, 0.1f, 60};
        GameObject* ball = local.CreateObject("ball");
        ball->transform.localPosition = {0, 3, 0};
        auto* bc = ball->AddComponent<Collider>();
        bc->shape = ColliderShape::SPHERE;
        bc->radius = c.radius;
        auto* body = ball->AddComponent<RigidBody>();
        body->useGravity = false;
        body->velocity = {0, -c.speedDown, c.speedForward};
        for (int i = 0; i < 30; ++i) Physics::Step(local, kDt);
        SCOPED_TRACE("radius " + std::to_string(c.radius) + " speed " + std::to_string(c.speedDown));
        EXPECT_NEAR(ball->transform.localPosition.y, 0.05f + c.radius, 1e-3f);
    }
}

TEST_F(PhysicsTest, BoxShapeFollowsPositionCentreAndScale) {
    GameObject* root = scene.CreateObject("track");
    root->transform.localScale = {2, 1, 2};
    GameObject* plate = Box("plate", {0, 1, 0}, {1, 1, 1});
    plate->transform.SetParent(&root->transform, false);
    plate->transform.localScale = {1, 0.2f, 1};
    // The plate's own scale applies to the centre offset as well: 0.5 * 0.2 puts the middle of the
    // box at 1.1, and half its height, 0.1, brings the top to 1.2. Sideways the parent's scale
    // makes the half width 1, so 0.95 is still over it; unscaled it would end at 0.5.
    plate->GetComponent<Collider>()->center = {0, 0.5f, 0};  // top face at 1 + 0.2
    GameObject* ball = Ball({0.95f, 3, 0.95f});              // over the flat top only when the box is 2 wide
    scene.AwakeAll();
    Run(120);
    EXPECT_NEAR(ball->transform.localPosition.y, 1.2f + 0.5f, 1e-3f);
}

TEST_F(PhysicsTest, TriggersReportEachEntryOnceAndDoNotStopTheBall) {
    // Both trigger shapes take the same path, each in a fresh scene after a reset so that no pair
    // carries over.
    for (ColliderShape shape : {ColliderShape::BOX, ColliderShape::SPHERE}) {
        Physics::Reset();
        Scene local;
        GameObject* coin = local.CreateObject("coin");
        coin->transform.localPosition = {0, 0, 2};
        auto* cc = coin->AddComponent<Collider>();
        cc->shape = shape;
        cc->isTrigger = true;
        auto* coinRec = coin->AddComponent<Recorder>();
        GameObject* ball = local.CreateObject("ball");
        auto* bc = ball->AddComponent<Collider>();
        bc->shape = ColliderShape::SPHERE;
        bc->radius = 0.3f;
        auto* body = ball->AddComponent<RigidBody>();
        body->useGravity = false;
        body->velocity = {0, 0, 6};
        auto* ballRec = ball->AddComponent<Recorder>();
        local.AwakeAll();

        for (int i = 0; i < 60; ++i) Physics::Step(local, kDt);  // through the coin and beyond
        EXPECT_EQ(ballRec->triggers, 1);
        EXPECT_EQ(coinRec->triggers, 1);
        EXPECT_EQ(ballRec->collisions, 0);
        EXPECT_NEAR(ball->transform.localPosition.z, 6.0f, 1e-3f);

        // The ball is at z = 6 and clear of the coin at 2, so the first overlap has ended. The
        // return trip of 6 crosses it once more.
        body->velocity = {0, 0, -6};  // back through it: a second entry
        for (int i = 0; i < 60; ++i) Physics::Step(local, kDt);
        EXPECT_EQ(ballRec->triggers, 2);
    }
}

// These bodies have no colliders, so only integration acts on them. After one second a velocity of
// 1 gives a move of 1 and an angular velocity of 90 gives 90 degrees. The kinematic body keeps the
// velocity it was given but is not moved by it, even with gravity on.
TEST_F(PhysicsTest, IntegratesDynamicBodiesOnlyWithTheirGravitySwitch) {
    auto body = [&](const char* name, bool kinematic, bool gravity) {
        GameObject* g = scene.CreateObject(name);
        auto* b = g->AddComponent<RigidBody>();
        b->isKinematic = kinematic;
        b->useGravity = gravity;
        b->velocity = {1, 0, 0};
        b->angularVelocity = {90, 0, 0};
        return g;
    };
    GameObject* kinematic = body("kinematic", true, true);
    GameObject* floating = body("floating", false, false);
    GameObject* falling = body("falling", false, true);
    Run(60);
    EXPECT_EQ(kinematic->transform.localPosition, Vec3(0, 0, 0));
    EXPECT_EQ(kinematic->transform.localEulerAngles, Vec3(0, 0, 0));
    EXPECT_EQ(kinematic->GetComponent<RigidBody>()->velocity, Vec3(1, 0, 0));
    EXPECT_NEAR(floating->transform.localPosition.x, 1.0f, 1e-4f);
    EXPECT_NEAR(floating->transform.localPosition.y, 0.0f, 1e-6f);
    EXPECT_NEAR(floating->transform.localEulerAngles.x, 90.0f, 1e-3f);
    EXPECT_NEAR(falling->GetComponent<RigidBody>()->velocity.y, -9.81f, 1e-3f);
    // The exact fall is 4.905; adding it up step by step lands within about 0.1 of that, so the
    // bound sits slightly short of it.
    EXPECT_LT(falling->transform.localPosition.y, -4.8f);
}

TEST_F(PhysicsTest, KinematicBallSeesTriggersButNoSolidContacts) {
    Box("plate", {0, 0, 0}, {4, 0.2f, 4});
    GameObject* coin = Box("coin", {0, 0.6f, 0}, {1, 1, 1}, true);
    // The ball's bottom is at 0.05, already 0.05 inside the plate, and its centre lies within the
    // coin. A dynamic ball would be pushed up to 0.6, while this one has to stay put and still
    // enter the trigger once.
    GameObject* ball = Ball({0, 0.55f, 0});
    Body(ball).isKinematic = true;
    scene.AwakeAll();
    Run(3);
    EXPECT_EQ(Rec(ball).collisions, 0);
    EXPECT_EQ(Rec(ball).triggers, 1);
    EXPECT_EQ(Rec(coin).triggers, 1);
    EXPECT_NEAR(ball->transform.localPosition.y, 0.55f, 1e-6f) << "not pushed out";
}

TEST_F(PhysicsTest, InactiveObjectsAndDisabledCollidersTakeNoPart) {
    GameObject* hidden = Box("hidden", {0, 0, 0}, {4, 0.2f, 4});
    hidden->SetActive(false);
    GameObject* off = Box("off", {0, -2, 0}, {4, 0.2f, 4});
    off->GetComponent<Collider>()->enabled = false;
    GameObject* floor = Box("floor", {0, -4, 0}, {4, 0.2f, 4});
    GameObject* ball = Ball({0, 1, 0});
    scene.AwakeAll();
    Run(120);
    // The ball passes the inactive plate at 0 and the disabled one at -2, and comes to rest on the
    // floor at -4. Had either of the first two taken part, it would have stopped at 0.6 or -1.4.
    EXPECT_NEAR(ball->transform.localPosition.y, -4 + 0.1f + 0.5f, 1e-3f);
    EXPECT_EQ(Rec(hidden).collisions, 0);
    EXPECT_EQ(Rec(off).collisions, 0);
    EXPECT_EQ(Rec(floor).collisions, 1);
}

// A step visits only the colliders of active objects, kept from one activity change to the next:
// a pooled plate whose parent comes on between two steps must be met at once, and one whose
// parent goes off must be passed through.
TEST_F(PhysicsTest, CollidersFollowTheirParentsActivityBetweenSteps) {
    GameObject* pool = scene.CreateObject("pool");
    GameObject* high = Box("high", {0, -1, 0}, {4, 0.2f, 4});
    high->transform.SetParent(&pool->transform, false);
    GameObject* low = Box("low", {0, -3, 0}, {4, 0.2f, 4});
    GameObject* lowPool = scene.CreateObject("lowPool");
    low->transform.SetParent(&lowPool->transform, false);
    pool->SetActive(false);
    lowPool->SetActive(false);
    GameObject* ball = Ball({0, 1, 0});
    scene.AwakeAll();
    Run(47);  // lists made with both plates off; the ball falls past where the high plate is
    // 47 steps are about 0.78 s, a fall of about 3 from height 1. The window keeps the ball
    // between the plates: under -1.6 it is clear of the high one's underside, and above -2.4 it
    // has not reached its resting place on the low one.
    ASSERT_LT(ball->transform.localPosition.y, -1.7f);
    ASSERT_GT(ball->transform.localPosition.y, -2.3f);
    EXPECT_EQ(Rec(high).collisions, 0);
    // Only the parent is switched; the plate's own flag is never touched. The change must
    // therefore reach colliders through their parents.
    lowPool->SetActive(true);
    Run(60);
    EXPECT_NEAR(ball->transform.localPosition.y, -3 + 0.1f + 0.5f, 1e-3f);
    EXPECT_EQ(Rec(low).collisions, 1);
    lowPool->SetActive(false);
    Run(30);
    EXPECT_LT(ball->transform.localPosition.y, -3.0f);
    EXPECT_EQ(Rec(high).collisions, 0);
}

TEST_F(PhysicsTest, DeactivatedPairIsForgottenAndBeginsAgain) {
    GameObject* plate = Box("plate", {0, 0, 0}, {4, 0.2f, 4});
    GameObject* ball = Ball({0, 0.6f, 0});
    scene.AwakeAll();
    Run(5);
    ASSERT_EQ(Rec(ball).collisions, 1);
    // A pooled plate leaves and comes back under a resting ball between two steps.
    plate->SetActive(false);
    Run(1);
    plate->SetActive(true);
    // One step without the plate lets the ball sink by a few millimetres, so its height is
    // restored. It then touches the plate just as before, and only the forgotten pair can explain
    // a second report.
    ball->transform.localPosition.y = 0.6f;
    Run(5);
    EXPECT_EQ(Rec(ball).collisions, 2);
}

TEST_F(PhysicsTest, CallbacksMaySwitchObjectsOffDuringDispatch) {
    std::vector<std::string> log;
    GameObject* spike = Box("spike", {0, 0.3f, 0}, {1, 0.2f, 1}, true);
    GameObject* point = Box("point", {0, 0.3f, 0}, {1, 0.2f, 1}, true);
    GameObject* plate = Box("plate", {0, 0, 0}, {4, 0.2f, 4});
    GameObject* ball = Ball({0, 0.9f, 0});
    for (GameObject* g : {spike, point, plate, ball}) Rec(g).log = &log;
    // The ball's first contact switches it off, as a pooled pickup that destroys its owner would.
    Rec(ball).onContact = [&] { ball->SetActive(false); };
    Body(ball).velocity = {0, -10, 0};
    scene.AwakeAll();
    Run(10);
    // Spike and point fill the same space, so the ball reaches both together. Once the first
    // callback has switched it off, neither the spike's half of that pair nor the point may be
    // reported, and the remaining steps add nothing.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "ball entered spike");

    ball->SetActive(true);
    Rec(ball).onContact = nullptr;
    log.clear();
    Run(1);
    // Back again, everything it touches begins afresh.
    EXPECT_NE(std::find(log.begin(), log.end(), "ball entered spike"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "ball hit plate"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "plate hit ball"), log.end());
}

// The ball's bottom starts at 0.5 and moves about 0.42 in one step. It meets the trigger's top at
// 0.45 after 0.05 and the plate's top at 0.1 after 0.4, so reports must follow the distance
// travelled. The plate is created first so that creation order would give the wrong answer.
TEST_F(PhysicsTest, PickupIsEnteredBeforeThePlateUnderIt) {
    std::vector<std::string> log;
    GameObject* plate = Box("plate", {0, 0, 0}, {4, 0.2f, 4});
    GameObject* point = Box("point", {0, 0.35f, 0}, {0.5f, 0.2f, 0.5f}, true);
    GameObject* ball = Ball({0, 1.0f, 0});
    Body(ball).velocity = {0, -25, 0};
    Rec(ball).log = &log;
    scene.AwakeAll();
    Run(1);  // both reached within one step
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "ball entered point");
    EXPECT_EQ(log[1], "ball hit plate");
    (void)plate;
    (void)point;
}

TEST_F(PhysicsTest, SphereRestsOnSphere) {
    GameObject* dome = scene.CreateObject("dome");
    auto* dc = dome->AddComponent<Collider>();
    dc->shape = ColliderShape::SPHERE;
    dc->radius = 1;
    GameObject* ball = Ball({0, 3, 0});
    scene.AwakeAll();
    Run(120);
    // The dome's radius of 1 plus the ball's 0.5 gives the distance between centres.
    EXPECT_NEAR(ball->transform.localPosition.y, 1.5f, 1e-3f);
    EXPECT_EQ(Rec(ball).collisions, 1);
}

// Every change below must move the top the ball rests on: a shape made from a stale world matrix
// or stale collider values would hold it at the old height.
TEST_F(PhysicsTest, ShapeFollowsEveryChangeOfItsChainAndItsCollider) {
    GameObject* root = scene.CreateObject("track");
    GameObject* plate = Box("plate", {0, 0, 0}, {4, 1, 4});
    plate->transform.SetParent(&root->transform, false);
    GameObject* other = Box("other", {10, 0, 0}, {1, 1, 1});
    GameObject* ball = Ball({0, 1, 0});
    scene.AwakeAll();
    Collider* collider = plate->GetComponent<Collider>();
    struct Change {
        const char* what;
        std::function<void()> make;
        float top;
    };
    // The changes add up, so their order matters. The top is parent height + plate height + half
    // of size times scale: after the collider grew, 0.25 + 0.25 + 1.2 * 1.5 / 2 = 1.4. Raising the
    // parent to 0.5 and then 0.7 gives 1.65 and 1.85.
    const Change changes[] = {
        {"nothing", [] {}, 0.5f},
        {"the parent rose", [&] { root->transform.localPosition.y = 0.25f; }, 0.75f},
        {"the plate rose", [&] { plate->transform.localPosition.y = 0.25f; }, 1.0f},
        {"the plate thickened", [&] { plate->transform.localScale.y = 1.5f; }, 1.25f},
        {"the collider grew", [&] { collider->size.y = 1.2f; }, 1.4f},
        {"the parent rose while another object was switched off",
         [&] {
             other->SetActive(false);
             // This step runs with the other object already off and the parent not yet moved, so
             // whatever is kept after an activity change has been made before the parent rises.
             Run(1);
             root->transform.localPosition.y = 0.5f;
         },
         1.65f},
        {"the parent rose after it came back",
         [&] {
             other->SetActive(true);
             root->transform.localPosition.y = 0.7f;
         },
         1.85f},
    };
    for (const Change& c : changes) {
        c.make();
        Run(60);
        EXPECT_NEAR(ball->transform.localPosition.y, c.top + 0.5f, 2e-3f) << c.what;
    }
}

TEST_F(PhysicsTest, StepsMakeNoAllocationsAfterWarmUp) {
    for (int i = 0; i < 30; ++i) Box("plate", {0, 0, static_cast<float>(i) * 3}, {2, 0.2f, 3});
    for (int i = 0; i < 30; ++i)
        Box("coin", {0, 1, static_cast<float>(i) * 3 + 1.5f}, {0.5f, 0.5f, 0.5f}, true);
    GameObject* ball = Ball({0, 1, 0});
    scene.AwakeAll();
    Run(10);  // warm-up: lists cached, contact buffers sized
    // No log is attached to the recorders here, since building its strings would itself allocate
    // and spoil the count.
    size_t before = testing_alloc::Count();
    for (int i = 0; i < 300; ++i) {
        Body(ball).velocity.z = 6;  // rolls along the track through every coin
        Physics::Step(scene, kDt);
    }
    EXPECT_EQ(testing_alloc::Count(), before);
    // 300 steps at 6 cover about 30, and the coins stand 3 apart, so about ten are met. The check
    // proves the steps measured really had contacts to handle.
    EXPECT_GT(Rec(ball).triggers, 5);
}

}  // namespace

// A scene built where a freed one lived, with as many components, must not reuse the old lists.
TEST(PhysicsSceneReuse, NewSceneAtAFreedAddressIsNotMistakenForTheOld) {
    Physics::Reset();
    // Emplacing into the same optional puts each scene in the same storage, so the second one has
    // the first one's address as well as its number of components.
    std::optional<Scene> scene;
    auto build = [&] {
        scene.emplace();
        GameObject* plate = scene->CreateObject("plate");
        plate->AddComponent<Collider>()->size = {4, 0.2f, 4};
        GameObject* ball = scene->CreateObject("ball");
        ball->transform.localPosition = {0, 2, 0};
        ball->AddComponent<Collider>()->shape = ColliderShape::SPHERE;
        ball->AddComponent<RigidBody>();
        return ball;
    };
    build();
    for (int i = 0; i < 30; ++i) Physics::Step(*scene, kDt);
    // Physics is not reset here on purpose: anything it kept from the first scene is still there
    // when the second takes its place.
    scene.reset();
    GameObject* ball = build();
    // This comes before the new scene's first step, while the lists kept may still be those of the
    // scene just destroyed.
    Physics::Prefetch(*scene);  // reads nothing of the old scene's colliders
    for (int i = 0; i < 90; ++i) Physics::Step(*scene, kDt);
    EXPECT_NEAR(ball->transform.localPosition.y, 0.6f, 0.05f);
    Physics::Reset();
}

// The link gathers the run frame's code into one stretch that each frame prefetches. A build that
// loses it (the functions' sections merged, the names no longer matching) is only slower, so it is
// checked here.
TEST(FrameCode, ThePhysicsStepSitsInTheRunFramesStretch) {
    // The range is half open: start belongs to it and end does not. Requiring start below end
    // makes an empty range fail by itself, before the address of the step is compared with it.
    const CodeRange code = FrameCodeRange();
    const auto step = reinterpret_cast<uintptr_t>(&Physics::Step);
    EXPECT_LT(code.start, code.end);
    EXPECT_GE(step, code.start);
    EXPECT_LT(step, code.end);
}
