// The catalogue: packaged or remote rows, mapping to the runtime records, refused paths, the
// remote swap and the current song.
#include "SongsFixture.h"

namespace {

// The list's order is kept, so comparing the result with an expected vector checks the order of
// the songs as well as which ones are there.
std::vector<std::string> Titles(const ControllerSongs& songs) {
    std::vector<std::string> out;
    for (const auto& s : songs.leves) out.push_back(s.title);
    return out;
}

}  // namespace

TEST_F(SongsTest, CatalogueComesFromTheRemoteValueWhenItHoldsSongsElseFromThePackage) {
    struct Case {
        const char* remote;
        std::vector<std::string> titles;
        // True only where a remote value was set but could not be used. Having no remote value at
        // all is the normal state, so falling back to the package then logs nothing.
        bool fallbackLogged;
    };
    const std::vector<std::string> packaged = {"Packaged", "Second", "Third", "Fourth", "Fifth"};
    const std::vector<Case> cases = {
        {"", packaged, false},
        {R"([{"ID": 9, "Name": "Remote A", "Path": "a.ogg", "BMP": 100},
             {"ID": 8, "Name": "Remote B", "Path": "b.ogg", "BMP": 90}])",
         {"Remote A", "Remote B"},
         false},
        {"[{\"ID\": 9, \"Name\": ", packaged, true},                            // does not parse
        {"[]", packaged, true},                                                 // parses to no songs
        {R"([{"ID": "nine", "Name": "X", "Path": "x.ogg"}])", packaged, true},  // wrong member type
        {R"({"data": []})", packaged, true},                                    // not the bare array
    };
    // One scene serves all the cases. Each LoadListSong therefore also has to replace the list
    // left by the case before it, since leftovers would show up in the titles.
    BuildScene();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remote);
        RemoteConfig::Reset();
        // An empty remote string stands for no parameter at all, so the first case tests an absent
        // value rather than a blank one.
        if (*c.remote) RemoteConfig::Parameters::Default("config_songs", std::string(c.remote));
        // The fallback cases expect the same log line, so without clearing, one logged by an
        // earlier case could satisfy a later one.
        engine::Log::ClearRecent();
        songs_->LoadListSong();
        EXPECT_EQ(Titles(*songs_), c.titles);
        EXPECT_EQ(songs_->songList.data.size(), songs_->leves.size());
        EXPECT_EQ(engine::Log::Contains("SONGS: remote catalogue [config_songs] unusable"), c.fallbackLogged);
    }
}

TEST_F(SongsTest, RowsMapOntoRuntimeRecordsWithTheCdnAddress) {
    // In order: ID, name, path, tempo, start, duration, a number that is not checked here, and the
    // unlock type. The numbers all differ, so a swapped field would show.
    SongInfo row{7, "Title", "file.ogg", 128, 1.25f, 95, 300, "CURRENCY"};
    // The base address may or may not end in a slash. Both forms must give the same address, with
    // exactly one slash before "Songs/".
    for (const std::string base : {"http://cdn.example/base/", "http://cdn.example/base"}) {
        const SongData d = ControllerSongs::ToSongData(row, base);
        EXPECT_EQ(d.id, 7);
        EXPECT_EQ(d.title, "Title");
        EXPECT_EQ(d.url, "http://cdn.example/base/Songs/file.ogg");
        EXPECT_EQ(d.filename, "file.ogg");
        EXPECT_FLOAT_EQ(d.bpm, 128);
        EXPECT_FLOAT_EQ(d.start, 1.25f);
        EXPECT_FLOAT_EQ(d.duration, 95);
        EXPECT_EQ(d.unlockType, "CURRENCY");
    }
    // The same mapping again, this time through LoadListSong, where the caller passes no base
    // address.
    BuildScene();
    songs_->LoadListSong();
    ASSERT_EQ(songs_->leves.size(), 5u);
    EXPECT_EQ(songs_->leves[1].url, server_.Url("/Songs/second.ogg"));
}

TEST_F(SongsTest, PathsThatCouldLeaveTheFolderAreRefused) {
    struct Case {
        std::string path;
        bool kept;
    };
    // Worked example for the double encoding: "%252e%252e%252fprefs.db" decodes once to
    // "%2e%2e%2fprefs.db", which still looks like a plain name, and a second time to
    // "../prefs.db". Two dots inside a name, as in "song..ogg", do no harm. The percent sign in
    // "100%.ogg" does not start a valid escape, so it stays a literal character.
    const std::vector<Case> cases = {
        {"../escape.ogg", false},
        {"/etc/passwd", false},
        {"sub/dir.ogg", false},
        {"sub\\dir.ogg", false},
        {"..", false},
        {".", false},
        {"", false},
        // Encoded once, twice, in part, or as a control character: the decoded name decides.
        {"%2e%2e%2f%2e%2e%2fprefs.db", false},
        {"%252e%252e%252fprefs.db", false},
        {"..%2fprefs.db", false},
        {"%2e%2e", false},
        {"a%5cb.ogg", false},
        {"a%00b.ogg", false},
        {"line\nbreak.ogg", false},
        {"song..ogg", true},
        {"song 1.ogg", true},
        {"100%.ogg", true},
    };
    // All the paths go into one catalogue, and the rows differ only in Path. A refusal can thus
    // come only from the path, and the shared ID shows that duplicates are not dropped.
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& c : cases) rows.push_back({{"ID", 1}, {"Name", "n"}, {"Path", c.path}, {"BMP", 100}});
    // dump() escapes the newline and the backslash, so these rows stay valid JSON and reach the
    // path check instead of failing to parse.
    RemoteConfig::Parameters::Default("config_songs", rows.dump());
    BuildScene();
    songs_->LoadListSong();

    std::vector<std::string> kept;
    for (const auto& s : songs_->leves) kept.push_back(s.filename);
    EXPECT_EQ(kept, (std::vector<std::string>{"song..ogg", "song 1.ogg", "100%.ogg"}));
    ASSERT_EQ(songs_->songList.data.size(), 3u);  // the held rows stay aligned with the list
    EXPECT_EQ(songs_->songList.data[0].Path, "song..ogg");
    // The kept names are one encoded segment under the songs folder.
    EXPECT_EQ(songs_->leves[1].url.substr(songs_->leves[1].url.rfind('/')), "/song%201.ogg");
    // The literal percent sign has to become %25 in the address. Left as it is, "100%.ogg" would
    // hold a malformed escape.
    EXPECT_EQ(songs_->leves[2].url.substr(songs_->leves[2].url.rfind('/')), "/100%25.ogg");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ControllerSongs::IsPlainFileName(c.path), c.kept);
        // The expected line goes through the same Escape as the logged name, which matters for the
        // path with a line break. For kept names the line must be absent.
        EXPECT_EQ(engine::Log::Contains("SONGS: [" + engine::Log::Escape(c.path) +
                                        "] refused: not a plain file name"),
                  !c.kept);
    }
}

TEST_F(SongsTest, RowsOutsideThePlayableRangesAreRefusedByName) {
    std::ofstream(data_ + "/Json/structure.songs.json") << R"({"data": [
      {"ID": 1, "Name": "Zero", "Path": "zero.ogg", "BMP": 0},
      {"ID": 2, "Name": "Slowest", "Path": "slowest.ogg", "BMP": 40},
      {"ID": 3, "Name": "Backwards", "Path": "back.ogg", "BMP": -90},
      {"ID": 4, "Name": "Crawl", "Path": "crawl.ogg", "BMP": 39},
      {"ID": 5, "Name": "Fastest", "Path": "fastest.ogg", "BMP": 300, "Starttime": 3600, "Duration": 3600},
      {"ID": 6, "Name": "Blur", "Path": "blur.ogg", "BMP": 301},
      {"ID": 7, "Name": "Before", "Path": "before.ogg", "BMP": 100, "Starttime": -1},
      {"ID": 8, "Name": "Endless", "Path": "endless.ogg", "BMP": 100, "Duration": 2147483647}
    ]})";
    // The catalogue was written through a temporary stream, which is flushed and closed at the end
    // of its statement, so the file is complete before LoadListSong reads it.
    BuildScene();
    songs_->LoadListSong();
    // Both tempo limits are inclusive: 40 and 300 stay, 39 and 301 go. "Fastest" also shows that a
    // start and a duration of 3600 are accepted.
    ASSERT_EQ(Titles(*songs_), (std::vector<std::string>{"Slowest", "Fastest"}));
    ASSERT_EQ(songs_->songList.data.size(), 2u);  // the store's rows stay aligned with the list
    // The lines identify a song by its path, not its title. A tempo of zero or below gets a
    // message of its own, while a positive one beyond the limits gets the range message.
    for (const char* line :
         {"SONGS: [zero.ogg] refused: tempo 0 is not a tempo",
          "SONGS: [back.ogg] refused: tempo -90 is not a tempo",
          "SONGS: [crawl.ogg] refused: tempo 39 is outside 40..300 BPM",
          "SONGS: [blur.ogg] refused: tempo 301 is outside 40..300 BPM",
          "SONGS: [before.ogg] refused: start time", "SONGS: [endless.ogg] refused: duration"})
        EXPECT_TRUE(engine::Log::Contains(line)) << line;
}

TEST(SongsCatalogueCheck, PackagedCatalogueMustHoldAPlayableSong) {
    struct Case {
        const char* text;  // nullptr: no file at all
        bool ok;
        const char* inError;
    };
    // One playable row is enough: in the second case the row with tempo 0 is passed over and the
    // check still succeeds. It fails when no row is left, when a member has the wrong type, and
    // when the file is cut short or missing.
    const std::vector<Case> cases = {
        {R"({"data": [{"ID": 1, "Name": "A", "Path": "a.ogg", "BMP": 100}]})", true, ""},
        {R"({"data": [{"ID": 1, "Name": "A", "Path": "a.ogg", "BMP": 0},
                      {"ID": 2, "Name": "B", "Path": "b.ogg", "BMP": 90}]})",
         true, ""},
        {R"({"data": []})", false, "holds no playable song"},
        {R"({"data": [{"ID": 1, "Name": "A", "Path": "../a.ogg", "BMP": 100},
                      {"ID": 2, "Name": "B", "Path": "b.ogg", "BMP": -1}]})",
         false, "holds no playable song"},
        {R"({"data": [{"ID": "one"}]})", false, "ID"},
        {"{\"data\": [", false, "structure.songs"},
        {nullptr, false, "structure.songs"},
    };
    engine::Log::SetQuiet(true);
    // The process ID keeps test runs that happen at the same time out of each other's folder.
    const auto dir =
        std::filesystem::temp_directory_path() / ("tappori_songs_check_" + std::to_string(::getpid()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(missing)");
        // The folder is rebuilt for each case. Otherwise the nullptr case would find the text
        // written by the case before it instead of a missing file.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "data" / "Json");
        if (c.text) std::ofstream(dir / "data" / "Json" / "structure.songs.json") << c.text;
        // CheckPackagedCatalogue is given only the error string, so Init is what points it at this
        // case's folder. No scene or controller object is needed.
        engine::Resources::Init((dir / "data").string(), (dir / "profile").string());
        std::string error;
        EXPECT_EQ(ControllerSongs::CheckPackagedCatalogue(error), c.ok);
        if (!c.ok) {
            // Each failure must name the catalogue file, whatever the cause; inError then picks
            // out the particular cause.
            EXPECT_NE(error.find("SONGS: [Json/structure.songs.json]"), std::string::npos) << error;
            EXPECT_NE(error.find(c.inError), std::string::npos) << error;
        }
    }
    std::filesystem::remove_all(dir);
}

TEST_F(SongsTest, SwapExchangesTheFirstSongWithTheRemoteIndexAndFreesIt) {
    struct Case {
        int index;
        std::vector<std::string> titles;
        std::vector<std::string> unlocks;
    };
    const std::vector<std::string> order = {"Packaged", "Second", "Third", "Fourth", "Fifth"};
    const std::vector<std::string> unlocks = {"DEFAULT", "CURRENCY", "VIDEO", "CURRENCY", "VIDEO"};
    // Index 0 would exchange the first song with itself, and -1 and 5 lie just outside the five
    // songs, so all three leave the list as it was. With 3, slots 0 and 3 trade places and the
    // songs between them stay put.
    const std::vector<Case> cases = {
        {0, order, unlocks},
        {-1, order, unlocks},
        {5, order, unlocks},
        {3,
         {"Fourth", "Second", "Third", "Packaged", "Fifth"},
         {"CURRENCY", "CURRENCY", "VIDEO", "DEFAULT", "VIDEO"}},
        {4,
         {"Fifth", "Second", "Third", "Fourth", "Packaged"},
         {"VIDEO", "CURRENCY", "VIDEO", "CURRENCY", "DEFAULT"}},
    };
    BuildScene();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        RemoteConfig::Reset();
        RemoteConfig::Parameters::Default("swap_song_index", c.index);
        // Reloading restores the packaged order first. Without it each swap would work on the
        // result of the previous one, and the expected titles would no longer hold.
        songs_->LoadListSong();
        songs_->Swap();
        EXPECT_EQ(Titles(*songs_), c.titles);
        std::vector<std::string> got;
        for (const auto& s : songs_->leves) got.push_back(s.unlockType);
        EXPECT_EQ(got, c.unlocks);
    }
}

TEST_F(SongsTest, CurrentSongIsTheEnvironmentIndexModuloTheCount) {
    BuildScene();
    songs_->LoadListSong();
    // With five songs, 7 gives 7 % 5 = 2, which is "Third". In C++ -1 % 5 is -1, so a bare
    // remainder would index before the list; the expected result wraps round to slot 4, "Fifth".
    for (auto [index, title] : std::vector<std::pair<int, std::string>>{
             {0, "Packaged"}, {7, "Third"}, {4, "Fifth"}, {-1, "Fifth"}}) {
        environment_->index.song = index;
        EXPECT_EQ(songs_->GetCurrentLevel().title, title) << index;
    }
    // With a count of zero the remainder itself would be undefined, so the empty list has to be
    // handled before the index is worked out.
    songs_->SetList({});
    EXPECT_EQ(songs_->GetCurrentLevel().title, "");  // no songs: an empty record, no crash
}
