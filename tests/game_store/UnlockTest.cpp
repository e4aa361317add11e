// The unlock popups on the whole game: what each grants before it shows, what closing runs, the
// no-candidate case, the skin texts, and the level completion that consults the skin popup.
#include <gtest/gtest.h>

#include <string>

#include "application/Controller.h"
#include "application/Counter.h"
#include "application/Environment.h"
#include "economy/ControllerStore.h"
#include "economy/UnlockIndex.h"
#include "economy/UnlockRandom.h"
#include "economy/UnlockSkin.h"
#include "engine/Components.h"
#include "framework/Button.h"
#include "framework/Storage.h"
#include "gameplay/Character.h"
#include "scene/GameHarness.h"
#include "screens/ScreenServices.h"

using T = Item::Type;
using S = Item::State;
using State = Controller::State;

namespace {

// The fixture's pointers are borrowed from the running game and stay null until Boot has run, so a
// test calls Boot, or boots by hand as the last one does, before it touches them.
class UnlockTest : public ::testing::Test {
protected:
    // The balance is written to storage before the scene is built, so the counter starts with it
    // rather than being changed later. The function returns void because the ASSERT macros need
    // that; a failed one leaves Boot alone, not the calling test.
    void Boot(int gems) {
        GameHarness::Options o;
        o.beforeBuild = [gems] { Storage::SetInt("values.currency", gems); };
        ASSERT_TRUE(game.Boot(o)) << game.Error();
        ASSERT_TRUE(game.RunUntilState(State::MENU, 15));
        c = game.GetController();
        store = c->controllers.store;
    }
    // The scripted services outlive a single test, so a video result set in one would still answer
    // in the next without this reset.
    void TearDown() override { ScreenServices::Scripted() = {}; }
    // Taps the popup's close button once it has come up, then lets the exit play out.
    void Close(Popups::UnlockPopup* popup) {
        game.RunSeconds(2);
        Button* close = popup->buttons.close;
        ASSERT_TRUE(close && close->IsCreated());
        // The tap aims at the middle of the button's world rectangle and goes through the game's
        // input, so Close also covers the path from touch to popup, which calling OnClose directly
        // would skip.
        const auto r = close->gameObject->GetComponent<engine::RectTransform>()->WorldRect();
        game.Tap(r.x + r.w / 2, r.y + r.h / 2);
        game.RunSeconds(0.5);
        EXPECT_FALSE(popup->IsCreated());
    }
    int Gems() const { return c->counter->values.currency; }

    GameHarness game;
    Controller* c = nullptr;
    ControllerStore* store = nullptr;
};

}  // namespace

TEST_F(UnlockTest, GemSongGoesToTheLowestLockedIndexAndClosingContinues) {
    Boot(1000);
    auto* random = c->popups.unlock.random;
    bool continued = false;
    // Song 1 costs 100 and song 2 costs 200: the lowest index wins, not the cheapest price.
    ASSERT_TRUE(random->Show(
        T::SONG, [&] { continued = true; }, true, true));
    Item* song = store->GetItemByIndex(T::SONG, 1);
    // No frame runs between Show and these checks, so state, balance and storage must all change
    // inside the call. With a price of 100, both the live and the stored balance read 900.
    EXPECT_EQ(song->state, S::SELECTED) << "granted before any animation";
    EXPECT_EQ(Gems(), 1000 - song->price);
    EXPECT_EQ(Storage::GetInt("values.currency"), 1000 - song->price);
    EXPECT_EQ(Storage::GetInt(song->Key("state")), 2);
    EXPECT_EQ(game.Events("unlock").size(), 1u);
    EXPECT_FALSE(continued);
    Close(random);
    EXPECT_TRUE(continued);
}

TEST_F(UnlockTest, VideoSongCountsOneVideoAndSelectsWhateverIsLeft) {
    Boot(0);
    auto* random = c->popups.unlock.random;
    // Make the lowest VIDEO song one that asks for three videos.
    Item* three = store->GetItemByIndex(T::SONG, 8);
    // Songs 3 and 6 stop being locked, which takes them out of the choice and leaves song 8 as the
    // next candidate.
    for (Item* it : {store->GetItemByIndex(T::SONG, 3), store->GetItemByIndex(T::SONG, 6)})
        it->ChangeState(c, S::NORMAL, false);
    ASSERT_EQ(three->video, 3);

    struct Case {
        int video;
        bool granted;
    };
    // The refused video comes first because it must leave the song locked at 3; the other order
    // would hand the second case a song already selected and counted down to 2.
    for (Case cs : {Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(cs.video);
        ScreenServices::Scripted().video = cs.video;
        bool done = false, failed = false;
        random->ShowVideo(
            T::SONG, [&] { done = true; }, [&] { failed = true; });
        EXPECT_EQ(failed, !cs.granted);
        EXPECT_EQ(three->state, cs.granted ? S::SELECTED : S::LOCKED);
        EXPECT_EQ(three->video, cs.granted ? 2 : 3);
        // A refusal writes nothing, so the key still reads 0 although the item itself holds 3. A
        // grant stores the 2 that remain.
        EXPECT_EQ(Storage::GetInt(three->Key("video")), cs.granted ? 2 : 0);
        EXPECT_EQ(random->IsCreated(), cs.granted);
        if (cs.granted) Close(random);
        EXPECT_EQ(done, cs.granted);
    }
}

TEST_F(UnlockTest, NoCandidateGrantsNothingAndShowsNothing) {
    Boot(5000);
    auto* random = c->popups.unlock.random;
    // Every plate for gems already owned.
    store->Walk([&](Item& it) {
        if (it.type == T::PLATE && it.state == S::LOCKED) it.ChangeState(c, S::NORMAL, true);
        return false;
    });
    bool continued = false;
    EXPECT_FALSE(random->Show(
        T::PLATE, [&] { continued = true; }, false, false));
    // The callback runs even though Show returned false, since with no popup there is no close to
    // trigger it and the caller's flow would stall.
    EXPECT_TRUE(continued);
    EXPECT_FALSE(random->IsCreated());
    EXPECT_EQ(Gems(), 5000);

    // An index the catalogue lacks: nothing selected, the caller carries on.
    continued = false;
    c->popups.unlock.index->Show(9999, T::BALL, [&] { continued = true; });
    EXPECT_TRUE(continued);
    EXPECT_FALSE(c->popups.unlock.index->IsCreated());
}

TEST_F(UnlockTest, AnUnlockShownWhileTheLastOneLeavesComesUpAndContinues) {
    Boot(0);
    auto* popup = c->popups.unlock.index;
    // Counters instead of flags, so that a callback run twice fails the test as surely as one that
    // never runs.
    int first = 0, second = 0;
    popup->Show(2009, T::BALL, [&] { ++first; });
    game.RunSeconds(2);
    // OnClose is called directly because Close would play the whole exit out, and this test has to
    // interrupt it.
    popup->OnClose();
    game.RunSeconds(0.1);  // mid-exit
    popup->Show(2010, T::BALL, [&] { ++second; });
    EXPECT_EQ(first, 1) << "the first caller carries on";
    // A second is longer than the half second Close allows for an exit, so an ending left over
    // from the first popup would have removed the second by now.
    game.RunSeconds(1);
    ASSERT_TRUE(popup->IsCreated()) << "the second unlock left with the first";
    EXPECT_EQ(popup->index, 2010);
    Close(popup);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 1);
}

TEST_F(UnlockTest, SkinTextsForEachUnlockType) {
    Boot(0);
    auto* skin = c->popups.unlock.skin;
    Counter* counter = c->counter;
    counter->values.stageCounter = 1;
    const std::string left = std::to_string(counter->StageMax - 1);
    const std::string plates = std::to_string(c->environment->GetCurrentSkin().plates);
    const std::string owned = std::to_string(counter->GetUnlockPlateCount());
    struct Case {
        Popups::UnlockSkin::UnlockType type;
        std::string title, desc;
    };
    using U = Popups::UnlockSkin::UnlockType;
    for (const Case& cs :
         {Case{U::UNLOCKED, "NEXT SKIN", left + " stages left to use this Skin"},
          Case{U::NEXTSKIN, "NEW SKIN", left + " stages left to unlock this Skin"},
          Case{U::NONE, "UNLOCK SKIN",
               owned + "/" + plates + " Skins " + c->environment->GetSkinName() + " Unlocked"}}) {
        // The texts are computed from the type and the counters alone, so the popup is never shown
        // here. With a StageMax of 3 and a counter of 1, the first two descriptions start with "2
        // stages left".
        skin->unlockType = cs.type;
        EXPECT_EQ(skin->TitleText(), cs.title);
        EXPECT_EQ(skin->DescText(), cs.desc);
    }
}

TEST_F(UnlockTest, LevelCompletionThatWrapsTheStageCounterWaitsForTheSkinPopup) {
    GameHarness::Options o;
    // One completed level short of the next plate texture (three levels per texture).
    o.beforeBuild = [] { Storage::SetInt("values.stage.counter", 2); };
    ASSERT_TRUE(game.Boot(o)) << game.Error();
    ASSERT_TRUE(game.RunUntilState(State::MENU, 15));
    c = game.GetController();
    ASSERT_EQ(c->counter->StageMax, 3);
    c->ChangeState(State::GAME);
    game.RunSeconds(0.3);
    c->ChangeState(State::COMPLETE);
    // Held where it is, as on the last plate: a ball that fell would end the run as a loss.
    auto* body = c->character->gameObject->GetComponent<engine::RigidBody>();
    ASSERT_TRUE(body);
    body->isKinematic = true;
    body->velocity = {0, 0, 0};
    ASSERT_TRUE(game.RunUntil([&] { return c->popups.unlock.skin->IsCreated(); }, 6));
    // The stored 2 plus this completion makes 3, which equals StageMax, so the counter wraps to 0
    // and the popup is due.
    EXPECT_EQ(c->counter->values.stageCounter, 0);
    EXPECT_EQ(c->popups.unlock.skin->unlockType, Popups::UnlockSkin::UnlockType::NONE);
    game.RunSeconds(3);
    EXPECT_EQ(game.State(), State::COMPLETE) << "the flow waits for the popup";
    Close(c->popups.unlock.skin);
    EXPECT_TRUE(game.RunUntilState(State::FINISH, 3));
}
