// The player's songs in the store's songs tab: their own header and rows, and the song editor's
// buttons tapped as a player would (tempo halved and doubled, first beat nudged, tempo tapped,
// the song put in use and loaded on closing, deleted with a second tap).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "application/Environment.h"
#include "engine/Clock.h"
#include "engine/Components.h"
#include "framework/Button.h"
#include "framework/Text.h"
#include "gameplay/ControllerSongs.h"
#include "gameplay/SongImporter.h"
#include "scene/GameHarness.h"
#include "screens/DisplayStoreElement.h"
#include "screens/DisplayUserSong.h"
#include "screens/Menu.h"
#include "screens/Store.h"
#include "screens/UiKit.h"
#include "tests/engine_io/TempDir.h"
#include "tests/gameplay_import/AudioFixtures.h"

using State = Controller::State;

namespace {

// Each test starts with the songs tab open and two imported songs: index 0 has a clear beat at 110
// BPM, index 1 is noise without one. The second is in use, being the last file named.
class StoreSongs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fixtures::Write(dir / "Walk.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                    fixtures::Clicks(110, 0.6, 20, 22050), 22050, 1, "Sunday Walk"));
        std::vector<float> quiet(22050 * 20);
        ASSERT_TRUE(fixtures::Write(dir / "rain.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                    fixtures::WithNoise(quiet, -20), 22050, 1, "Rain on the Window"));
        // Has to come before game.Boot, as the boot is what takes up these files.
        SongImporter::SetCommandLineFiles({dir / "Walk.wav", dir / "rain.wav"});
        GameHarness::Options o;
        o.profileDir = profile.path;
        o.keepProfile = true;
        // TAPPORI_SHOTS=DIR writes the tab as the player sees it (TAPPORI_SHOTS_LARGE: 1080x1920).
        o.render = std::getenv("TAPPORI_SHOTS") != nullptr;
        if (std::getenv("TAPPORI_SHOTS_LARGE")) o.width = 1080, o.height = 1920;
        ASSERT_TRUE(game.Boot(o)) << game.Error();
        ASSERT_TRUE(game.RunUntilState(State::MENU, 20));
        c = game.GetController();
        songs = c->controllers.songs;
        ASSERT_EQ(songs->user.songs.size(), 2u);
        // The state is checked only after 1.5 s of frames, which gives the change of screen time
        // to finish.
        c->screens.menu->OnStore(2);  // the menu's songs badge opens the songs tab
        game.RunSeconds(1.5);
        ASSERT_EQ(game.State(), State::STORE);
    }
    // The row of song `id` among the rows in view, with the list scrolled to its end (the
    // player's songs come after the catalogue's).
    DisplayUserSong* Row(int32_t id) {
        auto* store = dynamic_cast<Screens::Store*>(c->screens.store);
        engine::ListView* list = store->tabs[2].listview;
        // The list keeps row objects for what is in view, so it is scrolled first and then run for
        // a few frames to bring the wanted rows up. Callers fetch their row again after moving the
        // list or reopening the store instead of holding on to an old pointer.
        list->SetSnapTarget(list->Count() - 1, false);
        game.RunSeconds(0.3);
        for (int i = 0; i < list->ShownCount(); ++i)
            if (auto* r = list->ShownRow(i)->GetComponent<DisplayUserSong>(); r && r->songId == id) return r;
        // Null when the song isn't among the rows in view; rows of other kinds lack the component
        // and are skipped.
        return nullptr;
    }
    void TapButton(Button* b) {
        ASSERT_TRUE(b && b->IsCreated());
        // The tap goes through the game's input at the middle of the button's rectangle: with x =
        // 100 and w = 40 it lands at 120. A button that is covered or out of place therefore fails
        // the test, which calling its handler directly would not show.
        const auto r = b->gameObject->GetComponent<engine::RectTransform>()->WorldRect();
        game.Tap(r.x + r.w / 2, r.y + r.h / 2);
    }
    // Looks the song up anew on each call, so an index can mean another song after a deletion:
    // once the first is deleted, Song(0) is the second.
    const UserSong& Song(size_t i) { return songs->user.songs[i]; }

    // Members are destroyed in reverse order, so with the folders declared first the game shuts
    // down while its profile still exists.
    TempDir dir, profile;
    GameHarness game;
    Controller* c = nullptr;
    ControllerSongs* songs = nullptr;
};

}  // namespace

TEST_F(StoreSongs, EditorChangesTheSongAndKeepsIt) {
    // Copied out as values, because the ids stay good when the song list changes and indices or
    // references may not.
    const int32_t walk = Song(0).ID, rain = Song(1).ID;
    DisplayUserSong* row = Row(walk);
    ASSERT_NE(row, nullptr);
    if (const char* shots = std::getenv("TAPPORI_SHOTS"))
        game.Screenshot(std::string(shots) + "/store-songs.png");
    EXPECT_EQ(row->title->gameObject->GetComponent<engine::UIText>()->text, "Sunday Walk");
    EXPECT_EQ(row->info->gameObject->GetComponent<engine::UIText>()->text, "110.0 BPM, first beat 0.60 s");
    DisplayUserSong* rainRow = Row(rain);
    ASSERT_NE(rainRow, nullptr);
    EXPECT_EQ(rainRow->info->gameObject->GetComponent<engine::UIText>()->text.find(
                  "No clear beat: tap the tempo") != std::string::npos,
              true)
        << rainRow->info->gameObject->GetComponent<engine::UIText>()->text;

    row = Row(walk);
    const double start = Song(0).Starttime;
    TapButton(row->buttons.twice);
    EXPECT_NEAR(Song(0).BMP, 220, 0.01);
    // From 220 the first tap gives 110 and the second 55. The doubled value was allowed, so the
    // editor's range is wider than the octave that tapped tempos are folded into.
    TapButton(row->buttons.half);
    TapButton(row->buttons.half);
    EXPECT_NEAR(Song(0).BMP, 55, 0.01);
    TapButton(row->buttons.half);  // 27.5 BPM is no tempo: refused, unchanged
    EXPECT_NEAR(Song(0).BMP, 55, 0.01);
    TapButton(row->buttons.later);
    EXPECT_NEAR(Song(0).Starttime, start + 0.010, 1e-6);

    // Eight taps half a second apart: 120 BPM.
    const double t0 = engine::Clock::unscaledTime;
    for (int i = 0; i < DisplayUserSong::kTaps; ++i) {
        // Each tap waits for its own moment counted from t0, not from the tap before, so the
        // frames a tap takes don't add up to a slower tempo. The 1e-9 absorbs rounding in the
        // clock.
        game.RunUntil([&] { return engine::Clock::unscaledTime >= t0 + 0.5 * i - 1e-9; }, 2);
        TapButton(row->buttons.tap);
    }
    EXPECT_NEAR(Song(0).BMP, 120, 0.5);
    const int32_t index = songs->UserIndex(walk);
    // The tempo lives in two places, the user's catalogue and the list the game plays from, and an
    // edit has to reach both.
    EXPECT_NEAR(songs->leves[static_cast<size_t>(index)].bpm, Song(0).BMP, 1e-3);

    // Kept: the catalogue on disk says the same after a restart.
    UserSongs reread(profile / "data");
    ASSERT_TRUE(reread.Load());
    ASSERT_NE(reread.Find(walk), nullptr);
    EXPECT_NEAR(reread.Find(walk)->BMP, Song(0).BMP, 1e-9);
    // Also shows that tapping a tempo leaves the nudged first beat where it was.
    EXPECT_NEAR(reread.Find(walk)->Starttime, start + 0.010, 1e-6);
}

TEST_F(StoreSongs, PlayPutsTheSongInUseAndDeleteTakesTwoTaps) {
    const int32_t walk = Song(0).ID, rain = Song(1).ID;
    EXPECT_EQ(songs->userSelected, rain);  // the last file named on the command line
    DisplayUserSong* row = Row(walk);
    ASSERT_NE(row, nullptr);
    TapButton(row->buttons.use);
    EXPECT_EQ(songs->userSelected, walk);
    EXPECT_EQ(row->info->gameObject->GetComponent<engine::UIText>()->text.empty(), false);
    // Clears the load recorded during the boot, so that the event awaited below can only come from
    // closing the store.
    game.ClearEvents();
    auto* store = dynamic_cast<Screens::Store*>(c->screens.store);
    store->OnClose();
    // Both conditions are needed: before the load begins IsLoading() may be false already, and
    // once the event is there the loading may still be going on.
    ASSERT_TRUE(game.RunUntil([&] { return !game.Events("song").empty() && !songs->IsLoading(); }, 10));
    EXPECT_EQ(songs->GetCurrentLevel().id, walk);
    EXPECT_EQ(game.Events("song").back()["source"], "imported");
    game.RunSeconds(3);

    c->screens.menu->OnStore(2);
    game.RunSeconds(1.5);
    row = Row(walk);
    ASSERT_NE(row, nullptr);
    // Taken before the deletion, after which Song(0) is the other song and this path could no
    // longer be asked for.
    const std::string file = songs->user.SongsFolder() + "/" + Song(0).Path;
    TapButton(row->buttons.remove);
    EXPECT_EQ(songs->user.songs.size(), 2u);  // armed, not yet deleted
    EXPECT_EQ(UiKit::ButtonLabel(row->buttons.remove)->gameObject->GetComponent<engine::UIText>()->text,
              "SURE?");
    TapButton(row->buttons.remove);
    ASSERT_EQ(songs->user.songs.size(), 1u);
    EXPECT_EQ(Song(0).ID, rain);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(songs->userSelected, 0);  // the deleted song was in use: back to the store's song
    // Ids from kFirstId up belong to the player's songs, so a lower one means that a packaged song
    // is current again.
    EXPECT_LT(songs->GetCurrentLevel().id, UserSongs::kFirstId);
}

TEST_F(StoreSongs, TheStoresSongShowsUnselectedWhileAnImportedOnePlaysAndATapTakesItBack) {
    ASSERT_NE(songs->userSelected, 0);
    auto* store = dynamic_cast<Screens::Store*>(c->screens.store);
    Item* chosen = nullptr;
    size_t row = 0;
    // The selection is looked up in the store's data, not in its tiles, because the tile may be
    // out of view. The row found here is what the list is then scrolled to.
    for (size_t r = 0; r < store->dataItem[2].items.size(); ++r)
        for (Item* it : store->dataItem[2].items[r].items)
            if (it->type == Item::Type::SONG && it->state == Item::State::SELECTED) chosen = it, row = r;
    ASSERT_NE(chosen, nullptr) << "the store keeps its own selected song underneath";
    store->tabs[2].listview->SetSnapTarget(static_cast<int>(row), false);
    game.RunSeconds(0.5);
    DisplayStoreElement* tile = store->FindTile(chosen);
    ASSERT_NE(tile, nullptr);
    EXPECT_FALSE(tile->states.select->IsCreated()) << "one song in use, one song marked";

    TapButton(tile);
    game.RunSeconds(0.5);
    EXPECT_EQ(songs->userSelected, 0);
    EXPECT_EQ(game.State(), State::STORE) << "the tap chose the song; it did not close the store";
    // Asked for again, since the list may have rebuilt its tiles after the tap.
    tile = store->FindTile(chosen);
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tile->states.select->IsCreated());
}

TEST(TapTempo, MedianOfEvenTapsFoldedIntoThePlayableOctave) {
    // Odd taps come late and even ones early by the jitter. With 0.02 the gaps alternate between
    // 0.54 and 0.46 s, four long and three short, so a plain median of neighbouring gaps would
    // give 111 BPM and miss the tolerance below.
    auto taps = [](double gap, int n, double jitter = 0) {
        std::vector<double> t;
        for (int i = 0; i < n; ++i) t.push_back(i * gap + (i % 2 ? jitter : -jitter));
        return t;
    };
    EXPECT_NEAR(DisplayUserSong::TapTempo(taps(0.5, 8)), 120, 0.05);
    EXPECT_NEAR(DisplayUserSong::TapTempo(taps(0.5, 8, 0.02)), 120, 1.5);  // human timing
    EXPECT_NEAR(DisplayUserSong::TapTempo(taps(1.0, 8)), 120, 0.05);       // 60 taps a minute
    EXPECT_NEAR(DisplayUserSong::TapTempo(taps(0.3, 8)), 100, 0.05);       // 200 folded
    // Zero stands for no tempo: two taps are too few to judge.
    EXPECT_EQ(DisplayUserSong::TapTempo(taps(0.5, 2)), 0);
    // The gaps run from 0.1 to 1.0 s, so there is no steady beat to report, however many taps
    // there are.
    EXPECT_EQ(DisplayUserSong::TapTempo({0, 0.5, 1.5, 1.6, 2.4, 3.0, 3.1, 4.0}), 0);  // all over the place
}
