// The whole game's start-up: the first song is loaded behind the popup and the menu follows.
#include <gtest/gtest.h>

#include "engine/Audio.h"
#include "gameplay/ControllerSongs.h"
#include "scene/GameHarness.h"
#include "screens/Process.h"

TEST(SongsStartup, FirstSongIsLoadedAndTheLoadingPopupGoesBeforeTheMenu) {
    GameHarness game;
    ASSERT_TRUE(game.Boot()) << game.Error();
    ASSERT_TRUE(game.RunUntilState(Controller::State::MENU, 20));
    Controller* c = game.GetController();
    ASSERT_NE(c->controllers.songs, nullptr);
    auto* songs = c->controllers.songs;
    ASSERT_NE(songs->source, nullptr);
    EXPECT_NE(songs->source->clip, nullptr);
    EXPECT_EQ(songs->source->gameObject->tag, "music");
    // Compared with the level's own start rather than a fixed number, so the check holds whichever
    // song the catalogue puts first.
    EXPECT_FLOAT_EQ(songs->timeLast, songs->GetCurrentLevel().start);
    EXPECT_FALSE(songs->leves.empty());
    ASSERT_NE(c->popups.process, nullptr);
    // Reaching MENU isn't taken as proof that the popup is gone; it gets half a second of game
    // time first.
    game.RunSeconds(0.5);
    EXPECT_FALSE(c->popups.process->IsCreated());

    const auto events = game.Events("song");
    // The size is asserted before front and back are read, since both need a non-empty list.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front()["source"], "packaged");
    EXPECT_EQ(events.back()["ok"], true);
}
