// The revive screen's watch button, pressed like a player: a pointer down and up on its centre.
#include <gtest/gtest.h>

#include <string>

#include "application/Controller.h"
#include "engine/Components.h"
#include "framework/Button.h"
#include "gameplay/Character.h"
#include "gameplay/Plate.h"
#include "platform/Ad.h"
#include "platform/providers/HouseAdProvider.h"
#include "scene/GameHarness.h"
#include "screens/Revive.h"

namespace {

using State = Controller::State;

// Half the size is added to the rectangle's corner: x 400 and w 280 give 540. The result holds
// only for the moment of the call, so it is taken again before each tap.
engine::Vec2 Centre(Button* b) {
    const auto r = b->gameObject->GetComponent<engine::RectTransform>()->WorldRect();
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

// Counts over all the ad events the harness holds. The test never clears them, so a later count
// includes earlier requests.
int Requests(GameHarness& game, const std::string& type) {
    int n = 0;
    for (const auto& e : game.Events("ad"))
        if (e.value("type", "") == type && e.value("action", "") == "request") ++n;
    return n;
}

}  // namespace

TEST(ReviveButton, TapOnWatchButtonRequestsTheVideoAndRevivesOnTheFailurePlate) {
    GameHarness game;
    GameHarness::Options o;
    o.online = true;
    o.seed = 4;
    ASSERT_TRUE(game.Boot(o)) << game.Error();
    ASSERT_TRUE(game.RunUntilState(State::MENU, 10));
    game.Tap(540, 700);
    ASSERT_TRUE(game.RunUntilState(State::GAME, 2));
    ASSERT_TRUE(game.RunUntilState(State::REVIVE, 60));
    Controller* c = game.GetController();
    // Noted before the revive, since currentPlate may change with it; -1 stands for no plate.
    const int failedAt = c->character->currentPlate ? c->character->currentPlate->index : -1;
    auto* revive = c->screens.revive;
    ASSERT_NE(revive, nullptr);
    // The button comes in a second after the offer: a tap before that finds nothing there.
    game.RunSeconds(0.5);
    engine::Vec2 at = Centre(revive->buttons.action);
    game.Tap(at.x, at.y);
    EXPECT_EQ(Requests(game, "incentivized"), 0);
    EXPECT_EQ(game.State(), State::REVIVE);
    // With the half second above, this makes about two seconds since the offer, past the button's
    // one-second delay.
    game.RunSeconds(1.5);
    at = Centre(revive->buttons.action);
    game.Tap(at.x, at.y);
    // Gives the tap two frames to reach the button before requests are counted. Exactly one then
    // shows that the early tap left nothing pending and that this one fired once.
    game.RunFrames(2);
    EXPECT_EQ(Requests(game, "incentivized"), 1) << "the tap did not reach the watch button";
    auto* house = dynamic_cast<HouseAdProvider*>(Ad::GetProvider());
    ASSERT_NE(house, nullptr);
    ASSERT_TRUE(game.RunUntil([&] { return house->IsShowingRewarded(); }, 11)) << "no rewarded video";
    ASSERT_TRUE(game.RunUntilState(State::PREPARE, 15));
    // The pointer is checked first because the next line reads through it.
    ASSERT_NE(c->character->currentPlate, nullptr);
    EXPECT_EQ(c->character->currentPlate->index, failedAt);
}
