// The environment's staging decisions that do not need the rest of the scene: the first plate
// skin, losing without a network, a paused game, and the skin queries.
#include <gtest/gtest.h>

#include <memory>

#include "application/Controller.h"
#include "application/Counter.h"
#include "application/Environment.h"
#include "application/SceneData.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "framework/NodeAccess.h"
#include "framework/Storage.h"
#include "platform/Internet.h"
#include "platform/RemoteConfig.h"

using State = Controller::State;

namespace {

// The skins are sized so that the query tests have something to wrap. "Fruit" has 4 plates and 2
// effects, and the second skin has 2 colour schemes, so counters of 3 and 5 run past the end of
// their lists. The order matters as well: a skin's position here is the index GetSkinIndex is
// expected to return.
constexpr const char* kSceneData = R"({
  "skins": [
    {"name": "Fruit", "plates": 4, "effect": ["#FF0000", "#00FF00"]},
    {"name": "Color", "plates": 10, "colorSchemes": [{"plate": "#0000FF"}, {"plate": "#FFFF00"}]},
    {"name": "Vegetable", "plates": 10}
  ]
})";

// Wires an environment, a counter and the background shade to a bare Controller, without booting
// the whole game. Scene data, remote settings, preferences and tweens are reached through static
// calls, so SetUp and TearDown both reset shared state to keep one test from leaking into the
// next.
class EnvironmentFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SceneData::LoadFromText(kSceneData);
        RemoteConfig::Reset();
        engine::Tweens::KillAll();
        engine::Prefs::Open("");
        scene = std::make_unique<engine::Scene>();
        environment = Environment::Build(*scene, nullptr);
        counter = Counter::Build(*scene, nullptr);
        auto shades = Environment::BuildShades(*scene, nullptr);
        environment->background = shades.first;
        controller.environment = environment;
        controller.counter = counter;
        // The links run both ways and are in place before AwakeAll and RunStarts, so awake or
        // start code that follows them does not meet a null pointer.
        environment->controller = counter->controller = &controller;
        scene->AwakeAll();
        scene->RunStarts();
        environment->background->Create(true);
    }
    void TearDown() override {
        // Tweens are not owned by the scene, so they are ended first; otherwise one could still
        // refer to a node that scene.reset() has destroyed.
        engine::Tweens::KillAll();
        scene.reset();
        engine::Prefs::Close();
        RemoteConfig::Reset();
    }
    // Moves only the tweens, at 60 steps a second; the scene itself gets no update. Adding 0.5
    // before the cast rounds to the nearest step, so 0.4 s gives 24 steps and 0.2 s gives 12.
    void Step(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i)
            engine::Tweens::Step(1 / 60.0f, 1 / 60.0f);
    }

    Controller controller;
    std::unique_ptr<engine::Scene> scene;
    Environment* environment = nullptr;
    Counter* counter = nullptr;
};

}  // namespace

TEST_F(EnvironmentFixture, FirstPlateSkinFollowsTheRemoteSetting) {
    struct Case {
        int themeColorFirst;
        int32_t plate;
    };
    for (const Case& k : {Case{0, Environment::kFirstSkinItem}, Case{1, Environment::kColorSkinItem}}) {
        RemoteConfig::Reset();
        RemoteConfig::Parameters::Default("theme_color_first", k.themeColorFirst);
        // Wipes what the previous case stored. Without this the second case would find the first
        // one's plate already selected and would not count as a first choice.
        engine::Prefs::DeleteAll();
        environment->UpdateIndexes();
        EXPECT_EQ(environment->index.selectPlate, k.plate);
        EXPECT_EQ(environment->index.plate, k.plate);
        EXPECT_EQ(Storage::GetInt("store.element.2." + std::to_string(k.plate) + ".state"), 2);
        EXPECT_EQ(Storage::GetInt("store.element.1.2001.state"), 2);  // the random ball
        EXPECT_EQ(environment->IsColorSkin(), k.plate == Environment::kColorSkinItem);
    }
}

TEST_F(EnvironmentFixture, LosingWithoutNetworkGoesToFinishAfterHalfASecond) {
    // The machine's own network must not decide: a reachability check may answer mid-test.
    Internet::ForceStatus(Internet::Type::NONE);
    // Assigned directly, so that only the change to LOSE runs through ChangeState.
    controller.state = State::GAME;
    controller.ChangeState(State::LOSE);
    EXPECT_EQ(controller.state, State::LOSE);
    Step(0.4f);
    EXPECT_EQ(controller.state, State::LOSE);
    Step(0.2f);
    EXPECT_EQ(controller.state, State::FINISH);
    EXPECT_EQ(controller.p, State::LOSE);
    // The forced status is static and would carry over into later tests. The checks above are
    // EXPECTs, which do not leave the function, so this line is reached even when one fails.
    Internet::ClearForcedStatus();
}

TEST_F(EnvironmentFixture, PausedGameEntryChangesNothing) {
    // Half faded is a value that a fade to 0 would visibly change. The second half of the test
    // repeats the same entry unpaused and reaches 0, which shows that the pause is what held the
    // fade back.
    Node_Color::SetFade(environment->background, 0.5f);
    controller.SetPause(true);
    controller.state = State::PREPARE;
    controller.ChangeState(State::GAME);
    Step(1);
    EXPECT_FLOAT_EQ(Node_Color::GetFade(environment->background), 0.5f);

    controller.SetPause(false);
    controller.state = State::PREPARE;
    controller.ChangeState(State::GAME);
    Step(1);
    EXPECT_FLOAT_EQ(Node_Color::GetFade(environment->background), 0.0f);
}

TEST_F(EnvironmentFixture, SkinQueriesClampAndWrap) {
    struct Case {
        int32_t plate;
        int32_t skinIndex;
        const char* name;
    };
    for (const Case& k : {Case{2001, 0, "Fruit"}, Case{2002, 0, "Fruit"}, Case{2003, 1, "Cake"},
                          Case{2004, 2, "Vegetable"}, Case{2050, 2, "Vegetable"}}) {
        // Plates 2001 and 2002 share skin 0, and each later id moves one skin on. 2050 lies far
        // past the list and must clamp to the last index, 2.
        environment->index.plate = k.plate;
        EXPECT_EQ(environment->GetSkinIndex(), k.skinIndex) << k.plate;
        EXPECT_EQ(environment->GetSkinName(), k.name) << k.plate;
    }

    environment->index.plate = 2002;
    counter->values.plateIndex = 5;
    EXPECT_EQ(environment->GetCurrentPlateIndex(), 1);                    // 5 mod 4 textures
    EXPECT_EQ(environment->GetEffectColor(), engine::Color(0, 1, 0, 1));  // 5 mod 2 effects

    // Plate 2003 is skin 1, which has colour schemes and no effect list, so the expected colour is
    // the plate colour of scheme 1: #FFFF00, or (1, 1, 0, 1).
    environment->index.plate = 2003;
    counter->values.colorCounter = 3;
    EXPECT_EQ(environment->GetEffectColor(), engine::Color(1, 1, 0, 1));  // scheme 3 mod 2
}

TEST_F(EnvironmentFixture, EveryResetKeepsTheElementHueAndRandomisesTheBackground) {
    environment->UpdateColor(false);
    const float first = environment->schemeBackground.hue;
    bool changed = false;
    // A random draw may repeat the first hue, so up to five more are allowed and the loop stops at
    // the first that differs.
    for (int i = 0; i < 5 && !changed; ++i) {
        environment->UpdateColor(false);
        changed = environment->schemeBackground.hue != first;
    }
    EXPECT_TRUE(changed);
    EXPECT_FLOAT_EQ(environment->schemeElements.hue, 0.9f);
    EXPECT_FLOAT_EQ(environment->schemeBackground.saturation, 0.2f);
    EXPECT_FLOAT_EQ(environment->schemeBackground.value, 0.7f);
}
