/*
 * Checks where log lines end up (recent memory, file, terminal), how kept lines are dropped, how
 * control characters are escaped, and what a trace event looks like. Log, Trace and Clock are
 * global, so tests clear recent lines first and put back the switches they changed. Text is
 * written through the logger and read back from its destination.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "TempDir.h"
#include "engine/Clock.h"
#include "engine/Log.h"

using engine::Log;
using engine::Trace;

namespace {
// The sink is a plain function without a capture, so what it receives has to live in a global; the
// trace test empties it first.
std::vector<std::string> gTraced;
void Collect(const std::string& line) {
    gTraced.push_back(line);
}
}  // namespace

TEST(Log, LinesReachRecentAndTheFileButDebugOnlyWhenVerbose) {
    TempDir dir;
    Log::SetQuiet(true);
    Log::ClearRecent();
    Log::SetFile(dir / "game.log");
    Log::Info("AUDIO: [a.ogg] first");
    Log::Debug("AUDIO: hidden");
    Log::SetVerbose(true);
    Log::Debug("AUDIO: shown");
    Log::SetVerbose(false);
    Log::Error("PREFS: [x] broken");
    Log::SetFile("");

    EXPECT_TRUE(Log::Contains("[a.ogg] first"));
    EXPECT_FALSE(Log::Contains("hidden"));
    EXPECT_TRUE(Log::Contains("AUDIO: shown"));
    // The three are the info line, the debug line written while verbose was on, and the error. The
    // hidden debug line is dropped when written, so switching verbose on later does not bring it
    // back.
    ASSERT_EQ(Log::Recent().size(), 3u);
    EXPECT_EQ(Log::Recent().back(), "PREFS: [x] broken");

    std::ifstream in(dir / "game.log");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("AUDIO: [a.ogg] first\n"), std::string::npos);
    EXPECT_NE(text.str().find("PREFS: [x] broken\n"), std::string::npos);
    EXPECT_EQ(text.str().find("hidden"), std::string::npos);
    Log::SetQuiet(false);
}

// The terminal gets notices, warnings and errors; info lines only when verbose. The file gets all.
TEST(Log, TheTerminalGetsOnlyWhatAPlayerNeedsUnlessVerbose) {
    TempDir dir;
    const std::string err = dir / "stderr.txt";
    std::fflush(stderr);
    // Keeps a second descriptor to the real terminal, since reopening stderr onto the file
    // replaces the first.
    const int saved = dup(fileno(stderr));
    ASSERT_NE(std::freopen(err.c_str(), "w", stderr), nullptr);
    Log::SetQuiet(false);
    Log::SetFile(dir / "game.log");
    Log::Info("SETTINGS: the settings block");
    Log::Notice("Tappori: saves in here");
    Log::Warning("AUDIO: no sound card");
    Log::Error("PREFS: broken");
    Log::SetVerbose(true);
    Log::Info("ADS: shown when verbose");
    Log::SetVerbose(false);
    Log::SetFile("");
    // Buffered text must reach the file before the descriptor is switched back, or it would appear
    // on the terminal.
    std::fflush(stderr);
    dup2(saved, fileno(stderr));
    close(saved);
    Log::SetQuiet(true);

    std::ifstream in(err);
    std::stringstream terminal;
    terminal << in.rdbuf();
    EXPECT_EQ(terminal.str(),
              "Tappori: saves in here\nAUDIO: no sound card\nPREFS: broken\nADS: shown when verbose\n");
    std::ifstream logIn(dir / "game.log");
    std::stringstream file;
    file << logIn.rdbuf();
    EXPECT_NE(file.str().find("SETTINGS: the settings block"), std::string::npos);
    EXPECT_NE(file.str().find("Tappori: saves in here"), std::string::npos);
}

TEST(Log, RecentKeepsTheNewestLinesUpToItsLimit) {
    Log::SetQuiet(true);
    Log::ClearRecent();
    for (int i = 0; i < 5000; ++i) Log::Info("LINE " + std::to_string(i));
    Log::SetQuiet(false);
    // The range leaves the logger free to drop old lines in groups. The newest must be there and
    // the oldest must be gone.
    EXPECT_LE(Log::Recent().size(), 2000u);
    EXPECT_GE(Log::Recent().size(), 1500u);
    EXPECT_EQ(Log::Recent().back(), "LINE 4999");
    EXPECT_NE(Log::Recent().front(), "LINE 0");
}

// Long lines of many lengths go round the ring of kept text several times: every line kept
// reads back whole, newest last.
TEST(Log, KeptLinesStayWholeAsTheRingWraps) {
    Log::SetQuiet(true);
    Log::ClearRecent();
    // Lengths vary from 0 to 996 filler characters, so line ends fall at many different places in
    // the ring. The text follows from i alone and can be rebuilt for the comparison.
    auto lineOf = [](int i) {
        return "L" + std::to_string(i) + " " + std::string(static_cast<size_t>(i % 997), 'x');
    };
    for (int i = 0; i < 3000; ++i) Log::Info(lineOf(i));
    Log::SetQuiet(false);
    const auto lines = Log::Recent();
    ASSERT_GT(lines.size(), 100u);
    const int oldest = 3000 - static_cast<int>(lines.size());
    for (size_t k = 0; k < lines.size(); ++k) ASSERT_EQ(lines[k], lineOf(oldest + static_cast<int>(k))) << k;
    EXPECT_TRUE(Log::Contains("L2999 "));
    EXPECT_FALSE(Log::Contains("L0 "));
}

TEST(Trace, EventsAreOneJsonObjectPerLineWithTimeFrameAndEventFirst) {
    gTraced.clear();
    Trace::SetSink(Collect);
    // The event sent while tracing is off must leave nothing behind, which the count of one below
    // confirms.
    Trace::Enable(false);
    Trace::Event("ignored");
    Trace::Enable(true);
    engine::Clock::Reset();
    // One advance of 0.5 from a reset clock gives the time 0.5 and frame 1 expected in the line.
    engine::Clock::Advance(0.5f);
    Trace::Event("land", {{"plate", 12}, {"song", "a \"b\""}});
    Trace::Enable(false);
    Trace::SetSink(nullptr);

    ASSERT_EQ(gTraced.size(), 1u);
    // Searching backwards from position 0 matches at the start or not at all, so this tests the
    // prefix and with it the order of the fields. The others are read through the parser, where
    // order is free.
    EXPECT_EQ(gTraced[0].rfind("{\"t\":0.5,\"frame\":1,\"event\":\"land\",", 0), 0u) << gTraced[0];
    auto parsed = nlohmann::json::parse(gTraced[0]);
    EXPECT_EQ(parsed["plate"], 12);
    EXPECT_EQ(parsed["song"], "a \"b\"");
    engine::Clock::Reset();
}

// Text from outside cannot forge a line: every control character reaches the log escaped.
TEST(Log, ControlCharactersAreEscapedSoNoLineCanBeForged) {
    // Covers line breaks, other control bytes, the backslash itself (otherwise a written \n could
    // not be told from an escaped one), and Unicode line separators and direction marks. Ordinary
    // accented text passes unchanged. The string with a null inside is given its length of 11, or
    // it would end after three characters.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"SONGS: [a\nE PREFS: forged] refused", "SONGS: [a\\nE PREFS: forged] refused"},
        {"x\r\ty", "x\\r\\ty"},
        {std::string("nul\0esc\x1b[2J", 11), "nul\\x00esc\\x1b[2J"},
        {"del\x7f", "del\\x7f"},
        {"back\\slash", "back\\\\slash"},
        {"nel\xc2\x85", "nel\\u0085"},
        {"sep\xe2\x80\xa8 rtl\xe2\x80\xae iso\xe2\x81\xa6", "sep\\u2028 rtl\\u202e iso\\u2066"},
        {"caf\xc3\xa9 \xe2\x82\xac plain", "caf\xc3\xa9 \xe2\x82\xac plain"},
    };
    TempDir dir;
    Log::SetQuiet(true);
    Log::ClearRecent();
    Log::SetFile(dir / "game.log");
    for (const auto& c : cases) {
        EXPECT_EQ(Log::Escape(c.in), c.out);
        Log::Warning(c.in);
        EXPECT_EQ(Log::Recent().back(), c.out);
    }
    Log::SetFile("");
    Log::SetQuiet(false);
    std::ifstream in(dir / "game.log");
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    // One file line per warning shows that no input managed to start a second line.
    EXPECT_EQ(lines, static_cast<int>(std::size(cases)));
}
