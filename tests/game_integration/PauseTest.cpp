// Pausing a run freezes the song with the ball: ten seconds on the pause popup leave the song
// where it was, and the landings after the resume stay on the song's beat grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "application/Controller.h"
#include "engine/Audio.h"
#include "engine/RectLayout.h"
#include "framework/Button.h"
#include "gameplay/Character.h"
#include "gameplay/ControllerSongs.h"
#include "scene/Autoplay.h"
#include "scene/GameHarness.h"
#include "screens/Game.h"
#include "screens/Pause.h"

using State = Controller::State;

namespace {

double SongTime(Controller* c) {
    return c->controllers.songs->source->GetTime();
}

// The largest distance of a landing's song position from the song's beat grid, over the
// landings from `first` on that belong to the run in play.
double WorstGridError(const std::vector<nlohmann::json>& landings, size_t first, size_t& counted) {
    double worst = 0;
    counted = 0;
    for (size_t i = first; i < landings.size(); ++i) {
        if (i > first && landings[i]["plate"].get<int>() <= landings[i - 1]["plate"].get<int>()) break;
        if (!landings[i].contains("music")) continue;
        const double beat = landings[i]["beat"].get<double>();
        const double beats =
            (landings[i]["music"].get<double>() - landings[i]["songStart"].get<double>()) / beat;
        worst = std::max(worst, std::fabs(beats - std::round(beats)) * beat);
        ++counted;
    }
    return worst;
}

class PauseRun : public ::testing::Test {
protected:
    // A run played by the driver, which pauses it from the pause control after a few landings
    // and taps "RESUME" after `pauseSeconds`.
    void Start(float pauseSeconds) {
        ASSERT_TRUE(game.Boot(5)) << game.Error();
        ASSERT_TRUE(game.RunUntilState(State::MENU, 15));
        Autoplay::Options options;
        options.skill = 1;
        options.pauses = 100;
        options.pauseSeconds = pauseSeconds;
        driver = Autoplay::Create(game.GetScene(), options);
        ASSERT_TRUE(game.RunUntilState(State::GAME, 5));
        c = game.GetController();
    }
    GameHarness game;
    Autoplay* driver = nullptr;
    Controller* c = nullptr;
};

TEST_F(PauseRun, TenSecondsOnThePopupLeaveTheSongWhereItWasAndTheBeatOnItsGrid) {
    Start(10);
    ASSERT_TRUE(game.RunUntil([this] { return c->IsPause(); }, 30));
    ASSERT_EQ(game.State(), State::GAME);
    const int32_t landingsBefore = c->character->landings;
    const size_t first = game.Events("landing").size();
    const double songAtPause = game.Events("pause").at(0)["music"].get<double>();
    game.RunSeconds(1);
    const double songEarly = SongTime(c);
    EXPECT_TRUE(c->popups.pause->IsCreated());
    EXPECT_FALSE(c->controllers.songs->source->IsPlaying()) << "no music under the pause popup";
    EXPECT_NEAR(songEarly, songAtPause, ControllerSongs::kHoldFade + 1.0 / 60)
        << "only the fade-out was heard";
    game.RunSeconds(8.5);
    ASSERT_TRUE(c->IsPause());
    EXPECT_EQ(c->character->landings, landingsBefore) << "the ball is frozen";
    EXPECT_DOUBLE_EQ(SongTime(c), songEarly) << "the song does not move during the pause";

    ASSERT_TRUE(game.RunUntil([this] { return !c->IsPause(); }, 3)) << "the driver taps RESUME";
    ASSERT_TRUE(
        game.RunUntil([this, landingsBefore] { return c->character->landings >= landingsBefore + 6; }, 6));
    size_t counted = 0;
    const double worst = WorstGridError(game.Events("landing"), first, counted);
    EXPECT_GE(counted, 6u) << "the song plays on after the resume";
    EXPECT_LE(worst, 1.0 / 60 + 1e-6) << "landings after the resume fall on the song's beats";

    auto pauses = game.Events("pause");
    ASSERT_EQ(pauses.size(), 2u);
    EXPECT_TRUE(pauses[0]["on"].get<bool>());
    EXPECT_FALSE(pauses[1]["on"].get<bool>());
    for (const auto& p : pauses) EXPECT_EQ(p["source"], "popup");
    EXPECT_NEAR(pauses[1]["music"].get<double>(), songAtPause, 1e-6) << "the song goes on from the pause";
    // Ten seconds on the popup, plus its entrance and exit.
    const double paused = pauses[1]["t"].get<double>() - pauses[0]["t"].get<double>();
    EXPECT_GE(paused, 10);
    EXPECT_LE(paused, 11);
    EXPECT_EQ(driver->pausesTaken, 1);
}

TEST_F(PauseRun, LosingTheWindowFocusOpensThePausePopup) {
    Start(3);
    driver->options.pauses = 0;
    ASSERT_TRUE(game.RunUntil([this] { return c->character->landings >= 5; }, 10));
    game.GetScene().SendApplicationFocus(false);
    game.RunFrames(1);
    ASSERT_TRUE(c->IsPause());
    game.GetScene().SendApplicationFocus(true);
    game.RunSeconds(1);
    EXPECT_TRUE(c->IsPause()) << "the player resumes, not the window manager";
    EXPECT_TRUE(c->popups.pause->IsCreated());

    const size_t first = game.Events("landing").size();
    ASSERT_TRUE(game.RunUntil([this] { return !c->IsPause(); }, 4));
    game.RunSeconds(3);
    size_t counted = 0;
    EXPECT_LE(WorstGridError(game.Events("landing"), first, counted), 1.0 / 60 + 1e-6);
    EXPECT_GE(counted, 3u);
    auto pauses = game.Events("pause");
    ASSERT_EQ(pauses.size(), 2u);
    EXPECT_EQ(pauses[0]["source"], "focus");
    EXPECT_EQ(pauses[1]["source"], "focus");
    EXPECT_NEAR(pauses[1]["music"].get<double>(), pauses[0]["music"].get<double>(), 1e-6);
}

}  // namespace

namespace {

// A revive watched to its end: the video holds the run (an "ad" pause), the revive hands the
// ball back paused (a "revive" pause) and the landings after it fall on the beat again.
TEST(PauseRevive, TheVideoAndTheReviveHoldTheSongAndTheBeatStaysOnItsGrid) {
    GameHarness game;
    GameHarness::Options o;
    o.online = true;
    o.seed = 5;
    ASSERT_TRUE(game.Boot(o)) << game.Error();
    ASSERT_TRUE(game.RunUntilState(State::MENU, 15));
    Autoplay::Options options;
    options.skill = 0.3f;
    options.pauses = 0;
    options.watchRevive = 100;
    Autoplay::Create(game.GetScene(), options);
    Controller* c = game.GetController();
    auto revived = [&game] {
        for (const auto& p : game.Events("pause"))
            if (p["source"] == "revive" && !p["on"].get<bool>()) return true;
        return false;
    };
    ASSERT_TRUE(game.RunUntil(revived, 120)) << "a revive was watched and the run went on";
    const size_t first = game.Events("landing").size();
    const int32_t landings = c->character->landings;
    ASSERT_TRUE(game.RunUntil(
        [&] { return c->character->landings >= landings + 4 || game.State() != State::GAME; }, 6));
    size_t counted = 0;
    EXPECT_LE(WorstGridError(game.Events("landing"), first, counted), 1.0 / 60 + 1e-6);
    EXPECT_GE(counted, 3u) << "the song starts again on the revive plate";

    std::vector<std::string> sources;
    double on = -1;
    for (const auto& p : game.Events("pause")) {
        if (p["on"].get<bool>()) {
            on = p["music"].get<double>();
            sources.push_back(p["source"]);
        } else {
            EXPECT_NEAR(p["music"].get<double>(), on, 1e-6) << p.dump();
        }
    }
    EXPECT_NE(std::find(sources.begin(), sources.end(), "ad"), sources.end()) << "the video held the game";
}

}  // namespace
