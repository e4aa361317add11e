// The screens at the window sizes players use: every visible button, text and icon lies inside
// the screen and none overlaps another (rectangles from the UI tree; texts at their drawn size).
#include <gtest/gtest.h>

#include "application/Counter.h"
#include "gameplay/Character.h"
#include "platform/Ad.h"
#include "platform/providers/HouseAdProvider.h"
#include "screens/AdCard.h"
#include "screens/Calibrate.h"
#include "screens/Finish.h"
#include "screens/Game.h"
#include "screens/Menu.h"
#include "screens/More.h"
#include "screens/Options.h"
#include "screens/Pause.h"
#include "screens/Process.h"
#include "screens/Revive.h"
#include "screens/ScreenServices.h"
#include "screens/Store.h"
#include "tests/game_layout/LayoutCheck.h"

using namespace layout;

namespace {

TEST_P(Layout, LoadingMenuGamePauseReviveAndFinish) {
    Boot();
    ASSERT_TRUE(game.RunUntil([this] { return c->popups.process && c->popups.process->IsCreated(); }, 3));
    game.RunSeconds(1.0);
    ASSERT_EQ(game.State(), State::NONE);
    CheckLayout(c->popups.process->gameObject, Name("loading card"));

    ASSERT_TRUE(game.RunUntilState(State::MENU, 15));
    game.RunSeconds(2);
    CheckLayout(CanvasOf(c->screens.menu->gameObject), Name("menu"));

    game.Tap(540, 1150);
    ASSERT_TRUE(game.RunUntilState(State::GAME, 3));
    game.RunSeconds(1.5);
    CheckLayout(CanvasOf(c->screens.game->gameObject), Name("game"));

    TapButton(game, c->screens.game->buttons.pause);
    game.RunSeconds(1.5);
    CheckLayout(c->popups.pause->gameObject, Name("pause popup"));
    // The popup sits on the game screen, whose bar and counters stay in view.
    CheckLayout(CanvasOf(c->screens.game->gameObject), Name("game under the pause popup"));
    TapButton(game, c->popups.pause->buttons.resume);

    // Unsteered, the ball falls; online, the revive is offered.
    ASSERT_TRUE(game.RunUntilState(State::REVIVE, 60));
    game.RunSeconds(4);
    CheckLayout(c->screens.revive->gameObject, Name("revive"));
    TapButton(game, c->screens.revive->buttons.close);
    ASSERT_TRUE(game.RunUntilState(State::FINISH, 5));
    auto* house = dynamic_cast<HouseAdProvider*>(Ad::GetProvider());
    game.RunUntil([&] { return house && house->IsShowing(); }, 2);
    if (house && house->IsShowing()) {
        auto* card = dynamic_cast<AdCard*>(house->GetView());
        ASSERT_NE(card, nullptr);
        game.RunSeconds(1);
        CheckLayout(card->gameObject, Name("ad card"));
        game.RunUntil([&] { return card->IsCloseShown() && Autoplay::Tappable(card->close); }, 10);
        TapButton(game, card->close);
    }
    game.RunSeconds(2.5);
    CheckLayout(CanvasOf(c->screens.finish->gameObject), Name("finish"));

    // Its buttons fly in from the sides and from below: apart at every moment, not only at rest.
    // The gem video is due, so the offer in the row above the restart is the video.
    auto* finish = c->screens.finish;
    finish->counterVideoButtonElapsed = finish->counterVideoButton;
    TapButton(game, finish->buttons.store);
    ASSERT_TRUE(game.RunUntilState(State::STORE, 3));
    auto* store = dynamic_cast<Screens::Store*>(c->screens.store);
    ASSERT_TRUE(game.RunUntil([store] { return Autoplay::Tappable(store->buttons.close); }, 3));
    TapButton(game, store->buttons.close);
    ASSERT_TRUE(game.RunUntil([finish] { return finish->IsCreated(); }, 3));
    for (int frame = 0; frame <= 120; frame += 2) {
        CheckLayout(CanvasOf(finish->gameObject),
                    Name("finish, frame " + std::to_string(frame) + " of its entrance"), false);
        game.RunFrames(2);
    }
    CheckLayout(CanvasOf(finish->gameObject), Name("finish, back from the store"));

    // A watched gem video: the video offer drops out and "RATE US" rises in its place, past the
    // restart below them.
    ScreenServices::Scripted().video = 1;
    TapButton(game, finish->buttons.video);
    for (int frame = 0; frame <= 90; frame += 2) {
        CheckLayout(finish->gameObject, Name("finish, frame " + std::to_string(frame) + " after the video"),
                    false);
        game.RunFrames(2);
    }
    ScreenServices::Scripted() = {};
    EXPECT_TRUE(Autoplay::Tappable(finish->buttons.rate));
}

// The label and the icon of every button under `root` stay on the button's face (a badge on its
// corner may stick out).
void CheckButtonFaces(const engine::GameObject* root, const std::string& what) {
    std::vector<Part> parts;
    Collect(root, 1, false, parts);
    for (const Part& b : parts) {
        if (!b.button) continue;
        std::vector<Part> inner;
        for (const engine::Transform* t : b.go->transform.children)
            if (t->gameObject->name == "label" || t->gameObject->name == "icon")
                Collect(t->gameObject, 1, false, inner);
        for (const Part& i : inner) {
            if (i.button) continue;
            EXPECT_TRUE(Inside(i.r, b.r)) << what << ": " << Show(i) << " spills off " << Show(b);
        }
    }
}

TEST_P(Layout, SettingsScreenAndItsAccessibilityPage) {
    Boot();
    ASSERT_TRUE(game.RunUntilState(State::MENU, 15));
    game.RunSeconds(1);
    TapButton(game, c->screens.menu->moreButton);
    ASSERT_TRUE(game.RunUntilState(State::MORE, 2));
    game.RunSeconds(1.5);
    auto* more = dynamic_cast<Screens::More*>(c->screens.more);
    ASSERT_NE(more, nullptr);
    CheckLayout(more->gameObject, Name("settings"));
    CheckButtonFaces(more->gameObject, Name("settings"));
    TapButton(game, more->buttons.options);
    game.RunSeconds(1.5);
    CheckLayout(more->options->gameObject, Name("accessibility and audio page"));
    CheckButtonFaces(more->options->gameObject, Name("accessibility and audio page"));
    TapButton(game, more->options->buttons.calibrate);
    game.RunSeconds(1);
    CheckLayout(c->popups.calibrate->gameObject, Name("calibration"));
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, Layout, ::testing::ValuesIn(kSizes), SizeName);

}  // namespace
