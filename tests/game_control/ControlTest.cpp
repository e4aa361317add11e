// The steering and the game camera: the drag's approach toward its target, the track and camera
// limits, which states a touch steers or starts a run in, the camera's follow and its gradient.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "application/Controller.h"
#include "application/Environment.h"
#include "application/SceneData.h"
#include "engine/Clock.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "gameplay/Character.h"
#include "gameplay/Control.h"
#include "gameplay/MainCamera.h"

using State = Controller::State;

namespace {

constexpr int kWidth = 1080, kHeight = 1920;  // one design pixel per screen pixel

class SteeringFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SceneData::LoadFromText(R"({"control": {"scale": 100, "factor": 4, "cameraPositionRange": 1.5,
                                    "cameraPositionFactor": 1, "elementPositionRange": 3}})");
        engine::Input::Reset();
        engine::Input::SetScreenSize(kWidth, kHeight);
        scene = std::make_unique<engine::Scene>();
        Controller::Instance = &controller;
        ball = Character::Build(*scene, nullptr);
        control = Control::Build(*scene, nullptr);
        camera = MainCamera::Build(*scene, nullptr);
        for (Entity* e :
             {static_cast<Entity*>(ball), static_cast<Entity*>(control), static_cast<Entity*>(camera)})
            e->controller = &controller;
        controller.character = ball;
        controller.control = control;
        controller.cameras.main = camera;
        scene->AwakeAll();
        ball->Create(true);
        ball->gameObject->transform.SetPosition({0, 0.5f, 0});
        controller.state = State::GAME;
    }
    void TearDown() override {
        scene.reset();
        Controller::Instance = nullptr;
        engine::Input::Reset();
    }
    // Puts the pointer `units` world units right of the screen's centre.
    void PointerAt(float units) {
        engine::Input::InjectPointerMove({kWidth / 2.0f + units * 100, kHeight / 2.0f});
        engine::Input::BeginFrame(*scene);
    }
    // One frame of a held finger: the button's held report, then the steering step.
    float Frame() {
        control->OnPointerMove();
        control->Update();
        return BallX();
    }
    float BallX() const { return ball->gameObject->transform.Position().x; }
    float CameraX() const { return camera->gameObject->transform.Position().x; }

    std::unique_ptr<engine::Scene> scene;
    Controller controller;
    Character* ball = nullptr;
    Control* control = nullptr;
    MainCamera* camera = nullptr;
};

}  // namespace

TEST_F(SteeringFixture, HeldFingerIsApproachedByAQuarterOfTheGapEachFrame) {
    PointerAt(0);
    control->OnPointerDown();
    ASSERT_TRUE(control->bind);
    PointerAt(1);  // one unit of finger travel to the right, then held still
    EXPECT_FLOAT_EQ(Frame(), 0.25f);
    EXPECT_FLOAT_EQ(Frame(), 0.4375f);
    EXPECT_FLOAT_EQ(Frame(), 0.578125f);
    EXPECT_TRUE(control->direction);

    // Lifting the finger stops the sideways motion at once.
    control->OnPointerUp();
    control->Update();
    EXPECT_FLOAT_EQ(BallX(), 0.578125f);
    EXPECT_FALSE(control->state);
    control->Update();
    EXPECT_FLOAT_EQ(BallX(), 0.578125f);

    // The anchor is the ball's x at pointer down: a new drag leftwards starts from here.
    control->OnPointerDown();
    PointerAt(0);
    EXPECT_FLOAT_EQ(Frame(), 0.578125f - 1 * 0.25f);
    EXPECT_FALSE(control->direction);
}

TEST_F(SteeringFixture, BallStaysOnTheTrackWhileTheCameraFollowsUpToItsRange) {
    PointerAt(0);
    control->OnPointerDown();
    PointerAt(10);
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_FLOAT_EQ(BallX(), 3) << "held at the track's edge";
    EXPECT_FLOAT_EQ(CameraX(), 1.5f);
    // Each step starts from the clamped ball, so the camera sees at most one step beyond it.
    EXPECT_FLOAT_EQ(control->CameraX(0.8f), 0.8f);
    EXPECT_FLOAT_EQ(control->CameraX(-7), -1.5f);
}

TEST_F(SteeringFixture, OnlyMenuPrepareAndGameTakeTheTouch) {
    struct Case {
        State from;
        State after;
        bool bound;
    };
    for (const Case& c :
         {Case{State::MENU, State::GAME, true}, Case{State::PREPARE, State::GAME, true},
          Case{State::GAME, State::GAME, true}, Case{State::FINISH, State::FINISH, false},
          Case{State::REVIVE, State::REVIVE, false}, Case{State::STORE, State::STORE, false}}) {
        control->Reset();
        controller.state = c.from;
        PointerAt(0);
        control->OnPointerDown();
        EXPECT_EQ(controller.state, c.after) << Controller::StateName(c.from);
        EXPECT_EQ(control->bind, c.bound) << Controller::StateName(c.from);
        // Outside GAME and PREPARE a drag moves nothing.
        PointerAt(2);
        Frame();
        if (!c.bound) {
            EXPECT_FLOAT_EQ(BallX(), 0) << Controller::StateName(c.from);
        }
        ball->gameObject->transform.SetPosition({0, 0.5f, 0});
    }
}

TEST_F(SteeringFixture, CameraFollowsForwardOnlyInGameAndPrepare) {
    struct Case {
        State state;
        float expected;
    };
    for (const Case& c : {Case{State::GAME, 81.1875f}, Case{State::PREPARE, 81.1875f},
                          Case{State::FINISH, 80}, Case{State::REVIVE, 80}}) {
        controller.state = c.state;
        ball->gameObject->transform.SetPosition({0, 0.5f, 100});
        camera->gameObject->transform.SetPosition({0, 7, 80});
        camera->Update();
        EXPECT_FLOAT_EQ(camera->gameObject->transform.Position().z, c.expected)
            << Controller::StateName(c.state);
    }
    camera->ResetToZero();
    EXPECT_FLOAT_EQ(camera->gameObject->transform.Position().z, 100 - 10.5f);
    EXPECT_FLOAT_EQ(camera->gameObject->transform.Position().y, 7);
}

TEST_F(SteeringFixture, GradientFollowsTheSkin) {
    Environment* env = Environment::Build(*scene, nullptr);
    env->controller = &controller;
    controller.environment = env;
    env->settings.skins.assign(2, Environment::Skin{});
    env->settings.skins[1].colorSchemes.push_back(
        {engine::Color::White(), engine::Color::White(), engine::Color(1, 0, 0), engine::Color(0, 0, 1)});
    auto* bg = camera->background;
    ASSERT_NE(bg, nullptr);

    env->index.plate = Environment::kColorSkinItem;
    camera->UpdateColor();
    EXPECT_EQ(bg->mode, engine::GradientMode::VERTICAL);
    EXPECT_EQ(bg->top, engine::Color(1, 0, 0)) << "the scheme's bgTop";
    EXPECT_EQ(bg->bottom, engine::Color(0, 0, 1)) << "the scheme's bgBottom";

    env->index.plate = Environment::kFirstSkinItem;
    camera->UpdateColor();
    EXPECT_EQ(bg->mode, engine::GradientMode::RADIAL);
    engine::Color top, bottom;
    ASSERT_TRUE(engine::Color::TryParseHtmlString("#B46FD7", top));
    ASSERT_TRUE(engine::Color::TryParseHtmlString("#7327A9", bottom));
    EXPECT_NEAR(bg->top.r, top.r, 1e-3);
    EXPECT_NEAR(bg->top.b, top.b, 1e-3);
    EXPECT_NEAR(bg->bottom.g, bottom.g, 1e-3);
}

namespace {
// One frame of 1/60 s with only the keys (or stick) steering: input, then the steering step.
float KeyFrame(engine::Scene& scene, Control* control, Character* ball) {
    engine::Clock::Advance(1.0f / 60.0f);
    engine::Input::BeginFrame(scene);
    control->Update();
    return ball->gameObject->transform.Position().x;
}
}  // namespace

// The feel of keys, d-pad and stick as a curve: x against time for a held input and its release.
TEST_F(SteeringFixture, HeldKeyOrStickEasesInToASteadySpeedAndSettlesOnRelease) {
    control->elementPositionRange = 100;  // room for the whole curve
    control->keySpeed = 10;
    control->keyRamp = 0.1f;
    struct Case {
        const char* name;
        engine::Key key;
        float axis;
        float speed;  // units per second once the ramp is done
    };
    for (const Case& c :
         {Case{"right arrow", engine::Key::RIGHT, 0, 10}, Case{"left arrow", engine::Key::LEFT, 0, -10},
          Case{"stick full", engine::Key::NONE, 1, 10}, Case{"stick half", engine::Key::NONE, -0.5f, -5}}) {
        SCOPED_TRACE(c.name);
        ball->gameObject->transform.SetPosition({0, 0.5f, 0});
        control->Reset();
        control->state = false;
        if (c.key != engine::Key::NONE)
            engine::Input::InjectKey(c.key, true);
        else
            engine::Input::InjectAxis(c.axis);
        std::vector<float> x{0};
        for (int i = 0; i < 60; ++i) x.push_back(KeyFrame(*scene, control, ball));
        const float sign = c.speed > 0 ? 1.0f : -1.0f;
        // No jump: the first frame moves less than a tenth of a steady frame's travel.
        EXPECT_LT(std::fabs(x[1]), std::fabs(c.speed) / 60 * 0.1f);
        // It speeds up over the first frames, then holds the steady speed.
        for (int i = 2; i < 12; ++i) EXPECT_GT((x[i] - x[i - 1]) * sign, (x[i - 1] - x[i - 2]) * sign) << i;
        EXPECT_NEAR((x[60] - x[50]) * 6, c.speed, std::fabs(c.speed) * 0.03f);
        // Released: it slows to a stop without turning back, within two thirds of a second.
        if (c.key != engine::Key::NONE) {
            engine::Input::InjectKey(c.key, false);
        } else {
            engine::Input::InjectAxis(0);
        }
        float last = x.back();
        for (int i = 0; i < 40; ++i) {
            const float now = KeyFrame(*scene, control, ball);
            EXPECT_GE((now - last) * sign, -1e-6f) << "turned back at frame " << i;
            last = now;
        }
        EXPECT_NEAR(KeyFrame(*scene, control, ball), last, 1e-4f);
        // ... and not far past the point of release: the ramp down plus the approach's lag.
        EXPECT_LT((last - x.back()) * sign, std::fabs(c.speed) * 0.15f);
    }
}

TEST_F(SteeringFixture, HeldKeysWinOverTheStickAndAHeldDragOverBoth) {
    control->elementPositionRange = 100;
    engine::Input::InjectAxis(1);
    engine::Input::InjectKey(engine::Key::LEFT, true);
    for (int i = 0; i < 20; ++i) KeyFrame(*scene, control, ball);
    EXPECT_LT(BallX(), -0.5f);
    // A finger taking hold at the ball's place keeps it there whatever the keys say.
    control->Reset();
    control->state = false;
    ball->gameObject->transform.SetPosition({0, 0.5f, 0});
    PointerAt(0);
    control->OnPointerDown();
    for (int i = 0; i < 20; ++i) {
        engine::Clock::Advance(1.0f / 60.0f);
        engine::Input::BeginFrame(*scene);
        Frame();
    }
    EXPECT_NEAR(BallX(), 0, 1e-4f);
    engine::Input::InjectKey(engine::Key::LEFT, false);
}
