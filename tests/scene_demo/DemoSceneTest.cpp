// The demo scene, run for a couple of seconds and rendered offscreen to /tmp/demo.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/Physics.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "scene/DemoScene.h"

using namespace engine;

TEST(DemoScene, BallKeepsHoppingAndTheFrameShowsEverything) {
    const int w = 540, h = 960;
    if (!Window::Open(w, h, true, "demo") || !Renderer::Init()) GTEST_SKIP() << "no GL context could be made";
    {
        // The inner block destroys the scene before the renderer and window are shut down below.
        Scene scene;
        BuildDemoScene(scene);
        GameObject* ball = scene.Find("Ball");
        ASSERT_NE(ball, nullptr);
        const float dt = 1.0f / 60;
        float lowest = 100, highestAfterLanding = 0;
        bool landed = false;
        // 150 steps of 1/60 s make 2.5 s of play. The height is read after the late update, once
        // everything in the frame has run.
        for (int frame = 0; frame < 150; ++frame) {
            Clock::Advance(dt);
            scene.RunStarts();
            Physics::Step(scene, dt);
            scene.RunFixedUpdate();
            scene.RunUpdate();
            Tweens::Step(dt, dt);
            scene.RunLateUpdate();
            float y = ball->transform.Position().y;
            lowest = std::min(lowest, y);
            // Heights count towards the rebound only from the first landing on, so the starting
            // height cannot pass for a hop.
            if (y < 0.7f) landed = true;
            if (landed) highestAfterLanding = std::max(highestAfterLanding, y);
            // Renders the last 20 frames, 130 to 149; the earlier ones are simulated without
            // drawing.
            if (frame >= 130) Renderer::Render(scene, w, h);  // lays down the trail
        }
        EXPECT_TRUE(landed);
        EXPECT_GT(lowest, 0.3f) << "the ball fell through its tile";
        EXPECT_GT(highestAfterLanding, 1.5f) << "the ball was not kicked up again";

        Renderer::Render(scene, w, h);
        Renderer::Finish();
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(Renderer::ReadPixels(w, h, rgba));
        EXPECT_TRUE(Renderer::SavePNG("/tmp/demo.png", w, h, rgba));
        Renderer::SavePNG(std::string(TAPPORI_BINARY_DIR) + "/demo.png", w, h, rgba);
        std::set<uint32_t> colours;
        // Samples every 31st pixel. 540 is not a multiple of 31, so the sampled columns shift from
        // row to row. More than 50 distinct colours rules out a blank or nearly flat frame.
        for (size_t i = 0; i < rgba.size(); i += 4 * 31)
            colours.insert(rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2]);
        EXPECT_GT(colours.size(), 50u);
        Tweens::KillAll();
    }
    Renderer::Shutdown();
    Window::Close();
}
