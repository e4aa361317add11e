// The store catalogue: song items from the song catalogue, stored states, the queries and picks,
// one selected item per type, and the packaged catalogue's shape.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "application/Controller.h"
#include "application/Counter.h"
#include "economy/ControllerMissions.h"
#include "economy/ControllerStore.h"
#include "economy/Item.h"
#include "engine/App.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "framework/Storage.h"
#include "platform/RemoteConfig.h"
#include "platform/Settings.h"
#include "platform/TrackCounter.h"

namespace fs = std::filesystem;
using T = Item::Type;
using C = Item::Category;
using S = Item::State;

namespace {

// Balls: 2001 random, 2002 selected, 2011 owned; locked: a social one (2005), two for gems
// (2010, 2009), a flag (2008), two by video (2012 with 2 left, 2013 with none), two by missions
// (2014 after 2, 2015 after 3). Plates: the social array must never take part.
constexpr const char* kStore = R"({
  "balls": {
    "social": [
      {"state": 1, "action": 1, "type": 1, "name": "Random", "index": 2001},
      {"state": 2, "type": 1, "name": "Classic", "index": 2002},
      {"state": 3, "action": 2, "category": 1, "type": 1, "name": "Smiley", "index": 2005}
    ],
    "currency": [
      {"state": 3, "category": 2, "type": 1, "name": "Stripe", "index": 2010, "price": 100},
      {"state": 3, "category": 2, "type": 1, "name": "Dots", "index": 2009, "price": 300},
      {"state": 1, "category": 2, "type": 1, "name": "Owned", "index": 2011, "price": 50}
    ],
    "flag": [{"state": 3, "category": 3, "type": 1, "name": "France", "index": 2008, "price": 10}],
    "video": [
      {"state": 3, "category": 4, "type": 1, "name": "Earth", "index": 2012, "video": 2},
      {"state": 3, "category": 4, "type": 1, "name": "Mars", "index": 2013, "video": 0}
    ],
    "mission": [
      {"state": 3, "category": 5, "type": 1, "name": "Orange", "index": 2014, "missions": 2},
      {"state": 3, "category": 5, "type": 1, "name": "Lime", "index": 2015, "price": 500, "missions": 3}
    ]
  },
  "plates": {
    "social": [{"state": 3, "category": 2, "type": 2, "name": "Hidden", "index": 2099, "price": 1}],
    "currency": [
      {"state": 1, "action": 1, "type": 2, "name": "Random", "index": 2001},
      {"state": 2, "type": 2, "name": "Fruit", "index": 2002},
      {"state": 1, "type": 2, "name": "Color", "index": 2003},
      {"state": 3, "category": 2, "type": 2, "name": "Vegetable", "index": 2004, "price": 200}
    ]
  },
  "songs": {"currency": [{"state": 2, "type": 3, "name": "Stale", "index": 77}]}
})";

// Row 0 is a gem song (still free and selected), row 3 neither gems nor video.
constexpr const char* kSongs = R"({"data": [
  {"ID": 1, "Name": "One", "Path": "one.ogg", "BMP": 120, "Value": 200, "UnlockType": "CURRENCY"},
  {"ID": 2, "Name": "Two", "Path": "two.ogg", "BMP": 120, "Value": 150, "UnlockType": "CURRENCY"},
  {"ID": 3, "Name": "Three", "Path": "three.ogg", "BMP": 120, "Value": 3, "UnlockType": "VIDEO"},
  {"ID": 4, "Name": "Four", "Path": "four.ogg", "BMP": 120, "Value": 0, "UnlockType": "DEFAULT"}
]})";

// Creates the missing parent folders first, because an ofstream can't create them and would write
// nothing, without an error.
void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// Gives each test a fresh data folder, empty preferences and a fixed random seed. Make then builds
// the three controllers by hand and loads the catalogue. Files, remote values or stored states
// that a test wants to take part must therefore be in place before Make, or be followed by another
// LoadData.
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel test programs apart. Tests inside one process share the
        // folder, so it is wiped before and after each of them.
        root = fs::temp_directory_path() / ("store-test-" + std::to_string(::getpid()));
        fs::remove_all(root);
        Write(root / "data/Json/structure.store.json", kStore);
        Write(root / "data/Json/structure.songs.json", kSongs);
        engine::Resources::Init((root / "data").string(), (root / "profile").string());
        // A test elsewhere in the same program may have left the preferences open. They are closed
        // and opened anew, so no stored state leaks in.
        if (engine::Prefs::IsOpen()) engine::Prefs::Close();
        engine::Prefs::Open("");
        RemoteConfig::Reset();
        // A fixed seed makes the random picks the same on each run, so a failure can be repeated.
        engine::Random::InitState(11);
    }
    void TearDown() override {
        // The scene goes before the settings and the preferences, so its objects never outlast the
        // services set up for them.
        scene.reset();
        // A test may have pointed this at a local variable of its own, which is gone once the test
        // body ends.
        Settings::instance = nullptr;
        engine::Prefs::Close();
        fs::remove_all(root);
    }
    // A store with a counter holding `gems` and missions at mission `mission`.
    ControllerStore* Make(int32_t gems = 120, int32_t mission = 3, int32_t skipped = 0) {
        // Calling Make again replaces the scene, so item and controller pointers from an earlier
        // call must not be used afterwards.
        scene = std::make_unique<engine::Scene>();
        store = ControllerStore::Build(*scene, nullptr);
        counter = Counter::Build(*scene, nullptr);
        missions = ControllerMissions::Build(*scene, nullptr);
        controller.controllers.store = store;
        controller.controllers.mission = missions;
        controller.counter = counter;
        // The controller is a plain member and not a built object, so the links are set in both
        // directions by hand: from it to the three parts and from each part back to it.
        store->controller = missions->controller = counter->controller = &controller;
        counter->values.currency = gems;
        // Mission 3 is stored as index 2, meaning that two missions have been passed. Both keys
        // are written before OnStart so that the missions start from them.
        Storage::SetInt(ControllerMissions::kIndexKey, mission - 1);
        Storage::SetInt(ControllerMissions::kSkippedKey, skipped);
        missions->OnStart();
        store->LoadData();
        return store;
    }

    fs::path root;
    Controller controller;
    std::unique_ptr<engine::Scene> scene;
    // These point to objects built into the scene and own nothing; they are dead once the scene is
    // reset.
    ControllerStore* store = nullptr;
    Counter* counter = nullptr;
    ControllerMissions* missions = nullptr;
};

}  // namespace

TEST_F(StoreFixture, SongItemsComeFromTheSongCatalogue) {
    Make();
    const auto& songs = store->structure.songs.currency;
    ASSERT_EQ(songs.size(), 4u);  // the resource's own song entries are replaced
    // Index 77 is the stale song in the store resource. Finding nothing shows that the song list
    // was replaced and not merged.
    EXPECT_EQ(store->GetItemByIndex(T::SONG, 77), nullptr);

    const Item& first = songs[0];
    // The first row has a price of 200 in the catalogue and is SELECTED all the same, so a new
    // player always has one song to play.
    EXPECT_EQ(first.state, S::SELECTED);
    EXPECT_EQ(first.category, C::CURRENCY);
    EXPECT_EQ(first.name, "One");
    EXPECT_EQ(songs[1].state, S::LOCKED);
    EXPECT_EQ(songs[1].category, C::CURRENCY);
    // The one Value column means different things: for a CURRENCY row it becomes the price (150
    // here), for a VIDEO row the number of videos (3 below).
    EXPECT_EQ(songs[1].price, 150);
    EXPECT_EQ(songs[2].state, S::LOCKED);
    EXPECT_EQ(songs[2].category, C::VIDEO);
    EXPECT_EQ(songs[2].video, 3);
    // Neither gems nor video: no state at all, so neither owned nor locked.
    EXPECT_EQ(songs[3].state, S::NONE);
    EXPECT_EQ(songs[3].category, C::NONE);
    for (int32_t i = 0; i < 4; ++i) {
        // The index is the position in the list, 0 to 3, and not the catalogue's ID, which runs
        // from 1 to 4.
        EXPECT_EQ(songs[i].index, i);
        EXPECT_EQ(songs[i].type, T::SONG);
    }
    // Four songs, but one owned and two locked: the row without a state falls into neither count.
    EXPECT_EQ(store->GetItemsCount(T::SONG, true), 1);
    EXPECT_EQ(store->GetItemsCount(T::SONG, false), 2);
    // The counter holds the number of owned songs after loading, and only the first song is owned
    // here.
    EXPECT_EQ(TrackCounter::GetCounter(TrackCounter::CountType::song_buy), 1);
}

TEST_F(StoreFixture, RemoteSongCatalogueWinsAndFallsBackWhenUnusable) {
    Settings settings;
    // The remote catalogue is looked up under the key named in the settings, so both the settings
    // and the value have to be there before Make loads the store.
    settings.configSongKey = "songs_remote";
    Settings::instance = &settings;

    RemoteConfig::Parameters::Default(
        "songs_remote",
        std::string(
            R"([{"ID": 9, "Name": "Remote", "Path": "r.ogg", "BMP": 100, "Value": 5, "UnlockType": "VIDEO"},
            {"ID": 8, "Name": "Remote2", "Path": "r2.ogg", "BMP": 100, "Value": 5, "UnlockType": "VIDEO"}])"));
    Make();
    // The remote value is a bare array, while the packaged file wraps its rows in "data"; both
    // forms have to load. Two rows instead of four show that the remote one was used.
    ASSERT_EQ(store->structure.songs.currency.size(), 2u);
    EXPECT_EQ(store->structure.songs.currency[0].name, "Remote");
    EXPECT_EQ(store->structure.songs.currency[1].video, 5);

    RemoteConfig::Reset();
    // JSON cut off in the middle. The load must not fail or leave an empty list, but return to the
    // four packaged rows.
    RemoteConfig::Parameters::Default("songs_remote", std::string("[{\"Name\": "));
    store->LoadData();
    EXPECT_EQ(store->structure.songs.currency.size(), 4u);
}

TEST_F(StoreFixture, QueriesWalkTheTypeTable) {
    Make();  // 120 gems, mission 3 current (2 passed)
    struct Case {
        const char* what;
        // Wrapping each query in a function lets overloads with different arguments share one
        // table, and runs them only in the loop below.
        std::function<int32_t()> query;
        int32_t expected;
    };
    // With 120 gems and two missions passed, the unlockable balls are 2010 (100), 2009 (300) and
    // 2014, whose two missions are met; 2015 needs three. Of these, 2010 and 2014, which has no
    // price, are affordable. Over all types, plate 2004 (200) and song 1 (150) raise the
    // unlockable count to 5, but both cost more than 120, so the affordable count stays 2. Where a
    // pick finds no candidate, the expected answer is 0.
    const Case cases[] = {
        {"current ball", [&] { return store->GetCurrentIndex(T::BALL); }, 2002},
        {"current plate", [&] { return store->GetCurrentIndex(T::PLATE); }, 2002},
        {"current song", [&] { return store->GetCurrentIndex(T::SONG); }, 0},
        {"owned balls, random entry included", [&] { return store->GetItemsCount(T::BALL, true); }, 3},
        {"locked balls", [&] { return store->GetItemsCount(T::BALL, false); }, 8},
        {"owned plates", [&] { return store->GetItemsCount(T::PLATE, true); }, 3},
        {"locked plates, social array ignored", [&] { return store->GetItemsCount(T::PLATE, false); }, 1},
        {"gem balls", [&] { return store->GetItemsCount(T::BALL, C::CURRENCY); }, 3},
        {"owned gem balls", [&] { return store->GetItemsCount(T::BALL, C::CURRENCY, true); }, 1},
        {"locked gem balls", [&] { return store->GetItemsCount(T::BALL, C::CURRENCY, false); }, 2},
        {"gem plates, social array ignored", [&] { return store->GetItemsCount(T::PLATE, C::CURRENCY); }, 1},
        // Gems and mission items whose missions are met (2 <= 3 - 1); never the flag.
        {"unlockable balls", [&] { return store->GetCurrencyItemsCount(T::BALL, false); }, 3},
        {"affordable balls", [&] { return store->GetCurrencyItemsCount(T::BALL, true); }, 2},
        {"unlockable, any type", [&] { return store->GetCurrencyItemsCount(T::NONE, false); }, 5},
        {"affordable, any type", [&] { return store->GetCurrencyItemsCount(T::NONE, true); }, 2},
        {"video balls", [&] { return store->GetVideoItemsCount(T::BALL, false); }, 2},
        {"video balls with videos left", [&] { return store->GetVideoItemsCount(T::BALL, true); }, 1},
        {"video songs", [&] { return store->GetVideoItemsCount(T::SONG, true); }, 1},
        {"lowest owned ball, never the random one",
         [&] { return store->GetRandomIndex(T::BALL, true, true); }, 2002},
        {"lowest buyable ball, gems or flag", [&] { return store->GetRandomIndex(T::BALL, false, true); },
         2008},
        {"lowest buyable plate", [&] { return store->GetRandomIndex(T::PLATE, false, true); }, 2004},
        {"lowest buyable song", [&] { return store->GetRandomIndex(T::SONG, false, true); }, 1},
        {"lowest locked gem ball", [&] { return store->GetRandomIndex(T::BALL, C::CURRENCY, false, true); },
         2009},
        {"lowest locked mission ball",
         [&] { return store->GetRandomIndex(T::BALL, C::MISSION, false, true); }, 2014},
        {"social items are not bought",
         [&] { return store->GetRandomIndex(T::BALL, C::SOCIAL, false, true); }, 0},
        {"no locked video plate", [&] { return store->GetRandomIndex(T::PLATE, C::VIDEO, false, false); }, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.query(), c.expected) << c.what;

    EXPECT_EQ(store->GetItemByIndex(T::BALL, 2010)->name, "Stripe");
    EXPECT_EQ(store->GetItemByIndex(T::PLATE, 2004)->name, "Vegetable");
    // Plate 2099 exists only in the social array of the plates, which takes no part in lookups.
    EXPECT_EQ(store->GetItemByIndex(T::PLATE, 2099), nullptr);
    // Indexes are unique only within a type: 2004 is a plate, while 2002 is both a ball and a
    // plate. The type must therefore always go with the index.
    EXPECT_EQ(store->GetItemByIndex(T::BALL, 2004), nullptr);

    const auto types = store->GetTypes();
    ASSERT_EQ(types.size(), 3u);
    // The outer list follows the types in the order balls, plates, songs. Balls bring all five of
    // their arrays, plates and songs only the one for gems.
    EXPECT_EQ(types[0].size(), 5u);
    EXPECT_EQ(types[1].size(), 1u);
    // Compares addresses: the lists point into the store's own structure, so a change made through
    // them reaches the real items.
    EXPECT_EQ(types[1][0], &store->structure.plates.currency);
    EXPECT_EQ(types[2][0], &store->structure.songs.currency);
}

TEST_F(StoreFixture, CountsAreZeroBeforeLoading) {
    scene = std::make_unique<engine::Scene>();
    // Built but without LoadData, so none of the queries has items to work on. They have to answer
    // 0 instead of failing, because other parts may ask before loading is done.
    store = ControllerStore::Build(*scene, nullptr);
    EXPECT_EQ(store->GetItemsCount(T::BALL, true), 0);
    EXPECT_EQ(store->GetItemsCount(T::BALL, C::CURRENCY, false), 0);
    EXPECT_EQ(store->GetCurrentIndex(T::BALL), 0);
    EXPECT_EQ(store->GetRandomIndex(T::BALL), 0);
}

TEST_F(StoreFixture, SkippedMissionsCountForTheMissionGateButNotAsCompleted) {
    // Mission 4 current after 2 completed and 1 skipped: the item after 3 missions is counted
    // as unlockable, while only 2 missions were really completed.
    Make(/*gems=*/1000, /*mission=*/4, /*skipped=*/1);
    // Stored index 3 means three missions passed, with the skipped one included. That opens 2015,
    // which needs three, beside 2010, 2009 and 2014, so the count is 4 instead of 3.
    EXPECT_EQ(store->GetCurrencyItemsCount(T::BALL, false), 4);
    // The completed count leaves out the skipped mission and so stays below the three that ball
    // 2015 asks for.
    EXPECT_LT(missions->GetCompleteMissions(), store->GetItemByIndex(T::BALL, 2015)->missions);
}

TEST_F(StoreFixture, SelectingKeepsOneSelectedPerTypeAndSaves) {
    Make();
    Item* owned = store->GetItemByIndex(T::BALL, 2011);
    owned->ChangeState(&controller, S::SELECTED, false);

    EXPECT_EQ(store->GetCurrentIndex(T::BALL), 2011);
    // The former ball drops to NORMAL and not to LOCKED: it is still owned, just no longer in use.
    // Plates and songs keep their own selection.
    EXPECT_EQ(store->GetItemByIndex(T::BALL, 2002)->state, S::NORMAL);
    EXPECT_EQ(store->GetCurrentIndex(T::PLATE), 2002);
    EXPECT_EQ(store->GetCurrentIndex(T::SONG), 0);
    // The key is made of the type number (1 for balls), the item's index and the field. Saved
    // profiles depend on this form, so changing it would lose what players own.
    EXPECT_EQ(Storage::GetInt("store.element.1.2011.state"), 2);
    EXPECT_EQ(Storage::GetInt("store.element.1.2002.state"), 1);
    // With false as the last argument the change is flushed at once, and nothing is left waiting
    // to be written.
    EXPECT_EQ(engine::Prefs::DirtyCount(), 0u);

    // Unlocking a song for videos: the item itself and the former song are written unflushed.
    Item* song = store->GetItemByIndex(T::SONG, 2);
    song->video = 0;
    song->ChangeState(&controller, S::SELECTED, true);
    EXPECT_EQ(store->GetCurrentIndex(T::SONG), 2);
    EXPECT_EQ(store->GetItemByIndex(T::SONG, 0)->state, S::NORMAL);
    // With true the new values wait in memory, so the caller has to flush them later.
    EXPECT_GT(engine::Prefs::DirtyCount(), 0u);
}

TEST_F(StoreFixture, StoredStatesReplaceTheResourceOnlyWhenAboveZero) {
    // Stored state 0 keeps the resource's values; 1 to 3 bring their missions and videos along.
    Storage::SetInt("store.element.1.2010.state", 0);
    // Must be ignored: the stored state of this ball is 0, so its video count of 9 is not read
    // either and the resource's 0 stands.
    Storage::SetInt("store.element.1.2010.video", 9);
    Storage::SetInt("store.element.1.2012.state", 3);
    Storage::SetInt("store.element.1.2012.video", 1);
    Storage::SetInt("store.element.1.2012.missions", 4);
    // A stored state wins even when it takes something away: the resource gives this ball as
    // owned, and the stored 3 locks it.
    Storage::SetInt("store.element.1.2011.state", 3);
    Storage::SetInt("store.element.3.1.state", 1);
    Storage::SetInt("store.element.2.2099.state", 1);  // never read: social plates take no part
    Make();

    const Item* untouched = store->GetItemByIndex(T::BALL, 2010);
    EXPECT_EQ(untouched->state, S::LOCKED);
    EXPECT_EQ(untouched->video, 0);
    const Item* video = store->GetItemByIndex(T::BALL, 2012);
    EXPECT_EQ(video->video, 1);
    // The resource gives this ball no mission count at all; the 4 comes from storage alone,
    // together with the video count that went from 2 to 1.
    EXPECT_EQ(video->missions, 4);
    EXPECT_EQ(store->GetItemByIndex(T::BALL, 2011)->state, S::LOCKED);
    EXPECT_EQ(store->GetItemByIndex(T::SONG, 1)->state, S::NORMAL);
    EXPECT_EQ(store->structure.plates.social[0].state, S::LOCKED);
    // Song 0 is selected and song 1 was stored as owned, so two songs count as bought.
    EXPECT_EQ(TrackCounter::GetCounter(TrackCounter::CountType::song_buy), 2);

    // A round trip through a fresh catalogue: the written states come back, prices do not move.
    Item* bought = store->GetItemByIndex(T::BALL, 2009);
    bought->ChangeState(&controller, S::SELECTED);
    // Changed in memory only. LoadData reads the resource again and brings back 300, which shows
    // that a price is never taken from storage.
    bought->price = 1;
    store->LoadData();
    EXPECT_EQ(store->GetCurrentIndex(T::BALL), 2009);
    EXPECT_EQ(store->GetItemByIndex(T::BALL, 2009)->price, 300);
    // Ball 2002 is SELECTED in the resource. It must come back as NORMAL, or two balls would be
    // selected after a reload.
    EXPECT_EQ(store->GetItemByIndex(T::BALL, 2002)->state, S::NORMAL);
}

TEST_F(StoreFixture, RandomPicksOnlyAmongTheirCandidates) {
    Make();
    std::map<int32_t, int> owned, buyable;
    // The maps count how often each index is drawn, so their size is the number of different
    // picks. With at most three candidates, 300 draws are plenty to meet each of them, and the
    // fixed seed keeps the result the same.
    for (int i = 0; i < 300; ++i) {
        ++owned[store->GetRandomIndex(T::BALL, true, false)];
        ++buyable[store->GetRandomIndex(T::BALL, false, false)];
    }
    EXPECT_EQ(owned.size(), 2u);  // 2002 and 2011, never the random entry
    EXPECT_TRUE(owned.count(2002) && owned.count(2011));
    EXPECT_EQ(buyable.size(), 3u);  // 2008, 2009, 2010: locked gems or flag
    EXPECT_TRUE(buyable.count(2008) && buyable.count(2009) && buyable.count(2010));

    // With only the random ball owned there is nothing to draw.
    for (int32_t i : {2002, 2011}) store->GetItemByIndex(T::BALL, i)->state = S::LOCKED;
    EXPECT_EQ(store->GetRandomIndex(T::BALL), 0);
}

TEST_F(StoreFixture, CatalogueThatDoesNotMapNamesFileAndMember) {
    // Replaces the good file written by SetUp with one whose price is a text where a number is
    // expected.
    Write(root / "data/Json/structure.store.json",
          R"({"balls": {"currency": [{"state": 3, "price": "cheap"}]}})");
    scene = std::make_unique<engine::Scene>();
    try {
        // The mapping already happens in Build, so the error must appear here without a call to
        // LoadData.
        ControllerStore::Build(*scene, nullptr);
        FAIL() << "a catalogue with a mistyped member must not build";
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("structure.store"), std::string::npos) << message;
        // The message has to give the path down to the member, so that whoever edits the catalogue
        // can find the bad entry in a long file.
        EXPECT_NE(message.find("balls.currency.price"), std::string::npos) << message;
    }
}

TEST_F(StoreFixture, PackagedCatalogueMaps) {
    // Switches to the project's real data folder, while the profile stays in the temporary one and
    // the sources are not written to.
    engine::Resources::Init(std::string(TAPPORI_SOURCE_DIR) + "/data", (root / "profile").string());
    Make(0, 1);
    // Fresh install: the free first song in use, nothing else owned without an unlock.
    EXPECT_EQ(store->GetCurrentIndex(T::SONG), 0);
    EXPECT_GT(store->structure.songs.currency.size(), 1u);
    for (const Item& song : store->structure.songs.currency)
        if (song.category == C::CURRENCY || song.category == C::VIDEO) {
            // Songs that need neither gems nor videos are left out of this check because they load
            // without a state. Among the others only index 0 may be in use.
            EXPECT_EQ(song.state, song.index == 0 ? S::SELECTED : S::LOCKED) << song.name;
        }

    const auto check = [](const std::vector<ControllerStore::Items*>& arrays, T type, bool positional) {
        // A new set for each call, so an index may be used by a ball and by a plate, but not twice
        // within one type.
        std::set<int32_t> seen;
        bool random = false;
        for (size_t a = 0; a < arrays.size(); ++a)
            for (const Item& item : *arrays[a]) {
                EXPECT_EQ(item.type, type) << item.name;
                EXPECT_GT(item.index, 2000) << item.name;
                EXPECT_TRUE(seen.insert(item.index).second) << "index used twice: " << item.index;
                random |= item.index == 2001 && item.action == Item::Action::RANDOM;
                // The store screen labels ball sections by array position.
                if (positional && item.state == S::LOCKED) {
                    // The arrays count from 0 and the categories from 1, so a locked item in array
                    // 0 must have category 1 (social), and one in array 4 category 5 (mission).
                    // Owned items are skipped, since they may have no category.
                    EXPECT_EQ(static_cast<size_t>(item.category), a + 1) << item.name;
                }
            }
        // Each checked type needs an entry with index 2001 and the RANDOM action, because the
        // picks treat that entry apart from real items.
        EXPECT_TRUE(random) << "no random entry for type " << static_cast<int>(type);
    };
    check(store->structure.balls.GetCategories(), T::BALL, true);
    check(store->structure.plates.GetCategories(), T::PLATE, false);
    // Fixed names for two plates, so a renumbering of the packaged catalogue is noticed here.
    EXPECT_EQ(store->GetItemByIndex(T::PLATE, 2002)->name, "Fruit");
    EXPECT_EQ(store->GetItemByIndex(T::PLATE, 2003)->name, "Color");
}
