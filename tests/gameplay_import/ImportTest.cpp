// The player's music in the game: imports from the command line, the music folder and bad files,
// the user catalogue beside the preferences (damaged, interrupted), and a run on an imported song
// whose landings fall on the song's real beat grid.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "gameplay/ControllerSongs.h"
#include "gameplay/SongImporter.h"
#include "scene/Autoplay.h"
#include "scene/CommandLine.h"
#include "scene/GameHarness.h"
#include "screens/Process.h"
#include "tests/engine_io/TempDir.h"
#include "tests/gameplay_import/AudioFixtures.h"

namespace fs = std::filesystem;

namespace {

// The function-local static builds the song list on the first call and keeps it for the rest of
// the process, so the returned reference stays valid however often a test asks.
const fixtures::KnownSong& Lemon() {
    static const auto songs = fixtures::CatalogueSongs();
    // Picked by position: a change in the order of CatalogueSongs() would hand the tests another
    // song. At 120 BPM a beat lasts 60 / 120 = 0.5 s, so its beats fall at 1.0, 1.5, 2.0 s and so
    // on.
    return songs[1];  // 120 BPM, first beat at 1.0 s
}

// A short song of our own: clicks at `bpm` from `start`, as WAV, titled in its tags.
std::string WriteSong(const TempDir& dir, const std::string& name, double bpm, double start,
                      const std::string& title = "", double seconds = 20) {
    const std::string path = dir / name;
    // EXPECT rather than ASSERT, because a fatal gtest assertion returns without a value and can't
    // be used in a function that returns a string. A failed write is reported here and the path is
    // still handed on.
    EXPECT_TRUE(fixtures::Write(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                fixtures::Clicks(bpm, start, seconds, 22050), 22050, 1, title));
    return path;
}

// One running game on a given profile folder. Tests that need a restart put the first Booted in a
// block of its own, so that it is destroyed before the second one opens the same folder.
struct Booted {
    GameHarness game;
    ControllerSongs* songs = nullptr;
    bool Boot(const std::string& profile, std::vector<std::string> imports = {}) {
        // Handed over through a static setter before game.Boot, so the files are already waiting
        // when the game starts up.
        SongImporter::SetCommandLineFiles(std::move(imports));
        GameHarness::Options o;
        o.profileDir = profile;
        // The profile has to survive the boot: tests put a music folder or a damaged catalogue
        // there beforehand, and others boot twice on one folder to see what the first run saved.
        o.keepProfile = true;
        if (!game.Boot(o)) return false;
        songs = game.GetController()->controllers.songs;
        // Imports run one a frame in fixed step.
        SongImporter* importer = game.GetController()->controllers.importer;
        // One frame passes before Busy() is first asked, so that an importer that has not yet
        // taken up its files is not mistaken for one that has finished with them.
        game.RunFrames(1);
        game.RunUntil([importer] { return !importer->Busy(); }, 30);
        return songs != nullptr;
    }
    std::vector<nlohmann::json> Imports() { return game.Events("import"); }
};

// With the error_code overload a folder that doesn't exist gives an empty list instead of an
// exception; the kill test relies on this while it polls for a folder the child has yet to create.
// Directory order is unspecified, so callers compare counts, search by name, or expect a single
// entry.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path().filename().string());
    return out;
}

bool ValidShownText(const std::string& s) {
    if (s.empty()) return false;
    // The bytes are read as unsigned on purpose. Where char is signed, a UTF-8 byte such as 0xC3
    // would be negative, fall below 0x20 and be taken for a control character.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return false;
    // Text that has been cleaned must come out of a second cleaning unchanged; a name stored
    // without cleaning would differ here.
    return AudioDecoder::CleanText(s, 1000) == s;
}

}  // namespace

TEST(Import, SameBytesAreOneSongAndHostileNamesStayOutOfThePaths) {
    TempDir dir, profile;
    const std::string first = WriteSong(dir, "plain.wav", 110, 0.6, "Plain Title");
    // The same bytes under other names, then songs of their own under hostile names.
    fs::copy_file(first, dir / "copy of plain.wav");
    // Six names, each awkward in its own way: shell characters, line breaks, a stem that is a lone
    // dot, 244 bytes of length, bytes that are not UTF-8, and no extension, where the format has
    // to be told from the content.
    const std::string names[] = {
        "quote\"s 'and' $(touch x) ; `y`.wav", "new\nline\rand\ttab.wav", "..wav",
        std::string(240, 'L') + ".wav",        "\xff\xfe latin \xe9.wav", "noextension",
    };
    std::vector<std::string> files = {first, dir / "copy of plain.wav"};
    int k = 0;
    // The tempo climbs from 100 to 125 BPM in steps of 5 so that no two of these files hold the
    // same bytes. The third also runs at 110 BPM like plain.wav, but starts at 0.5 s instead of
    // 0.6 and has no title tag.
    for (const auto& n : names) files.push_back(WriteSong(dir, n, 100 + 5 * k++, 0.5));
    Booted b;
    ASSERT_TRUE(b.Boot(profile.path, files));

    const auto events = b.Imports();
    ASSERT_EQ(events.size(), files.size());
    for (const auto& e : events) EXPECT_TRUE(e["ok"].get<bool>()) << e.dump();
    EXPECT_FALSE(events[0].contains("duplicate"));
    // A duplicate still counts as a successful import and is marked by an extra key. value() with
    // a default turns a missing key into a failed check rather than an exception.
    EXPECT_TRUE(events[1].value("duplicate", false));
    EXPECT_EQ(events[0]["title"], "Plain Title");

    const auto& user = b.songs->user;
    // Eight files give seven songs: plain.wav, its copy which adds no row, and the six names. From
    // here on names[i] is found at user.songs[i + 1].
    ASSERT_EQ(user.songs.size(), 1 + std::size(names));
    for (const auto& s : user.songs) {
        EXPECT_TRUE(engine::IsPlainFileName(s.Path)) << s.Path;
        EXPECT_TRUE(fs::is_regular_file(user.SongsFolder() + "/" + s.Path)) << s.Path;
        EXPECT_TRUE(ValidShownText(s.Name)) << s.Name;
        // A UTF-8 character takes at most four bytes, so a limit counted in characters allows four
        // times as many bytes.
        EXPECT_LE(s.Name.size(), 4 * SongImport::kTitleChars);
    }
    // Titles without tags come from the names, made safe: folded whitespace, Latin-1 read as such.
    EXPECT_EQ(user.songs[1].Name, "quote\"s 'and' $(touch x) ; `y`");
    EXPECT_EQ(user.songs[2].Name, "new line and tab");
    EXPECT_EQ(user.songs[3].Name, ".");
    // The bytes FF, FE and E9 are not valid UTF-8. Read as Latin-1 they are U+00FF, U+00FE and
    // U+00E9, which UTF-8 writes as C3 BF, C3 BE and C3 A9.
    EXPECT_EQ(user.songs[5].Name, "\xC3\xBF\xC3\xBE latin \xC3\xA9");
    // One file for each row: the duplicate left no second copy, and no temporary file stayed
    // behind.
    EXPECT_EQ(FilesIn(user.SongsFolder()).size(), user.songs.size());
    // Had a shell ever expanded the first hostile name, its touch command would have left a file x
    // in the working directory.
    EXPECT_FALSE(fs::exists(fs::current_path() / "x"));

    // The songs follow the catalogue in the list; the last file named is the song in use.
    EXPECT_EQ(b.songs->leves.size(), b.songs->CatalogueCount() + user.songs.size());
    EXPECT_EQ(b.songs->userSelected, user.songs.back().ID);
    EXPECT_TRUE(b.game.RunUntilState(Controller::State::MENU, 10));
    EXPECT_EQ(b.songs->GetCurrentLevel().id, user.songs.back().ID);
}

TEST(Import, RefusedFilesLeaveNothingBehind) {
    TempDir dir, profile;
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the game reads it.
    std::ofstream(dir / "words.mp3") << "ID3 but not really an mp3 at all";
    std::ofstream(dir / "zero.ogg");
    const std::string good = WriteSong(dir, "good.wav", 120, 0.5);
    fs::copy_file(good, dir / "cut.wav");
    // The header at the front of the WAV survives and still announces the full length, while two
    // thirds of the file are gone. good.wav only serves as the source and is not imported itself.
    fs::resize_file(dir / "cut.wav", fs::file_size(good) / 3);
    // Sixteen minutes of readable audio: 8000 * 60 * 16 = 7,680,000 samples. One channel of 8 bits
    // at 8000 Hz keeps the file under 8 MB.
    ASSERT_TRUE(fixtures::Write(dir / "long.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8,
                                std::vector<float>(8000 * 60 * 16), 8000, 1));
    const std::vector<std::string> files = {dir / "words.mp3", dir / "zero.ogg",     dir / "cut.wav",
                                            dir / "long.wav",  dir / "missing.flac", dir.path};
    Booted b;
    ASSERT_TRUE(b.Boot(profile.path, files));
    const auto events = b.Imports();
    ASSERT_EQ(events.size(), files.size());
    for (const auto& e : events) {
        EXPECT_FALSE(e["ok"].get<bool>()) << e.dump();
        EXPECT_FALSE(e.value("error", std::string()).empty()) << e.dump();
    }
    EXPECT_TRUE(b.songs->user.songs.empty());
    EXPECT_TRUE(FilesIn(b.songs->user.SongsFolder()).empty());
    // With nothing accepted, the catalogue must not even be created, not merely be left empty.
    EXPECT_FALSE(fs::exists(b.songs->user.CatalogueFile()));
    EXPECT_EQ(b.songs->userSelected, 0);
    EXPECT_TRUE(b.game.RunUntilState(Controller::State::MENU, 10));
}

TEST(Import, MusicFolderIsReadAtStartAndEachFileOnlyOnce) {
    TempDir profile;
    fs::create_directories(profile / "music");
    TempDir dir;
    fs::copy_file(WriteSong(dir, "a.wav", 128, 0.4), profile / "music/a.wav");
    std::ofstream(profile / "music/readme.txt") << "not a song";
    std::ofstream(profile / "music/.hidden.wav") << "ignored";
    {
        Booted b;
        ASSERT_TRUE(b.Boot(profile.path));
        const auto events = b.Imports();
        // Three files lie in the folder but two are reported: the text file is tried and refused,
        // the dot file is passed over without an event.
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0]["origin"], "folder");
        EXPECT_TRUE(events[0]["ok"].get<bool>());
        EXPECT_NEAR(events[0]["bpm"].get<double>(), 128, 0.5);
        EXPECT_FALSE(events[1]["ok"].get<bool>());
        // Found in the folder: offered, not put in use.
        EXPECT_EQ(b.songs->userSelected, 0);
        EXPECT_EQ(b.songs->user.songs.size(), 1u);
    }
    {
        Booted b;
        ASSERT_TRUE(b.Boot(profile.path));
        // On the second start neither file is tried again. That includes the refused readme.txt,
        // which would otherwise report the same failure at each start.
        EXPECT_TRUE(b.Imports().empty());
        EXPECT_EQ(b.songs->user.songs.size(), 1u);
        EXPECT_EQ(b.songs->leves.size(), b.songs->CatalogueCount() + 1);
    }
}

TEST(Import, DamagedCatalogueIsSetAsideAndThePackagedSongsPlayOn) {
    const char* damaged[] = {"{\"data\": [ {\"ID\": 10001, \"Na", "\x00\x01\x02 binary", "[1, 2, 3]"};
    for (const char* text : damaged) {
        // A new profile for each text, so that a file set aside in one round can't satisfy the
        // check of the next.
        TempDir profile;
        fs::create_directories(profile / "data");
        std::ofstream(profile / "data/songs.json") << text;
        Booted b;
        ASSERT_TRUE(b.Boot(profile.path));
        EXPECT_TRUE(b.songs->user.songs.empty());
        EXPECT_FALSE(fs::exists(profile / "data/songs.json"));
        bool aside = false;
        // rfind with position 0 is a starts-with test. The end of the name is left open, since the
        // test can't know it.
        for (const auto& f : FilesIn(profile / "data")) aside |= f.rfind("songs.json.damaged-", 0) == 0;
        EXPECT_TRUE(aside) << text;
        EXPECT_TRUE(b.game.RunUntilState(Controller::State::MENU, 10));
        EXPECT_EQ(b.songs->leves.size(), b.songs->CatalogueCount());
        // Needed beside the comparison above, which would also hold if both counts were zero.
        EXPECT_GT(b.songs->leves.size(), 0u);
    }
}

TEST(Import, RowsAndFilesAKilledImportLeftAreSortedOut) {
    TempDir profile, dir;
    std::string folder;
    {
        Booted first;
        ASSERT_TRUE(first.Boot(profile.path,
                               {WriteSong(dir, "kept.wav", 100, 0.5), WriteSong(dir, "gone.wav", 140, 0.5)}));
        ASSERT_EQ(first.songs->user.songs.size(), 2u);
        folder = first.songs->user.SongsFolder();
        // Rows keep the order of import, so index 1 is gone.wav. The file goes while its row stays
        // in the saved catalogue, which is the mismatch the next boot has to resolve.
        fs::remove(folder + "/" + first.songs->user.songs[1].Path);
    }
    // What a kill leaves: half an encoded file of a dead process, audio whose row was never
    // written; and above, a row whose audio was removed by hand.
    std::ofstream(folder + "/0123456789abcdef0123456789abcdef.ogg.tmp-999999") << "half";
    std::ofstream(folder + "/fedcba9876543210fedcba9876543210.ogg") << "orphan";
    Booted b;
    ASSERT_TRUE(b.Boot(profile.path));
    ASSERT_EQ(b.songs->user.songs.size(), 1u);
    EXPECT_EQ(b.songs->user.songs[0].Source, "kept.wav");
    // Comparing with a one-entry list checks three things at once: the temporary file and the
    // orphan are gone, and the audio of the surviving row was not swept away with them.
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{b.songs->user.songs[0].Path});
}

TEST(Import, KilledMidImportLeavesNoHalfSong) {
    TempDir profile, dir;
    // Long enough that the kill lands while it is being encoded.
    const std::string big = dir / "big.wav";
    ASSERT_TRUE(fixtures::Write(big, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                fixtures::WithNoise(fixtures::Clicks(120, 0.5, 240, 22050), 0), 22050, 1));
    // The import has to run in a process of its own, since SIGKILL can't be caught and would end
    // the test program too.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl(TAPPORI_EXE, TAPPORI_EXE, "--headless", "--fixed-step", "--frames", "600", "--profile",
                profile.path.c_str(), "--import", big.c_str(), nullptr);
        // Reached only if execl fails. _exit leaves at once, without running the exit handlers or
        // flushing the buffers the child copied from the test program.
        _exit(127);
    }
    // Wait until the encoder has begun writing, then kill.
    const std::string folder = profile / "data/Songs";
    // Up to 400 looks, 10 ms apart, so about 4 s at the least before giving up. The temporary
    // file's name is the sign that the encoder is at work.
    bool writing = false;
    for (int i = 0; i < 400 && !writing; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (const auto& f : FilesIn(folder)) writing |= f.find(".tmp-") != std::string::npos;
    }
    ::kill(pid, SIGKILL);
    // The child is reaped before the assertions, because a failed ASSERT returns from the test. It
    // also guarantees that the process is gone before the next boot opens its profile.
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(writing) << "the import never began writing";
    // False if the child had already exited by itself, in which case the kill interrupted nothing
    // and the checks below would prove little.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_FALSE(fs::exists(profile / "data/songs.json"));
    Booted b;
    ASSERT_TRUE(b.Boot(profile.path));
    EXPECT_TRUE(b.songs->user.songs.empty());
    EXPECT_TRUE(FilesIn(folder).empty());
}

TEST(Import, TrackWithoutABeatComesInWithLowConfidence) {
    TempDir profile, dir;
    std::vector<float> noise(22050 * 20);
    ASSERT_TRUE(fixtures::Write(dir / "rain.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                fixtures::WithNoise(noise, -20), 22050, 1, "Rain"));
    // The recent log is shared by the whole process; emptied here, it can't satisfy the check
    // below with a line from an earlier test.
    engine::Log::ClearRecent();
    Booted b;
    ASSERT_TRUE(b.Boot(profile.path, {dir / "rain.wav"}));
    ASSERT_EQ(b.songs->user.songs.size(), 1u);
    EXPECT_LT(b.songs->user.songs[0].Confidence, BeatTracker::kLowConfidence);
    EXPECT_TRUE(engine::Log::Contains("has no clear beat; tap its tempo in the song editor"));
}

TEST(Import, RunOnAnImportedSongLandsOnItsBeatGrid) {
    // The command line's --import, then a run by the autoplay (no pauses: a pause moves game
    // time on, not the song), landings checked against the song's own beats as rendered, not the
    // grid the analysis found.
    const char* argv[] = {"tappori", "--fixed-step", "--import", Lemon().path.c_str()};
    const GameOptions options = ParseCommandLine(4, const_cast<char**>(argv));
    ASSERT_EQ(options.error, "");
    TempDir profile;
    Booted b;
    ASSERT_TRUE(b.Boot(profile.path, options.imports));
    ASSERT_EQ(b.Imports().size(), 1u);
    EXPECT_TRUE(b.Imports()[0]["ok"].get<bool>());
    ASSERT_TRUE(b.game.RunUntilState(Controller::State::MENU, 15));
    const auto loads = b.game.Events("song");
    ASSERT_FALSE(loads.empty());
    EXPECT_EQ(loads.back()["source"], "imported");
    Autoplay::Options autoplay;
    autoplay.skill = 1;
    autoplay.pauses = 0;
    Autoplay::Create(b.game.GetScene(), autoplay);
    ASSERT_TRUE(b.game.RunUntilState(Controller::State::GAME, 5));
    b.game.RunSeconds(20);

    const double beat = 60.0 / Lemon().bpm;
    int landings = 0;
    double worst = 0;
    for (const auto& j : b.game.Events("landing")) {
        if (!j.contains("music")) continue;
        const double t = j["music"].get<double>();
        // The nearest beat is found by rounding. A landing at 3.504 s gives (3.504 - 1.0) / 0.5 =
        // 5.008, so k = 5, the beat lies at 3.5 s and the error is 0.004 s.
        const double k = std::round((t - Lemon().start) / beat);
        worst = std::max(worst, std::fabs(t - (Lemon().start + k * beat)));
        ++landings;
    }
    // Without a minimum count a run with no landings would pass, as worst would still be 0.
    EXPECT_GE(landings, 10);
    EXPECT_LT(worst, 0.010);
}

TEST(Import, DroppedFileImportsBehindTheProgressPopupAndIsPutInUse) {
    // The windowed path: the import on its worker thread while frames go on.
    TempDir profile, dir;
    GameHarness game;
    GameHarness::Options o;
    o.profileDir = profile.path;
    o.render = true;  // the progress popup only shows where there is a picture
    ASSERT_TRUE(game.Boot(o)) << game.Error();
    ASSERT_TRUE(game.RunUntilState(Controller::State::MENU, 20));
    Controller* c = game.GetController();
    SongImporter* importer = c->controllers.importer;
    // Switched after the boot and before Import, so that this import takes the threaded path.
    importer->synchronous = false;
    const std::string song = WriteSong(dir, "dropped.wav", 132, 0.45, "Dropped In", 120);
    ASSERT_TRUE(importer->Import(song, SongImporter::Origin::DROP));
    bool popup = false;
    int frames = 0;
    ASSERT_TRUE(game.RunUntil(
        [&] {
            // Latched, since the popup may have closed again by the time the import is done.
            popup |= c->popups.process->IsCreated();
            if (popup && ++frames == 20 && std::getenv("TAPPORI_SHOTS"))
                game.Screenshot(std::string(std::getenv("TAPPORI_SHOTS")) + "/import-progress.png");
            // Fixed-step frames outrun the worker: give it real time.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return !importer->Busy();
        },
        120));
    EXPECT_TRUE(popup);
    ASSERT_EQ(c->controllers.songs->user.songs.size(), 1u);
    const int32_t id = c->controllers.songs->user.songs[0].ID;
    // Between runs, so it is put in use and loaded at once.
    ASSERT_TRUE(game.RunUntil([&] { return c->controllers.songs->GetCurrentLevel().id == id; }, 5));
    // The current level changes its id before its audio has finished loading, so the two are
    // waited for separately.
    ASSERT_TRUE(game.RunUntil([&] { return !c->controllers.songs->IsLoading(); }, 10));
    const auto loads = game.Events("song");
    ASSERT_FALSE(loads.empty());
    EXPECT_EQ(loads.back()["id"], id);
    EXPECT_EQ(loads.back()["source"], "imported");
    game.RunSeconds(3);
    EXPECT_FALSE(c->popups.process->IsCreated());
    EXPECT_EQ(game.State(), Controller::State::MENU);
}
