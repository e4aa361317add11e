// Replays: sessions recorded by the real executable play back to the same runs and landings, byte
// for byte; files that are cut short, from another version or hold impossible events are refused
// with their line; a new best score keeps its replay, the last ten of them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scene/Replay.h"

namespace fs = std::filesystem;

namespace {

// A scratch folder for one test. The process id in its name keeps test processes running side by
// side apart, and the destructor clears it even when a failed ASSERT leaves the test early.
struct Folder {
    fs::path path;
    explicit Folder(const std::string& name)
        : path(fs::temp_directory_path() / ("tappori_replay_" + name + "_" + std::to_string(::getpid()))) {
        // An earlier process with the same id may have left files behind if it was killed.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
};

// Runs the real executable with its trace in `out` and its messages in `out` plus ".err". The
// arguments reach the shell unquoted, so paths and values must not contain spaces.
int Game(const std::string& args, const fs::path& out) {
    const std::string cmd = std::string("SDL_AUDIODRIVER=dummy ") + TAPPORI_EXE + " --headless --trace " +
                            args + " > " + out.string() + " 2> " + out.string() + ".err";
    const int status = std::system(cmd.c_str());
    // An executable ended by a signal has no exit code; -1 keeps it apart from the codes 0 and 2
    // that the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The run and landing lines of a trace, as written.
std::string RunsAndLandings(const fs::path& trace) {
    // A missing trace gives an empty text rather than an error. The lines are matched as raw text,
    // so the trace must write its keys and values without spaces between them.
    std::ifstream in(trace);
    std::string line, out;
    while (std::getline(in, line))
        if (line.find("\"event\":\"run\"") != std::string::npos ||
            line.find("\"event\":\"landing\"") != std::string::npos)
            out += line + "\n";
    return out;
}

// Gives an empty text when the file cannot be opened, so a failed search in it shows up as a
// failed check.
std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A small valid replay with the given event lines.
std::string Small(const std::string& events, const std::string& end = "end 10\n",
                  const std::string& version = Replay::Version()) {
    return std::string(Replay::kMagic) + "\nversion " + version +
           "\nseed 3\nwall 1767225600\nstep fixed\nint values.score.best 12\n" + events + end;
}

}  // namespace

TEST(Replays, TenAutoplaySessionsOfDifferentSeedsAndSkillsReplayByteForByte) {
    Folder dir("ten");
    const struct {
        int seed;
        const char* skill;
    } sessions[] = {{1, "0.2"}, {2, "0.35"}, {3, "0.5"}, {4, "0.6"},  {5, "0.7"},
                    {6, "0.8"}, {7, "0.85"}, {8, "0.9"}, {9, "0.95"}, {10, "1"}};
    for (const auto& s : sessions) {
        SCOPED_TRACE("seed " + std::to_string(s.seed) + " skill " + s.skill);
        const fs::path profile = dir.path / ("p" + std::to_string(s.seed));
        const fs::path file = dir.path / ("s" + std::to_string(s.seed) + ".replay");
        // The same profile twice: the second session starts from the first one's store.
        ASSERT_EQ(Game("--fixed-step --autoplay=" + std::string(s.skill) + " --runs 1 --seed " +
                           std::to_string(s.seed) + " --profile " + profile.string(),
                       dir.path / "warmup.jsonl"),
                  0);
        // The recorded session uses another seed than the warm-up, 101 after 1, and plays two runs
        // on top of what the warm-up saved in the profile.
        ASSERT_EQ(Game("--fixed-step --autoplay=" + std::string(s.skill) + " --runs 2 --seed " +
                           std::to_string(s.seed + 100) + " --profile " + profile.string() + " --record " +
                           file.string(),
                       dir.path / "recorded.jsonl"),
                  0);
        // No seed, skill or step option is passed, and the profile is a different one that all ten
        // replays share. What the session started from has to come out of the replay file.
        ASSERT_EQ(Game("--profile " + (dir.path / "other").string() + " --replay " + file.string(),
                       dir.path / "replayed.jsonl"),
                  0)
            << Read(dir.path / "replayed.jsonl.err");
        const std::string recorded = RunsAndLandings(dir.path / "recorded.jsonl");
        // Two empty texts would compare equal, so the recording must hold at least one run first.
        EXPECT_NE(recorded.find("\"event\":\"run\""), std::string::npos);
        EXPECT_EQ(RunsAndLandings(dir.path / "replayed.jsonl"), recorded);
    }
}

TEST(Replays, BrokenFilesAreRefusedWithTheirLine) {
    struct Case {
        const char* what;
        std::string text;
        std::string error;  // start of the message
    };
    const std::string v = Replay::Version();
    const Case cases[] = {
        {"cut short", Small("3 down 10 10\n4 up 10 10\n", ""),
         "line 9: the replay stops before its end line"},
        {"another version", Small("", "end 1\n", "0.0.1"),
         "line 2: recorded by version 0.0.1, this build is " + v},
        {"not a replay", "hello\n", "line 1: not a replay"},
        {"frames backwards", Small("5 down 10 10\n4 up 10 10\n"), "line 8: frame 4 comes after frame 5"},
        {"up without down", Small("5 up 10 10\n"), "line 7: a pointer up without a down"},
        {"key let go twice", Small("2 key LEFT 1\n3 key LEFT 0\n4 key LEFT 0\n"),
         "line 9: LEFT let go while not held"},
        {"no such key", Small("2 key TURBO 1\n"), "line 7: no key is called TURBO"},
        {"stick past its end", Small("2 axis 1.5\n"), "line 7: the stick's axis is not -1..1"},
        {"pointer far off", Small("2 down 1e9 10\n"), "line 7: a pointer down needs a position"},
        {"not a number", Small("2 down ten 10\n"), "line 7: a pointer down needs a position"},
        {"landings going back", Small("2 check 5 10\n3 check 4 10\n"), "line 8: landings go back"},
        {"events after the end", Small("2 axis 0\n", "end 1\n"),
         "line 8: ends at frame 1 before its last event"},
        {"text after the end", Small("", "end 10\n9 axis 0\n"), "line 8: text after the end line"},
        {"frame lengths out of step",
         std::string(Replay::kMagic) + "\nversion " + v +
             "\nseed 1\nstep real\n1 dt 0.016\n3 dt 0.016\nend 3\n",
         "line 6: frame lengths skip from 1 to 3"},
        {"a frame of a minute",
         std::string(Replay::kMagic) + "\nversion " + v + "\nseed 1\nstep real\n1 dt 60\nend 1\n",
         "line 5: the frame length is not 0..0.1 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Replay::Data data;
        std::string error;
        EXPECT_FALSE(Replay::Parse(c.text, data, error));
        // Only the start is compared, so a message may go on with details; the full text is
        // printed when it differs.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
    }
    // What Write makes, Parse reads back the same.
    Replay::Data data;
    std::string error;
    // A valid text with a wide mix of events. Three of them share frame 9, as equal frames are
    // fine and only going back is refused.
    ASSERT_TRUE(Replay::Parse(
        Small(
            "1 net 2\n1 size 540 960\n2 key CONFIRM 1\n3 key CONFIRM 0\n4 down 1.25 -3\n"
            "5 move 100.5 9\n6 up 100.5 9\n7 check 1 3\n8 axis -0.5\n9 padlost\n9 focuslost\n9 scroll -2\n"),
        data, error))
        << error;
    // The counts matter because the round trip below compares written texts: a line that Parse
    // dropped would be missing from both sides and go unnoticed.
    EXPECT_EQ(data.entries.size(), 12u);
    EXPECT_EQ(data.ints.size(), 1u);
    Replay::Data again;
    ASSERT_TRUE(Replay::Parse(Replay::Write(data), again, error)) << error;
    EXPECT_EQ(Replay::Write(again), Replay::Write(data));
}

TEST(Replays, ExecutableRefusesABadFileAndABestScoreKeepsTheLastTen) {
    Folder dir("best");
    const fs::path bad = dir.path / "bad.replay";
    // The temporary stream is closed at the end of the statement, so the whole file is on disk
    // before the executable opens it.
    std::ofstream(bad) << Small("5 up 10 10\n");
    EXPECT_EQ(
        Game("--replay " + bad.string() + " --profile " + (dir.path / "x").string(), dir.path / "bad.jsonl"),
        2);
    EXPECT_NE(Read(dir.path / "bad.jsonl.err").find("line 7: a pointer up without a down"),
              std::string::npos);

    // Twelve older best-score replays in the folder; a session with a new best adds one and keeps ten.
    const fs::path profile = dir.path / "profile";
    const fs::path replays = profile / "data" / "replays";
    fs::create_directories(replays);
    // The digit repeats for i = 10 and 11, so the last number, 10 to 21, keeps the twelve names
    // apart. With the new replay there are thirteen, and three have to go.
    for (int i = 0; i < 12; ++i)
        std::ofstream(replays / ("best-000000000" + std::to_string(i % 10) + "-0000000" +
                                 std::to_string(10 + i) + ".replay"))
            << "old";
    ASSERT_EQ(Game("--fixed-step --autoplay=0.9 --runs 1 --seed 2 --profile " + profile.string() +
                       " --record " + (dir.path / "session.replay").string(),
                   dir.path / "best.jsonl"),
              0);
    std::vector<fs::path> kept;
    for (const auto& f : fs::directory_iterator(replays)) kept.push_back(f.path());
    // A directory is listed in no set order. Sorted by name, the old files with their leading
    // zeros come first and the new one last.
    std::sort(kept.begin(), kept.end());
    ASSERT_EQ(kept.size(), 10u);
    EXPECT_NE(Read(kept.back()).find(Replay::kMagic), std::string::npos) << "the newest is the real one";
    // ... and it plays back to the finish screen without leaving its recording.
    EXPECT_EQ(Game("--profile " + (dir.path / "y").string() + " --replay " + kept.back().string(),
                   dir.path / "b.jsonl"),
              0)
        << Read(dir.path / "b.jsonl.err");
}
