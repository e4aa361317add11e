/*
 * Exercises a node's life through counters on its hooks: creating and destroying, the start rule,
 * tween sequences on deactivation, pausing, the accessors, and rows made late in a frame. Make
 * wakes the scene before it returns, so OnStart has already run by then, while the rule that hides
 * or creates a node waits for the first frame. Tests therefore set autocreate or call Create
 * between the two. Most step time with the fixture's Frame and Run; the last needs the app's own
 * frame.
 */
#include <vector>

#include "FrameworkFixture.h"
#include "framework/Node.h"
#include "framework/NodeAccess.h"
#include "framework/Tweens.h"

namespace {

// Plain counts, so a test can tell a repeated call that ran its hook again from one that did
// nothing.
struct Counting : Node {
    int starts = 0, creates = 0, destroys = 0;
    void OnStart() override { ++starts; }
    void OnCreate() override { ++creates; }
    void OnDestroy() override { ++destroys; }
};

using NodeTest = FrameworkTest;

TEST_F(NodeTest, CreateAndDestroyRunTheirHooksOnceEach) {
    auto* n = Make<Counting, engine::RigidBody>("n");
    EXPECT_EQ(n->starts, 1);
    // Nonzero motion first, so the zeros expected after Create show that creating a node clears
    // what its body had.
    n->components.rigidBody->velocity = {1, 2, 3};
    n->components.rigidBody->angularVelocity = {4, 5, 6};

    EXPECT_EQ(n->Create(true), n);
    EXPECT_EQ(n->Create(true), n);
    EXPECT_EQ(n->creates, 1);
    EXPECT_TRUE(n->states.create);
    EXPECT_TRUE(n->gameObject->activeSelf());
    EXPECT_EQ(n->components.rigidBody->velocity, (engine::Vec3{0, 0, 0}));
    EXPECT_EQ(n->components.rigidBody->angularVelocity, (engine::Vec3{0, 0, 0}));

    n->Destroy(true);
    n->Destroy(true);
    EXPECT_EQ(n->destroys, 1);
    EXPECT_FALSE(n->states.create);
    EXPECT_FALSE(n->gameObject->activeSelf());

    // The silent form deactivates without hooks.
    n->Create(false);
    // Still 1 although the node was shown again: the argument decides whether the hook runs.
    EXPECT_EQ(n->creates, 1);
    n->Destroy(false);
    EXPECT_EQ(n->destroys, 1);
    EXPECT_FALSE(n->gameObject->activeSelf());
}

TEST_F(NodeTest, StartRuleHidesOrCreatesNodesBeforeTheFirstFrame) {
    auto* hidden = Make<Counting>("hidden");
    auto* automatic = Make<Counting>("auto");
    automatic->autocreate = true;
    auto* byCode = Make<Counting>("byCode");
    // Created before its first frame with autocreate left false: the start rule must neither hide
    // this node nor run OnCreate a second time.
    byCode->Create(true);

    Frame();
    EXPECT_FALSE(hidden->gameObject->activeSelf());
    EXPECT_FALSE(hidden->states.create);
    EXPECT_EQ(hidden->creates, 0);
    EXPECT_TRUE(automatic->states.create);
    EXPECT_TRUE(automatic->gameObject->activeSelf());
    EXPECT_EQ(automatic->creates, 1);
    EXPECT_TRUE(byCode->states.create);
    EXPECT_EQ(byCode->creates, 1);
}

TEST_F(NodeTest, DeactivationKillsSequencesExceptButtonAnimations) {
    engine::GameObject* parent = scene->CreateObject("parent");
    auto* n = Make<Counting>("n", parent);
    n->Create(true);

    Scale(n, 1.0f, 2.0f);
    // The name is given before Sequence closes the group, and it is what spares this sequence when
    // the node is disabled.
    Name(n, "button.animation");
    Sequence(n);
    engine::Tween press = n->sequences.back();
    Move(n, 1.0f, 5, 0, 0);
    Sequence(n);
    engine::Tween move = n->sequences.back();
    // A loose tween aimed at the node, outside its sequences.
    float value = 0;
    engine::Tween loose = engine::Tweens::Float(&value, 1, 1).SetTarget(n);

    parent->SetActive(false);  // a parent being hidden disables the node too
    EXPECT_FALSE(move.IsActive());
    EXPECT_TRUE(press.IsActive());
    EXPECT_TRUE(loose.IsActive());
    // The killed move has also left the list, so only the press remains.
    ASSERT_EQ(n->sequences.size(), 1u);

    parent->SetActive(true);
    // With true, this reaches what deactivation spared: the named sequence and the loose tween,
    // which is found by its target.
    n->StopTweens(true);
    EXPECT_FALSE(press.IsActive());
    EXPECT_FALSE(loose.IsActive());
    EXPECT_TRUE(n->sequences.empty());
}

TEST_F(NodeTest, PauseTwiceThenResumeRestoresTheFirstSavedMotion) {
    auto* n = Make<Counting, engine::RigidBody>("ball");
    n->Create(true);
    engine::RigidBody* body = n->components.rigidBody;
    body->velocity = {1, 2, 3};
    body->angularVelocity = {0, 90, 0};
    Move(n, 1.0f, 10, 0, 0);
    Sequence(n);
    Frame(0.25f);
    // Read back instead of computed, so the check does not depend on the tween's easing.
    const float x = n->gameObject->transform.localPosition.x;

    Node_Pause::Pause(n);
    EXPECT_TRUE(body->isKinematic);
    // A second Pause that saved again would store this 7, 7, 7, and Resume would bring it back in
    // place of 1, 2, 3.
    body->velocity = {7, 7, 7};
    Node_Pause::Pause(n);  // must not overwrite the saved motion
    Run(0.5f);
    EXPECT_FLOAT_EQ(n->gameObject->transform.localPosition.x, x);

    Node_Pause::Resume(n);
    EXPECT_FALSE(n->pause.state);
    EXPECT_FALSE(body->isKinematic);
    EXPECT_EQ(body->velocity, (engine::Vec3{1, 2, 3}));
    EXPECT_EQ(body->angularVelocity, (engine::Vec3{0, 90, 0}));
    // The tween had played 0.25 s of its 1 s before the pause, and the paused 0.5 s does not
    // count, so one more second covers the remaining 0.75 s.
    Run(1.0f);
    EXPECT_FLOAT_EQ(n->gameObject->transform.localPosition.x, 10);
}

TEST_F(NodeTest, AccessorsUseAnchoredPositionsForUiAndSkipMissingParts) {
    auto* ui = Make<Counting, engine::RectTransform, engine::Image>("ui");
    Node_Position::SetPosition(ui, 30, 40);
    EXPECT_EQ(ui->components.rectTransform->anchoredPosition, (engine::Vec2{30, 40}));
    // The transform stays at zero: for a UI node the position goes to the anchored position alone.
    EXPECT_EQ(ui->gameObject->transform.localPosition, (engine::Vec3{0, 0, 0}));
    Node_Color::SetFade(ui, 0.5f);
    EXPECT_FLOAT_EQ(ui->components.imageRenderer->color.a, 0.5f);

    auto* bare = Make<Counting>("bare");
    Node_Position::SetPosition(bare, 1, 2, 3);
    EXPECT_EQ(Node_Position::GetPosition(bare), (engine::Vec3{1, 2, 3}));
    Node_Color::SetColor(bare, engine::Color::Black());  // nothing to colour: no effect, no crash
    Node_Physics::SetVelocity(bare, {1, 1, 1});
    EXPECT_EQ(Node_Physics::GetVelocity(bare), (engine::Vec3{0, 0, 0}));
    EXPECT_FLOAT_EQ(Node_Color::GetFade(bare), 0);
}

// Builds rows after the update pass (as a screen opened by a tween's end does the first time).
struct RowMaker : engine::Behaviour {
    std::vector<Counting*> made;
    bool autocreateSecond = false;
    void LateUpdate() override {
        // The test runs two frames; without this guard the second would add two more rows.
        if (!made.empty()) return;
        for (int i = 0; i < 2; ++i) {
            engine::GameObject* row = gameObject->scene->Instantiate(
                [](engine::Scene& s, engine::GameObject* parent) { return s.CreateObject("row", parent); },
                gameObject,
                [&](engine::GameObject* go) {
                    auto* n = go->AddComponent<Counting>();
                    // Row 0 always keeps false and is to be hidden; row 1 takes autocreateSecond.
                    // The lambda holds i by reference, so it has to run before Instantiate
                    // returns.
                    n->autocreate = i == 1 && autocreateSecond;
                    made.push_back(n);
                });
            EXPECT_TRUE(row->activeSelf());  // live until its start rule runs
        }
    }
};

TEST_F(NodeTest, NodesMadeDuringAFrameFollowTheirStartRuleBeforeItIsDrawn) {
    auto* maker = Make<RowMaker>("list");
    maker->autocreateSecond = true;
    // The fixture's Frame runs starts only before LateUpdate, so rows made there would wait for
    // the next frame.
    engine::App::Frame(*scene, 1.0f / 60);
    ASSERT_EQ(maker->made.size(), 2u);
    // At the end of the frame that made them, what is drawn next: the hidden row is not shown.
    EXPECT_FALSE(maker->made[0]->gameObject->activeSelf());
    EXPECT_EQ(maker->made[0]->starts, 1);
    EXPECT_TRUE(maker->made[1]->gameObject->activeSelf());
    EXPECT_EQ(maker->made[1]->creates, 1);
    // Started once: the next frame does not start them again.
    engine::App::Frame(*scene, 1.0f / 60);
    EXPECT_EQ(maker->made[0]->starts, 1);
    EXPECT_EQ(maker->made[1]->creates, 1);
}

}  // namespace
