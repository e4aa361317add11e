// The screens and popups around the run at the window sizes players use: the store's tabs, the
// wheel, the daily reward board, rate-us, the capture card, the leaderboard, the unlock popups,
// the present and the waiting overlay; and the banner of a completed level over the run. Each
// lies inside the screen with no part over another.
#include <gtest/gtest.h>

#include "application/Counter.h"
#include "economy/UnlockIndex.h"
#include "economy/UnlockRandom.h"
#include "economy/UnlockSkin.h"
#include "engine/Scores.h"
#include "framework/Text.h"
#include "platform/Settings.h"
#include "scene/Autoplay.h"
#include "screens/Capture.h"
#include "screens/CurrencyPresent.h"
#include "screens/DisplaySong.h"
#include "screens/Game.h"
#include "screens/Leaderboard.h"
#include "screens/Process.h"
#include "screens/Promotion.h"
#include "screens/RateUs.h"
#include "screens/Store.h"
#include "screens/Wheel.h"
#include "tests/game_layout/LayoutCheck.h"

using namespace layout;

namespace {

class MetaLayout : public Layout {
protected:
    void BootAtMenu() {
        Boot(321, [] { Storage::SetInt("values.currency", 5000); });
        ASSERT_TRUE(game.RunUntilState(State::MENU, 15));
        game.RunSeconds(1);
    }
    // Waits until the button can be pressed, then presses it.
    void Press(Button* button, double wait = 5) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(game.RunUntil([button] { return Autoplay::Tappable(button); }, wait))
            << button->gameObject->name << " never became tappable";
        TapButton(game, button);
    }
    // Enters a state, looks once its entrance is over (its close button usable), leaves with it.
    void LookAtState(State state, engine::GameObject* root, Button* close, const std::string& what,
                     State back = State::MENU) {
        c->ChangeState(state);
        ASSERT_TRUE(game.RunUntilState(state, 2)) << what;
        ASSERT_TRUE(game.RunUntil([close] { return Autoplay::Tappable(close); }, 5)) << what;
        game.RunSeconds(1);
        CheckLayout(root, Name(what));
        Press(close);
        ASSERT_TRUE(game.RunUntilState(back, 5)) << what;
        game.RunSeconds(0.5);
    }
    // Looks at a popup once its entrance is over (its close button usable), then closes it.
    void LookAtPopup(Popups::Popup* popup, Button* close, const std::string& what) {
        ASSERT_TRUE(game.RunUntil([popup] { return popup->IsCreated(); }, 2)) << what;
        ASSERT_TRUE(game.RunUntil([close] { return Autoplay::Tappable(close); }, 5)) << what;
        game.RunSeconds(0.7);
        CheckLayout(popup->gameObject, Name(what));
        Press(close);
        ASSERT_TRUE(game.RunUntil([popup] { return !popup->IsCreated(); }, 3)) << what;
        game.RunSeconds(0.3);
    }
};

TEST_P(MetaLayout, StoreTabsWheelDailyRewardCaptureRateUsAndLeaderboard) {
    BootAtMenu();
    auto* store = dynamic_cast<Screens::Store*>(c->screens.store);
    ASSERT_NE(store, nullptr);
    c->ChangeState(State::STORE);
    ASSERT_TRUE(game.RunUntil([store] { return store->AcceptsTaps(); }, 3));
    // It opens on the balls tab.
    for (int32_t tab : {0, 1, 2}) {
        if (tab > 0) Press(store->tabs[tab].button);
        game.RunSeconds(1);
        CheckLayout(store->gameObject, Name(std::string("store, tab ") + Screens::Store::TabName(tab)));
    }
    Press(store->buttons.close);
    ASSERT_TRUE(game.RunUntilState(State::MENU, 5));
    game.RunSeconds(0.5);

    auto* wheel = dynamic_cast<Screens::Wheel*>(c->screens.wheel);
    ASSERT_NE(wheel, nullptr);
    LookAtState(State::WHEEL, wheel->gameObject, wheel->close, "wheel");

    // A day later the board offers the next day; claiming it shows the gems, then the way out.
    auto* board = dynamic_cast<Screens::Promotion*>(c->screens.promotion);
    ASSERT_NE(board, nullptr);
    game.AdvanceWallClock(25 * 3600);
    c->ChangeState(State::PROMOTION);
    ASSERT_TRUE(game.RunUntilState(State::PROMOTION, 2));
    game.RunSeconds(2);
    CheckLayout(board->gameObject, Name("daily reward"));
    DisplayPromotionElement* offered = nullptr;
    for (DisplayPromotionElement* day : board->elements)
        if (day && day->state == DisplayPromotionElement::State::CURRENT) offered = day;
    ASSERT_NE(offered, nullptr) << "no day on offer";
    Press(offered);
    auto* gems = c->popups.currency.promotion;
    ASSERT_TRUE(game.RunUntil([gems] { return gems->IsCreated(); }, 1));
    game.RunSeconds(0.8);
    CheckLayout(gems->gameObject, Name("daily reward gems"));
    ASSERT_TRUE(game.RunUntil([board] { return Autoplay::Tappable(board->close); }, 6));
    game.RunSeconds(1);
    CheckLayout(board->gameObject, Name("daily reward, claimed"));
    Press(board->close);
    ASSERT_TRUE(game.RunUntilState(State::MENU, 5));
    game.RunSeconds(0.5);

    auto* rate = dynamic_cast<Popups::RateUs*>(c->popups.rate);
    ASSERT_NE(rate, nullptr);
    rate->Show(nullptr, nullptr);
    LookAtPopup(rate, rate->buttons.close, "rate-us");

    auto* scores = game.GetScene().FindObjectOfType<Popups::Leaderboard>();
    ASSERT_NE(scores, nullptr);
    const std::string id = Settings::GetServicesLeaderboardID(0);
    for (int64_t i = 0; i < Popups::Leaderboard::kRows; ++i)
        engine::Scores::Report(id, 99999 - i * 1111, 1767225600 - i * 86400);
    scores->Open(id);
    LookAtPopup(scores, scores->close, "leaderboard");

    // The capture card closes to the finish screen it is opened from.
    auto* capture = dynamic_cast<Screens::Capture*>(c->screens.capture);
    ASSERT_NE(capture, nullptr);
    LookAtState(State::CAPTURE, capture->gameObject, capture->buttons.close, "capture", State::FINISH);
}

TEST_P(MetaLayout, UnlockPresentAndWaitingPopups) {
    BootAtMenu();
    auto* index = c->popups.unlock.index;
    struct Unlock {
        const char* what;
        Item::Type type;
        int32_t item;
    };
    const Unlock unlocks[] = {{"unlock, ball", Item::Type::BALL, 2009},
                              {"unlock, plate", Item::Type::PLATE, 2004},
                              {"unlock, song", Item::Type::SONG, 1}};
    for (const Unlock& u : unlocks) {
        index->Show(u.item, u.type, nullptr);
        LookAtPopup(index, index->buttons.close, u.what);
    }

    auto* random = c->popups.unlock.random;
    ASSERT_TRUE(random->Show(Item::Type::SONG, nullptr, true, true));
    LookAtPopup(random, random->buttons.close, "random unlock, song");

    auto* skin = c->popups.unlock.skin;
    for (auto type : {Popups::UnlockSkin::UnlockType::UNLOCKED, Popups::UnlockSkin::UnlockType::NEXTSKIN}) {
        skin->Show(nullptr, type);
        LookAtPopup(skin, skin->buttons.close,
                    type == Popups::UnlockSkin::UnlockType::UNLOCKED ? "skin unlocked" : "next skin");
    }

    auto* present = dynamic_cast<Popups::CurrencyPresent*>(c->popups.currency.present);
    ASSERT_NE(present, nullptr);
    present->Show(Popups::CurrencyPresent::Type::FIRST);
    LookAtPopup(present, present->buttons.close, "present");
    // The bonus after the present's video has no buttons and goes by itself.
    present->Show(Popups::CurrencyPresent::Type::SECOND);
    game.RunSeconds(1);
    CheckLayout(present->gameObject, Name("present bonus"));
    ASSERT_TRUE(game.RunUntil([present] { return !present->IsCreated(); }, 4));

    // The overlay while a song downloads names the song with its percentage.
    auto* process = c->popups.process;
    process->Show(
        Popups::Process::Type::DOWNLOAD, [](bool, const std::string&) {}, 9, "file:///nowhere/song.ogg");
    ASSERT_TRUE(game.RunUntil([process] { return process->IsCreated(); }, 1));
    game.RunSeconds(0.4);
    CheckLayout(process->gameObject, Name("download"));
    ASSERT_NE(process->displaySong, nullptr);
    EXPECT_TRUE(process->displaySong->IsCreated());
    process->Hide();
    ASSERT_TRUE(game.RunUntil([process] { return !process->IsCreated(); }, 2));
}

// A level played to its end: the banner comes in over the run, clear of the score, the progress
// bar, the notices, the praise words and the ball, for as long as it stays.
TEST_P(MetaLayout, LevelCompleteBanner) {
    BootAtMenu();
    Autoplay::Options play;
    play.skill = 1;
    play.pauses = 0;
    play.seed = 3;
    Autoplay::Create(game.GetScene(), play);
    ASSERT_TRUE(game.RunUntilState(State::COMPLETE, 240)) << "the level was not completed";
    Screens::Game* screen = c->screens.game;
    ASSERT_TRUE(game.RunUntil([screen] { return screen->complete.banner->IsCreated(); }, 1));
    EXPECT_EQ(screen->complete.level->gameObject->GetComponent<engine::UIText>()->text,
              "LEVEL " + std::to_string(c->counter->values.level + 1));
    bool seen = false;
    for (int frame = 0; frame < 240 && screen->complete.banner->IsCreated(); frame += 4) {
        const std::string what = Name("level complete, frame " + std::to_string(frame));
        // Still popping in, it may reach past its box; at rest it lies inside the screen.
        CheckLayout(CanvasOf(screen->gameObject), what, frame > 30);
        std::vector<Part> banner, world;
        Collect(screen->complete.banner->gameObject, 1, false, banner);
        CollectWorld(game.GetScene(), *c, world);
        CheckApart(banner, world, what);
        seen = seen || frame > 30;
        game.RunFrames(4);
    }
    EXPECT_TRUE(seen) << "the banner left before it could be read";
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, MetaLayout, ::testing::ValuesIn(kSizes), SizeName);

}  // namespace
