// The game's sound effects during autoplayed runs: a landing tick on every beat of the song, a
// sound per pickup, and nothing at all with the sound switch off.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "application/Controller.h"
#include "framework/Sound.h"
#include "framework/Storage.h"
#include "scene/Autoplay.h"
#include "scene/GameHarness.h"

using State = Controller::State;

namespace {

size_t Count(const std::vector<nlohmann::json>& events, const std::string& name) {
    size_t n = 0;
    for (const auto& e : events) n += e["name"] == name ? 1 : 0;
    return n;
}

// Boots a game and lets the driver play it without pauses. The ASSERT macros return from the
// function, which is why it is void and why callers read the events from the harness they passed
// in.
void Play(GameHarness& game, GameHarness::Options o, double seconds) {
    ASSERT_TRUE(game.Boot(o)) << game.Error();
    ASSERT_TRUE(game.RunUntilState(State::MENU, 15));
    Autoplay::Options options;
    options.skill = 1;
    options.pauses = 0;
    Autoplay::Create(game.GetScene(), options);
    game.RunSeconds(seconds);
}

TEST(SoundEffects, TicksFallOnTheBeatAndEveryPickupSounds) {
    GameHarness game;
    GameHarness::Options o;
    o.seed = 2;
    Play(game, o, 40);
    const auto sounds = game.Events("sound");
    const auto landings = game.Events("landing");
    ASSERT_GE(landings.size(), 20u);

    // Every landing with the song on has its tick at the landing's beat.
    size_t musical = 0, onBeat = 0;
    for (const auto& l : landings) {
        if (!l.contains("music")) continue;
        ++musical;
        const double beat = l["beat"].get<double>(), start = l["songStart"].get<double>();
        for (const auto& s : sounds) {
            // Accepts a tick from the landing's own frame or the two before it: for a landing on
            // frame 100, frames 98 to 100.
            if (s["name"] != "tick.wav" || s["frame"].get<int>() > l["frame"].get<int>() ||
                s["frame"].get<int>() < l["frame"].get<int>() - 2)
                continue;
            // Song position counted in beats from the song's start. With a beat of 0.5 s and a
            // start of 2 s, a tick at 5 s is at beat 6. The distance to the nearest whole beat is
            // then turned back into seconds and must stay under a millisecond.
            const double beats = (s["music"].get<double>() - start) / beat;
            if (std::fabs(beats - std::round(beats)) * beat < 1e-3 &&
                std::fabs(s["music"].get<double>() - l["music"].get<double>()) < 1.0 / 60)
                ++onBeat;
        }
    }
    EXPECT_GT(musical, 10u);
    EXPECT_EQ(onBeat, musical) << "one tick per landing, on the song's beat";
    // Counts all landings, including those without music that the loop skipped.
    EXPECT_EQ(Count(sounds, "tick.wav"), landings.size());

    size_t coins = 0, points = 0;
    for (const auto& p : game.Events("pickup")) {
        coins += p["kind"] == "coin" ? 1 : 0;
        points += p["kind"] == "point" ? 1 : 0;
    }
    EXPECT_EQ(Count(sounds, "gem.wav"), coins);
    size_t pointSounds = 0;
    // A point pickup may play any of point1.wav to point8.wav, so the eight counts are added up
    // before comparing.
    for (int k = 1; k <= 8; ++k) pointSounds += Count(sounds, "point" + std::to_string(k) + ".wav");
    EXPECT_EQ(pointSounds, points);
    EXPECT_GE(Count(sounds, "complete.wav") + Count(sounds, "fall.wav") + Count(sounds, "spike.wav"), 1u)
        << "the run ends with a sound";
}

TEST(SoundEffects, TheSoundSwitchSilencesThemAll) {
    GameHarness game;
    GameHarness::Options o;
    // The switch is stored before the scene is built and Reload makes Sound pick it up, so even
    // the first sounds of the game are covered.
    o.beforeBuild = [] {
        Storage::SetInt(std::string(Sound::kKey), static_cast<int32_t>(Sound::State::DISABLE));
        Sound::Reload();
    };
    Play(game, o, 15);
    // Shows that the ball really was landing, so the empty sound list below is not just a run that
    // never started.
    EXPECT_GE(game.Events("landing").size(), 5u);
    EXPECT_TRUE(game.Events("sound").empty());
    Sound::Reload();
}

}  // namespace
