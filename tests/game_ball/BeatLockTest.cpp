// The ball's hops against a music clock that does not keep frame time: the song runs a little fast
// or slow against uneven frames (as an audio device does in real time), and jumps once (a seek).
// Every landing's contact must fall on the song's beat grid, hop after hop, without drift.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "application/Controller.h"
#include "application/SceneData.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Physics.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "gameplay/Character.h"
#include "gameplay/ControllerSongs.h"
#include "gameplay/Plate.h"

using State = Controller::State;

namespace {

constexpr float kBeat = 0.5f;   // 120 BPM
constexpr double kStart = 0.2;  // the song's first kick

class BeatLockRun : public ::testing::Test {
protected:
    void SetUp() override {
        plates.clear();
        SceneData::LoadFromText("{}");
        if (!engine::Prefs::IsOpen()) engine::Prefs::Open("");
        engine::Physics::Reset();
        engine::Tweens::KillAll();
        engine::Clock::Reset();
        engine::Audio::Init(true);
        scene = std::make_unique<engine::Scene>();
        Controller::Instance = &controller;
        songs = ControllerSongs::Build(*scene, nullptr);
        ball = Character::Build(*scene, nullptr);
        songs->controller = ball->controller = &controller;
        controller.controllers.songs = songs;
        controller.character = ball;
        scene->AwakeAll();
        controller.state = State::GAME;
        SongData song;
        song.bpm = 120;
        song.start = static_cast<float>(kStart);
        song.duration = 60;
        songs->leves = {song};
        songs->source->clip = engine::AudioClip::Tone(220, 40, 0.1f, "beat.wav");
        songs->source->SetTime(kStart);
        songs->source->Play();
        for (int i = 0; i < 40; ++i) {
            Plate* p = Plate::Build(*scene, nullptr);
            p->controller = &controller;
            scene->AwakeAll();
            p->Create(true);
            p->index = i;
            p->duration = kBeat;
            p->platePosition.index = i;
            p->platePosition.distance = 4;
            p->platePosition.plateType = PlateType::STACK;
            p->gameObject->transform.SetPosition({0, 0, 4.0f * i});
            plates.push_back(p);
        }
        // Beside the plates: the landings come only from this fixture's reports.
        ball->gameObject->transform.SetPosition({50, 0.5f, 0});
    }
    void TearDown() override {
        engine::Tweens::KillAll();
        scene.reset();
        Controller::Instance = nullptr;
        engine::Audio::Shutdown();
        engine::Prefs::Close();
    }

    static double GridOffset(double t) {
        const double k = std::round((t - kStart) / kBeat);
        return t - (kStart + k * kBeat);
    }

    // Plays `hops` landings with frames of 12 to 22 ms while the song advances `rate` times as
    // fast; a landing is reported one frame after its arc comes down, as the physics step does.
    // `jumpAt` (a landing count) moves the song on by `jump` seconds mid-hop. Returns the
    // contact of every landing on the song's clock, and the frame-time length of every hop.
    void Play(int hops, double rate, int jumpAt, double jump, std::vector<double>& contacts,
              std::vector<double>& lengths) {
        std::mt19937 random(3);
        std::uniform_real_distribution<float> frame(0.012f, 0.022f);
        int next = 0;
        bool report = true;
        double hopStart = 0;
        while (static_cast<int>(contacts.size()) < hops) {
            const float dt = frame(random);
            engine::Clock::Advance(dt);
            if (report) {
                ball->OnCollisionPlate(plates[next++]);
                contacts.push_back(ball->beatLock.beat.lastLanding);
                if (next > 1) lengths.push_back(engine::Clock::time - hopStart);
                hopStart = engine::Clock::time;
                report = false;
            }
            // The song's clock is read live during the frame, as on a device: step it first.
            engine::Audio::Step(static_cast<float>(dt * rate));
            engine::Tweens::Step(dt, dt);
            if (next == jumpAt && !report && ball->CurrentArc().phase > 0.1) {
                songs->source->SetTime(songs->source->GetTime() + jump);
                jumpAt = -1;
            }
            report = ball->CurrentArc().ended;
        }
    }

    std::unique_ptr<engine::Scene> scene;
    Controller controller;
    ControllerSongs* songs = nullptr;
    Character* ball = nullptr;
    std::vector<Plate*> plates;
};

}  // namespace

TEST_F(BeatLockRun, ContactsStayOnTheGridWhenTheSongRunsFastOrSlowAgainstUnevenFrames) {
    for (double rate : {1.006, 0.994}) {
        if (rate != 1.006) {
            TearDown();
            SetUp();
        }
        std::vector<double> contacts, lengths;
        Play(24, rate, -1, 0, contacts, lengths);
        for (size_t i = 0; i < contacts.size(); ++i) {
            EXPECT_LT(std::fabs(GridOffset(contacts[i])), 0.0005) << "landing " << i << ", rate " << rate;
            if (i > 0) {
                EXPECT_NEAR(contacts[i] - contacts[i - 1], kBeat, 0.001) << "one beat per hop, landing " << i;
            }
        }
    }
}

TEST_F(BeatLockRun, AJumpOfTheSongIsCaughtUpSmoothlyOnTheNearestBeat) {
    std::vector<double> contacts, lengths;
    Play(14, 1.0, 6, 1.02, contacts, lengths);  // two beats and 20 ms on, in the middle of a hop
    for (size_t i = 0; i < contacts.size(); ++i)
        EXPECT_LT(std::fabs(GridOffset(contacts[i])), 0.0005)
            << "the hop in flight lands on the next beat, landing " << i;
    for (size_t i = 0; i < lengths.size(); ++i) {
        EXPECT_GT(lengths[i], 0.75 * kBeat) << "no hop rushed, hop " << i;
        EXPECT_LT(lengths[i], 1.25 * kBeat) << "no hop dragged, hop " << i;
    }
}

TEST_F(BeatLockRun, AContactNoticedLongAfterTheArcIsTakenAsNow) {
    std::vector<double> contacts, lengths;
    Play(2, 1.0, -1, 0, contacts, lengths);
    while (!ball->CurrentArc().ended) {
        engine::Clock::Advance(1.0f / 60);
        engine::Audio::Step(1.0f / 60);
        engine::Tweens::Step(1.0f / 60, 1.0f / 60);
    }
    engine::Audio::Step(1.0f);  // paused with the ball just down; the song plays on
    ball->OnCollisionPlate(plates[2]);
    EXPECT_DOUBLE_EQ(ball->beatLock.beat.lastLanding, songs->source->GetTime());
}
