// Offscreen rendering through Mesa: frames are read back and probed pixel by pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/Components.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"

using namespace engine;

namespace {

constexpr int kW = 540, kH = 960;

struct Px {
    int r, g, b;
};

class RenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sReady = Window::Open(kW, kH, true, "render test") && Renderer::Init(); }
    static void TearDownTestSuite() {
        Renderer::Shutdown();
        Window::Close();
    }
    void SetUp() override {
        if (!sReady) GTEST_SKIP() << "no GL context could be made (offscreen EGL / llvmpipe unavailable)";
    }

    void Frame(Scene& scene) {
        Renderer::Render(scene, kW, kH);
        Renderer::Finish();
        ASSERT_TRUE(Renderer::ReadPixels(kW, kH, pixels));
    }
    Px At(int x, int y) const {  // top-left origin
        const uint8_t* p = &pixels[(size_t(y) * kW + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    // Canvas units (1080x1920, origin bottom-left) to the pixel they land on.
    Px AtCanvas(float cx, float cy) const {
        return At(int(cx * kW / 1080.f), int(kH - 1 - cy * kH / 1920.f));
    }
    Px AtWorld(const Camera& cam, Vec3 p) const {
        Mat4 vp = cam.ProjectionMatrix(float(kW) / kH) * cam.ViewMatrix();
        const float* m = vp.m;
        float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        return At(int((x / w * 0.5f + 0.5f) * kW), int((1 - (y / w * 0.5f + 0.5f)) * kH));
    }

    static Camera* AddCamera(Scene& s, Vec3 pos, Vec3 euler) {
        GameObject* go = s.CreateObject("Camera");
        go->transform.localPosition = pos;
        go->transform.localEulerAngles = euler;
        auto* cam = go->AddComponent<Camera>();
        cam->backgroundColor = {0, 0, 0, 1};
        return cam;
    }
    static GameObject* AddCanvas(Scene& s) {
        GameObject* go = s.CreateObject("Canvas");
        go->AddComponent<Canvas>();
        go->AddComponent<RectTransform>();
        return go;
    }
    static Image* AddImage(Scene& s, GameObject* parent, Vec2 pos, Vec2 size, Color c) {
        GameObject* go = s.CreateObject("Image", parent);
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        auto* img = go->AddComponent<Image>();
        img->color = c;
        return img;
    }
    static MeshRenderer* AddMesh(Scene& s, MeshKind kind, Vec3 pos, Vec3 scale, Color c) {
        GameObject* go = s.CreateObject("Mesh");
        go->transform.localPosition = pos;
        go->transform.localScale = scale;
        auto* mr = go->AddComponent<MeshRenderer>();
        mr->mesh = kind;
        mr->material.color = c;
        return mr;
    }

    static bool Near(Px p, Color c, int tol = 12) {
        return std::abs(p.r - int(c.r * 255)) <= tol && std::abs(p.g - int(c.g * 255)) <= tol &&
               std::abs(p.b - int(c.b * 255)) <= tol;
    }
    static int Brightness(Px p) { return p.r + p.g + p.b; }

    std::vector<uint8_t> pixels;
    static bool sReady;
};
bool RenderTest::sReady = false;

TEST_F(RenderTest, GradientMeshesImageAndTextAllShow) {
    Scene scene;
    Camera* cam = AddCamera(scene, {0, 4, -6}, {30, 0, 0});
    auto* grad = cam->gameObject->AddComponent<GradientBackground>();
    grad->top = {0.9f, 0.3f, 0.3f, 1};
    grad->bottom = {0.1f, 0.1f, 0.6f, 1};
    const Color orange{1, 0.55f, 0.1f, 1};
    AddMesh(scene, MeshKind::CUBE, {0, 0, 0}, {2, 0.5f, 2}, orange);
    AddMesh(scene, MeshKind::SPHERE, {1.8f, 1, 2}, {1, 1, 1}, {0.2f, 0.9f, 0.4f, 1});
    GameObject* canvas = AddCanvas(scene);
    Image* button = AddImage(scene, canvas, {0, -600}, {600, 200}, {0.2f, 0.8f, 0.3f, 1});
    button->rounded = true;
    GameObject* title = scene.CreateObject("Title", canvas);
    auto* trt = title->AddComponent<RectTransform>();
    trt->anchoredPosition = {0, 700};
    trt->sizeDelta = {1000, 200};
    auto* text = title->AddComponent<UIText>();
    text->text = "TAPPORI";
    text->fontSize = 140;
    Frame(scene);
    Renderer::SavePNG(std::string(TAPPORI_BINARY_DIR) + "/render_test.png", kW, kH, pixels);

    // Vertical gradient: top colour at the top, bottom colour at the bottom.
    EXPECT_TRUE(Near(At(5, 0), grad->top, 16));
    EXPECT_TRUE(Near(At(5, kH - 1), grad->bottom, 16));

    // Seen from above, the cube's top face is lit fully and its front face is darker; a wrong
    // winding would show the unlit inside of the bottom face instead.
    Px top = AtWorld(*cam, {0, 0.25f, 0.2f});
    Px front = AtWorld(*cam, {0, 0, -1});
    EXPECT_TRUE(Near(top, orange, 10)) << top.r << "," << top.g << "," << top.b;
    EXPECT_GT(Brightness(top), Brightness(front) + 20);
    EXPECT_GT(AtWorld(*cam, {1.8f, 1, 2}).g, 150);

    // Rounded button: solid in the middle, background in the corner.
    EXPECT_TRUE(Near(AtCanvas(540, 960 - 600), button->color, 4));
    EXPECT_FALSE(Near(AtCanvas(540 - 297, 960 - 600 - 97), button->color, 40));
    EXPECT_TRUE(Near(AtCanvas(540 - 297, 960 - 600), button->color, 4));

    // White glyph pixels inside the title's rectangle.
    int white = 0;
    for (int y = int(kH - (960 + 800) * 0.5f); y < int(kH - (960 + 600) * 0.5f); ++y)
        for (int x = 20; x < kW - 20; ++x)
            if (At(x, y).r > 235 && At(x, y).g > 235 && At(x, y).b > 235) ++white;
    EXPECT_GT(white, 400);

    std::set<int> colours;
    for (size_t i = 0; i < pixels.size(); i += 4 * 97)
        colours.insert(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]);
    EXPECT_GT(colours.size(), 20u);
}

TEST_F(RenderTest, FillAmountCropsTheImage) {
    struct Case {
        FillMethod method;
        float amount;
        Vec2 shown, hidden;  // probes in 0..1 across the image
    };
    const Case cases[] = {
        {FillMethod::HORIZONTAL, 0.5f, {0.25f, 0.5f}, {0.75f, 0.5f}},
        {FillMethod::VERTICAL, 0.3f, {0.5f, 0.15f}, {0.5f, 0.5f}},
        // Radial from twelve o'clock, clockwise: a quarter covers the top-right only.
        {FillMethod::RADIAL360, 0.25f, {0.75f, 0.75f}, {0.25f, 0.75f}},
        {FillMethod::RADIAL360, 0.6f, {0.4f, 0.2f}, {0.2f, 0.6f}},
    };
    for (const Case& c : cases) {
        Scene scene;
        GameObject* canvas = AddCanvas(scene);
        Image* img = AddImage(scene, canvas, {0, 0}, {800, 800}, Color::White());
        img->filled = true;
        img->fillMethod = c.method;
        img->fillAmount = c.amount;
        Frame(scene);
        auto probe = [&](Vec2 p) { return AtCanvas(140 + 800 * p.x, 560 + 800 * p.y); };
        EXPECT_GT(probe(c.shown).r, 240) << int(c.method) << " " << c.amount;
        EXPECT_LT(probe(c.hidden).r, 15) << int(c.method) << " " << c.amount;
    }
}

TEST_F(RenderTest, GroupAlphaMultipliesDownTheTreeAndInactiveObjectsAreSkipped) {
    Scene scene;
    GameObject* canvas = AddCanvas(scene);
    GameObject* outer = scene.CreateObject("Outer", canvas);
    outer->AddComponent<RectTransform>()->sizeDelta = {1080, 1920};
    outer->AddComponent<CanvasGroup>()->alpha = 0.5f;
    GameObject* inner = scene.CreateObject("Inner", outer);
    inner->AddComponent<RectTransform>()->sizeDelta = {1080, 1920};
    inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
    AddImage(scene, inner, {-300, 0}, {200, 200}, Color::White());
    Image* hidden = AddImage(scene, inner, {300, 0}, {200, 200}, Color::White());
    hidden->gameObject->SetActive(false);
    Frame(scene);
    EXPECT_NEAR(AtCanvas(240, 960).r, 64, 3);  // 0.5 * 0.5 of white over black
    EXPECT_EQ(AtCanvas(840, 960).r, 0);
}

TEST_F(RenderTest, VisibilityHooksFireOnceWhenBoundsEnterAndLeaveTheView) {
    struct Counter : Behaviour {
        int shown = 0, hidden = 0;
        void OnBecameVisible() override { ++shown; }
        void OnBecameInvisible() override { ++hidden; }
    };
    Scene scene;
    AddCamera(scene, {0, 0, -10}, {0, 0, 0});
    MeshRenderer* mr = AddMesh(scene, MeshKind::CUBE, {0, 0, 0}, {1, 1, 1}, Color::White());
    auto* counter = mr->gameObject->AddComponent<Counter>();
    scene.AwakeAll();
    Frame(scene);
    Frame(scene);
    EXPECT_EQ(counter->shown, 1);
    EXPECT_TRUE(mr->visible);
    mr->gameObject->transform.localPosition = {0, 0, -30};  // behind the camera
    Frame(scene);
    Frame(scene);
    EXPECT_EQ(counter->hidden, 1);
    EXPECT_FALSE(mr->visible);
    mr->gameObject->transform.localPosition = {0, 0, 0};
    Frame(scene);
    EXPECT_EQ(counter->shown, 2);
    EXPECT_EQ(counter->hidden, 1);
}

TEST_F(RenderTest, RunFrameIsBatchedAndTextsAreRenderedOnce) {
    Scene scene;
    Camera* cam = AddCamera(scene, {0, 7, -5}, {25, 0, 0});
    cam->gameObject->AddComponent<GradientBackground>()->mode = GradientMode::RADIAL;
    for (int i = 0; i < 60; ++i)
        AddMesh(scene, i % 3 ? MeshKind::CUBE : MeshKind::SPHERE, {float(i % 3) - 1, 0, float(i)},
                {1, 0.2f, 1}, Color::HSVToRGB(i / 60.f, 0.6f, 0.9f));
    GameObject* canvas = AddCanvas(scene);
    for (int i = 0; i < 20; ++i)
        AddImage(scene, canvas, {float(i * 40 - 400), 800}, {30, 30}, Color::White());
    GameObject* label = scene.CreateObject("Label", canvas);
    label->AddComponent<RectTransform>()->sizeDelta = {600, 120};
    auto* score = label->AddComponent<UIText>();
    score->text = "12";
    Frame(scene);
    const int cached = Renderer::TextCacheSize();
    Frame(scene);
    EXPECT_EQ(Renderer::Stats().meshes, 60);
    // Gradient, one instanced draw per mesh kind, one for the UI quads and one for the text.
    EXPECT_LE(Renderer::Stats().drawCalls, 5);
    EXPECT_EQ(Renderer::TextCacheSize(), cached);
    score->text = "13";
    Frame(scene);
    EXPECT_EQ(Renderer::TextCacheSize(), cached + 1);
}

TEST(LetterBox, KeepsPortraitAspectCentred) {
    struct Case {
        int w, h;
        Renderer::Viewport expect;
    };
    const Case cases[] = {
        {540, 960, {0, 0, 540, 960}},
        {1080, 960, {270, 0, 540, 960}},  // wide window: bars left and right
        {540, 1200, {0, 120, 540, 960}},  // tall window: bars top and bottom
        {0, 960, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Renderer::Viewport v = Renderer::LetterBox(c.w, c.h);
        EXPECT_EQ(v.x, c.expect.x) << c.w << "x" << c.h;
        EXPECT_EQ(v.y, c.expect.y) << c.w << "x" << c.h;
        EXPECT_EQ(v.w, c.expect.w) << c.w << "x" << c.h;
        EXPECT_EQ(v.h, c.expect.h) << c.w << "x" << c.h;
    }
}

}  // namespace
