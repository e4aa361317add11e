// The whole game headless in fixed steps, played by the autoplay driver: the ball's landings stay
// on the song's beat, and runs end and restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "application/Controller.h"
#include "gameplay/Character.h"
#include "gameplay/Plate.h"
#include "scene/Autoplay.h"
#include "scene/GameHarness.h"

using State = Controller::State;

// The harness logs each landing with its time, plate index, beat and, while music is there, the
// song position. The test works from that log alone, so nothing is measured while the game runs.
TEST(BeatRun, LandingsStayOnTheBeatGrid) {
    GameHarness game;
    ASSERT_TRUE(game.Boot()) << game.Error();
    ASSERT_TRUE(game.RunUntilState(State::MENU, 15));
    Autoplay::Options options;
    options.skill = 1;
    options.pauses = 0;  // a pause moves game time on, not the song
    Autoplay::Create(game.GetScene(), options);
    ASSERT_TRUE(game.RunUntilState(State::GAME, 5));
    game.RunSeconds(20);

    auto landings = game.Events("landing");
    // The code below reads landings[0], so too short a log has to stop the test here.
    ASSERT_GE(landings.size(), 10u) << "the ball keeps landing while the driver steers";
    // One hop chain: from the first landing up to the first run's end.
    const double beat = landings[0]["beat"].get<double>();
    // The game moves in steps of 1/60 s, so a landing can show up as much as one step, 16.7 ms,
    // after its exact moment.
    const double frame = 1.0 / 60;
    const double t0 = landings[0]["t"].get<double>();
    double worstGap = 0, worstGrid = 0, worstKick = 0;
    size_t chain = 1;
    for (size_t i = 1; i < landings.size(); ++i) {
        // Plate indices rise within a run, so an index that stays level or drops marks a restart,
        // whose landings belong to another grid.
        if (landings[i]["plate"].get<int>() <= landings[i - 1]["plate"].get<int>()) break;  // a new run
        const double t = landings[i]["t"].get<double>();
        worstGap = std::max(worstGap, std::fabs(t - landings[i - 1]["t"].get<double>() - beat));
        // The gap looks at one hop, the grid at the sum of them. Hops that are each 5 ms too long
        // keep the gap at 5 ms but are 50 ms off the grid after ten.
        worstGrid = std::max(worstGrid, std::fabs(t - (t0 + static_cast<double>(i) * beat)));
        ++chain;
    }
    // The song's kicks fall on its start plus whole beats.
    size_t withMusic = 0;
    for (size_t i = 0; i < chain; ++i) {
        if (!landings[i].contains("music")) continue;
        ++withMusic;
        // With a beat of 0.5 s and a start of 0.2 s, a landing at 1.71 s is 3.02 beats in: 0.02
        // beats from a kick, or 10 ms.
        const double beats =
            (landings[i]["music"].get<double>() - landings[i]["songStart"].get<double>()) / beat;
        worstKick = std::max(worstKick, std::fabs(beats - std::round(beats)) * beat);
    }
    std::printf(
        "first run: %zu landings, beat %.3f s; worst error: gap %.2f ms, grid %.2f ms, kick %.2f ms\n", chain,
        beat, worstGap * 1000, worstGrid * 1000, worstKick * 1000);
    // With a chain of one landing the gap and grid errors stay at 0 and would pass unmeasured.
    EXPECT_GE(chain, 5u);
    EXPECT_EQ(withMusic, chain) << "the song plays from the first landing on (it fades out after the last)";
    EXPECT_LE(worstGap, frame + 1e-6) << "every hop lasts one beat, to within a frame";
    EXPECT_LE(worstGrid, frame + 1e-6) << "no drift from the grid of the first landing";
    EXPECT_LE(worstKick, frame + 1e-6) << "landings fall on the song's kicks";
}

TEST(BeatRun, AutoplayEndsAndRestartsRuns) {
    GameHarness game;
    ASSERT_TRUE(game.Boot(3)) << game.Error();
    ASSERT_TRUE(game.RunUntilState(State::MENU, 15));
    Autoplay::Options options;
    options.skill = 0.2f;
    Autoplay* driver = Autoplay::Create(game.GetScene(), options);
    game.RunSeconds(90);

    auto runs = game.Events("run");
    ASSERT_GE(runs.size(), 2u) << "a clumsy player loses, and the driver starts again";
    // The driver's own count and the event log are kept apart and must agree.
    EXPECT_EQ(driver->runsDone, static_cast<int>(runs.size()));
    for (const auto& r : runs) {
        const std::string result = r["result"];
        EXPECT_TRUE(result == "fall" || result == "spike" || result == "complete") << result;
        EXPECT_GE(r["plates"].get<int>(), 0);
        EXPECT_GE(r["level"].get<int>(), 1);
    }
}

TEST(BeatRun, PauseMidHopResumesTheSameHop) {
    GameHarness game;
    ASSERT_TRUE(game.Boot()) << game.Error();
    ASSERT_TRUE(game.RunUntilState(State::MENU, 15));
    Autoplay::Options options;
    options.skill = 1;
    options.pauses = 0;  // a pause moves game time on, not the song
    Autoplay::Create(game.GetScene(), options);
    ASSERT_TRUE(game.RunUntilState(State::GAME, 5));
    Controller* c = game.GetController();
    Character* ball = c->character;
    // Waiting for a landing fixes the phase: the pause below then comes 0.1 s into a hop, not at a
    // random point of it.
    ASSERT_TRUE(game.RunUntil([&] { return ball->landings >= 3; }, 5));
    const int plate = ball->currentPlate->index;
    game.RunSeconds(0.1);  // early in the arc, low over the plate just left
    c->Pause();
    game.RunSeconds(1);
    EXPECT_EQ(ball->currentPlate->index, plate) << "nothing lands while paused";
    c->Resume();
    // Dropping the older events makes landings[0] the first one after the resume.
    game.ClearEvents();
    game.RunSeconds(3);
    auto landings = game.Events("landing");
    ASSERT_GE(landings.size(), 3u);
    EXPECT_EQ(landings[0]["plate"].get<int>(), plate + 1) << "the hop goes on to the next plate";
    for (size_t i = 1; i < landings.size(); ++i)
        EXPECT_EQ(landings[i]["plate"].get<int>(), landings[i - 1]["plate"].get<int>() + 1);
}
