// Camera-facing texts over the plates are moved in just enough to be seen whole.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Components.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "gameplay/ScreenFit.h"

namespace {

// Screen x (-1 left edge, 1 right edge) of a world point.
float ScreenX(const engine::Camera& cam, engine::Vec3 p) {
    const engine::Mat4 m = cam.ProjectionMatrix(ScreenFit::Aspect()) * cam.ViewMatrix();
    const float x = m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z + m.m[12];
    const float w = m.m[3] * p.x + m.m[7] * p.y + m.m[11] * p.z + m.m[15];
    return x / w;
}

}  // namespace

TEST(ScreenFit, TextsNearAnEdgeMoveInJustEnoughAndOthersStay) {
    engine::Scene scene;
    engine::GameObject* go = scene.CreateObject("Camera");
    auto* cam = go->AddComponent<engine::Camera>();
    cam->fieldOfView = 60;
    struct Case {
        const char* name;
        engine::Vec3 camPosition, camAngles;
        engine::Vec3 point;
        float width;
        bool moves;
    };
    const Case cases[] = {
        {"centred", {0, 0, 0}, {0, 0, 0}, {0, 0, 10}, 2, false},
        {"inside near the left", {0, 0, 0}, {0, 0, 0}, {-1.5f, 0, 10}, 2, false},
        {"cut at the left", {0, 0, 0}, {0, 0, 0}, {-3, 0, 10}, 2, true},
        {"off the right", {0, 0, 0}, {0, 0, 0}, {6, 0, 10}, 2, true},
        {"close to a tilted camera", {0, 7, -10}, {25, 0, 0}, {-2.5f, 2, -2}, 3, true},
        {"far from a tilted, shifted camera", {1.5f, 7, -10}, {25, 0, 0}, {-4, 2, 30}, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        go->transform.localPosition = c.camPosition;
        go->transform.localEulerAngles = c.camAngles;
        const float shift = ScreenFit::Shift(*cam, c.point, {1, 0, 0}, c.width);
        EXPECT_EQ(shift != 0, c.moves) << shift;
        const engine::Vec3 p{c.point.x + shift, c.point.y, c.point.z};
        const float left = ScreenX(*cam, {p.x - c.width / 2, p.y, p.z});
        const float right = ScreenX(*cam, {p.x + c.width / 2, p.y, p.z});
        EXPECT_GE(left, -1.0f);
        EXPECT_LE(right, 1.0f);
        // Moved only as far as needed: the nearer edge ends at the margin.
        if (c.moves) {
            EXPECT_NEAR(std::min(1 + left, 1 - right), ScreenFit::kMargin, 0.01f);
        }
    }

    go->transform.localPosition = {0, 0, 0};
    go->transform.localEulerAngles = {0, 0, 0};
    // Along a scaled axis (a plate twice as wide) the move is counted in the plate's units.
    EXPECT_NEAR(ScreenFit::Shift(*cam, {-3, 0, 10}, {2, 0, 0}, 2) * 2,
                ScreenFit::Shift(*cam, {-3, 0, 10}, {1, 0, 0}, 2), 1e-4f);
    // Wider than the view: centred. Behind the camera: left alone.
    EXPECT_NEAR(ScreenFit::Shift(*cam, {-3, 0, 10}, {1, 0, 0}, 20), 3, 1e-4f);
    EXPECT_EQ(ScreenFit::Shift(*cam, {-30, 0, -5}, {1, 0, 0}, 2), 0);
}

TEST(ScreenFit, TextWidthFollowsTheLongestLineInCharacters) {
    const float h = 0.5f;
    EXPECT_FLOAT_EQ(ScreenFit::TextWidth("fantastic\n+12", h), 9 * ScreenFit::kCharWidth * h);
    EXPECT_FLOAT_EQ(ScreenFit::TextWidth("+3\nwow", h), 3 * ScreenFit::kCharWidth * h);
    EXPECT_FLOAT_EQ(ScreenFit::TextWidth("\xC3\xA9t\xC3\xA9", h), 3 * ScreenFit::kCharWidth * h);  // UTF-8
    EXPECT_FLOAT_EQ(ScreenFit::TextWidth("", h), 0);
}
