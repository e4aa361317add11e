// The ball's shadow lies on the plate under it and leaves with the plate; a landing squashes the
// ball for a moment and it comes round again.
#include <gtest/gtest.h>

#include "application/Controller.h"
#include "engine/Components.h"
#include "gameplay/BallShadow.h"
#include "gameplay/Character.h"
#include "scene/Autoplay.h"
#include "scene/GameHarness.h"

using State = Controller::State;

TEST(BallShadow, LiesOnThePlateUnderTheBallAndLeavesOverAGap) {
    GameHarness game;
    ASSERT_TRUE(game.Boot()) << game.Error();
    ASSERT_TRUE(game.RunUntilState(State::MENU, 15));
    Autoplay::Options options;
    options.skill = 1;
    options.pauses = 0;
    Autoplay::Create(game.GetScene(), options);
    ASSERT_TRUE(game.RunUntilState(State::GAME, 5));
    Character* ball = game.GetController()->character;
    BallShadow* shadow = ball->shadow;
    ASSERT_NE(shadow, nullptr);
    ASSERT_TRUE(game.RunUntil([&] { return ball->landings >= 3; }, 10));

    // Just landed: a dark disc right under the ball, on the plate's top, the ball flattened.
    EXPECT_TRUE(shadow->disc->enabled);
    const engine::Vec3 b = ball->gameObject->transform.Position();
    const engine::Vec3 s = shadow->gameObject->transform.Position();
    EXPECT_NEAR(s.x, b.x, 1e-3);
    EXPECT_NEAR(s.z, b.z, 1e-3);
    EXPECT_NEAR(s.y, 0.015f, 1e-3) << "just above the plate's top face";
    EXPECT_GT(shadow->disc->material.color.a, 0.8f * BallShadow::kAlpha);
    game.RunFrames(2);
    EXPECT_LT(ball->squash->localScale.y, 0.95f);
    game.RunSeconds(Character::kSquashTime);
    EXPECT_FLOAT_EQ(ball->squash->localScale.y, 1);

    // Through one hop: fainter and smaller up high, gone over the gap, back over the next plate.
    bool gone = false, faint = false;
    const int32_t landings = ball->landings;
    while (ball->landings == landings && game.GameTime() < 60) {
        game.RunFrames(1);
        gone = gone || !shadow->disc->enabled;
        if (shadow->disc->enabled)
            faint = faint || shadow->disc->material.color.a < 0.8f * BallShadow::kAlpha;
    }
    EXPECT_TRUE(gone) << "no shadow over the gap between plates";
    EXPECT_TRUE(faint) << "the shadow fades while the ball is high";
    EXPECT_TRUE(shadow->disc->enabled);
}
