// Every input from outside the program in its bad forms: the remote settings answer (and the song
// catalogue and numbers inside it), the preference file, song bytes, the packaged data and the
// command line. Each must end in a clear log line and a working fallback, and lose nothing stored.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "application/Counter.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "framework/Math.h"
#include "framework/Storage.h"
#include "gameplay/ControllerSongs.h"
#include "platform/RemoteConfig.h"
#include "platform/Settings.h"
#include "scene/CommandLine.h"
#include "scene/GameHarness.h"

namespace fs = std::filesystem;
using State = Controller::State;

namespace {

std::string TempDir(const char* tag) {
    std::string t = (fs::temp_directory_path() / (std::string("tappori-bad-") + tag + "-XXXXXX")).string();
    return mkdtemp(t.data()) ? t : std::string();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Progress a player already has; every case checks it is still there afterwards.
const std::vector<std::pair<const char*, int32_t>> kProgress = {
    {"values.score.best", 1234}, {"values.currency", 77}, {"values.level", 5}, {"missions.index", 3}};

void SeedProgress() {
    for (const auto& [k, v] : kProgress) Storage::SetInt(k, v);
    engine::Prefs::Save();
}

void ExpectProgressKept() {
    for (const auto& [k, v] : kProgress) EXPECT_EQ(Storage::GetInt(k), v) << k;
}

}  // namespace

// The remote answer is fetched from a file: each bad body must leave the game on its defaults and
// the packaged songs, reach the menu, and keep the stored progress.
TEST(BadInput, RemoteSettingsAnswer) {
    struct Case {
        const char* name;
        std::string body;    // written to the answer file; "<none>": no file at all
        const char* logged;  // a fragment of the expected log line
        bool packagedSongs;  // the first song is still the packaged one
    };
    // (The song catalogue inside the answer has its own table of bad rows in the song tests.)
    const std::string huge(4 << 20, '[');
    const std::vector<Case> cases = {
        {"missing file", "<none>", "fetch failed", true},
        {"empty", "", "answer is not a JSON object", true},
        {"truncated", R"({"swap_song_index": 1, "config_so)", "answer is not a JSON object", true},
        {"array", "[1, 2, 3]", "answer is not a JSON object", true},
        {"deeply nested", huge, "answer is not a JSON object", true},
        {"numbers of the wrong kind", R"({"swap_song_index": "three", "ad_interstitial_interval": [60]})", "",
         true},
        {"swap index out of range", R"({"swap_song_index": 2147483647})", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = TempDir("remote");
        const std::string answer = dir + "/answer.json";
        if (c.body != "<none>") WriteFile(answer, c.body);
        GameHarness game;
        GameHarness::Options o;
        o.beforeBuild = [&] {
            Settings::SetRemoteConfigUrl("file://" + answer);
            SeedProgress();
        };
        ASSERT_TRUE(game.Boot(o)) << game.Error();
        ASSERT_TRUE(game.RunUntilState(State::MENU, 15));
        // The answer is read off the main thread; give it the wall-clock time it needs.
        for (int i = 0; i < 500 && *c.logged && !engine::Log::Contains(c.logged); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (*c.logged) {
            EXPECT_TRUE(engine::Log::Contains(c.logged));
        }
        game.RunSeconds(1);
        auto* songs = game.GetController()->controllers.songs;
        ASSERT_NE(songs, nullptr);
        ASSERT_FALSE(songs->leves.empty());
        if (c.packagedSongs) {
            EXPECT_EQ(songs->songList.data.front().Path, "song1.ogg");
        }
        ExpectProgressKept();
        fs::remove_all(dir);
    }
}

// A preference file that is not a database is set aside (its bytes kept beside it) and the game
// starts fresh; one that cannot be opened at all keeps the session in memory. Both reach the menu.
TEST(BadInput, PreferenceFile) {
    struct Case {
        const char* name;
        std::string bytes;  // "<dir>": a directory where the file should be
        const char* logged;
        bool setAside;
    };
    // The first bytes of a database file and nothing after them.
    static const char kHeader[] = "SQLite format 3\0\x10\x00\x02\x02";
    const std::vector<Case> cases = {
        {"garbage", std::string(8192, '\x5a'), "is damaged, set aside as", true},
        {"truncated header", std::string(kHeader, sizeof kHeader - 1), "is damaged, set aside as", true},
        // Set aside too: a session in memory only would lose everything the player does.
        {"directory in the way", "<dir>", "is damaged, set aside as", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string profile = TempDir("prefs");
        const std::string db = profile + "/prefs.db";
        if (c.bytes == "<dir>")
            fs::create_directories(db + "/inside");
        else
            WriteFile(db, c.bytes);
        {
            GameHarness game;
            GameHarness::Options o;
            o.profileDir = profile;
            ASSERT_TRUE(game.Boot(o)) << game.Error();
            EXPECT_TRUE(engine::Log::Contains(c.logged));
            ASSERT_TRUE(game.RunUntilState(State::MENU, 15));
            EXPECT_EQ(game.GetController()->counter->values.games, 1) << "a fresh start";
        }
        if (c.setAside) {
            bool kept = false;
            for (const auto& e : fs::directory_iterator(profile))
                if (e.path().filename().string().rfind("prefs.db.", 0) == 0 &&
                    ReadFile(e.path().string()) == c.bytes)
                    kept = true;
            EXPECT_TRUE(kept) << "the damaged bytes are kept beside the new file";
            EXPECT_TRUE(engine::Prefs::Open(db)) << "the new file opens";
            EXPECT_EQ(engine::Prefs::GetInt("tr.session"), 1) << "the fresh start was saved";
            engine::Prefs::Close();
        }
        fs::remove_all(profile);
    }
}

// Song bytes from the cache or a download that are not audio give no clip and say so.
TEST(BadInput, SongBytes) {
    engine::Audio::Init(true);
    std::string realStart =
        ReadFile(std::string(TAPPORI_BINARY_DIR) + "/data/StreamingAssets/song1.ogg").substr(0, 60);
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"magic only", "OggS"},
        {"first page cut", realStart},
        {"a web page", "<html><body>404 Not Found</body></html>"},
        {"noise", std::string(1 << 20, '\x7f')},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        engine::Log::ClearRecent();
        auto clip = engine::AudioClip::FromBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), "bad.ogg");
        EXPECT_EQ(clip, nullptr);
        EXPECT_TRUE(engine::Log::Contains("AUDIO: [bad.ogg] could not be decoded"));
    }
    // Refused before any decoder reads them: their cost would grow with what they hold.
    const std::string song = ReadFile(std::string(TAPPORI_BINARY_DIR) + "/data/StreamingAssets/song1.ogg");
    const std::vector<std::pair<std::string, const char*>> refused = {
        {song + std::string(1 << 20, '\0'), "data after the last OGG page"},
        {std::string(65 << 20, '\x7f'), "more than the limit of"},
        {"ID3" + std::string(33 << 20, '\0'), "of a format only the mixer reads"},
    };
    for (const auto& [bytes, why] : refused) {
        SCOPED_TRACE(why);
        engine::Log::ClearRecent();
        EXPECT_EQ(engine::AudioClip::FromBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), "big.ogg"),
                  nullptr);
        EXPECT_TRUE(engine::Log::Contains("AUDIO: [big.ogg] refused: ")) << why;
        EXPECT_TRUE(engine::Log::Contains(why));
    }
    EXPECT_NE(engine::AudioClip::FromBytes(std::vector<uint8_t>(song.begin(), song.end()), "song1.ogg"),
              nullptr);
    engine::Audio::Shutdown();
}

// Damaged packaged data, run through the executable: a broken catalogue or scene file stops the
// start with the file named (and writes nothing); broken settings or remote defaults fall back.
TEST(BadInput, PackagedData) {
    struct Case {
        const char* file;
        const char* bytes;
        int exitCode;
        const char* said;  // on stderr
    };
    const std::vector<Case> cases = {
        {"Json/structure.songs.json", R"({"data": [{"ID": 1, "Na)", 1,
         "[Json/structure.songs.json] does not parse"},
        {"Json/structure.songs.json", R"({"data": [{"ID": "one"}]})", 1, "structure.songs"},
        {"Json/structure.store.json", "", 1, "[Json/structure.store.json] does not parse"},
        {"Json/structure.store.json", R"({"balls": {"social": [{"state": 5.5e110}]}})", 1,
         "number is out of range"},
        {"Json/structure.songs.json", R"({"data": [{"ID": 1, "BMP": 1e39, "Path": "song1.ogg"}]})", 1,
         "number is out of range"},
        // The cross-promotion list is optional: a damaged one only leaves its tile empty.
        {"Json/structure.applications.json", R"({"applications": [{"id": )", 0,
         "[structure.applications] does not parse; no cross-promotion"},
        {"scene.json", "{\"track\": ", 1, "scene.json] does not parse"},
        {"settings.json", "\x01\x02garbage", 0, "SETTINGS: [settings.json] is not a JSON object"},
        {"remote_config.json", "[\"not\", \"an object\"]", 0,
         "answer is not a JSON object, using the defaults"},
    };
    const fs::path shipped = fs::path(TAPPORI_BINARY_DIR) / "data";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.bytes);
        const std::string dir = TempDir("data");
        const std::string data = dir + "/data", profile = dir + "/profile";
        fs::copy(shipped, data, fs::copy_options::recursive);
        WriteFile(data + "/" + c.file, c.bytes);
        // Progress saved by an earlier session.
        fs::create_directories(profile + "/data");
        ASSERT_TRUE(engine::Prefs::Open(profile + "/data/prefs.db"));
        SeedProgress();
        engine::Prefs::Close();

        const std::string cmd = std::string("SDL_AUDIODRIVER=dummy ") + TAPPORI_EXE +
                                " --headless --fixed-step --seconds 6 --trace --data " + data +
                                " --profile " + profile + " 2>" + dir + "/err.txt >" + dir + "/out.txt";
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
        EXPECT_NE(ReadFile(dir + "/err.txt").find(c.said), std::string::npos) << ReadFile(dir + "/err.txt");
        EXPECT_EQ(ReadFile(dir + "/out.txt").find("\"to\":\"MENU\"") != std::string::npos, c.exitCode == 0);

        ASSERT_TRUE(engine::Prefs::Open(profile + "/data/prefs.db"));
        ExpectProgressKept();
        engine::Prefs::Close();
        fs::remove_all(dir);
    }
}

TEST(BadInput, CommandLine) {
    const std::vector<std::pair<std::vector<const char*>, const char*>> cases = {
        {{"--seed", "abc"}, "--seed takes a whole number"},
        {{"--seed", "-1"}, "--seed takes a whole number"},
        {{"--seed", "99999999999"}, "--seed takes a whole number"},
        {{"--frames", "1e9x"}, "--frames takes a whole number"},
        {{"--size", "10x10"}, "--size takes WxH, each from 64 to 8192"},
        {{"--size", "4294967360x640"}, "--size takes WxH, each from 64 to 8192"},  // wraps to 64 as an int
        {{"--size", "100000x100000"}, "--size takes WxH, each from 64 to 8192"},
        {{"--size", "640x480junk"}, "--size takes WxH, each from 64 to 8192"},
        {{"--seconds", "nan"}, "--seconds takes a positive number"},
        {{"--seconds", "inf"}, "--seconds takes a positive number"},
        {{"--seconds", "1e999"}, "--seconds takes a positive number"},
        {{"--autoplay=nan"}, "--autoplay takes a skill from 0 to 1"},
        {{"--runs", "4294967297"}, "--runs takes a whole number from 1"},  // wraps to 1 as an int
        {{"--frames", "99999999999999999999"}, "--frames takes a whole number"},
        {{"--profile", ""}, "--profile takes a folder"},
        {{"--data", ""}, "--data takes a folder"},
        {{"--screenshot", ""}, "--screenshot takes a file name"},
        {{"--remote-config", ""}, "--remote-config takes an address"},
        {{"--autoplay=2"}, "--autoplay takes a skill from 0 to 1"},
        {{"--runs", "0"}, "--runs takes a whole number from 1"},
        {{"--profile"}, "--profile needs a value"},
        {{"--rm-rf"}, "unknown option --rm-rf"},
    };
    for (const auto& [args, error] : cases) {
        std::vector<char*> argv = {const_cast<char*>("tappori")};
        for (const char* a : args) argv.push_back(const_cast<char*>(a));
        const GameOptions o = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(o.error, error) << args.front();
    }
}

// An inclusive draw up to the largest int (the advertiser id) must not overflow into one value.
TEST(BadInput, RandomDrawAtTheIntegerLimit) {
    engine::Random::InitState(7);
    int distinct = 0, previous = -1;
    for (int i = 0; i < 100; ++i) {
        const int v = Math::Random(1, INT_MAX);
        ASSERT_GE(v, 1);
        distinct += v != previous;
        previous = v;
    }
    EXPECT_GT(distinct, 90);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(Math::Random(INT_MAX, INT_MAX), INT_MAX);
}

namespace {
// Starts the game in the background on a profile; returns its process id.
pid_t StartGame(const std::string& profile, const std::string& extra, const std::string& log) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const std::string cmd = std::string("exec ") + TAPPORI_EXE + " --headless --profile " + profile +
                                " " + extra + " >/dev/null 2>" + log;
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

int ExitCode(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int RunGame(const std::string& profile, const std::string& extra, const std::string& log) {
    return ExitCode(StartGame(profile, extra, log));
}
}  // namespace

// Two copies on one profile would each save over the other's progress: the second is refused
// while the first lives, and the lock goes with the first however it ends.
TEST(BadInput, SecondCopyOnOneProfile) {
    const std::string dir = TempDir("lock");
    const std::string profile = dir + "/profile";
    const std::string lock = profile + "/data/tappori.lock";
    for (int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal);
        const pid_t first = StartGame(profile, "--seconds 30", dir + "/first.txt");
        for (int i = 0; i < 1000 && ReadFile(lock).find(std::to_string(first)) == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_NE(ReadFile(lock).find(std::to_string(first)), std::string::npos)
            << ReadFile(dir + "/first.txt");
        EXPECT_EQ(RunGame(profile, "--fixed-step --seconds 1", dir + "/second.txt"), 1);
        EXPECT_NE(
            ReadFile(dir + "/second.txt").find("another copy of the game is already running on this profile"),
            std::string::npos)
            << ReadFile(dir + "/second.txt");
        ::kill(first, signal);
        ExitCode(first);
        EXPECT_EQ(RunGame(profile, "--fixed-step --seconds 1", dir + "/third.txt"), 0)
            << ReadFile(dir + "/third.txt");
    }
    fs::remove_all(dir);
}

// A screenshot that was asked for and could not be written fails the run.
TEST(BadInput, ScreenshotThatCannotBeWritten) {
    const std::string dir = TempDir("shot");
    struct Case {
        std::string file;
        int exitCode;
    } cases[] = {{dir + "/missing/folder/shot.png", 3}, {"/dev/full", 3}, {dir + "/shot.png", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(
            RunGame(dir + "/profile", "--fixed-step --seconds 0.5 --size 270x480 --screenshot " + c.file,
                    dir + "/err.txt"),
            c.exitCode)
            << ReadFile(dir + "/err.txt");
        if (c.exitCode != 0) {
            EXPECT_NE(ReadFile(dir + "/err.txt").find("screenshot could not be written"), std::string::npos);
        }
    }
    EXPECT_GT(fs::file_size(dir + "/shot.png"), 0u);
    fs::remove_all(dir);
}
