// Loading the current song's audio: packaged, downloaded, from the cache, failures, a damaged
// cached copy; then the music's position rules and fades.
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <set>

#include "SongsFixture.h"
#include "engine/AudioProbe.h"
#include "engine/Components.h"
#include "framework/Text.h"

namespace {

// A folder that does not exist counts as empty, since a cache that was never used may not have
// been created. The error_code overloads report a failure without throwing.
bool IsCacheEmpty() {
    std::error_code ec;
    const std::string dir = engine::Resources::TemporaryCachePath();
    return !std::filesystem::exists(dir, ec) || std::filesystem::is_empty(dir, ec);
}

}  // namespace

TEST_F(SongsTest, PackagedSongLoadsWithoutNetworkOrCacheAndRunsTheCallbacks) {
    BuildScene();
    songs_->LoadListSong();
    // -1 means "has not run". The callbacks store the clock time instead of a flag so that the gap
    // between them can be measured.
    double builtAt = -1, finishedAt = -1;
    environment_->index.song = 0;
    // Both callbacks have to be in place before LoadSong. action2 runs first and action about two
    // seconds later, so waiting for action covers the whole flow.
    songs_->action = [&] { finishedAt = engine::Clock::time; };
    songs_->action2 = [&] { builtAt = engine::Clock::time; };
    songs_->LoadSong();
    EXPECT_TRUE(process_->IsCreated());
    ASSERT_TRUE(RunUntil([&] { return finishedAt >= 0; }));

    EXPECT_EQ(server_.TotalRequests(), 0);
    EXPECT_TRUE(IsCacheEmpty());
    ASSERT_NE(songs_->source->clip, nullptr);
    EXPECT_EQ(songs_->source->gameObject->tag, "music");
    EXPECT_TRUE(songs_->source->music);
    // After a load timeLast holds the song's start time, so the first Play begins there and not at
    // zero.
    EXPECT_FLOAT_EQ(songs_->timeLast, 1.5f);
    EXPECT_NEAR(finishedAt - builtAt, 2.0, 0.05);
    EXPECT_FALSE(songs_->IsLoading());

    const auto events = SongEvents();
    // A packaged song reports only its start and its end; there is no download to give steps in
    // between.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["source"], "packaged");
    EXPECT_EQ(events[0]["progress"], 0);
    EXPECT_EQ(events[0]["title"], "Packaged");
    EXPECT_EQ(events[1]["progress"], 100);
    EXPECT_EQ(events[1]["ok"], true);

    // One-shot: a later load does not run the start-up steps again.
    builtAt = finishedAt = -1;
    songs_->LoadSong();
    RunUntil([&] { return !songs_->IsLoading(); });
    // 150 frames are 2.5 seconds at 60 frames a second, longer than the two-second gap measured
    // above, so a callback that was merely late would still be caught.
    Frames(150);
    EXPECT_LT(builtAt, 0);
    EXPECT_LT(finishedAt, 0);
}

TEST_F(SongsTest, DownloadedSongShowsItsPercentageAndIsReadFromTheCacheNextTime) {
    BuildScene();
    songs_->LoadListSong();
    environment_->index.song = 1;
    bool finished = false;
    songs_->DownloadSong([&] { finished = true; });
    std::set<std::string> texts;
    auto* label = process_->texts.process->gameObject->GetComponent<engine::UIText>();
    // The condition also works as a sampler: it records the label's text each time it is
    // evaluated. The set then holds the different texts seen on the way, including ones that were
    // soon replaced.
    ASSERT_TRUE(RunUntil([&] {
        texts.insert(label->text);
        return finished;
    }));
    EXPECT_TRUE(texts.count("Done!"));
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const std::string& t) { return t != "0%" && t.back() == '%'; }));
    ASSERT_NE(songs_->source->clip, nullptr);
    EXPECT_EQ(ReadBytes(CacheFile("second.ogg", 2)), OggBytes());
    EXPECT_EQ(server_.Requests("/Songs/second.ogg"), 1);
    EXPECT_FLOAT_EQ(songs_->timeLast, 1.0f);

    auto events = SongEvents();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front()["source"], "download");
    EXPECT_EQ(events.back()["progress"], 100);
    int last = 0;
    // The first event (the start) and the last (100) are left out. What lies between must be
    // multiples of ten that strictly rise, so no step is reported twice. With just two events the
    // loop does not run.
    for (size_t i = 1; i + 1 < events.size(); ++i) {  // whole tens, rising
        const int p = events[i]["progress"];
        EXPECT_EQ(p % 10, 0);
        EXPECT_GT(p, last);
        last = p;
    }

    // Clearing the events makes front() below belong to the second load. The server's request
    // count is not cleared, so it must still be 1 afterwards.
    Events().clear();
    finished = false;
    songs_->DownloadSong([&] { finished = true; });
    ASSERT_TRUE(RunUntil([&] { return finished; }));
    EXPECT_EQ(server_.Requests("/Songs/second.ogg"), 1);
    EXPECT_NE(songs_->source->clip, nullptr);
    EXPECT_EQ(SongEvents().front()["source"], "cache");
}

TEST_F(SongsTest, FailedDownloadEndsTheLoadingFlowWithSilence) {
    for (const std::string base : {"/nowhere/", "/drop/"}) {
        SCOPED_TRACE(base);
        // The base address has to change before LoadListSong, because that call builds each song's
        // full address into its record.
        settings_->cdnBaseUrl = server_.Url(base);
        engine::Log::ClearRecent();
        Events().clear();
        BuildScene();
        songs_->LoadListSong();
        ASSERT_TRUE(LoadAndWait(3));
        EXPECT_TRUE(built_);
        EXPECT_EQ(songs_->source->clip, nullptr);
        EXPECT_TRUE(engine::Log::Contains("Error downloading file :: "));
        EXPECT_TRUE(engine::Log::Contains("SONGS: [fourth.ogg] could not be loaded"));
        EXPECT_EQ(SongEvents().back()["ok"], false);
        // Ends the tweens of this round, so that none of them runs on into the scene built for the
        // next one.
        engine::Tweens::KillAll();
    }
}

TEST_F(SongsTest, LoadsEndWithoutAProcessPopupToo) {
    BuildScene(false);
    songs_->LoadListSong();
    // Index 0 is the packaged song and index 2 a downloaded one, so both ways of loading are tried
    // without the popup.
    for (int index : {0, 2}) {
        SCOPED_TRACE(index);
        ASSERT_TRUE(LoadAndWait(index));
        EXPECT_TRUE(built_);
        EXPECT_NE(songs_->source->clip, nullptr);
    }
}

TEST_F(SongsTest, AnEmptyListStillEndsTheLoadingFlowBehindThePopup) {
    // A list with no playable song: the start-up steps must still run, or the game would wait
    // at the loading popup forever.
    std::ofstream(data_ + "/Json/structure.songs.json")
        << R"({"data": [{"ID": 1, "Name": "Slow", "Path": "packaged.ogg", "BMP": 0}]})";
    BuildScene();
    songs_->LoadListSong();
    // The only row has tempo 0, which is refused, so the list is empty although the catalogue
    // parsed and its path is a plain file name.
    ASSERT_TRUE(songs_->leves.empty());
    ASSERT_TRUE(LoadAndWait(0));
    EXPECT_TRUE(built_);
    EXPECT_FALSE(songs_->IsLoading());
    EXPECT_EQ(songs_->source->clip, nullptr);
    EXPECT_FALSE(process_->IsCreated());
}

TEST_F(SongsTest, EachSongPlaysFromTheKeptClipWithItsOwnBytesAndLength) {
    const std::string assets = std::string(TAPPORI_BINARY_DIR) + "/data/StreamingAssets/";
    const auto larger = ReadBytes(assets + "song6.ogg"), smaller = ReadBytes(assets + "song2.ogg");
    // One file is larger than the packaged song and the other smaller, so the kept clip has to
    // grow and then shrink. Bytes left over from the larger song would be a fault that only the
    // smaller one can reveal.
    ASSERT_GT(larger.size(), OggBytes().size());
    ASSERT_LT(smaller.size(), OggBytes().size());
    double packagedLength = 0, largerLength = 0, smallerLength = 0;
    ASSERT_TRUE(engine::AudioProbe::Ogg(OggBytes(), packagedLength));
    ASSERT_TRUE(engine::AudioProbe::Ogg(larger, largerLength));
    ASSERT_TRUE(engine::AudioProbe::Ogg(smaller, smallerLength));
    // If two lengths were equal, a clip still reporting the previous song's length would pass the
    // checks below.
    ASSERT_NE(largerLength, smallerLength);
    server_.Put("/Songs/second.ogg", larger);
    server_.Put("/Songs/third.ogg", smaller);
    BuildScene();
    songs_->LoadListSong();

    // Packaged, a larger download, a smaller one, the packaged one again.
    const struct {
        int index;
        const char* name;
        double length;
    } loads[] = {{0, "packaged.ogg", packagedLength},
                 {1, "second.ogg", largerLength},
                 {2, "third.ogg", smallerLength},
                 {0, "packaged.ogg", packagedLength}};
    // A raw pointer on purpose: a shared_ptr would be another holder of the clip, and a clip held
    // elsewhere is not filled again, as the end of this test shows.
    const engine::AudioClip* kept = nullptr;
    for (const auto& load : loads) {
        ASSERT_TRUE(LoadAndWait(load.index)) << load.name;
        // Taken by reference for the same reason, since a copy would add an owner. It also means
        // the variable follows source->clip if that is replaced.
        const auto& clip = songs_->source->clip;
        ASSERT_NE(clip, nullptr) << load.name;
        EXPECT_EQ(clip->Name(), load.name);
        EXPECT_DOUBLE_EQ(clip->Length(), load.length) << load.name;
        if (!kept) kept = clip.get();
        EXPECT_EQ(clip.get(), kept) << load.name << ": one clip is filled again";
        songs_->Play();
        Frames(2);
        EXPECT_TRUE(songs_->source->IsPlaying()) << load.name;
    }

    // A clip something else still holds stays as it is; the next song gets a clip of its own.
    const std::shared_ptr<engine::AudioClip> held = songs_->source->clip;
    ASSERT_TRUE(LoadAndWait(2));
    ASSERT_NE(songs_->source->clip, nullptr);
    EXPECT_NE(songs_->source->clip, held);
    EXPECT_EQ(held->Name(), "packaged.ogg");
    EXPECT_DOUBLE_EQ(held->Length(), packagedLength);
    EXPECT_EQ(songs_->source->clip->Name(), "third.ogg");
    EXPECT_DOUBLE_EQ(songs_->source->clip->Length(), smallerLength);
}

TEST_F(SongsTest, DamagedCachedCopyIsRemovedAndDownloadedAgain) {
    BuildScene();
    songs_->LoadListSong();
    const std::string cached = CacheFile("third.ogg", 3);
    // The bad copy is planted before the first load, so the loader finds it in the cache and has
    // to recognise it as unplayable before it contacts the server.
    WriteBytes(cached, {'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o'});
    ASSERT_TRUE(LoadAndWait(2));
    EXPECT_NE(songs_->source->clip, nullptr);
    EXPECT_EQ(server_.Requests("/Songs/third.ogg"), 1);
    EXPECT_EQ(ReadBytes(cached), OggBytes());
    EXPECT_TRUE(engine::Log::Contains("is damaged, removing it and downloading again"));

    // A download that is not audio is not kept as the song's copy.
    server_.Put("/Songs/fourth.ogg", {'<', 'h', 't', 'm', 'l', '>'});
    ASSERT_TRUE(LoadAndWait(3));
    EXPECT_EQ(songs_->source->clip, nullptr);
    EXPECT_FALSE(std::filesystem::exists(CacheFile("fourth.ogg", 4)));
    // One request for each of the two loads: a bad download is not tried again within the same
    // load, and since nothing was kept, the next load asks the server afresh.
    ASSERT_TRUE(LoadAndWait(3));
    EXPECT_EQ(server_.Requests("/Songs/fourth.ogg"), 2);
}

TEST_F(SongsTest, PlayWrapsToTheStartOncePastTheDurationElseContinues) {
    BuildScene();
    songs_->LoadListSong();
    ASSERT_TRUE(LoadAndWait(0));  // start 1.5, duration 60 (the clip runs 86 s)
    auto* source = songs_->source;
    struct Case {
        double pausedAt, playsFrom;
    };
    // 70 is past the duration of 60, so Play goes back to the start at 1.5. 40 is still inside, so
    // Play carries on from 40.
    for (const auto& c : std::vector<Case>{{70, 1.5}, {40, 40}}) {
        SCOPED_TRACE(c.pausedAt);
        songs_->Play();
        Frames(10);
        source->SetTime(c.pausedAt);
        songs_->Pause();
        // Checked with no frame in between: Pause notes the position at once, not at the end of
        // its fade-out.
        EXPECT_NEAR(songs_->timeLast, c.pausedAt, 1e-3);
        // 130 frames are about 2.17 seconds, just over the two-second fade, so the source has had
        // time to stop.
        Frames(130);
        EXPECT_FALSE(source->IsPlaying());
        songs_->Play();
        EXPECT_NEAR(source->GetTime(), c.playsFrom, 1e-3);
        Frames(130);
        EXPECT_TRUE(source->IsPlaying());
        EXPECT_NEAR(source->volume, 1.0f, 1e-3);
    }
}

TEST_F(SongsTest, FadesDoNotUndoEachOther) {
    BuildScene();
    songs_->LoadListSong();
    ASSERT_TRUE(LoadAndWait(0));
    auto* source = songs_->source;
    // A stage ends and the next begins within the 2-second fade-out: the music keeps playing.
    songs_->Play();
    Frames(30);
    songs_->Pause();
    Frames(20);
    songs_->Play();
    // Play came 20 frames, a third of a second, into the fade-out. Three more seconds go well past
    // the moment when that fade would have stopped the source, so a fade-out that was not
    // cancelled would show here.
    Frames(180);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(source->volume, 1.0f, 1e-3);

    // Resume fades in where the music stands.
    songs_->Pause();
    Frames(130);
    const double at = source->GetTime();
    songs_->Resume();
    EXPECT_NEAR(source->GetTime(), at, 1e-3);
    Frames(130);
    EXPECT_TRUE(source->IsPlaying());

    // Music switched off: nothing starts.
    songs_->Pause();
    Frames(130);
    // Switched only after the fade-out is over and the source has stopped, so the check below is
    // about Play refusing to start and not about music being cut off.
    Music::ChangeState();
    songs_->Play();
    Frames(130);
    EXPECT_FALSE(source->IsPlaying());
}

namespace {
// Makes the cache folder refuse writes the way a player's disk can: a tiny tmpfs that is full,
// or mounted read-only, where mounting is allowed; otherwise a file-size limit (full) or the
// folder replaced by a plain file (read-only, which holds even for root).
class RefusingFolder {
public:
    RefusingFolder(const std::string& dir, bool full) : dir_(dir) {
        std::filesystem::create_directories(dir);
        // The folder must exist before it can be mounted on. Mounting needs privileges, and a
        // failure here just leads to the fallbacks below. The full case relies on the song being
        // larger than the 16 KB the mount can hold.
        mounted_ = ::mount("tmpfs", dir.c_str(), "tmpfs", full ? 0 : MS_RDONLY, "size=16k") == 0;
        if (mounted_) return;
        if (full) {
            // By default this signal ends the process when a write passes the file-size limit.
            // Once it is ignored, the write fails with an error that the cache code can handle.
            std::signal(SIGXFSZ, SIG_IGN);
            ::getrlimit(RLIMIT_FSIZE, &saved_);
            rlimit small = saved_;
            // Only the soft limit is lowered. The hard limit stays, so the destructor can raise
            // the soft one again without privileges. The limit covers every file the process
            // writes while this object lives.
            small.rlim_cur = 4096;
            limited_ = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
        } else {
            std::filesystem::remove_all(dir);
            std::ofstream(dir) << "not a folder";
        }
    }
    ~RefusingFolder() {
        // MNT_DETACH takes the mount out of the tree even if something still has a file open in
        // it, where a plain unmount would fail as busy.
        if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
        if (limited_) ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::error_code ec;
        if (std::filesystem::is_regular_file(dir_, ec)) std::filesystem::remove(dir_, ec);
    }

private:
    std::string dir_;
    bool mounted_ = false, limited_ = false;
    // Holds the real limits only once the file-size fallback has been taken, so the destructor
    // uses it only when limited_ is set.
    rlimit saved_{};
};
}  // namespace

// A cache that cannot be written costs the player nothing but the copy: the song plays from the
// download, the log says so once, and the next load downloads again.
TEST_F(SongsTest, AFullOrReadOnlyCachePlaysFromTheDownload) {
    for (bool full : {true, false}) {
        SCOPED_TRACE(full ? "full" : "read-only");
        engine::Log::ClearRecent();
        // The server's count runs on through both rounds, so each round compares against the count
        // it started with.
        const int before = server_.Requests("/Songs/second.ogg");
        {
            // The inner block sets the lifetime: the folder refuses writes before the scene is
            // built and through both loads, and is released before the folder is created again
            // below.
            RefusingFolder refusing(engine::Resources::TemporaryCachePath(), full);
            BuildScene();
            songs_->LoadListSong();
            for (int i = 0; i < 2; ++i) {
                ASSERT_TRUE(LoadAndWait(1));
                EXPECT_NE(songs_->source->clip, nullptr) << "the song plays";
                EXPECT_FALSE(std::filesystem::is_regular_file(CacheFile("second.ogg", 2)));
            }
        }
        EXPECT_EQ(server_.Requests("/Songs/second.ogg"), before + 2);
        // The lines are counted because Contains could not tell one warning from two, and two
        // loads must give just one.
        int said = 0;
        for (const auto& line : engine::Log::Recent())
            said += line.find("is not writable") != std::string::npos;
        EXPECT_EQ(said, 1);
        engine::Tweens::KillAll();
        std::filesystem::create_directories(engine::Resources::TemporaryCachePath());
    }
}

// Temporary files of a write that a killed process left behind go at the next start; those of a
// live process stay.
TEST(SongsCacheStart, LeftoverTemporaryFilesAreRemovedAtStart) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("tappori_tmpfiles_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const std::string cache = (dir / "profile" / "cache").string();
    std::filesystem::create_directories(cache);
    // Gives a process ID that is known to have ended. The child leaves through _exit so that it
    // does not run the exit handlers or flush the buffers copied from the test process. The wait
    // below reaps it, as an unreaped child would still count as an existing process.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    // The number after ".tmp-" is the ID of the process that was writing, and it decides whether
    // the file is a leftover.
    const std::string dead = cache + "/123.mp3.tmp-" + std::to_string(gone);
    const std::string live = cache + "/456.mp3.tmp-1";  // init never goes away
    const std::string song = cache + "/789.mp3";
    for (const auto& f : {dead, live, song}) std::ofstream(f) << "x";
    engine::Log::SetQuiet(true);
    // Init does the clean-up, so the three files have to be in place before this call.
    engine::Resources::Init((dir / "data").string(), (dir / "profile").string());
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_TRUE(std::filesystem::exists(live));
    EXPECT_TRUE(std::filesystem::exists(song));
    EXPECT_TRUE(engine::Log::Contains("1 unfinished file(s) of an earlier run removed"));
    std::filesystem::remove_all(dir);
}
