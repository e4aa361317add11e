// The finish screen: its offer priority table, the gem-video offer's spacing over the finish
// screens that follow a run, the placements after a revive, the restart of a completed level
// and the best-score display.
#include "ScreensFixture.h"
#include "framework/Storage.h"

using Offer = Screens::Finish::Offer;
using Inputs = Screens::Finish::OfferInputs;

namespace {
// A baseline in which no offer's condition holds: the video has counted 0 of 3 screens, the free
// spin is 100 seconds away and the other inputs keep their defaults. Each test then switches on
// only what it is about.
Inputs NoOffers() {
    Inputs in;
    in.counterVideoButton = 3;
    in.counterVideoButtonElapsed = 0;
    in.wheelTimeLeft = 100;
    return in;
}
}  // namespace

// Each row gives ChooseOffer one set of inputs and checks both the offer and what is left in the
// screen's video counter. The order shown is next level, then gem video, then wheel, with rate
// when nothing else applies.
TEST(FinishOffers, PriorityTable) {
    struct Case {
        const char* name;
        Inputs in;
        Offer offer;
        int32_t elapsedAfter;
    };
    // Applies a row's changes to a new copy of the baseline, so no row inherits anything from
    // another.
    auto with = [](auto f) {
        Inputs in = NoOffers();
        f(in);
        return in;
    };
    const Case cases[] = {
        {"nothing holds: rate", NoOffers(), Offer::RATE, 0},
        {"next level needs strictly more than the threshold (50.0 %)", with([](Inputs& i) {
             i.showNextLevel = 1;
             i.levelProgress = 0.5f;
         }),
         Offer::RATE, 0},
        {"next level at 50.5 %", with([](Inputs& i) {
             i.showNextLevel = 1;
             i.levelProgress = 0.505f;
         }),
         Offer::NEXTLEVEL, 0},
        {"next level switched off remotely", with([](Inputs& i) { i.levelProgress = 0.9f; }), Offer::RATE, 0},
        {"a completed level never offers the next level", with([](Inputs& i) {
             i.showNextLevel = 1;
             i.levelProgress = 1;
             i.levelComplete = true;
         }),
         Offer::RATE, 0},
        {"next level wins over the due video and leaves its counter", with([](Inputs& i) {
             // The video is overdue at 5 of 3 but loses to the next level. Its counter stays at 5,
             // so it is still due on a later screen.
             i.showNextLevel = 1;
             i.levelProgress = 0.9f;
             i.counterVideoButtonElapsed = 5;
         }),
         Offer::NEXTLEVEL, 5},
        {"video when due; its counter starts again", with([](Inputs& i) { i.counterVideoButtonElapsed = 3; }),
         Offer::VIDEO, 0},
        {"video not yet due", with([](Inputs& i) {
             // At 2 of 3 the video is passed over and the free spin is taken. The counter stays at
             // 2 because ChooseOffer resets it when the video is chosen but does not advance it.
             i.counterVideoButtonElapsed = 2;
             i.wheelTimeLeft = 0;
         }),
         Offer::WHEEL, 2},
        {"free spin ready", with([](Inputs& i) { i.wheelTimeLeft = 0; }), Offer::WHEEL, 0},
        {"spin ready in one second is not ready", with([](Inputs& i) { i.wheelTimeLeft = 1; }), Offer::RATE,
         0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Screens::Finish finish;
        // The counter exists both in the inputs and on the screen. The screen's copy is set to the
        // same start, so the check below shows whether ChooseOffer reset it: 3 becomes 0 in the
        // video row and 2 stays 2 in the wheel row.
        finish.counterVideoButtonElapsed = k.in.counterVideoButtonElapsed;
        EXPECT_EQ(finish.ChooseOffer(k.in), k.offer);
        EXPECT_EQ(finish.counterVideoButtonElapsed, k.elapsedAfter);
    }
}

// The song offers depend on a random draw as well as on their conditions, so they are checked by
// counting over 400 calls. The seed is fixed, which makes the counts repeatable, and the limits
// are wide enough not to depend on exact values.
TEST(FinishOffers, SongOffersTakeTheirDrawAndTheirConditions) {
    engine::Random::InitState(5);
    Screens::Finish finish;
    auto count = [&](Inputs in, Offer offer) {
        int n = 0;
        for (int i = 0; i < 400; ++i) n += finish.ChooseOffer(in) == offer;
        return n;
    };
    Inputs video = NoOffers();
    video.videoSongs = true;
    const int unlock1 = count(video, Offer::UNLOCK1);
    EXPECT_GT(unlock1, 140);  // about half of 400
    EXPECT_LT(unlock1, 260);

    Inputs gems = NoOffers();
    gems.currencySongs = true;
    EXPECT_EQ(count(gems, Offer::UNLOCK2), 0) << "the gem song needs the network";
    gems.online = true;
    // The first rule still takes its draw; the second draw alone then decides: about half.
    const int unlock2 = count(gems, Offer::UNLOCK2);
    EXPECT_GT(unlock2, 60);
    EXPECT_LT(unlock2, 260);

    Inputs both = video;
    both.currencySongs = true;
    both.online = true;
    // The gem song needs the video song's draw to fail and its own to succeed, so about a quarter
    // of 400, or 100, is expected. The limits of 40 and 160 lie evenly around that.
    const int second = count(both, Offer::UNLOCK2);
    EXPECT_GT(second, 40) << "the gem song comes only after the video song's draw failed";
    EXPECT_LT(second, 160);
}

class FinishScreen : public ScreensFixture {
protected:
    // One finish screen after `from`; returns the offer it made and leaves it hidden again.
    Offer ShowFrom(State from) {
        // The state is set before Enter so that the finish screen sees `from` as the state it was
        // reached from. That decides whether the visit counts towards the gem video.
        c->state = from;
        Enter(State::FINISH);
        finish->Show();
        Seconds(1);
        const Offer offer = finish->shownOffer;
        EXPECT_TRUE(finish->OfferButton(offer)->IsCreated());
        finish->Hide();
        // Half a second covers the 0.3 second exit, so the next call starts from a screen that is
        // really gone.
        Seconds(0.5);
        EXPECT_FALSE(finish->IsCreated());
        return offer;
    }
};

// With a threshold of 2, LOSE and GAME make the first video due and reset the count. STORE and
// MORE add nothing, REVIVE and CAPTURE make the second one due, WHEEL adds nothing and the last
// LOSE is only 1 of 2.
TEST_F(FinishScreen, VideoOfferReturnsOnlyAfterEnoughFinishScreensThatFollowARun) {
    finish->counterVideoButton = 2;
    const struct {
        State from;
        Offer offer;
    } steps[] = {
        {State::LOSE, Offer::RATE},  {State::GAME, Offer::VIDEO},  {State::STORE, Offer::RATE},
        {State::MORE, Offer::RATE},  {State::REVIVE, Offer::RATE}, {State::CAPTURE, Offer::VIDEO},
        {State::WHEEL, Offer::RATE}, {State::LOSE, Offer::RATE},
    };
    int i = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE("finish screen " + std::to_string(i++) + " after " + Controller::StateName(s.from));
        EXPECT_EQ(ShowFrom(s.from), s.offer);
    }
}

TEST_F(FinishScreen, ScoresArePlacedAtOnceAfterAReviveAndAnimatedOtherwise) {
    counter->values.score.current = 37;
    c->state = State::REVIVE;
    Enter(State::FINISH);
    // No time passes between Show and the checks, so the final positions and full opacity must be
    // set directly and not reached by a tween.
    finish->Show();
    EXPECT_EQ(At(finish->texts.score), (engine::Vec2{0, -550}));
    EXPECT_EQ(At(finish->score), (engine::Vec2{0, -400}));
    EXPECT_FLOAT_EQ(Node_Color::GetFade(finish->score), 1);
    EXPECT_EQ(Shown(finish->texts.score), "37");
    finish->Hide();
    Seconds(0.5);

    c->state = State::LOSE;
    Enter(State::FINISH);
    finish->Show();
    // After a lost run the same two parts start elsewhere, with the best score invisible. After
    // 1.5 seconds they reach the -550 and -400 that the revive case has from the start.
    EXPECT_EQ(At(finish->texts.score), (engine::Vec2{0, -300}));
    EXPECT_EQ(At(finish->score), (engine::Vec2{0, -500}));
    EXPECT_FLOAT_EQ(Node_Color::GetFade(finish->score), 0);
    Seconds(1.5);
    EXPECT_NEAR(At(finish->texts.score).y, -550, 0.5f);
    EXPECT_NEAR(At(finish->score).y, -400, 0.5f);
    EXPECT_NEAR(Node_Color::GetFade(finish->score), 1, 1e-3f);
}

// The screen is checked after three different previous states, since these change how it is placed
// and which offer it shows. Only parts that are really on screen are compared.
TEST_F(FinishScreen, SettledPartsDoNotOverlap) {
    using Rect = engine::RectTransform::Rect;
    auto rectOf = [](Node* n) { return n->gameObject->GetComponent<engine::RectTransform>()->WorldRect(); };
    auto overlap = [](const Rect& a, const Rect& b) {
        // The comparisons are strict, so parts that merely touch do not count as overlapping: one
        // that ends at x = 100 and another that begins there give 100 < 100, which is false.
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    for (State from : {State::REVIVE, State::LOSE, State::GAME}) {
        SCOPED_TRACE(Controller::StateName(from));
        counter->values.score.current = 255;
        c->state = from;
        Enter(State::FINISH);
        finish->Show();
        // 2.5 seconds is longer than the animated entrance needs, so resting places are compared
        // and not positions on the way.
        Seconds(2.5);
        std::vector<Node*> parts = {finish->texts.score, finish->score};
        auto& b = finish->buttons;
        for (Button* btn : {b.restart, b.store, b.more, b.facebook, b.twitter, b.instagram, b.rate, b.video,
                            b.share, b.present, b.unlock1, b.unlock2, b.wheel, b.nextlevel})
            if (btn && btn->IsCreated()) parts.push_back(btn);
        // `j` starts after `i`, so each pair is compared once and no part is compared with itself.
        for (size_t i = 0; i < parts.size(); ++i)
            for (size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(overlap(rectOf(parts[i]), rectOf(parts[j])))
                    << parts[i]->gameObject->name << " overlaps " << parts[j]->gameObject->name;
        finish->Hide();
        Seconds(0.5);
    }
}

TEST_F(FinishScreen, CompletedLevelReadsNextLevelAndItsRestartAdvancesTheLevel) {
    counter->ResetLevelProgress(4);
    // Four steps of 1 fill the goal of 4 and set the complete flag, which is what changes the
    // restart button's text and rules out the separate next level offer.
    for (int i = 0; i < 4; ++i) counter->OnProgress(1);
    ASSERT_TRUE(counter->values.levelProgress.complete);
    const int32_t level = counter->values.level;
    c->state = State::COMPLETE;
    Enter(State::FINISH);
    finish->Show();
    Seconds(1);
    EXPECT_EQ(Shown(finish->texts.buttonRestart), "NEXT LEVEL");
    EXPECT_NE(finish->shownOffer, Offer::NEXTLEVEL);

    // The level number and the `nextLevel` flag change within the call, before any animation runs.
    // The reset itself waits for the exit and the white-out.
    finish->OnRestart();
    EXPECT_EQ(counter->values.level, level + 1);
    EXPECT_TRUE(counter->nextLevel);
    Seconds(0.4);  // the screen's exit (0.3 s), then the white-out starts
    EXPECT_TRUE(env->foreground->IsCreated());
    // 0.7 seconds after the press the reset has happened behind the white-out: the state is
    // PREPARE and the cover is already gone again.
    Seconds(0.3);
    EXPECT_EQ(c->state, State::PREPARE);
    EXPECT_FALSE(env->foreground->IsCreated()) << "the white-out goes once the reset is done";
}

TEST_F(FinishScreen, LostRunRestartsTheSameLevelAndClearsTheCarriedScore) {
    // The flag is set by hand as if an earlier level had been completed, and 3 of 10 leaves this
    // one unfinished. OnRestart must clear the flag at once, or the new run would be treated as
    // the next level.
    counter->nextLevel = true;
    counter->ResetLevelProgress(10);
    counter->OnProgress(3);
    const int32_t level = counter->values.level;
    c->state = State::LOSE;
    Enter(State::FINISH);
    finish->Show();
    Seconds(1);
    EXPECT_EQ(Shown(finish->texts.buttonRestart), "RESTART");
    finish->OnRestart();
    EXPECT_FALSE(counter->nextLevel);
    Seconds(1);
    EXPECT_EQ(counter->values.level, level);
    EXPECT_EQ(c->state, State::PREPARE);
}

TEST_F(FinishScreen, WatchedGemVideoPaysAndHandsItsPlaceToRate) {
    // A threshold of 1 makes the video due on the very first finish screen after a run.
    finish->counterVideoButton = 1;
    c->state = State::LOSE;
    Enter(State::FINISH);
    finish->Show();
    Seconds(1);
    ASSERT_EQ(finish->shownOffer, Offer::VIDEO);
    const int32_t gems = counter->values.currency;

    // The scripted service answers 0 for a refused video and 1 for a watched one. A refusal pays
    // nothing and leaves the button up, so the player can try again.
    ScreenServices::Scripted().video = 0;
    finish->OnVideo();
    Seconds(0.5);
    EXPECT_TRUE(finish->buttons.video->IsCreated()) << "a refused video only shakes the button";
    EXPECT_EQ(counter->values.currency, gems);

    ScreenServices::Scripted().video = 1;
    // The height is noted while the video button is still in place, because the rate button has to
    // end up at the same spot once it has gone.
    const float y = At(finish->buttons.video).y;
    finish->OnVideo();
    // The 50 gems are checked before any time passes: payment does not wait for the buttons to
    // change places.
    EXPECT_EQ(counter->values.currency, gems + 50);
    Seconds(1.2);
    EXPECT_FALSE(finish->buttons.video->IsCreated());
    ASSERT_TRUE(finish->buttons.rate->IsCreated());
    EXPECT_NEAR(At(finish->buttons.rate).y, y, 0.5f);
}

TEST_F(FinishScreen, StoreBadgeOnlyUntilTheStoreWasVisited) {
    c->state = State::LOSE;
    Enter(State::FINISH);
    finish->Show();
    Seconds(1);
    EXPECT_TRUE(finish->update->IsCreated());
    finish->Hide();
    Seconds(0.5);

    // The badge is decided anew on each Show, so setting the stored flag while the screen is
    // hidden is enough to remove it.
    Storage::SetBool(std::string(Screens::Menu::kUpdateStoreKey), true);
    finish->Show();
    Seconds(1);
    EXPECT_FALSE(finish->update->IsCreated());
}

class BestScore : public ScreensFixture {};

TEST_F(BestScore, ShowsTheBestInGoldAndCelebratesOnlyANewBest) {
    DisplayScore* display = finish->score;
    counter->values.score.best = 42;
    // `update` marks a best score set by the last run. While it is false the display stays still,
    // at scale 1 and in gold.
    counter->values.score.update = false;
    display->Create(true);
    EXPECT_EQ(Shown(display->text), "BEST 42");
    Seconds(0.3);
    EXPECT_FLOAT_EQ(Node_Scale::GetScaleX(display), 1);
    EXPECT_EQ(Node_Color::GetColor(display->text), DisplayScore::kGold);
    display->Destroy(true);

    counter->values.score.update = true;
    display->Create(true);
    // With a new best the display grows to 1.1 and turns white in 0.3 seconds, then shrinks back
    // to 1 and gold in another 0.3. Gold has no blue, so the blue channel tells the two apart:
    // near 1 at the peak, near 0 at rest.
    Seconds(0.3);
    EXPECT_NEAR(Node_Scale::GetScaleX(display), 1.1f, 0.01f);
    EXPECT_NEAR(Node_Color::GetColor(display->text).b, 1, 0.05f) << "flashed white";
    Seconds(0.3);
    EXPECT_NEAR(Node_Scale::GetScaleX(display), 1, 0.01f);
    EXPECT_NEAR(Node_Color::GetColor(display->icon).b, 0, 0.05f) << "back to gold";
    // After a rest of 1.2 seconds the next rise takes 0.3, so the second peak comes 2.1 seconds
    // after Create, 1.8 after the first.
    Seconds(0.3 + 1.2);
    EXPECT_NEAR(Node_Scale::GetScaleX(display), 1.1f, 0.01f) << "and again, endlessly";
    display->Destroy(true);

    // The same when it comes in with the finish screen's entrance.
    c->state = State::LOSE;
    Enter(State::FINISH);
    finish->Show();
    // `update` is still true here, so the same pulse must run. It begins later than after a direct
    // Create, where the display would be back at rest after 0.9 seconds; here it is at its peak.
    Seconds(0.9);
    EXPECT_NEAR(Node_Scale::GetScaleX(display), 1.1f, 0.01f);
}
