/*
 * Checks how singletons are found or made and how a controller keeps its pause state and screen
 * bounds. A SingletonMono lives as a component in the scene, so its cached instance must go
 * invalid with that scene and be looked up again in the next one. Controller hooks are counted to
 * separate real state changes from repeated calls.
 */
#include "FrameworkFixture.h"
#include "framework/ControllersController.h"
#include "framework/Singleton.h"

namespace {

struct Downloader : SingletonMono<Downloader> {
    int awakes = 0;
    void Awake() override { ++awakes; }
};

struct Counter {
    int value = 0;
};

using SingletonControllerTest = FrameworkTest;

TEST_F(SingletonControllerTest, SingletonMonoFindsOrMakesOneComponentPerScene) {
    Singleton<Counter>::Instance()->value = 3;
    EXPECT_EQ(Singleton<Counter>::instance()->value, 3);

    Downloader* made = Downloader::Instance();
    ASSERT_NE(made, nullptr);
    // An object made on demand is named after its type between [@ and ]. Reset removes these marks
    // but leaves the object alive.
    EXPECT_EQ(made->gameObject->name, "[@(anonymous namespace)::Downloader]");
    EXPECT_EQ(made->awakes, 1);
    EXPECT_EQ(Downloader::Instance(), made);
    Downloader::Reset();
    EXPECT_EQ(made->gameObject->name, "(anonymous namespace)::Downloader");

    // A new scene drops the old component; the next access finds the one placed in the scene.
    scene.reset();
    EXPECT_FALSE(Downloader::IsInstanceValid());
    scene = std::make_unique<engine::Scene>();
    auto* placed = scene->CreateObject("placed")->AddComponent<Downloader>();
    // The component was placed before the first access, so Instance adopts it and makes no second
    // one.
    EXPECT_EQ(Downloader::Instance(), placed);
    EXPECT_TRUE(Downloader::IsInstanceValid());
}

struct App : Controllers::Controller {
    int pauses = 0, resumes = 0;
    engine::Camera* camera = nullptr;
    void OnPause() override { ++pauses; }
    void OnResume() override { ++resumes; }
    engine::Camera* GetCamera() override { return camera; }
};

TEST_F(SingletonControllerTest, ControllerPauseHooksRunOnChangesOnly) {
    auto* app = Make<App>("controller");
    app->Pause();
    app->Pause();
    EXPECT_EQ(app->pauses, 1);
    EXPECT_TRUE(app->IsPause());
    // Toggling resumes the controller, so the Resume after it changes nothing and resumes stays at
    // 1.
    app->SwitchPause();
    app->Resume();
    EXPECT_EQ(app->resumes, 1);
    // SetPause changes the flag without running OnPause: pauses stays at 1 although the state does
    // change.
    app->SetPause(true);
    EXPECT_EQ(app->pauses, 1);
    EXPECT_TRUE(app->IsPause());
    EXPECT_EQ(app->GetScreenName(), "");
    EXPECT_EQ(app->GetCurrency(), 0);

    engine::Input::SetScreenSize(540, 960);
    EXPECT_EQ(app->GetBoundsMax(), (engine::Vec2{0, 0}));  // no camera
    app->camera = scene->CreateObject("cam")->AddComponent<engine::Camera>();
    app->camera->orthographicSize = 8;
    // Half height is the orthographic size, 8, and half width follows the screen's aspect: 8 * 540
    // / 960 = 4.5.
    EXPECT_EQ(app->GetBoundsMax(), (engine::Vec2{4.5f, 8}));
    EXPECT_EQ(app->GetBoundsMin(), (engine::Vec2{-4.5f, -8}));
}

}  // namespace
