// Offscreen rendering through Mesa: frames are read back and probed pixel by pixel.
#include <SDL.h>
#include <SDL_ttf.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "../engine_io/TempDir.h"
#include "engine/Components.h"
#include "engine/Renderer.h"
#include "engine/RendererInternal.h"
#include "engine/Resources.h"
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

// The sky gradient draws with a vertex array of its own between the opaque and the blended
// batches: a blended batch of the same mesh as the last opaque one must still draw its mesh.
TEST_F(RenderTest, ABlendedBatchAfterTheGradientDrawsItsOwnMesh) {
    Scene scene;
    Camera* cam = AddCamera(scene, {0, 4, -6}, {30, 0, 0});
    cam->gameObject->AddComponent<GradientBackground>();
    AddMesh(scene, MeshKind::CUBE, {-1.5f, 0, 0}, {1, 1, 1}, {1, 0.5f, 0.1f, 1});
    MeshRenderer* glass = AddMesh(scene, MeshKind::CUBE, {1.5f, 0, 0}, {1, 1, 1}, {0.1f, 0.9f, 0.2f, 0.9f});
    glass->material.transparent = true;
    Frame(scene);
    EXPECT_GT(AtWorld(*cam, {1.5f, 0.5f, 0}).g, 150) << "the blended cube is missing";
    EXPECT_GT(AtWorld(*cam, {-1.5f, 0.5f, 0}).r, 150) << "the opaque cube is missing";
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
    // Numbers draw from the glyph atlas: a changed score makes no text texture; words do.
    for (const char* number : {"13", "+250", "1,024", "3/10", "x4", "12:05", "99%"}) {
        score->text = number;
        Frame(scene);
        EXPECT_EQ(Renderer::TextCacheSize(), cached) << number;
    }
    score->text = "BEST 13";
    Frame(scene);
    EXPECT_EQ(Renderer::TextCacheSize(), cached + 1);
}

// Big texts fill the cache's byte budget, not its entry count: the least recently drawn go, the
// one on screen stays drawn. A frame whose own texts pass the budget keeps exactly those (their
// names are already in its batches; freeing one would draw a deleted texture).
TEST_F(RenderTest, TextCacheStaysWithinItsByteBudget) {
    for (const int fontSize : {300, 400}) {  // the pair drawn each frame: under, then over the budget
        Scene scene;
        AddCamera(scene, {0, 0, -10}, {0, 0, 0});
        GameObject* canvas = AddCanvas(scene);
        auto addText = [&](const std::string& s) {
            GameObject* go = scene.CreateObject("Label", canvas);
            go->AddComponent<RectTransform>()->sizeDelta = {1000, 300};
            auto* t = go->AddComponent<UIText>();
            t->text = s;
            t->fontSize = fontSize;
            return t;
        };
        UIText* kept = addText("STAYS ON SCREEN");
        kept->gameObject->GetComponent<RectTransform>()->anchoredPosition = {0,
                                                                             600};  // 300 px above the centre
        UIText* changing = addText("WORD");
        const bool over = fontSize == 400;
        for (int i = 0; i < 40; ++i) {
            changing->text = "CHANGING WORD " + std::to_string(i) + "Q";
            Frame(scene);  // fails on a GL error, such as binding a freed text texture
            if (over) {
                EXPECT_EQ(Renderer::TextCacheSize(), 2) << i;
            } else {
                EXPECT_LE(Renderer::TextCacheBytes(), Renderer::TextCacheBudget()) << i;
            }
        }
        if (over) {
            EXPECT_GT(Renderer::TextCacheBytes(), Renderer::TextCacheBudget())
                << "the fixture is meant to pass it";
        }
        EXPECT_LT(Renderer::TextCacheSize(), 20) << "evicted by bytes, long before the entry cap";
        // The text drawn every frame is still there and drawn: its pixels are on screen.
        int lit = 0;
        for (int y = kH / 2 - 330; y < kH / 2 - 270; ++y)
            for (int x = 0; x < kW; ++x) lit += At(x, y).r > 128;
        EXPECT_GT(lit, 20) << fontSize;
    }
}

// Cache entries are reused once evicted: a long text drawn again after hundreds of others, at more
// sizes than stay open, have passed through the text and font caches (and taken its place and its
// font's) comes out as it did the first time.
TEST_F(RenderTest, ATextDrawnAgainAfterTheCacheTurnedOverLooksTheSame) {
    Scene scene;
    AddCamera(scene, {0, 0, -10}, {0, 0, 0});
    GameObject* canvas = AddCanvas(scene);
    GameObject* go = scene.CreateObject("Label", canvas);
    go->AddComponent<RectTransform>()->sizeDelta = {1000, 300};
    auto* label = go->AddComponent<UIText>();
    label->fontSize = 40;
    const std::string first = "Unlock the Candy Stripe ball for 100 gems";
    label->text = first;
    Frame(scene);
    const std::vector<uint8_t> before = pixels;
    int lit = 0;
    for (size_t i = 0; i < before.size(); i += 4) lit += before[i] > 128;
    ASSERT_GT(lit, 100) << "the fixture is meant to draw the text";
    for (int i = 0; i < 400; ++i) {
        label->text =
            "Another line of the store, number " + std::to_string(i) + std::string(size_t(i % 40), '.');
        label->fontSize = 41 + i % 40;
        Frame(scene);
    }
    EXPECT_LE(Renderer::TextCacheSize(), 320);
    label->fontSize = 40;
    label->text = first;
    Frame(scene);
    EXPECT_TRUE(pixels == before);
}

// Packaged art is authored for 1080x1920: in this 540x960 window it is uploaded at half size, with
// transparent edges that keep their colour, and only the world's textures carry a mip chain.
TEST_F(RenderTest, PackagedTexturesAreUploadedAtTheSizeTheyAreDrawn) {
    TempDir data, profile;
    constexpr int kSide = 256;  // the second is shrunk in the room the first was, its pages given back
    std::vector<uint8_t> rgba(kSide * kSide * 4, 0);  // right half transparent black
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide / 2; ++x) std::fill_n(&rgba[(size_t(y) * kSide + x) * 4], 4, uint8_t(255));
    for (const char* folder : {"Balls", "UI"}) {
        const std::string dir = data / "Textures/" + folder;
        std::filesystem::create_directories(dir);
        ASSERT_TRUE(stbi_write_png((dir + "/edge.png").c_str(), kSide, kSide, 4, rgba.data(), kSide * 4));
    }
    Resources::Init(data.path, profile.path);
    for (const auto& [path, mips] : {std::pair{"Balls/edge", true}, {"UI/edge", false}}) {
        Texture* t = Resources::LoadTexture(path);
        ASSERT_NE(t, Resources::FallbackTexture()) << path;
        EXPECT_EQ(t->width, kSide / 2) << path;
        EXPECT_EQ(t->height, kSide / 2) << path;
        glBindTexture(GL_TEXTURE_2D, t->id);
        GLint maxLevel = -1;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
        EXPECT_EQ(maxLevel > 0, mips) << path;
        std::vector<uint8_t> texels(size_t(t->width) * size_t(t->height) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        int edge = 0;
        for (size_t i = 0; i < texels.size(); i += 4) {
            const uint8_t* p = &texels[i];
            if (p[3] == 0) continue;
            if (p[3] < 255) ++edge;
            EXPECT_GE(std::min({p[0], p[1], p[2]}), 240)
                << path << ": a texel darkened by its transparent neighbours";
        }
        EXPECT_GT(edge, 0) << path << ": the half-covered column is expected to be partly transparent";
    }
    Resources::UnloadAll();
}

// Textures are made through buffers and records kept from one texture to the next, the buffers'
// pages given back after each upload: each one, made after larger and smaller ones and after
// others were destroyed, holds its own pixels the right way up, its own mip levels and its own
// path.
TEST_F(RenderTest, EachTextureHoldsItsOwnPixelsWhateverWasMadeBefore) {
    auto pattern = [](int w, int h, int seed) {
        std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
        for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t((i * 7 + size_t(seed) * 31) % 251);
        return px;
    };
    struct Case {
        int w, h;
        bool mips;
    };
    std::vector<Texture*> made;
    for (const Case& c : {Case{64, 32, true}, Case{8, 4, false}, Case{16, 16, true}, Case{64, 32, false},
                          Case{512, 256, true}, Case{256, 512, true}, Case{128, 64, false}}) {
        if (made.size() == 2) {  // a destroyed record is the next one handed out
            Renderer::DestroyTexture(made[0]);
            made.erase(made.begin());
        }
        const int seed = int(made.size()) * 10 + c.w;
        const std::vector<uint8_t> px = pattern(c.w, c.h, seed);
        const std::string path = "Test/texture-with-a-long-resource-path-" + std::to_string(seed);
        Texture* t = Renderer::CreateTexture(px.data(), c.w, c.h, c.mips, path);
        made.push_back(t);
        SCOPED_TRACE(path);
        EXPECT_EQ(t->path, path);
        EXPECT_EQ(t->width, c.w);
        glBindTexture(GL_TEXTURE_2D, t->id);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        std::vector<uint8_t> level0(px.size());
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, level0.data());
        const size_t row = size_t(c.w) * 4;
        for (int y = 0; y < c.h; ++y)  // GL's first row is the image's last
            ASSERT_TRUE(std::equal(px.begin() + ptrdiff_t(size_t(c.h - 1 - y) * row),
                                   px.begin() + ptrdiff_t(size_t(c.h - y) * row),
                                   level0.begin() + ptrdiff_t(size_t(y) * row)))
                << "row " << y;
        GLint maxLevel = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
        ASSERT_EQ(maxLevel > 0, c.mips);
        if (!c.mips) continue;
        std::vector<uint8_t> level1(row * size_t(c.h) / 4);
        glGetTexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_BYTE, level1.data());
        for (int k = 0; k < 4; ++k) {  // the first texel of level 1: the mean of four of level 0
            const int sum = level0[size_t(k)] + level0[size_t(4 + k)] + level0[row + size_t(k)] +
                            level0[row + size_t(4 + k)];
            EXPECT_EQ(level1[size_t(k)], (sum + 2) / 4) << "channel " << k;
        }
    }
    for (Texture* t : made) Renderer::DestroyTexture(t);
}

// A number drawn glyph by glyph from the atlas looks like the same line rendered whole by SDL_ttf.
TEST_F(RenderTest, NumbersFromTheGlyphAtlasMatchTheWholeLine) {
    if (TTF_WasInit() == 0) GTEST_SKIP() << "no fonts";
    // The rounded face is kerned with fractional advances: pairs are measured in whole pixels, so
    // a long number may land a pixel off the line's own rounding; short ones must match exactly.
    struct Case {
        const char* number;
        const char* font;
        bool display;
        bool exact = true;
    };
    const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    const char* kRounded = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";
    for (const Case& c : {Case{"1234567890", kBold, false}, Case{"+47", kBold, false},
                          Case{"3/10 x2", kBold, false}, Case{"37", kRounded, true},
                          Case{"+125", kRounded, true}, Case{"1234567890", kRounded, true, false}}) {
        const char* number = c.number;
        if (c.display && !std::ifstream(kRounded)) continue;  // the rounded face is optional
        Scene scene;
        AddCamera(scene, {0, 0, -10}, {0, 0, 0});
        GameObject* canvas = AddCanvas(scene);
        GameObject* label = scene.CreateObject("Label", canvas);
        label->AddComponent<RectTransform>()->sizeDelta = {1000, 300};
        auto* text = label->AddComponent<UIText>();
        text->text = number;
        text->fontSize = 120;  // 60 px at 540x960
        text->bold = true;
        text->display = c.display;
        Frame(scene);
        const int cached = Renderer::TextCacheSize();

        TTF_Font* font = TTF_OpenFont(c.font, 60);
        ASSERT_NE(font, nullptr);
        SDL_Surface* line = TTF_RenderUTF8_Blended(font, number, SDL_Color{255, 255, 255, 255});
        ASSERT_NE(line, nullptr);
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(line, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(line);
        TTF_CloseFont(font);
        ASSERT_NE(rgba, nullptr);
        auto alphaAt = [&](int x, int y) {
            return int(static_cast<const uint8_t*>(
                rgba->pixels)[size_t(y) * size_t(rgba->pitch) + size_t(x) * 4 + 3]);
        };
        // Bounding boxes of the ink on screen and in the line, then the two crops compared.
        auto box = [](int w, int h, auto&& ink) {
            int x0 = w, y0 = h, x1 = -1, y1 = -1;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (ink(x, y) > 96) {
                        x0 = std::min(x0, x), x1 = std::max(x1, x);
                        y0 = std::min(y0, y), y1 = std::max(y1, y);
                    }
            return std::array<int, 4>{x0, y0, x1, y1};
        };
        const auto screen = box(kW, kH, [&](int x, int y) { return At(x, y).r; });
        const auto ref = box(rgba->w, rgba->h, alphaAt);
        ASSERT_GE(screen[2], 0) << number << " drew nothing";
        EXPECT_NEAR(screen[2] - screen[0], ref[2] - ref[0], c.exact ? 0 : 1) << number << " width";
        EXPECT_EQ(Renderer::TextCacheSize(), cached) << number;
        if (!c.exact) {
            SDL_FreeSurface(rgba);
            continue;
        }
        EXPECT_EQ(screen[3] - screen[1], ref[3] - ref[1]) << number << " height";
        long diff = 0, ink = 0;
        for (int y = 0; y <= ref[3] - ref[1]; ++y)
            for (int x = 0; x <= ref[2] - ref[0]; ++x) {
                diff += std::abs(At(screen[0] + x, screen[1] + y).r - alphaAt(ref[0] + x, ref[1] + y));
                ink += alphaAt(ref[0] + x, ref[1] + y);
            }
        EXPECT_LT(double(diff), 0.05 * double(ink)) << number;
        SDL_FreeSurface(rgba);
    }
}

TEST_F(RenderTest, AFrameIsDrawnAgainOnlyWhenWhatItShowsChanged) {
    Scene scene;
    Camera* cam = AddCamera(scene, {0, 0, -10}, {0, 0, 0});
    auto* grad = cam->gameObject->AddComponent<GradientBackground>();
    MeshRenderer* mesh = AddMesh(scene, MeshKind::SPHERE, {0, 0, 0}, {1, 1, 1}, Color::White());
    GameObject* canvas = AddCanvas(scene);
    Image* img = AddImage(scene, canvas, {0, 0}, {100, 100}, Color::White());
    GameObject* label = scene.CreateObject("Label", canvas);
    label->AddComponent<RectTransform>()->sizeDelta = {600, 120};
    auto* text = label->AddComponent<UIText>();
    text->text = "12";
    scene.AwakeAll();
    RedrawPolicy policy(10);
    double now = 0;
    auto draws = [&](bool forced = false) {
        return Renderer::RenderIfChanged(scene, kW, kH, policy, now += 0.016, forced);
    };
    EXPECT_TRUE(draws());
    EXPECT_FALSE(draws());
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"mesh moved", [&] { mesh->gameObject->transform.localPosition.x = 0.5f; }},
        {"mesh tinted",
         [&] {
             mesh->material.color = {1, 0, 0, 1};
         }},
        {"image faded", [&] { img->color.a = 0.5f; }},
        {"image moved",
         [&] {
             img->gameObject->GetComponent<RectTransform>()->anchoredPosition = {10, 0};
         }},
        {"text changed", [&] { text->text = "13"; }},
        {"gradient changed",
         [&] {
             grad->top = {0, 1, 0, 1};
         }},
        {"camera turned", [&] { cam->gameObject->transform.localEulerAngles.y = 5; }},
        {"mesh hidden", [&] { mesh->gameObject->SetActive(false); }},
    };
    for (const Change& c : changes) {
        c.apply();
        EXPECT_TRUE(draws()) << c.what;
        EXPECT_FALSE(draws()) << c.what << ", the frame after";
    }
    EXPECT_TRUE(draws(true)) << "a window event asks for a frame";
    Texture* tex = Renderer::CreateTexture(std::vector<uint8_t>(16, 255).data(), 2, 2, false, "t");
    img->sprite = tex;
    EXPECT_TRUE(draws());
    const std::vector<uint8_t> black(16, 0);
    Renderer::UpdateTexture(tex, black.data(), 2, 2);
    EXPECT_TRUE(draws()) << "same texture name, new pixels";
    img->sprite = nullptr;
    Renderer::DestroyTexture(tex);
    EXPECT_TRUE(draws());
    // Skipped frames still lay the world out: visibility follows the scene.
    mesh->gameObject->SetActive(true);
    EXPECT_TRUE(draws());
    EXPECT_TRUE(mesh->visible);
}

// When only a few meshes and UI quads move, the window is redrawn inside the area they cover; what it then
// shows is the frame a full redraw gives.
TEST_F(RenderTest, APartialRedrawShowsWhatAFullFrameWould) {
    Scene scene;
    Camera* cam = AddCamera(scene, {0, 7, -5}, {25, 0, 0});
    cam->gameObject->AddComponent<GradientBackground>()->mode = GradientMode::RADIAL;
    std::vector<MeshRenderer*> meshes;
    for (int i = 0; i < 12; ++i)
        meshes.push_back(AddMesh(scene, i % 2 ? MeshKind::CUBE : MeshKind::SMALL_SPHERE,
                                 {float(i % 3) - 1, 0, float(i)}, {0.6f, 0.6f, 0.6f},
                                 Color::HSVToRGB(i / 12.f, 0.6f, 0.9f)));
    meshes[3]->material.transparent = true;
    meshes[3]->material.color.a = 0.5f;
    GameObject* canvas = AddCanvas(scene);
    AddImage(scene, canvas, {0, 300}, {900, 200}, {1, 1, 1, 0.5f});  // over the meshes
    Image* badge = AddImage(scene, canvas, {-300, -500}, {120, 120}, {1, 0.5f, 0, 1});
    AddImage(scene, canvas, {420, 850}, {100, 100}, {0, 1, 1, 1});  // far from what changes: not drawn
    scene.AwakeAll();
    RedrawPolicy policy(10);
    double now = 0;
    ASSERT_TRUE(Renderer::RenderIfChanged(scene, kW, kH, policy, now += 0.016, false));
    for (int step = 1; step <= 3; ++step) {
        meshes[2]->gameObject->transform.localPosition.y = 0.1f * float(step);  // a small bob
        meshes[3]->gameObject->transform.localEulerAngles.y = 20.0f * float(step);
        badge->gameObject->transform.localScale = {1 + 0.1f * float(step), 1 + 0.1f * float(step),
                                                   1};  // a pulse
        ASSERT_TRUE(Renderer::RenderIfChanged(scene, kW, kH, policy, now += 0.016, false));
        if (!Renderer::Stats().partial) GTEST_SKIP() << "this GL does not keep the frame between draws";
        Renderer::Finish();
        std::vector<uint8_t> partial;
        ASSERT_TRUE(Renderer::ReadPixels(kW, kH, partial));
        Frame(scene);  // the same frame drawn whole
        EXPECT_TRUE(partial == pixels) << "step " << step;
        // Render() drew over the window: the next RenderIfChanged may not build on it.
        ASSERT_TRUE(Renderer::RenderIfChanged(scene, kW, kH, policy, now += 0.016, true));
    }
    meshes[5]->gameObject->transform.localPosition.x = 40;  // leaves the view: a new layout
    ASSERT_TRUE(Renderer::RenderIfChanged(scene, kW, kH, policy, now += 0.016, false));
    EXPECT_FALSE(Renderer::Stats().partial);
}

// The sky is drawn once into an image and taken from it each frame, under the meshes and the UI
// instead of shaded after the opaque meshes: the frame is the same pixel for pixel, for either
// gradient, with the letter-box bars, and after the colours or the window change.
TEST_F(RenderTest, TheSkyFromItsImageGivesTheShadedSkysPixels) {
    Scene scene;
    Camera* cam = AddCamera(scene, {0, 4, -6}, {30, 0, 0});
    auto* grad = cam->gameObject->AddComponent<GradientBackground>();
    AddMesh(scene, MeshKind::CUBE, {-1.5f, 0, 0}, {1, 1, 1}, {1, 0.5f, 0.1f, 1});
    AddMesh(scene, MeshKind::SPHERE, {1.2f, 0.5f, 3}, {2, 2, 2}, {0.2f, 0.8f, 0.4f, 1});
    MeshRenderer* glass = AddMesh(scene, MeshKind::CUBE, {1.5f, 0, 0}, {1, 1, 1}, {0.1f, 0.9f, 0.2f, 0.5f});
    glass->material.transparent = true;
    MeshRenderer* glow = AddMesh(scene, MeshKind::HALO, {0, 1, 1}, {1.5f, 1.5f, 1.5f}, {1, 0.9f, 0.4f, 0.6f});
    glow->material.additive = true;
    GameObject* canvas = AddCanvas(scene);
    AddImage(scene, canvas, {0, 300}, {900, 200}, {1, 1, 1, 0.5f});
    AddImage(scene, canvas, {-300, -500}, {120, 120}, {1, 0.5f, 0, 1})->rounded = true;
    struct Case {
        GradientMode mode;
        Color top, bottom;
        int width, height;  // the part of the window drawn into
    };
    const Case cases[] = {
        {GradientMode::RADIAL, {0.6f, 0.3f, 0.8f, 1}, {0.2f, 0.1f, 0.4f, 1}, kW, kH},
        {GradientMode::VERTICAL, {0.9f, 0.3f, 0.3f, 1}, {0.1f, 0.1f, 0.6f, 1}, kW, kH},    // new colours
        {GradientMode::VERTICAL, {0.9f, 0.3f, 0.3f, 1}, {0.1f, 0.1f, 0.6f, 1}, kW, 800},   // bars beside
        {GradientMode::RADIAL, {0.3f, 0.7f, 0.9f, 1}, {0.0f, 0.2f, 0.3f, 1}, kW, kH - 1},  // odd sizes
    };
    for (const Case& c : cases) {
        grad->mode = c.mode;
        grad->top = c.top;
        grad->bottom = c.bottom;
        std::vector<uint8_t> shaded, copied;
        render::UseSkyImage(false);
        Renderer::Render(scene, c.width, c.height);
        Renderer::Finish();
        ASSERT_TRUE(Renderer::ReadPixels(c.width, c.height, shaded));
        render::UseSkyImage(true);
        for (int frame = 0; frame < 2; ++frame) {  // the image made, then reused
            Renderer::Render(scene, c.width, c.height);
            Renderer::Finish();
            ASSERT_TRUE(Renderer::ReadPixels(c.width, c.height, copied));
            size_t differ = 0;
            for (size_t i = 0; i < shaded.size(); ++i) differ += shaded[i] != copied[i];
            EXPECT_EQ(differ, 0u) << c.width << "x" << c.height << " frame " << frame;
        }
    }
}

// Texts and glyph atlases keep one channel, their coverage, and draw the pixels their four-channel
// images drew: tinted and translucent UI lines, a wrapped left-aligned text, numbers from an atlas,
// and a world-space label, over a sky and a mesh so every edge blends with a colour.
TEST_F(RenderTest, OneChannelTextsDrawTheFourChannelTextsPixels) {
    Scene scene;
    Camera* cam = AddCamera(scene, {0, 4, -6}, {30, 0, 0});
    auto* grad = cam->gameObject->AddComponent<GradientBackground>();
    grad->top = {0.6f, 0.3f, 0.8f, 1};
    grad->bottom = {0.2f, 0.1f, 0.4f, 1};
    AddMesh(scene, MeshKind::CUBE, {0, 0, 0}, {2, 2, 2}, {1, 0.5f, 0.1f, 1});
    GameObject* canvas = AddCanvas(scene);
    auto addText = [&](const std::string& s, Vec2 at, Color color, TextAlign align, int size) {
        GameObject* go = scene.CreateObject("Label", canvas);
        auto* rt = go->AddComponent<RectTransform>();
        rt->sizeDelta = {1000, 300};
        rt->anchoredPosition = at;
        auto* t = go->AddComponent<UIText>();
        t->text = s;
        t->color = color;
        t->alignment = align;
        t->fontSize = size;
        return t;
    };
    addText("Pink and see-through", {0, 700}, {1, 0.4f, 0.7f, 0.6f}, TextAlign::CENTER, 64);
    addText("Two lines,\nleft aligned", {0, 300}, {0.2f, 0.9f, 1, 1}, TextAlign::LEFT, 50);
    addText("12:34 +5", {0, -100}, {1, 1, 0.3f, 1}, TextAlign::CENTER, 90)->display = true;  // the atlas
    GameObject* label = scene.CreateObject("World label");
    label->transform.localPosition = {0, 1.5f, 0};
    auto* tm = label->AddComponent<TextMesh>();
    tm->text = "Level up!";
    tm->color = {0.3f, 1, 0.4f, 0.9f};
    GameObject* score = scene.CreateObject("World score");
    score->transform.localPosition = {0, -1.2f, 0};
    score->AddComponent<TextMesh>()->text = "x12";

    std::vector<uint8_t> four, one;
    for (const bool oneChannel : {false, true}) {
        render::ShutdownText();  // every text and atlas made again in the chosen format
        render::UseOneChannelText(oneChannel);
        ASSERT_TRUE(render::InitText());
        Frame(scene);
        (oneChannel ? one : four) = pixels;
    }
    ASSERT_EQ(four.size(), one.size());
    size_t differ = 0, lit = 0;
    for (size_t i = 0; i < four.size(); i += 4) {
        differ += std::memcmp(&four[i], &one[i], 4) != 0;
        lit += four[i] > 200 && four[i + 1] > 200 && four[i + 2] < 120;  // the yellow number's core
    }
    EXPECT_EQ(differ, 0u);
    EXPECT_GT(lit, 200u) << "the fixture draws its texts";
}

// UI quads join an earlier draw of their texture and clip only past quads they do not overlap:
// the frame is the same pixel for pixel as with a draw at every change, in fewer draws. The
// fixture interleaves two textures and plain rectangles, overlaps translucent quads of different
// textures (whose order decides the colour), turns one, and clips some under a mask.
TEST_F(RenderTest, GroupedUIQuadsDrawWhatUngroupedOnesDo) {
    auto checker = [](uint8_t r, uint8_t g, uint8_t b) {
        std::vector<uint8_t> px(8 * 8 * 4);
        for (int i = 0; i < 64; ++i) {
            const bool on = ((i % 8) / 2 + (i / 16)) % 2 == 0;
            px[size_t(i) * 4 + 0] = on ? r : 40;
            px[size_t(i) * 4 + 1] = on ? g : 40;
            px[size_t(i) * 4 + 2] = on ? b : 40;
            px[size_t(i) * 4 + 3] = on ? 255 : 160;
        }
        return Renderer::CreateTexture(px.data(), 8, 8, false, "");
    };
    Texture* red = checker(240, 60, 40);
    Texture* blue = checker(40, 80, 240);
    Scene scene;
    GameObject* canvas = AddCanvas(scene);
    // A row that alternates textures without overlapping: two draws instead of six.
    for (int i = 0; i < 6; ++i)
        AddImage(scene, canvas, {-450 + 180 * float(i), 700}, {150, 150}, {1, 1, 1, 1})->sprite =
            i % 2 ? nullptr : red;
    // A translucent stack: plain, red over it, plain over the red, blue over all, then red apart.
    AddImage(scene, canvas, {-200, 300}, {400, 300}, {0.2f, 0.9f, 0.3f, 0.6f});
    AddImage(scene, canvas, {-100, 250}, {300, 300}, {1, 1, 1, 0.7f})->sprite = red;
    AddImage(scene, canvas, {0, 200}, {300, 200}, {0.9f, 0.9f, 0.1f, 0.5f});
    AddImage(scene, canvas, {-150, 280}, {500, 120}, {1, 1, 1, 0.5f})->sprite = blue;
    AddImage(scene, canvas, {380, 300}, {150, 150}, {1, 1, 1, 0.8f})->sprite = red;
    // A turned plain quad whose box reaches a red one its corners miss.
    Image* turned = AddImage(scene, canvas, {-250, -100}, {200, 200}, {0.1f, 0.6f, 0.9f, 0.7f});
    turned->gameObject->transform.localEulerAngles.z = 45;
    AddImage(scene, canvas, {-100, 50}, {120, 120}, {1, 1, 1, 0.6f})->sprite = red;
    AddImage(scene, canvas, {-250, -100}, {60, 60}, {1, 1, 1, 1})->sprite = blue;
    // Under a mask: the same textures, clipped, then the same again outside it.
    Image* frame = AddImage(scene, canvas, {200, -500}, {400, 300}, {0.3f, 0.3f, 0.3f, 1});
    frame->gameObject->AddComponent<RectMask>();
    for (int i = 0; i < 4; ++i)
        AddImage(scene, frame->gameObject, {-180 + 120 * float(i), 60 * float(i % 2)}, {160, 160},
                 {1, 1, 1, 0.8f})
            ->sprite = i % 2 ? blue : red;
    AddImage(scene, canvas, {-350, -500}, {150, 150}, {1, 1, 1, 1})->sprite = blue;
    AddImage(scene, canvas, {-350, -700}, {150, 100}, {1, 1, 1, 1})->sprite = red;
    scene.AwakeAll();

    render::GroupUIQuads(false);
    Frame(scene);
    const int ungroupedDraws = Renderer::Stats().uiBatches;
    const std::vector<uint8_t> ungrouped = pixels;
    render::GroupUIQuads(true);
    Frame(scene);
    size_t differ = 0;
    for (size_t i = 0; i < pixels.size(); ++i) differ += pixels[i] != ungrouped[i];
    EXPECT_EQ(differ, 0u);
    EXPECT_LT(Renderer::Stats().uiBatches, ungroupedDraws - 6);
    Renderer::DestroyTexture(red);
    Renderer::DestroyTexture(blue);
}

// A halo is one camera-facing quad, yet adds the light of the additive sphere it stands for seen
// through both faces: the same area, the same total light per channel (saturating where the sphere
// did), the same lit side, for round and stretched glows and from an angle.
TEST_F(RenderTest, AHaloLooksLikeTheDoubleFacedAdditiveSphere) {
    struct Case {
        const char* name;
        Vec3 scale;
        Color color;
    };
    const Case cases[] = {
        {"faint round glow", {2, 2, 2}, {1.0f, 0.78f, 0.2f, 0.45f}},
        {"stretched glow", {2.5f, 2, 2.5f}, {1, 1, 1, 0.25f}},
        {"glow past full strength", {2, 2, 2}, {1.0f, 0.9f, 0.45f, 1}},
    };
    struct Look {
        long area = 0, top = 0, bottom = 0;
        long light[3] = {0, 0, 0};
        int x0 = kW, x1 = 0, y0 = kH, y1 = 0;
    };
    auto look = [&](MeshKind kind, const Case& c) {
        Scene scene;
        AddCamera(scene, {0, 5, -7}, {30, 0, 0});
        MeshRenderer* mr = AddMesh(scene, kind, {0.6f, 1, 1}, c.scale, c.color);
        mr->material.transparent = mr->material.additive = true;
        Frame(scene);
        Look l;
        std::vector<long> rows(kH, 0);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const Px p = At(x, y);
                if (Brightness(p) == 0) continue;
                if (Brightness(p) > 100) ++l.area;  // inside the rim
                l.light[0] += p.r, l.light[1] += p.g, l.light[2] += p.b;
                rows[size_t(y)] += Brightness(p);
                l.x0 = std::min(l.x0, x), l.x1 = std::max(l.x1, x);
                l.y0 = std::min(l.y0, y), l.y1 = std::max(l.y1, y);
            }
        for (int y = l.y0; y <= l.y1; ++y) (2 * y < l.y0 + l.y1 ? l.top : l.bottom) += rows[size_t(y)];
        return l;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Look sphere = look(MeshKind::SMALL_SPHERE, c), halo = look(MeshKind::HALO, c);
        ASSERT_GT(sphere.area, 2000);
        // The sphere's silhouette is a polygon inside the circle the halo fills.
        EXPECT_NEAR(double(halo.area) / double(sphere.area), 1.0, 0.06);
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(double(halo.light[ch]) / double(std::max(1L, sphere.light[ch])), 1.0, 0.04) << ch;
        EXPECT_NEAR(double(halo.top) / double(halo.bottom), double(sphere.top) / double(sphere.bottom), 0.03);
        EXPECT_NEAR(halo.x1 - halo.x0, sphere.x1 - sphere.x0, 4);
        EXPECT_NEAR(halo.y1 - halo.y0, sphere.y1 - sphere.y0, 4);
    }
}

// Far pickups draw a coarser sphere: what reaches the screen is still the full sphere's disc.
TEST_F(RenderTest, AFarSmallSphereCoversWhatTheFullSphereWould) {
    auto disc = [&](MeshKind kind, float z) {
        Scene scene;
        AddCamera(scene, {0, 0, 0}, {0, 0, 0});
        AddMesh(scene, kind, {0.3f, 0.2f, z}, {1, 1, 1}, Color::White());
        Frame(scene);
        long area = 0, sx = 0, sy = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (Brightness(At(x, y)) > 0) ++area, sx += x, sy += y;
        return std::array<long, 3>{area, area ? sx / area : 0, area ? sy / area : 0};
    };
    for (float z : {20.0f, 90.0f}) {  // near: the same mesh; far: a stand-in
        SCOPED_TRACE(z);
        const auto full = disc(MeshKind::SPHERE, z), small = disc(MeshKind::SMALL_SPHERE, z);
        ASSERT_GT(full[0], 30);
        EXPECT_NEAR(double(small[0]) / double(full[0]), 1.0, 0.15);
        EXPECT_NEAR(small[1], full[1], 1);
        EXPECT_NEAR(small[2], full[2], 1);
    }
}

TEST_F(RenderTest, AProgramMadeAfterTheCompilerWasReleasedDrawsItsPixels) {
    // The renderer releases the compiler once its own programs are linked; do it again here so
    // the order of the tests does not matter.
    glReleaseShaderCompiler();
    const char* vs = R"(#version 330 core
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    gl_Position = vec4(p, 0.0, 1.0);
})";
    const char* fs = R"(#version 330 core
uniform vec4 uColor;
out vec4 oColor;
void main() { oColor = uColor * vec4(0.5, 1.0, 1.0, 1.0) + vec4(0.0, 0.0, 0.25, 0.0); })";
    const GLuint program = render::CompileProgram("late", vs, fs);
    ASSERT_NE(program, 0u);
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kW, kH);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glUseProgram(program);
    glUniform4f(glGetUniformLocation(program, "uColor"), 0.8f, 0.6f, 0.4f, 1.0f);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    Renderer::Finish();
    ASSERT_TRUE(Renderer::ReadPixels(kW, kH, pixels));
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
    EXPECT_TRUE(Near(At(10, 10), {0.4f, 0.6f, 0.65f, 1}, 2));
    EXPECT_TRUE(Near(At(kW - 10, kH - 10), {0.4f, 0.6f, 0.65f, 1}, 2));

    // The renderer's own programs draw as before around it.
    Scene scene;
    AddCamera(scene, {0, 0, -10}, {0, 0, 0});
    AddImage(scene, AddCanvas(scene), {0, 0}, {400, 400}, {0.1f, 0.9f, 0.3f, 1});
    Frame(scene);
    EXPECT_TRUE(Near(AtCanvas(540, 960), {0.1f, 0.9f, 0.3f, 1}));
}

TEST(RedrawPolicy, DrawsOnChangeOnRequestAndAtTheRefreshRate) {
    struct Step {
        uint64_t hash;
        double now;
        bool forced;
        bool draw;
    };
    const Step steps[] = {
        {1, 0.00, false, true},   // nothing on screen yet
        {1, 0.10, false, false},  // same frame
        {2, 0.20, false, true},   // new content
        {2, 0.30, true, true},    // asked to (exposed, resized)
        {2, 0.79, false, false},  // within the refresh interval of the last draw
        {2, 0.80, false, true},   // the slow heartbeat
        {2, 0.10, false, true},   // the clock went back: draw rather than stall
        {2, 0.20, false, false},
    };
    RedrawPolicy policy(0.5);
    for (size_t i = 0; i < std::size(steps); ++i)
        EXPECT_EQ(policy.ShouldDraw(steps[i].hash, steps[i].now, steps[i].forced), steps[i].draw)
            << "step " << i;
    policy.Reset();
    EXPECT_TRUE(policy.ShouldDraw(2, 0.21, false)) << "after a reset";
}

TEST(TextCacheBudget, TwiceTheWindowsPixelsOneByteEachWithinAQuarterToTwoMegabytes) {
    constexpr size_t kMB = size_t(1) << 20;
    struct Case {
        int w, h;
        size_t expect;
    };
    for (const Case& c : {Case{540, 960, size_t(540) * 960 * 2},
                          {1080, 1920, 2 * kMB},
                          {4000, 4000, 2 * kMB},
                          {200, 300, kMB / 4},
                          {0, 960, 2 * kMB},
                          {540, -5, 2 * kMB}})
        EXPECT_EQ(Renderer::TextCacheBudget(c.w, c.h), c.expect) << c.w << "x" << c.h;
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
