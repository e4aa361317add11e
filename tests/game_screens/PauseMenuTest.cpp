// The pause popup's four actions and the menu's and game screen's handlers.
#include "ScreensFixture.h"
#include "framework/Storage.h"

// PauseRun brings every test here to the same point: GAME entered, then paused for a second. The
// tests call the popup's handlers directly and step time to see what holds between the press and
// the end of its tweens.
class PausePopup : public ScreensFixture {
protected:
    // A run in GAME, paused from the game screen's pause control.
    void PauseRun() {
        // Assigned, not entered, so no hook records PREPARE.
        c->state = State::PREPARE;
        Enter(State::GAME);
        game->Show();
        Seconds(0.5);
        game->OnPauseButton();
        Seconds(1);
        ASSERT_TRUE(c->IsPause());
        ASSERT_TRUE(pause->IsCreated());
        ASSERT_EQ(pause->gameObject->Parent(), game->gameObject) << "the popup lives under the game screen";
    }
};

// The popup leaves first and the resume follows: 0.3 s after OnClose the run is still paused, by
// 0.6 s both are done.
TEST_F(PausePopup, ResumeHidesThePopupAndResumesTheRun) {
    PauseRun();
    pause->OnClose();
    Seconds(0.3);
    EXPECT_TRUE(c->IsPause()) << "not before the popup has gone";
    Seconds(0.3);
    EXPECT_FALSE(pause->IsCreated());
    EXPECT_FALSE(c->IsPause());
    EXPECT_EQ(c->state, State::GAME);
}

// The change happens behind the white shade. At 0.25 s the foreground is opaque and the state
// still GAME; by 0.85 s the state is PREPARE and the popup gone; by 1.15 s the shade has gone too.
TEST_F(PausePopup, RestartWhitesOutAndPreparesTheLevelAgain) {
    PauseRun();
    counter->values.score.current = 12;
    pause->OnRestart();
    Seconds(0.25);
    EXPECT_NEAR(Node_Color::GetFade(env->foreground), 1, 1e-3f);
    EXPECT_EQ(c->state, State::GAME);
    Seconds(0.6);
    EXPECT_EQ(c->state, State::PREPARE);
    EXPECT_FALSE(pause->IsCreated());
    EXPECT_EQ(counter->values.score.current, 0) << "the counter was reset";
    Seconds(0.3);
    EXPECT_FALSE(env->foreground->IsCreated());
}

// The pause has to be lifted on the way out, since neither the popup nor the game screen is left
// to do it once MENU is reached.
TEST_F(PausePopup, MenuEndsTheRunAndLeavesTheControllerRunning) {
    PauseRun();
    pause->OnMenu();
    Seconds(1);
    EXPECT_EQ(c->state, State::MENU);
    EXPECT_FALSE(game->IsCreated());
    EXPECT_FALSE(pause->IsCreated());
    EXPECT_FALSE(c->IsPause()) << "a touch on the play area may go straight to GAME from here";
}

TEST_F(PausePopup, SettingsOpenOverThePausedRunOnlyWhenTheScreenExists) {
    PauseRun();
    pause->OnMore();
    EXPECT_EQ(c->state, State::GAME) << "no settings screen in this scene";

    c->screens.more = Extra<ShownScreen>("More");
    pause->OnMore();
    EXPECT_EQ(c->state, State::MORE);
    Seconds(1);
    EXPECT_TRUE(pause->IsCreated()) << "the popup stays open under the settings screen";
    EXPECT_TRUE(c->IsPause());
}

// IsCreated follows the popup itself, not its parent, so Show has to clear it or the old popup
// would reappear with the screen.
TEST_F(PausePopup, ShowingTheGameScreenAgainRemovesALeftOverPopup) {
    PauseRun();
    game->Hide();
    EXPECT_TRUE(pause->IsCreated()) << "hidden with its parent, but still live";
    game->Show();
    EXPECT_FALSE(pause->IsCreated());
}

class MenuScreen : public ScreensFixture {
protected:
    void Open() {
        Enter(State::MENU);
        menu->Show();
        Seconds(1);
    }
};

TEST_F(MenuScreen, StoreBadgeOnlyUntilTheFirstStoreVisit) {
    Open();
    EXPECT_TRUE(menu->update->IsCreated());
    Seconds(1.5);
    // The pulse is sampled at some point of its swing, so the tolerance spans the swing: 0.89 to
    // 1.11 passes.
    EXPECT_NEAR(Node_Scale::GetScaleX(menu->update), 1, 0.11f) << "pulsing around its full size";
    menu->Hide();
    EXPECT_FALSE(menu->update->IsCreated());

    Storage::SetBool(std::string(Screens::Menu::kUpdateStoreKey), true);
    Open();
    EXPECT_FALSE(menu->update->IsCreated());
}

// The key starts at 1 so that a written 0 would be noticed.
TEST_F(MenuScreen, StoreTabIsStoredOnlyForANonZeroIndex) {
    c->screens.store = Extra<ShownScreen>("Store");
    Storage::SetInt(std::string(Screens::Menu::kTabIndexKey), 1);
    Open();
    menu->OnStore(0);
    EXPECT_EQ(c->state, State::STORE);
    EXPECT_EQ(Storage::GetInt(std::string(Screens::Menu::kTabIndexKey)), 1) << "the last visit's tab stays";
    EXPECT_FALSE(menu->IsCreated());

    c->state = State::NONE;
    Open();
    menu->OnSong();
    EXPECT_EQ(c->state, State::STORE);
    EXPECT_EQ(Storage::GetInt(std::string(Screens::Menu::kTabIndexKey)), 2);
}

// The missing screen has to be found before anything changes: OnStore(1) must not even store its
// tab, so the key wiped in SetUp still reads 0.
TEST_F(MenuScreen, AbsentDestinationsLeaveTheMenuAsItIs) {
    Open();
    menu->OnStore(1);
    menu->OnMore();
    EXPECT_EQ(c->state, State::MENU);
    EXPECT_TRUE(menu->IsCreated());
    EXPECT_EQ(Storage::GetInt(std::string(Screens::Menu::kTabIndexKey)), 0);
}

// No frame is stepped after the press, so all three effects have to happen inside OnStartButton.
TEST_F(MenuScreen, PlayHidesTheMenuThenPrepares) {
    Open();
    menu->OnStartButton();
    EXPECT_FALSE(menu->IsCreated());
    EXPECT_FALSE(menu->score->IsCreated());
    EXPECT_EQ(c->state, State::PREPARE);
}

class PrepareGame : public ScreensFixture {};

// The flag is read inside the callback because a check made afterwards could not tell whether the
// resume or the callback came first.
TEST_F(PrepareGame, PrepareExitResumesThenRunsTheCallback) {
    c->state = State::REVIVE;
    Enter(State::PREPARE);
    c->Pause();
    prepare->Show();
    Seconds(0.2);
    bool resumedFirst = false;
    prepare->Hide([&] {
        resumedFirst = !c->IsPause();
        c->ChangeState(State::GAME);
    });
    EXPECT_TRUE(c->IsPause());
    Seconds(0.2);
    EXPECT_TRUE(resumedFirst);
    EXPECT_EQ(c->state, State::GAME);
    EXPECT_FALSE(prepare->IsCreated());
}

// The first round repeats 12 and must leave the label as it is; 13 and 40 raise it. The shadow is
// a text of its own and has to be rewritten each time.
TEST_F(PrepareGame, BestScoreOnTheGameScreenFollowsARunThatBeatsIt) {
    c->state = State::PREPARE;
    Enter(State::GAME);
    game->Show();
    counter->values.score.best = 12;
    game->OnTimeStart();
    EXPECT_EQ(Shown(game->texts.time), "BEST 12");
    for (int32_t best : {12, 13, 40}) {
        counter->values.score.current = best;
        counter->values.score.best = best;
        game->UpdateData();
        EXPECT_EQ(Shown(game->texts.time), "BEST " + std::to_string(best));
        EXPECT_EQ(Shown(game->texts.timeShadow), Shown(game->texts.time));
    }
    game->Hide();
    Seconds(0.3);
    EXPECT_FALSE(game->texts.timeShadow->IsCreated());
}

TEST_F(PrepareGame, GameScreenFollowsTheScoreAndFadesWithPauses) {
    c->state = State::PREPARE;
    Enter(State::GAME);
    game->Show();
    counter->values.score.current = 9;
    game->UpdateData();
    EXPECT_EQ(Shown(game->texts.score), "9");
    game->OnTimeStart();
    Seconds(0.3);
    EXPECT_TRUE(game->texts.time->IsCreated());
    game->OnPause(false);
    EXPECT_FALSE(c->IsPause()) << "the environment's report pauses nothing itself";
    Seconds(0.3);
    EXPECT_NEAR(Node_Color::GetFade(game->texts.score), 0, 1e-3f);
    game->OnResume();
    Seconds(0.3);
    EXPECT_NEAR(Node_Color::GetFade(game->texts.score), 1, 1e-3f);
    game->Hide();
    EXPECT_FALSE(game->texts.time->IsCreated());
}
