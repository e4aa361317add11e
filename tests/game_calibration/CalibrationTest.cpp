// Latency calibration: the median of scripted taps at a known offset from the click comes out
// within 2 ms, through the popup as a player would tap it; the stored offset keeps its range; and
// a run with an offset lands that much later on the song.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "application/Controller.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "framework/Button.h"
#include "framework/Storage.h"
#include "gameplay/Calibration.h"
#include "gameplay/Character.h"
#include "gameplay/ControllerSongs.h"
#include "scene/GameHarness.h"
#include "screens/Calibrate.h"

using State = Controller::State;

TEST(Calibration, MedianOfJitteredTapsAfterTheWarmUpIsTheOffsetWithin2Ms) {
    struct Case {
        double offsetMs, jitterMs;
        int32_t expected;
    };
    for (const Case& c : {Case{0, 15, 0}, Case{+42, 15, 42}, Case{-120, 20, -120}, Case{+260, 25, 260},
                          Case{+350, 5, 300}, Case{-390, 5, -300}}) {
        SCOPED_TRACE(c.offsetMs);
        Calibration cal;
        cal.Start(1.25);
        // A hand's scatter around the offset, early and late alike, in a shuffled order.
        const double scatter[] = {1, -0.6, 0.2, -1, 0.6, -0.2, 0.8, -0.4, 0.4, -0.8, 0.0, 0.0};
        for (int k = 0; k < Calibration::kTaps + 3; ++k) {
            // The first taps are the player finding the beat: wildly off, and not counted.
            const double wild = k < Calibration::kWarmUp ? 0.3 : 0;
            const double hand =
                k >= Calibration::kWarmUp ? scatter[(k - Calibration::kWarmUp) % 12] * c.jitterMs : 0;
            cal.Tap(1.25 + (k + 2) * Calibration::kPeriod + (c.offsetMs + hand) / 1000 + wild);
        }
        EXPECT_TRUE(cal.Done());
        EXPECT_EQ(cal.Taps(), Calibration::kTaps) << "taps past the last are ignored";
        const Calibration::Result r = cal.Compute();
        EXPECT_NEAR(r.offsetMs, c.expected, 2);
        EXPECT_EQ(r.used, Calibration::kTaps - Calibration::kWarmUp);
        EXPECT_LE(r.spreadMs, c.jitterMs);
    }
}

TEST(Calibration, StoredOffsetKeepsItsRange) {
    engine::Prefs::Open("");
    for (const auto& [stored, read] : {std::pair{120, 120}, {-300, -300}, {301, 0}, {-5000, 0}}) {
        Storage::SetInt(Calibration::kKey, stored);
        EXPECT_EQ(Calibration::AudioOffsetMs(), read) << stored;
    }
    Calibration::SetAudioOffsetMs(900);
    EXPECT_EQ(Storage::GetInt(Calibration::kKey), 300);
    engine::Prefs::Close();
}

namespace {

class CalibrateFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.Boot(2)) << game.Error();
        ASSERT_TRUE(game.RunUntilState(State::MENU, 10));
        popup = game.GetController()->popups.calibrate;
        ASSERT_NE(popup, nullptr);
        popup->Show();
        game.RunSeconds(0.5);
    }
    // Taps every click `offsetMs` after it (a frame multiple: the harness steps 1/60 s), with a
    // pointer press, or with Space when `keys`.
    void TapAlong(double offsetMs, bool keys = false) {
        for (int k = 1; !popup->calibration.Done() && k < 40; ++k) {
            const double at = k * Calibration::kPeriod + offsetMs / 1000;
            // Wait for the frame that starts at the tap's moment, then tap in it.
            ASSERT_TRUE(game.RunUntil([&] { return popup->click->GetTime() >= at - 1e-6; }, 3));
            if (keys) {
                engine::Input::InjectKey(engine::Key::CONFIRM, true);
                game.RunFrames(1);
                engine::Input::InjectKey(engine::Key::CONFIRM, false);
            } else {
                game.Tap(540, 900);
            }
        }
    }
    GameHarness game;
    Popups::Calibrate* popup = nullptr;
};

}  // namespace

TEST_F(CalibrateFixture, ScriptedTapsAtAKnownOffsetAreProposedAndAccepted) {
    for (const auto& [offset, keys] : {std::pair{50.0, false}, {-100.0, true}, {200.0, false}}) {
        SCOPED_TRACE(offset);
        TapAlong(offset, keys);
        ASSERT_TRUE(popup->calibration.Done());
        EXPECT_NEAR(popup->calibration.Compute().offsetMs, offset, 2);
        EXPECT_TRUE(popup->buttons.accept->IsCreated());
        game.Tap(540, 960 - 300);  // ACCEPT
        game.RunSeconds(0.5);
        EXPECT_FALSE(popup->IsCreated());
        EXPECT_NEAR(Storage::GetInt(Calibration::kKey), offset, 2);
        popup->Show();
        game.RunSeconds(0.5);
    }
    // RETRY starts over; Escape leaves without a change.
    TapAlong(0);
    game.Tap(540, 960 - 490);  // RETRY
    EXPECT_EQ(popup->calibration.Taps(), 0);
    EXPECT_FALSE(popup->buttons.accept->IsCreated());
    engine::Input::InjectBackKey();
    game.RunSeconds(0.5);
    EXPECT_FALSE(popup->IsCreated());
    EXPECT_EQ(game.State(), State::MENU);
    EXPECT_NEAR(Storage::GetInt(Calibration::kKey), 200, 2);
}

// The click track is made when the popup opens and released when it closes.
TEST_F(CalibrateFixture, TheClickTrackExistsOnlyWhileThePopupIsUp) {
    ASSERT_NE(popup->click->clip, nullptr);
    EXPECT_TRUE(popup->click->IsPlaying());
    engine::Input::InjectBackKey();
    game.RunSeconds(0.5);
    ASSERT_FALSE(popup->IsCreated());
    EXPECT_EQ(popup->click->clip, nullptr);
    EXPECT_FALSE(popup->click->IsPlaying());

    popup->Show();
    game.RunSeconds(0.5);
    ASSERT_NE(popup->click->clip, nullptr);
    EXPECT_TRUE(popup->click->IsPlaying());
    EXPECT_NEAR(popup->click->GetTime(), 0.5, 0.05);  // from its start again
    TapAlong(0);
    EXPECT_NEAR(popup->calibration.Compute().offsetMs, 0, 2);
}

namespace {
// Where on the song's beat grid the ball lands in a run with `offsetMs`: the mean phase, in ms, of
// the song position as each landing is handled.
double LandingPhaseMs(int32_t offsetMs) {
    GameHarness game;
    GameHarness::Options o;
    o.seed = 4;
    o.beforeBuild = [offsetMs] { Storage::SetInt(Calibration::kKey, offsetMs); };
    EXPECT_TRUE(game.Boot(o)) << game.Error();
    EXPECT_TRUE(game.RunUntilState(State::MENU, 10));
    game.Tap(540, 1150);
    Controller* c = game.GetController();
    double sum = 0;
    int n = 0;
    int32_t landings = c->character->landings;
    for (int f = 0; f < 60 * 8 && c->state == State::GAME; ++f) {
        // Steer straight onto the next plate's x so the run goes on.
        game.RunFrames(1);
        if (c->character->landings == landings) continue;
        landings = c->character->landings;
        engine::AudioSource* song = c->controllers.songs->source;
        if (!song->IsPlaying() || n > 12 || landings < 4) continue;
        const SongData& data = c->controllers.songs->GetCurrentLevel();
        const double beat = 60.0 / data.bpm;
        // Read after the frame: the song ran on by this frame's step.
        const double at = song->GetTime() - 1.0 / 60 - data.start;
        sum += (at / beat - std::round(at / beat)) * beat * 1000;
        ++n;
    }
    EXPECT_GE(n, 2);
    return n ? sum / n : 0;
}
}  // namespace

TEST(CalibrationRun, AnOffsetLandsTheBallThatMuchLaterOnTheSong) {
    // Without an offset the landing is handled in the frame that crosses the beat.
    const double none = LandingPhaseMs(0);
    EXPECT_GE(none, -1);
    EXPECT_LT(none, 1000.0 / 60);
    EXPECT_NEAR(LandingPhaseMs(100) - none, 100, 2);
}
