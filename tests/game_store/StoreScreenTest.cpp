// The store on the whole game, driven through pointer taps: the purchase and selection rules,
// the refusal, videos, the lists' headers and snap, and a visit whose choices the next run uses.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "application/Controller.h"
#include "application/Counter.h"
#include "application/Environment.h"
#include "economy/ControllerStore.h"
#include "economy/UnlockIndex.h"
#include "economy/Unlocks.h"
#include "engine/Components.h"
#include "engine/Input.h"
#include "engine/ListView.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "framework/Button.h"
#include "framework/Storage.h"
#include "framework/Text.h"
#include "gameplay/ControllerSongs.h"
#include "scene/GameHarness.h"
#include "screens/DisplayStoreElement.h"
#include "screens/DisplayStoreRow.h"
#include "screens/Menu.h"
#include "screens/ScreenServices.h"
#include "screens/Store.h"

using T = Item::Type;
using S = Item::State;
using C = Item::Category;
using State = Controller::State;
using P = Unlocks::Purchase;

namespace {

// Each test boots its own game through Boot, which also fills the shortcuts c, catalogue and
// store. They are null until then, so Boot has to be the first call in a test. The helpers that
// use ASSERT return void because those macros leave the function with a plain return.
class StoreScreenTest : public ::testing::Test {
protected:
    void Boot(int gems, bool online = false) {
        GameHarness::Options o;
        o.online = online;
        // The gems are stored before the game is built, so the game starts with them as a
        // returning player would, instead of having the counter changed afterwards.
        o.beforeBuild = [gems] { Storage::SetInt("values.currency", gems); };
        ASSERT_TRUE(game.Boot(o)) << game.Error();
        ASSERT_TRUE(game.RunUntilState(State::MENU, 15));
        game.RunSeconds(1);
        c = game.GetController();
        catalogue = c->controllers.store;
        store = dynamic_cast<Screens::Store*>(c->screens.store);
        ASSERT_TRUE(store);
    }
    // The scripted answers are reached through a static function and would outlive the fixture.
    // Resetting them keeps one test's video or network result out of the next test.
    void TearDown() override { ScreenServices::Scripted() = {}; }

    // Works in canvas units, as WorldRect and game.Tap do; the double-tap test has to convert to
    // pixels because it feeds the input directly.
    void TapCentre(engine::GameObject* go) {
        const auto r = go->GetComponent<engine::RectTransform>()->WorldRect();
        game.Tap(r.x + r.w / 2, r.y + r.h / 2);
    }
    void OpenFromMenu() {
        TapCentre(c->screens.menu->storeButton->gameObject);
        ASSERT_TRUE(game.RunUntil([&] { return store->AcceptsTaps(); }, 3));
    }
    // Scrolls the open tab to the item's row and taps its tile.
    void TapItem(Item* item) {
        engine::ListView* list = store->tabs[store->tabIndex].listview;
        const auto& rows = store->dataItem[store->tabIndex].items;
        // Looks for the row that holds the item, because the list snaps to rows and not to single
        // tiles. An item that isn't in the open tab moves nothing, and the tile lookup below then
        // reports it by name.
        for (size_t r = 0; r < rows.size(); ++r)
            for (Item* it : rows[r].items)
                if (it == item) list->SetSnapTarget(static_cast<int>(r), false);
        // The scroll needs frames to take effect before a tile for the new rows can be looked up
        // and its position read.
        game.RunFrames(2);
        DisplayStoreElement* tile = store->FindTile(item);
        ASSERT_TRUE(tile) << item->name;
        TapCentre(tile->gameObject);
    }
    void CloseUnlockPopup() {
        auto* popup = c->popups.unlock.index;
        // The close button can't be tapped as soon as the popup exists, so the helper first waits
        // for it to be ready, then taps, then waits for the popup to be gone. Skipping the last
        // wait would let the popup catch the test's next tap.
        ASSERT_TRUE(game.RunUntil([&] { return Autoplay_Tappable(popup->buttons.close); }, 3));
        TapCentre(popup->buttons.close->gameObject);
        ASSERT_TRUE(game.RunUntil([&] { return !popup->IsCreated(); }, 2));
        game.RunFrames(2);
    }
    // A button counts as tappable only when it is created, interactable and almost fully faded in.
    // A button without a CanvasGroup gives false, so a wait on it runs into its time limit instead
    // of crashing.
    static bool Autoplay_Tappable(Button* b) {
        auto* g = b->gameObject->GetComponent<engine::CanvasGroup>();
        return b->IsCreated() && b->interactable && g && g->alpha > 0.95f;
    }
    int Gems() const { return c->counter->values.currency; }

    GameHarness game;
    Controller* c = nullptr;
    ControllerStore* catalogue = nullptr;
    Screens::Store* store = nullptr;
};

}  // namespace

TEST_F(StoreScreenTest, PurchaseRules) {
    Boot(0);
    // The rows share one catalogue and run in order, so a purchase stays in force for the rows
    // after it. No item appears twice, which leaves each verdict independent of the earlier ones.
    struct Case {
        const char* what;
        T type;
        int32_t index;
        int gems;
        P verdict;
        int gemsAfter;
    };
    // Ball 2009 costs 100; 2019 is a flag for 250; 2025 asks for a video; 2030 for two missions
    // and nothing more; 2005 is a social page.
    const Case cases[] = {
        {"exact price leaves nothing", T::BALL, 2009, 100, P::BOUGHT, 0},
        {"one gem short changes nothing", T::BALL, 2010, 149, P::TOO_FEW_GEMS, 149},
        {"flags are paid in gems", T::BALL, 2019, 300, P::BOUGHT, 50},
        {"video items are not for gems", T::BALL, 2025, 5000, P::NOT_FOR_SALE, 5000},
        {"missions first", T::BALL, 2030, 5000, P::MISSIONS, 5000},
        {"social items are visited", T::BALL, 2005, 5000, P::NOT_FOR_SALE, 5000},
        {"songs too", T::SONG, 1, 100, P::BOUGHT, 0},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        Item* item = catalogue->GetItemByIndex(cs.type, cs.index);
        ASSERT_TRUE(item);
        // Taken before the purchase call, because a refusal must leave the item in exactly this
        // state, whatever it was.
        const S before = item->state;
        // Sets the gems straight on the counter, so each row starts from its own amount and not
        // from what the last purchase left.
        c->counter->values.currency = cs.gems;
        EXPECT_EQ(Unlocks::BuyWithGems(c, *item), cs.verdict);
        EXPECT_EQ(Gems(), cs.gemsAfter);
        // Buying also selects: a bought item goes straight to SELECTED without passing through a
        // separate choice.
        EXPECT_EQ(item->state, cs.verdict == P::BOUGHT ? S::SELECTED : before);
        if (cs.verdict == P::BOUGHT) {
            EXPECT_EQ(Storage::GetInt("values.currency"), cs.gemsAfter);
            // SELECTED is stored as 2. Gems and state are both read back from storage, so a
            // purchase that changed only the objects in memory would fail here.
            EXPECT_EQ(Storage::GetInt(item->Key("state")), 2);
        }
    }
    // A second purchase of what is owned does nothing.
    c->counter->values.currency = 1000;
    // Ball 2009 was bought by the first row. With 1000 gems its price of 100 is covered, so the
    // refusal can only come from its being owned already.
    EXPECT_EQ(Unlocks::BuyWithGems(c, *catalogue->GetItemByIndex(T::BALL, 2009)), P::NOT_FOR_SALE);
    EXPECT_EQ(Gems(), 1000);
}

TEST_F(StoreScreenTest, FirstOpeningShowsTheBallsWithTheirHeadersAndStopsTheBadge) {
    Boot(0);
    // The key must be unset on a fresh profile, or the same check after opening would prove
    // nothing about the visit.
    EXPECT_FALSE(Storage::GetBool(std::string(Screens::Menu::kUpdateStoreKey)));
    OpenFromMenu();
    EXPECT_EQ(game.State(), State::STORE);
    EXPECT_EQ(store->tabIndex, 0);
    EXPECT_TRUE(Storage::GetBool(std::string(Screens::Menu::kUpdateStoreKey)));

    // Social balls first without a header, then one header per further category, in order.
    std::vector<std::string> headers;
    // Separator rows carry the headers, and the rows are walked from top to bottom, so the
    // comparison below checks the order as well as the texts.
    for (const auto& row : store->dataItem[0].items)
        if (row.type == Screens::Store::RowItemType::SEPARATOR)
            headers.push_back(DisplayStoreSeparator::HeaderText(row.catagory, T::BALL));
    EXPECT_EQ(headers, (std::vector<std::string>{"CURRENCY  BALLS", "FLAG  BALLS", "VIDEO  BALLS",
                                                 "CHALLENGE  BALLS"}));
    // An item row at the very top is what shows that the social balls have no header of their own.
    EXPECT_EQ(store->dataItem[0].items.front().type, Screens::Store::RowItemType::NONE);
    EXPECT_EQ(store->dataItem[1].items.size(), 2u) << "six plates in rows of four, no header";
    size_t songRows = 0;
    // Adds a bool, so each item row counts as 1 and each separator as 0.
    for (const auto& row : store->dataItem[2].items)
        songRows += row.type == Screens::Store::RowItemType::NONE;
    EXPECT_EQ(songRows, catalogue->structure.songs.currency.size()) << "a row per song";

    // A shown header counts the owned and all items of its category.
    engine::ListView* list = store->tabs[0].listview;
    // Row 2 is near enough to the flag section to bring its header into view; only rows that are
    // shown have a live object to read the count text from.
    list->SetSnapTarget(2, false);
    game.RunFrames(2);
    // Without this flag the test would pass even if the loop met no flag header and so checked no
    // text.
    bool seen = false;
    for (int i = 0; i < list->ShownCount(); ++i)
        if (auto* sep = list->ShownRow(i)->GetComponent<DisplayStoreSeparator>();
            sep && sep->category == C::FLAG) {
            seen = true;
            // None of the six flags is owned on a fresh profile, hence 0 of 6.
            EXPECT_EQ(sep->texts.count->gameObject->GetComponent<engine::UIText>()->text, "0/6");
        }
    EXPECT_TRUE(seen);

    // The closed store goes back to the menu and remembers its tab.
    TapCentre(store->tabs[1].button->gameObject);
    EXPECT_EQ(store->tabIndex, 1);
    game.RunSeconds(1);
    TapCentre(store->buttons.close->gameObject);
    ASSERT_TRUE(game.RunUntilState(State::MENU, 3));
    EXPECT_EQ(Storage::GetInt(std::string(Screens::Menu::kTabIndexKey)), 1);
}

TEST_F(StoreScreenTest, TooFewGemsIsRefusedAndADoubleTapBuysOnce) {
    // 120 gems lie between the two prices: 150 must be refused, and 100 must succeed and leave 20.
    Boot(120);
    OpenFromMenu();
    Item* cheap = catalogue->GetItemByIndex(T::BALL, 2009);   // 100
    Item* dearer = catalogue->GetItemByIndex(T::BALL, 2010);  // 150
    TapItem(dearer);
    EXPECT_EQ(dearer->state, S::LOCKED);
    EXPECT_EQ(Gems(), 120);
    ASSERT_FALSE(game.Events("store").empty());
    EXPECT_EQ(game.Events("store").back()["action"], "refuse");

    // Two taps in one frame on an affordable tile: one purchase.
    const auto& rows = store->dataItem[0].items;
    // Scrolls by hand instead of through TapItem, which would tap at once; here the two taps have
    // to be injected together.
    for (size_t r = 0; r < rows.size(); ++r)
        for (Item* it : rows[r].items)
            if (it == cheap) store->tabs[0].listview->SetSnapTarget(static_cast<int>(r), false);
    game.RunFrames(2);
    const auto rect = store->FindTile(cheap)->gameObject->GetComponent<engine::RectTransform>()->WorldRect();
    // Input takes pixels, while WorldRect answers in canvas units.
    const engine::Vec2 at = GameHarness::CanvasToPixels(rect.x + rect.w / 2, rect.y + rect.h / 2);
    // Both taps are queued before a single frame runs, so the second arrives before the popup can
    // cover the tile.
    for (int i = 0; i < 2; ++i) {
        engine::Input::InjectPointerDown(at);
        engine::Input::InjectPointerUp(at);
    }
    game.RunFrames(1);
    EXPECT_EQ(cheap->state, S::SELECTED);
    EXPECT_EQ(Gems(), 20);
    game.Tap(540, 960);  // the popup is up: the tap lands on it, not on another tile
    EXPECT_EQ(Gems(), 20);
    CloseUnlockPopup();
    EXPECT_EQ(cheap->state, S::SELECTED);
    EXPECT_EQ(Storage::GetInt(cheap->Key("state")), 2);
}

TEST_F(StoreScreenTest, TheLastVideoUnlocksThroughThePopup) {
    Boot(0);
    OpenFromMenu();
    // Makes the scripted video succeed, so that one tap takes the item's counter from 1 to 0 and
    // opens the unlock popup.
    ScreenServices::Scripted().video = 1;
    Item* earth = catalogue->GetItemByIndex(T::BALL, 2025);  // one video
    ASSERT_EQ(earth->video, 1);
    TapItem(earth);
    game.RunFrames(2);
    EXPECT_EQ(earth->video, 0);
    ASSERT_TRUE(c->popups.unlock.index->IsCreated());
    EXPECT_EQ(c->popups.unlock.index->index, 2025);
    CloseUnlockPopup();
    // Checked after the popup has closed, since the visit is complete only then.
    EXPECT_EQ(earth->state, S::SELECTED);

    // A failed video changes nothing.
    ScreenServices::Scripted().video = 0;
    Item* mars = catalogue->GetItemByIndex(T::BALL, 2026);
    TapItem(mars);
    game.RunFrames(2);
    // Mars needs two videos. A failed one must not count, so the counter stays at 2 and not at 1.
    EXPECT_EQ(mars->video, 2);
    EXPECT_EQ(mars->state, S::LOCKED);
}

TEST_F(StoreScreenTest, TheRandomBallsRowIsTheOneSnappedTo) {
    Boot(0);
    // Selects the random entry itself. UpdateIndexes then has to turn it into a real ball, which
    // is why the index in use must differ from 2001.
    catalogue->GetItemByIndex(T::BALL, 2001)->ChangeState(c, S::SELECTED, false);
    c->environment->UpdateIndexes();
    const int32_t used = c->environment->index.ball;
    ASSERT_NE(used, 2001);
    OpenFromMenu();
    // The result is a row of tab 0 and not an item index, so it can be used directly on the tab's
    // rows.
    const int32_t row = store->GetSelectIndex(0);
    bool found = false;
    // A row holds several tiles, so one match among them is enough. The ball is read again from
    // the environment after the store has opened, and not taken from the value seen before.
    for (const Item* it : store->dataItem[0].items[row].items)
        found |= it->index == c->environment->index.ball;
    EXPECT_TRUE(found) << "row " << row << " holds ball " << c->environment->index.ball;
}

TEST_F(StoreScreenTest, AVisitBuysABallAndASongAndTheNextRunPlaysThem) {
    Boot(5000, true);
    OpenFromMenu();
    Item* ball = catalogue->GetItemByIndex(T::BALL, 2012);
    TapItem(ball);
    CloseUnlockPopup();
    EXPECT_EQ(ball->state, S::SELECTED);
    // Uses the price from the catalogue, so a change of price there doesn't break this test.
    EXPECT_EQ(Gems(), 5000 - ball->price);

    TapCentre(store->tabs[2].button->gameObject);
    game.RunSeconds(0.5);
    // Song indexes are positions counted from 0, so the third song has index 2, the same number
    // the environment shows later.
    Item* song = catalogue->GetItemByIndex(T::SONG, 3 - 1);  // "Paper Lanterns", for gems
    TapItem(song);
    CloseUnlockPopup();
    EXPECT_EQ(song->state, S::SELECTED);

    // Drops the events from start-up, so that the song events read below belong to closing the
    // store.
    game.ClearEvents();
    TapCentre(store->buttons.close->gameObject);
    ASSERT_TRUE(game.RunUntilState(State::MENU, 10)) << "back once the song has loaded";
    const auto songs = game.Events("song");
    ASSERT_FALSE(songs.empty());
    EXPECT_EQ(songs.back()["title"], "Paper Lanterns");
    EXPECT_EQ(songs.back()["ok"], true);

    // The next run: that song, that ball, and the stored keys say so.
    game.RunSeconds(1);
    // A tap on the menu outside its buttons starts the run; the second before it lets the menu
    // settle.
    game.Tap(540, 1150);
    ASSERT_TRUE(game.RunUntilState(State::GAME, 3));
    EXPECT_EQ(c->environment->index.ball, 2012);
    EXPECT_EQ(c->environment->index.song, 2);
    EXPECT_EQ(c->controllers.songs->GetCurrentLevel().title, "Paper Lanterns");
    // Compares storage with the live values, so the choices would also survive a restart.
    EXPECT_EQ(Storage::GetInt(ball->Key("state")), 2);
    EXPECT_EQ(Storage::GetInt(song->Key("state")), 2);
    EXPECT_EQ(Storage::GetInt("values.currency"), Gems());
}

TEST_F(StoreScreenTest, ASongThatCannotBeFetchedOfflineKeepsTheSongInUse) {
    Boot(5000);
    // Song 3 is downloaded, not packaged, and not in the cache of a fresh profile.
    ASSERT_FALSE(c->controllers.songs->IsAvailableOffline(3));
    OpenFromMenu();
    TapCentre(store->tabs[2].button->gameObject);
    game.RunSeconds(0.5);
    // The video is answered while the network still counts as present; the connection is taken
    // away only after the song has been unlocked and selected.
    ScreenServices::Scripted().video = 1;
    Item* song = catalogue->GetItemByIndex(T::SONG, 3);  // one video
    TapItem(song);
    game.RunFrames(2);
    CloseUnlockPopup();
    ASSERT_EQ(song->state, S::SELECTED);
    ScreenServices::Scripted().online = 0;
    game.ClearEvents();
    TapCentre(store->buttons.close->gameObject);
    ASSERT_TRUE(game.RunUntilState(State::MENU, 5));
    // Index 0 is the first song. Although song 3 was SELECTED a moment ago, closing the store
    // offline has to give the selection back to the song that is playing.
    EXPECT_EQ(c->environment->index.song, 0) << "the song in use stays";
    EXPECT_EQ(catalogue->GetItemByIndex(T::SONG, 0)->state, S::SELECTED);
    EXPECT_TRUE(game.Events("song").empty()) << "nothing was loaded";
    EXPECT_TRUE(engine::Log::Contains("no network"));
}
