// A run of the whole game driven through pointer events: a touch starts it, the ball lands once
// per beat, an unsteered ball falls off, a steered one completes level 0.
#include <gtest/gtest.h>

#include <cmath>

#include "application/Controller.h"
#include "application/Counter.h"
#include "engine/Clock.h"
#include "framework/Storage.h"
#include "gameplay/Character.h"
#include "gameplay/Control.h"
#include "gameplay/Elements.h"
#include "gameplay/Plate.h"
#include "scene/GameHarness.h"

using State = Controller::State;

namespace {

// The play area: the open band between the menu's title and its play button.
constexpr float kPlayX = 540, kPlayY = 1150;

// Finds the created plate with this index. Returns null before the plate pool exists and when no
// such plate is laid out, so callers must check.
Plate* PlateWithIndex(Controller* c, int32_t index) {
    if (!c->elements || !c->elements->plate) return nullptr;
    for (Node* n : c->elements->plate->GetElements())
        if (auto* p = dynamic_cast<Plate*>(n); p && p->IsCreated() && p->index == index) return p;
    return nullptr;
}

// Boots the whole game and waits in the menu. A failed ASSERT in SetUp makes the framework skip
// the test body, so tests can rely on a game that reached MENU.
class RunFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.Boot(3)) << game.Error();
        ASSERT_TRUE(game.RunUntilState(State::MENU, 10));
        game.RunSeconds(0.5);
    }
    void StartRun() {
        game.Tap(kPlayX, kPlayY);
        ASSERT_TRUE(game.RunUntilState(State::GAME, 2));
    }
    // Holds the pointer and drags it so the ball heads for the next plate's x.
    bool SteerUntilEnd(double maxSeconds) {
        // Returns true when the run leaves GAME for any reason, a loss included, so the caller
        // must check which state it ended in. False means the time ran out.
        Controller* c = game.GetController();
        bool held = false;
        // The limit is a number of passes at 60 a second: 120 seconds allow 7200, and passes that
        // only press or release count as well.
        for (int frame = 0; frame < maxSeconds * 60; ++frame) {
            if (game.State() != State::GAME) return true;
            Character* ball = c->character;
            // Before the first landing there is no current plate, so the ball is steered to plate
            // 0.
            const int32_t next = ball->currentPlate ? ball->currentPlate->index + 1 : 0;
            Plate* plate = PlateWithIndex(c, next);
            if (!held) {
                game.PressAt(kPlayX, kPlayY);
                held = true;
                continue;
            }
            // With no next plate to aim at, the ball's own x is used, which asks for no sideways
            // move.
            float aim = plate ? plate->gameObject->transform.Position().x : ball->transform().Position().x;
            // A spike on the plate: the middle of the wider side beside it, as a player would.
            if (plate)
                for (engine::Transform* child : plate->gameObject->transform.children) {
                    engine::GameObject* go = child->gameObject;
                    const auto* col = go->GetComponentInChildren<engine::Collider>();
                    // The spike tag may sit on the child itself or on the object below it that
                    // carries the collider, so both are checked.
                    const bool spike = go->CompareTag(Character::kTagSpike) ||
                                       (col && col->gameObject->CompareTag(Character::kTagSpike));
                    if (!go->activeInHierarchy() || !spike) continue;
                    const float s = child->localPosition.x;
                    // Takes the midpoint between the spike's near edge, 0.5 from its centre, and
                    // the limit at 1.25 on the other side. A spike at s = 1 gives (1 - 0.5 - 1.25)
                    // * 0.5 = -0.375, and one at -1 gives 0.375.
                    aim += s > 0 ? (s - 0.5f - 1.25f) * 0.5f : (s + 0.5f + 1.25f) * 0.5f;
                }
            // Turns the aim into a pointer x measured from the press point. An aim equal to the
            // control's position gives kPlayX; with a scale of 100, one 2 units to the right would
            // give 740.
            const float x = kPlayX + (aim - c->control->position) * c->control->scale;
            // A target beyond the 1080 wide area cannot be dragged to, so the pointer is let go
            // and pressed again at kPlayX on the next pass.
            if (x < 0 || x > 1080) {
                game.Release();
                held = false;
                continue;
            }
            game.DragTo(x, kPlayY);
        }
        return game.State() != State::GAME;
    }
    GameHarness game;
};

}  // namespace

TEST_F(RunFixture, TouchStartsTheRunAndLandingsComeOneBeatApart) {
    StartRun();
    EXPECT_EQ(game.Events("state").back()["from"], "MENU");
    game.RunSeconds(3);
    auto landings = game.Events("landing");
    ASSERT_GE(landings.size(), 3u);
    const double beat = landings[0]["beat"].get<double>();
    EXPECT_GT(beat, 0.2);
    for (size_t i = 1; i < landings.size(); ++i) {
        const double gap = landings[i]["t"].get<double>() - landings[i - 1]["t"].get<double>();
        // Landings are seen on whole frames, so a gap may miss the beat by one frame, 1/60 s; 1e-6
        // absorbs rounding.
        EXPECT_NEAR(gap, beat, 1.0 / 60 + 1e-6) << "landing " << i;
        EXPECT_EQ(landings[i]["plate"].get<int>(), landings[i - 1]["plate"].get<int>() + 1);
    }
}

TEST_F(RunFixture, PauseFreezesTheRunAndResumeGoesOn) {
    StartRun();
    game.RunSeconds(1.5);
    Controller* c = game.GetController();
    const auto z = c->character->transform().Position().z;
    c->Pause();
    // Cleared after the pause, so the list first shows that no landing happened while paused, and
    // later that any landing in it came after the resume.
    game.ClearEvents();
    game.RunSeconds(2);
    EXPECT_EQ(game.State(), State::GAME);
    EXPECT_TRUE(game.Events("landing").empty());
    EXPECT_FLOAT_EQ(c->character->transform().Position().z, z);
    c->Resume();
    game.RunSeconds(2);
    EXPECT_FALSE(game.Events("landing").empty());
}

TEST_F(RunFixture, UnsteeredBallFallsIntoLoseThenFinish) {
    StartRun();
    ASSERT_TRUE(game.RunUntilState(State::LOSE, 60));
    const std::string result = game.GetController()->character->result;
    // An unsteered ball may meet a spike before it runs off a plate, so either ending is accepted.
    EXPECT_TRUE(result == "fall" || result == "spike") << result;
    // Offline: no revive offer, the run ends on the finish screen half a second later.
    ASSERT_TRUE(game.RunUntilState(State::FINISH, 3));
    EXPECT_EQ(game.GetController()->p, State::LOSE);
    EXPECT_EQ(Storage::GetInt("tutorial"), 1);
}

TEST_F(RunFixture, SteeredRunCompletesLevelZero) {
    StartRun();
    ASSERT_TRUE(SteerUntilEnd(120));
    // SteerUntilEnd also returns true for a lost run; this check tells the two apart and prints
    // how the run ended.
    ASSERT_EQ(game.State(), State::COMPLETE) << "ended as " << game.GetController()->character->result;
    Counter* counter = game.GetController()->counter;
    EXPECT_TRUE(counter->values.levelProgress.complete);
    EXPECT_EQ(counter->values.levelProgress.progress, counter->values.levelProgress.max);

    // The game screen stays 4 s, then the stage counter steps and the flow ends in FINISH.
    game.RunSeconds(3.5);
    EXPECT_EQ(game.State(), State::COMPLETE);
    ASSERT_TRUE(game.RunUntilState(State::FINISH, 2));
    EXPECT_EQ(Storage::GetInt("values.stage.counter"), 1);
    EXPECT_EQ(Storage::GetInt("values.currency"), counter->values.currency);
    EXPECT_EQ(Storage::GetInt("tutorial"), 1);
    EXPECT_EQ(Storage::GetInt("values.score.best"), counter->values.score.best);
    // Rules out a match of 0 with 0 in the comparison above.
    EXPECT_GT(counter->values.score.best, 0);
}

// Builds its own harness because the fixture boots without the online option. Nobody steers, so
// the run is lost by itself.
TEST(RunOnline, LosingWithNetworkOffersARevive) {
    GameHarness game;
    GameHarness::Options o;
    o.seed = 3;
    o.online = true;
    ASSERT_TRUE(game.Boot(o)) << game.Error();
    ASSERT_TRUE(game.RunUntilState(State::MENU, 10));
    game.RunSeconds(0.5);
    game.Tap(kPlayX, kPlayY);
    ASSERT_TRUE(game.RunUntilState(State::LOSE, 60));
    ASSERT_TRUE(game.RunUntilState(State::REVIVE, 3));
    EXPECT_EQ(game.GetController()->GetScreenName(), "revive");
}
