// Keys and game controllers on the whole game: starting, pausing and resuming a run, Escape's
// meaning in and out of a run, the focus between buttons, and the pauses nobody asked for (a
// controller unplugged, the window losing the focus).
#include <gtest/gtest.h>

#include <string>

#include "application/Controller.h"
#include "engine/Input.h"
#include "framework/Button.h"
#include "scene/GameHarness.h"
#include "screens/Menu.h"
#include "screens/Pause.h"

using State = Controller::State;
using engine::Input;
using engine::Key;

namespace {

class KeysFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.Boot(5)) << game.Error();
        ASSERT_TRUE(game.RunUntilState(State::MENU, 10));
        game.RunSeconds(0.5);
    }
    void Press(Key key) {
        Input::InjectKey(key, true);
        game.RunFrames(1);
        Input::InjectKey(key, false);
        game.RunFrames(1);
    }
    bool PausePopupShown() {
        auto* pause = game.GetController()->popups.pause;
        return pause && pause->IsCreated();
    }
    GameHarness game;
};

}  // namespace

TEST_F(KeysFixture, SpaceStartsPPausesAndResumesEscapePausesAndClosesThePopup) {
    Press(Key::CONFIRM);
    ASSERT_TRUE(game.RunUntilState(State::GAME, 1));
    game.RunSeconds(1);
    Controller* c = game.GetController();
    struct Step {
        const char* what;
        Key key;
        bool paused;
    };
    for (const Step& s :
         {Step{"P pauses", Key::PAUSE, true}, Step{"P resumes", Key::PAUSE, false},
          Step{"Escape pauses", Key::BACK, true}, Step{"Escape closes the popup", Key::BACK, false}}) {
        SCOPED_TRACE(s.what);
        Press(s.key);
        game.RunSeconds(1);  // the popup's entrance or exit
        EXPECT_EQ(c->IsPause(), s.paused);
        EXPECT_EQ(PausePopupShown(), s.paused);
        EXPECT_EQ(c->state, State::GAME);
    }
}

TEST_F(KeysFixture, EscapeOnTheMenuDoesWhatTheBackKeyDoes) {
    Press(Key::BACK);
    game.RunSeconds(0.5);
    EXPECT_EQ(game.State(), State::MENU);
}

TEST_F(KeysFixture, ArrowsFocusTheMenuButtonsAndEnterPressesTheFocusedOne) {
    Controller* c = game.GetController();
    ASSERT_NE(c->screens.menu, nullptr);
    EXPECT_EQ(Input::Focused(), nullptr);
    Press(Key::DOWN);
    ASSERT_NE(Input::Focused(), nullptr);
    // Walk until the play button has the focus: every step lands on a menu button.
    engine::GameObject* play = c->screens.menu->playButton->gameObject;
    for (int i = 0; i < 12 && Input::Focused() != play; ++i) {
        Press(i < 6 ? Key::DOWN : Key::UP);
        ASSERT_NE(Input::Focused(), nullptr);
        EXPECT_NE(Input::Focused()->GetComponent<Button>(), nullptr) << Input::Focused()->name;
    }
    ASSERT_EQ(Input::Focused(), play);
    Press(Key::CONFIRM);
    // The play button leads to the prepare screen, not straight into the run.
    EXPECT_TRUE(game.RunUntilState(State::PREPARE, 2));
    // A pointer press hides the focus ring again.
    Press(Key::LEFT);
    game.PressAt(540, 1150);
    game.Release();
    EXPECT_EQ(Input::Focused(), nullptr);
}

TEST_F(KeysFixture, UnpluggedControllerOrLostFocusPausesARunOnlyWhileItPlays) {
    for (const char* cause : {"controller", "focus"}) {
        SCOPED_TRACE(cause);
        if (game.State() != State::GAME) {
            Press(Key::CONFIRM);
            ASSERT_TRUE(game.RunUntilState(State::GAME, 2));
        }
        game.RunSeconds(0.5);
        ASSERT_FALSE(game.GetController()->IsPause());
        if (std::string(cause) == "controller")
            Input::InjectPadLost();
        else
            Input::InjectFocusLost();
        game.RunSeconds(1);
        EXPECT_TRUE(game.GetController()->IsPause());
        EXPECT_TRUE(PausePopupShown());
        // Losing it again while paused changes nothing; Escape takes the player back.
        Input::InjectPadLost();
        game.RunFrames(2);
        EXPECT_TRUE(game.GetController()->IsPause());
        Press(Key::BACK);
        game.RunSeconds(1);
        EXPECT_FALSE(game.GetController()->IsPause());
    }
}
