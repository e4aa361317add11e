// The reward loops inside the booted game: the daily reward after a loss, a free spin of the
// wheel, the present and its video bonus on the finish screen, the mission reward popup after a
// declined revive, and the mission skip offer.
#include <gtest/gtest.h>

#include <functional>

#include "application/Counter.h"
#include "economy/ControllerMissions.h"
#include "economy/ControllerStore.h"
#include "economy/DailyReward.h"
#include "economy/PresentSchedule.h"
#include "economy/UnlockRandom.h"
#include "economy/WheelPrize.h"
#include "engine/Components.h"
#include "framework/Button.h"
#include "framework/Pool.h"
#include "framework/Storage.h"
#include "framework/Times.h"
#include "gameplay/Elements.h"
#include "scene/Autoplay.h"
#include "scene/GameHarness.h"
#include "screens/ButtonsPresent.h"
#include "screens/CurrencyMission.h"
#include "screens/CurrencyPresent.h"
#include "screens/DisplayMissions.h"
#include "screens/DisplayWheel.h"
#include "screens/Finish.h"
#include "screens/Menu.h"
#include "screens/Promotion.h"
#include "screens/Revive.h"
#include "screens/ScreenServices.h"
#include "screens/Wheel.h"

using State = Controller::State;

namespace {

// Stamps stored before boot are counted from this, which puts them at a known distance from the
// game's own time. It fits in int32_t, even with the day added below.
constexpr double kBoot = 1767225600;  // the harness's wall clock at boot

// Taps the middle of a button once a player could.
bool TapWhenReady(GameHarness& game, Button* button, double maxSeconds = 8) {
    // Gives up without tapping when the button does not become usable in time, so callers assert
    // on the result.
    if (!game.RunUntil([button] { return Autoplay::Tappable(button); }, maxSeconds)) return false;
    const auto r = button->gameObject->GetComponent<engine::RectTransform>()->WorldRect();
    game.Tap(r.x + r.w * 0.5f, r.y + r.h * 0.5f);
    return true;
}

// Reads the live counter, not storage. The tests compare "values.currency" separately to see that
// a payment was also saved.
int32_t Gems(GameHarness& game) {
    return game.GetController()->counter->values.currency;
}

// A stored mission "PLAY 1 GAMES" with `attempts` finished tries and a reward of `reward`.
void StoreMission(int32_t complete, int32_t attempts, int32_t reward) {
    // No index is stored, so a fresh install takes mission 1 as its current one. With complete = 1
    // the first game start finishes it; with 50 a single run cannot.
    Storage::SetInt("missions.1", 1);
    Storage::SetInt("missions.1.type", 1);
    Storage::SetInt("missions.1.behaviour", 2);
    Storage::SetInt("missions.1.state", 1);
    Storage::SetInt("missions.1.values.complete", complete);
    Storage::SetInt("missions.1.values.attempts", attempts);
    Storage::SetInt("missions.1.values.currency", reward);
}

class RewardsFlow : public ::testing::Test {
protected:
    // The scripted answers are shared by the whole process, so a video result set by one test
    // would leak into the next.
    void TearDown() override { ScreenServices::Scripted() = {}; }
    void Boot(GameHarness::Options options) {
        // A failed ASSERT in a helper leaves only the helper. The test is marked as failed but
        // goes on with its next line.
        ASSERT_TRUE(game.Boot(options)) << game.Error();
        ASSERT_TRUE(game.RunUntilState(State::MENU, 20));
    }
    // Starts a run from the menu and lets the unsteered ball fall.
    void LoseARun() {
        game.Tap(540, 700);
        ASSERT_TRUE(game.RunUntilState(State::GAME, 5));
        // Stops at LOSE, from where the flow branches: a due daily reward, the revive offer when
        // online, or the finish screen. Each test waits for the one it expects.
        ASSERT_TRUE(game.RunUntilState(State::LOSE, 60));
    }
    GameHarness game;
};

}  // namespace

TEST_F(RewardsFlow, DayTwoAfterTheFirstLossWhenTheLastRewardWas25HoursAgo) {
    GameHarness::Options o;
    o.beforeBuild = [] {
        // 25 hours are 90000 s, more than the day a reward has to wait. Index 1 says day one was
        // taken, so day two is due.
        Storage::SetInt(DailyReward::kTimeKey, static_cast<int32_t>(kBoot) - 25 * 3600);
        Storage::SetInt(DailyReward::kIndexKey, 1);
    };
    Boot(o);
    LoseARun();
    ASSERT_TRUE(game.RunUntilState(State::PROMOTION, 3)) << "offline, a due reward comes before the finish";
    auto* board = dynamic_cast<Screens::Promotion*>(game.GetController()->screens.promotion);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->GetIndex(), 2);
    EXPECT_EQ(Storage::GetInt(DailyReward::kIndexKey), 2);
    // Compared before more frames run, as the game's clock moves on with them. Both stamps are
    // already set while the board waits for its tap.
    EXPECT_EQ(Storage::GetInt(DailyReward::kTimeKey), Times::Now()) << "the new day starts now";

    // Days count from 1 and elements from 0, so day 2 is elements[1].
    DisplayPromotionElement* day2 = board->elements[1];
    for (DisplayPromotionElement* e : board->elements)
        EXPECT_EQ(e->interactable, e == day2) << "only the day on offer is usable, day " << e->index;
    EXPECT_EQ(board->elements[0]->state, DisplayPromotionElement::State::COMPLETE);
    EXPECT_EQ(board->elements[2]->state, DisplayPromotionElement::State::NORMAL);
    const int32_t before = Gems(game);
    ASSERT_TRUE(TapWhenReady(game, day2));
    game.RunSeconds(0.2);
    EXPECT_EQ(Gems(game), before + 100);
    EXPECT_EQ(Storage::GetInt("values.currency"), before + 100) << "saved with the claim";
    EXPECT_FALSE(DailyReward::Pending());
    const auto rewards = game.Events("reward");
    // Stops here if the count is wrong, because the next lines read the first entry.
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0]["kind"], "promotion");
    EXPECT_EQ(rewards[0]["amount"], 100);

    // The board's way out comes 3.25 s later; the loss flow then goes on to the finish screen.
    ASSERT_TRUE(TapWhenReady(game, board->close, 6));
    ASSERT_TRUE(game.RunUntilState(State::FINISH, 5));
    EXPECT_EQ(Gems(game), before + 100) << "nothing paid twice";
    EXPECT_FALSE(Screens::Promotion::State());
}

TEST_F(RewardsFlow, FreeSpinPaysItsPrizeAndWaitsAnHour) {
    Boot({});
    Controller* c = game.GetController();
    auto* wheel = dynamic_cast<Screens::Wheel*>(c->screens.wheel);
    ASSERT_NE(wheel, nullptr);
    ASSERT_TRUE(WheelPrize::Free()) << "a fresh installation spins at once";
    ASSERT_TRUE(TapWhenReady(game, c->screens.menu->wheelButton));
    ASSERT_TRUE(game.RunUntilState(State::WHEEL, 2));
    game.RunSeconds(1.5);
    EXPECT_GT(c->elements->wheelParticle->Count(), 0) << "sparkles from the first second on";
    ASSERT_TRUE(TapWhenReady(game, wheel->action1));
    // Read straight after the tap, so that it is the second the spin was stamped with.
    const int32_t spunAt = Times::Now();
    EXPECT_EQ(Storage::GetInt(WheelPrize::kTimeKey), spunAt + 3600);
    EXPECT_FALSE(Autoplay::Tappable(wheel->close)) << "no way out during a spin";

    ControllerStore* store = c->controllers.store;
    const int32_t gems = Gems(game);
    // Counts the balls and plates not yet owned. A skin prize must lower the sum by exactly one,
    // whichever of the two it comes from.
    auto lockedSkins = [store] {
        return store->GetItemsCount(Item::Type::BALL, false) + store->GetItemsCount(Item::Type::PLATE, false);
    };
    const int32_t locked = lockedSkins();
    // The prize is open, so the test waits for its trace event and then checks by kind: an amount
    // means gems, no amount means a skin.
    ASSERT_TRUE(game.RunUntil([&] { return !game.Events("reward").empty(); }, 6));
    const auto reward = game.Events("reward")[0];
    EXPECT_EQ(reward["kind"], "wheel");
    if (reward.contains("amount")) {
        EXPECT_EQ(Gems(game), gems + reward["amount"].get<int32_t>());
    } else {
        EXPECT_EQ(lockedSkins(), locked - 1) << "a skin segment unlocks a skin";
        EXPECT_EQ(Gems(game), gems) << "for free";
        auto* unlock = dynamic_cast<Popups::UnlockRandom*>(c->popups.unlock.random);
        ASSERT_NE(unlock, nullptr);
        // The unlock popup stays up until it is closed, which has to happen before going back to
        // the wheel's own buttons.
        ASSERT_TRUE(TapWhenReady(game, unlock->buttons.close, 4));
    }
    EXPECT_EQ(WheelPrize::Pending(), -1) << "the prize is handed out";

    // The next offer on the screen is the video spin, with the count-down to the free one.
    ASSERT_TRUE(game.RunUntil([wheel] { return Autoplay::Tappable(wheel->action2); }, 5));
    // The free spin is stamped an hour ahead, so its button must be out of use while the video one
    // is offered.
    EXPECT_FALSE(Autoplay::Tappable(wheel->action1));
    EXPECT_TRUE(wheel->counter->IsCreated());
    ASSERT_TRUE(TapWhenReady(game, wheel->close));
    ASSERT_TRUE(game.RunUntilState(State::MENU, 3)) << "the wheel goes back where it came from";
}

TEST_F(RewardsFlow, PresentGivesFiftyAndTheVideoFiftyMore) {
    // Makes the bonus video count as watched, with no real advert behind it.
    ScreenServices::Scripted().video = 1;
    Boot({});
    LoseARun();
    ASSERT_TRUE(game.RunUntilState(State::FINISH, 3));
    EXPECT_EQ(Storage::GetInt(PresentSchedule::kIndexKey), 1)
        << "the first finish screen starts the 5 minutes";
    auto* finish = game.GetController()->screens.finish;
    auto* gift = dynamic_cast<Buttons::Present*>(finish->buttons.present);
    ASSERT_NE(gift, nullptr);
    game.RunSeconds(2);
    EXPECT_EQ(gift->state, Buttons::Present::State::NORMAL);
    const int32_t before = Gems(game);
    // NORMAL means the present is still counting down. The button takes the tap all the same, so
    // the gem count is what shows that nothing was given.
    ASSERT_TRUE(TapWhenReady(game, gift));
    EXPECT_EQ(Gems(game), before) << "a tap while it counts down only shakes it";

    // Moves the wall clock without playing five minutes of frames. The button then gets up to a
    // second to notice that the wait is over.
    game.AdvanceWallClock(5 * 60);
    ASSERT_TRUE(game.RunUntil([gift] { return gift->state == Buttons::Present::State::ACTIVE; }, 1));
    ASSERT_TRUE(TapWhenReady(game, gift));
    EXPECT_EQ(Gems(game), before + 50);
    EXPECT_EQ(Storage::GetInt("values.currency"), before + 50) << "credited with the new wait, one save";
    // Taking the present sets the next wait, which grows from 5 to 15 minutes.
    EXPECT_EQ(Storage::GetInt(PresentSchedule::kTimeElapsedKey), 15 * 60);
    auto* popup = dynamic_cast<Popups::CurrencyPresent*>(game.GetController()->popups.currency.present);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(game.GetController()->GetScreenName(), "gift");
    ASSERT_TRUE(TapWhenReady(game, popup->buttons.action, 3));
    game.RunSeconds(0.2);
    // The same popup changes to its second form once the video has paid, so the total is 50 + 50 =
    // 100 above the start.
    EXPECT_EQ(popup->type, Popups::CurrencyPresent::Type::SECOND);
    EXPECT_EQ(Gems(game), before + 100);
    const auto rewards = game.Events("reward");
    ASSERT_EQ(rewards.size(), 2u) << "the gift and its video bonus are each traced";
    for (const auto& r : rewards) {
        EXPECT_EQ(r["kind"], "present");
        EXPECT_EQ(r["amount"], 50);
    }
    ASSERT_TRUE(game.RunUntil([popup] { return !popup->IsCreated(); }, 3)) << "the bonus closes by itself";
    EXPECT_EQ(Gems(game), before + 100);
}

TEST_F(RewardsFlow, MissionRewardPopupAfterADeclinedRevivePaysOnce) {
    GameHarness::Options o;
    // Being online is what brings the revive offer after the loss; the offline tests here go
    // straight on to the reward or the finish.
    o.online = true;
    o.beforeBuild = [] { StoreMission(1, 0, 60); };
    Boot(o);
    LoseARun();
    ASSERT_TRUE(game.RunUntilState(State::REVIVE, 3));
    Controller* c = game.GetController();
    // The mission completed when the run began, yet its reward is still unpaid while the revive is
    // on offer.
    ASSERT_TRUE(ScreenServices::MissionComplete(c));
    auto* popup = dynamic_cast<Popups::CurrencyMission*>(c->popups.currency.mission);
    ASSERT_NE(popup, nullptr);
    const int32_t before = Gems(game);
    ASSERT_TRUE(TapWhenReady(game, c->screens.revive->buttons.close, 6));
    ASSERT_TRUE(game.RunUntil([popup] { return popup->IsCreated(); }, 2));
    // Waits for any change and checks the exact sum afterwards, so a wrong amount fails as an
    // amount and not as a timeout.
    ASSERT_TRUE(game.RunUntil([&] { return Gems(game) != before; }, 4));
    EXPECT_EQ(Gems(game), before + 60);
    EXPECT_EQ(Storage::GetInt(ControllerMissions::kIndexKey), 1) << "passed in the payment's save";
    ASSERT_TRUE(TapWhenReady(game, popup->buttons.close, 4));
    ASSERT_TRUE(game.RunUntilState(State::FINISH, 2));
    // Gives the finish screen time to run its own payment step, which must find the reward already
    // paid.
    game.RunSeconds(1);
    EXPECT_EQ(Gems(game), before + 60) << "the finish screen does not pay it again";
    EXPECT_EQ(c->controllers.mission->GetCurrentMissionIndex(), 2);
}

TEST_F(RewardsFlow, SkipOfferFromTheFifthAttempt) {
    // The run adds one attempt: 3 becomes 4, with no offer, and 4 becomes 5, the first to get one.
    for (int32_t attempts : {3, 4}) {
        SCOPED_TRACE(attempts);
        // Each round boots a game of its own; the fixture's game stays unbooted in this test.
        GameHarness g;
        GameHarness::Options o;
        o.beforeBuild = [attempts] { StoreMission(50, attempts, 40); };
        ASSERT_TRUE(g.Boot(o)) << g.Error();
        ASSERT_TRUE(g.RunUntilState(State::MENU, 20));
        g.Tap(540, 700);
        ASSERT_TRUE(g.RunUntilState(State::FINISH, 60));
        // Lets the panel finish its way in, so that a skip button out of use means no offer and
        // not one still arriving.
        g.RunSeconds(2.5);
        auto* panel = dynamic_cast<DisplayMissions*>(g.GetController()->screens.finish->missions);
        ASSERT_NE(panel, nullptr);
        const int32_t tries = g.GetController()->controllers.mission->GetCurrentMission()->values.attempts;
        EXPECT_EQ(tries, attempts + 1);
        EXPECT_EQ(Autoplay::Tappable(panel->buttons.skip), tries >= ControllerMissions::kSkipAttempts);
        if (tries < ControllerMissions::kSkipAttempts) continue;
        ScreenServices::Scripted().video = 1;
        ASSERT_TRUE(TapWhenReady(g, panel->buttons.skip));
        ASSERT_TRUE(g.RunUntil(
            [&] { return g.GetController()->controllers.mission->GetCurrentMissionIndex() == 2; }, 4));
        EXPECT_EQ(Storage::GetInt(ControllerMissions::kSkippedKey), 1);
        // Cleared within the loop so that no later round would inherit the video; TearDown covers
        // an early exit.
        ScreenServices::Scripted() = {};
    }
}

TEST_F(RewardsFlow, SpinCutShortByAKillIsPaidOnTheNextVisit) {
    // The last session stamped a spin of segment 0 (gems) and stopped before the prize.
    GameHarness::Options o;
    o.beforeBuild = [] {
        // An hour's wait with 3000 s left means the spin was made 600 s before boot. The free spin
        // is still cooling, so only the pending prize can pay.
        Storage::SetInt(WheelPrize::kTimeKey, static_cast<int32_t>(kBoot) + 3000);
        // The prize is stored as its segment plus one: 1 stands for segment 0. Pending gives the
        // segment itself, or -1 when there is none.
        Storage::SetInt(WheelPrize::kPrizeKey, 1);
        Storage::Save();
    };
    Boot(o);
    Controller* c = game.GetController();
    auto* wheel = dynamic_cast<Screens::Wheel*>(c->screens.wheel);
    ASSERT_NE(wheel, nullptr);
    const int32_t segment = wheel->wheel->elements[0]->parameter;
    const int32_t before = Gems(game);
    ASSERT_TRUE(TapWhenReady(game, c->screens.menu->wheelButton)) << "the cooling wheel still opens";
    ASSERT_TRUE(game.RunUntilState(State::WHEEL, 2));
    // Nothing is tapped in this second: opening the screen is enough to hand out the pending
    // prize.
    game.RunSeconds(1);
    EXPECT_EQ(Gems(game), before + segment);
    EXPECT_EQ(Storage::GetInt("values.currency"), before + segment);
    EXPECT_EQ(WheelPrize::Pending(), -1);
    EXPECT_EQ(Storage::GetInt(WheelPrize::kTimeKey), static_cast<int32_t>(kBoot) + 3000) << "no new hour";

    // Its video spin without a video: the button shakes, the screen closes, nothing is stamped.
    ScreenServices::Scripted().video = 0;
    ASSERT_TRUE(TapWhenReady(game, wheel->action2, 5));
    ASSERT_TRUE(game.RunUntilState(State::MENU, 3));
    EXPECT_EQ(Gems(game), before + segment);
    EXPECT_EQ(Storage::GetInt(WheelPrize::kTimeKey), static_cast<int32_t>(kBoot) + 3000);
    EXPECT_EQ(WheelPrize::Pending(), -1);
}

TEST_F(RewardsFlow, ClockSetBackGivesNothingAndCountsNoNegativeWait) {
    // The last session ran a day "later": every stamp lies in the future.
    GameHarness::Options o;
    o.beforeBuild = [] {
        // The index values are those of a player in the middle of each loop, and only the times
        // are out of place, a day ahead of the clock.
        const int32_t later = static_cast<int32_t>(kBoot) + 86400;
        Storage::SetInt(DailyReward::kTimeKey, later);
        Storage::SetInt(DailyReward::kIndexKey, 3);
        Storage::SetInt(PresentSchedule::kTimeCurrentKey, later);
        Storage::SetInt(PresentSchedule::kTimeElapsedKey, 15 * 60);
        Storage::SetInt(PresentSchedule::kIndexKey, 2);
        Storage::SetInt(WheelPrize::kTimeKey, later + 3600);
    };
    Boot(o);
    // Taken as stored, the stamp would mean 86400 + 3600 = 90000 s of waiting, so the time left
    // has to be capped.
    EXPECT_LE(WheelPrize::TimeLeft(), 3600) << "at most the hour of one spin";
    LoseARun();
    ASSERT_TRUE(game.RunUntilState(State::FINISH, 3)) << "no daily reward: its day has not passed";
    EXPECT_EQ(Storage::GetInt(DailyReward::kIndexKey), 3);
    auto* gift = dynamic_cast<Buttons::Present*>(game.GetController()->screens.finish->buttons.present);
    ASSERT_NE(gift, nullptr);
    game.RunSeconds(2);
    EXPECT_EQ(gift->state, Buttons::Present::State::NORMAL);
    // GetTime is the moment the present is ready, so the difference is the wait. Read as stored it
    // would be 86400 + 900 = 87300 s; it must come out as 900 at most. The subtraction is done in
    // 64 bits so that it cannot overflow.
    const int64_t left = static_cast<int64_t>(PresentSchedule::GetTime()) - Times::Now();
    EXPECT_GT(left, 0);
    EXPECT_LE(left, 15 * 60) << "the wait resumes from now, never longer than itself";
}
