/*
 * Checks the static Resources API on real files: where its folders land, how text, textures and
 * bytes are looked up, how textures are scaled, and how WriteFileAtomic replaces a file. The
 * fixture points Resources at two fresh temporary folders before each of its tests and unloads
 * everything afterwards, because the paths, loaded textures and recent log lines are shared by the
 * whole process. Tests put their assets on disk first and then ask for them by name. The
 * TextureSize test needs no fixture, since it passes every input as an argument.
 */
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "TempDir.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"

using engine::Resources;
namespace fs = std::filesystem;

namespace {

// The parent folders come first because ofstream does not create them. The stream is a temporary,
// so it is flushed and closed when the statement ends and the file can be read on return.
void WriteText(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Counts log lines that contain the fragment, not occurrences of it. SetUp clears the recent
// lines, so a count covers the current test only.
size_t CountLines(const std::string& fragment) {
    const auto& lines = engine::Log::Recent();
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(fragment) != std::string::npos;
    }));
}

struct ResourcesTest : ::testing::Test {
    // As members, both folders exist before SetUp and are removed after TearDown, so Init and
    // UnloadAll run while they are still there.
    TempDir data, profile;
    void SetUp() override {
        engine::Log::SetQuiet(true);
        engine::Log::ClearRecent();
        Resources::Init(data.path, profile.path);
    }
    void TearDown() override {
        Resources::UnloadAll();
        engine::Log::SetQuiet(false);
    }
};

}  // namespace

TEST_F(ResourcesTest, ProfileFolderHoldsSavesCacheAndLogs) {
    EXPECT_EQ(Resources::DataPath(), data.path);
    EXPECT_EQ(Resources::StreamingAssetsPath(), data.path + "/StreamingAssets");
    EXPECT_EQ(Resources::PersistentDataPath(), profile.path + "/data");
    EXPECT_EQ(Resources::TemporaryCachePath(), profile.path + "/cache");
    EXPECT_EQ(Resources::LogPath(), profile.path + "/logs");
    // TempDir makes only the root of the profile, so these subfolders exist only if Init created
    // them.
    for (auto& p : {Resources::PersistentDataPath(), Resources::TemporaryCachePath(), Resources::LogPath()})
        EXPECT_TRUE(fs::is_directory(p)) << p;
}

TEST_F(ResourcesTest, WithoutProfileTheXdgFoldersAreUsed) {
    TempDir home;
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home.path.c_str(), 1);
    // The cache variable is set and the data variable is not, so one Init covers both the explicit
    // folder and the default below HOME.
    setenv("XDG_CACHE_HOME", (home / "xcache").c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    Resources::Init("", "", "tappori");
    EXPECT_EQ(Resources::DataPath(), TAPPORI_DEFAULT_DATA_DIR);
    EXPECT_EQ(Resources::PersistentDataPath(), home.path + "/.local/share/tappori");
    EXPECT_EQ(Resources::TemporaryCachePath(), home.path + "/xcache/tappori");
    // Here the logs sit inside the data folder, while with a profile they sit beside it.
    EXPECT_EQ(Resources::LogPath(), home.path + "/.local/share/tappori/logs");
    EXPECT_TRUE(fs::is_directory(Resources::LogPath()));
    EXPECT_TRUE(fs::is_directory(Resources::TemporaryCachePath()));
    setenv("HOME", oldHome.c_str(), 1);
    unsetenv("XDG_CACHE_HOME");
}

TEST_F(ResourcesTest, TextResourcesByNameWithOrWithoutExtension) {
    // The name itself holds a dot, so a lookup that took ".songs" for an extension would miss the
    // file.
    WriteText(data / "Json/structure.songs.json", "{\"data\":[]}");
    EXPECT_EQ(Resources::LoadText("Json/structure.songs").value_or("missing"), "{\"data\":[]}");
    EXPECT_EQ(Resources::LoadText("Json/structure.songs.json").value_or("missing"), "{\"data\":[]}");
    EXPECT_FALSE(Resources::LoadText("Json/structure.store").has_value());
    WriteText(profile / "secret.json", "x");
    for (const char* bad : {"../secret", "Json/../../secret", "/etc/passwd", ""})
        EXPECT_FALSE(Resources::LoadText(bad).has_value()) << bad;
}

TEST_F(ResourcesTest, TexturesDecodeOnceAndMissingOnesFallBackWithOneLogLine) {
    const int w = 3, h = 2;
    std::vector<uint8_t> rgba(w * h * 4, 0);
    rgba[0] = 255;  // top-left red
    fs::create_directories(data / "Textures/Balls");
    ASSERT_TRUE(stbi_write_png((data / "Textures/Balls/2002.png").c_str(), w, h, 4, rgba.data(), w * 4));
    // This file exists but cannot be decoded, a different failure from the missing Balls/2999.
    WriteText(data / "Textures/Balls/broken.png", "not a png at all");

    engine::Texture* t = Resources::LoadTexture("Balls/2002");
    ASSERT_NE(t, nullptr);
    // Failed loads also return a non-null texture, so only this comparison proves that the image
    // was decoded.
    EXPECT_NE(t, Resources::FallbackTexture());
    EXPECT_EQ(t->width, w);
    EXPECT_EQ(t->height, h);
    EXPECT_EQ(t->id, 0u);  // no GL context here
    EXPECT_EQ(Resources::LoadTexture("Balls/2002"), t);
    EXPECT_TRUE(Resources::TextureExists("Balls/2002"));
    EXPECT_FALSE(Resources::TextureExists("Balls/2999"));

    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Resources::LoadTexture("Balls/2999"), Resources::FallbackTexture());
        EXPECT_EQ(Resources::LoadTexture("Balls/broken"), Resources::FallbackTexture());
        // Seen from the Textures folder, this name leads back to an image that exists, so it is
        // refused for its ".." and not for want of a file.
        EXPECT_EQ(Resources::LoadTexture("../Textures/Balls/2002"), Resources::FallbackTexture());
    }
    EXPECT_EQ(CountLines("RESOURCES: [Balls/2999] texture not found, using the fallback"), 1u);
    EXPECT_EQ(CountLines("RESOURCES: [Balls/broken]"), 1u);
    EXPECT_EQ(CountLines("RESOURCES: [../Textures/Balls/2002]"), 1u);
    EXPECT_GT(Resources::FallbackTexture()->width, 0);
}

// The scale is the smaller of the width and height ratios, capped at 1. For 1920x960 against
// 1080x1920 the ratios are about 1.78 and 0.5, which gives 0.5.
TEST(TextureSize, PackagedTexturesShrinkToTheLetterBoxAndNeverGrow) {
    // The scale of the design resolution drawn letter-boxed into the window.
    EXPECT_FLOAT_EQ(Resources::TextureScale(540, 960, 1080, 1920), 0.5f);
    EXPECT_FLOAT_EQ(Resources::TextureScale(1080, 1920, 1080, 1920), 1.0f);
    EXPECT_FLOAT_EQ(Resources::TextureScale(2160, 3840, 1080, 1920), 1.0f);  // a big window: kept as authored
    EXPECT_FLOAT_EQ(Resources::TextureScale(1920, 960, 1080, 1920), 0.5f);   // landscape: the height decides
    EXPECT_FLOAT_EQ(Resources::TextureScale(540, 1920, 1080, 1920), 0.5f);   // tall: the width decides
    // Unusable sizes give 1, which keeps the texture as it is. NaN has its own case because it
    // compares false with everything and slips past a plain "<= 0" test. The first entry spells
    // out std::tuple so that the list's element type can be deduced.
    for (auto [w, h, dw, dh] : {std::tuple{0, 960, 1080.f, 1920.f},
                                {540, -1, 1080.f, 1920.f},
                                {540, 960, 0.f, 1920.f},
                                {540, 960, 1080.f, NAN}})
        EXPECT_FLOAT_EQ(Resources::TextureScale(w, h, dw, dh), 1.0f)
            << w << "x" << h << " " << dw << "x" << dh;

    struct Case {
        int w, h;
        float scale;
        int ew, eh;
    };
    // Sides round to the nearest pixel and never drop below 1: 256 * 2/3 = 170.67 gives 171, 128 *
    // 2/3 = 85.33 gives 85, and 1 * 0.1 still gives 1. A scale of 1 or more, zero or NaN leaves
    // the size alone.
    for (const Case& c : {Case{256, 256, 0.5f, 128, 128},
                          {256, 128, 2.0f / 3.0f, 171, 85},
                          {512, 3, 0.25f, 128, 1},
                          {1, 1, 0.1f, 1, 1},
                          {256, 256, 1.0f, 256, 256},
                          {256, 256, 1.5f, 256, 256},
                          {256, 256, 0.0f, 256, 256},
                          {256, 256, NAN, 256, 256}}) {
        const Resources::Size s = Resources::TextureUploadSize(c.w, c.h, c.scale);
        EXPECT_EQ(s.width, c.ew) << c.w << "x" << c.h << " at " << c.scale;
        EXPECT_EQ(s.height, c.eh) << c.w << "x" << c.h << " at " << c.scale;
    }

    for (const char* world : {"Balls/2002", "Platform/2002/3"})
        EXPECT_TRUE(Resources::TextureHasMips(world)) << world;
    // The leading folder decides: "UI/Balls/x" gets no mips although it has Balls further in.
    for (const char* ui :
         {"UI/gem", "Wheel/disc", "Plates/1", "present.1", "com.vrell.dotrush", "UI/Balls/x"})
        EXPECT_FALSE(Resources::TextureHasMips(ui)) << ui;
}

TEST_F(ResourcesTest, AtomicWriteReplacesTheFileAndLeavesNoTemporary) {
    std::string target = profile / "cache/song.mp3";
    ASSERT_TRUE(engine::WriteFileAtomic(target, "first version", 13));
    // Shorter than the first text, so bytes left over from an overwrite in place would show up in
    // the comparison.
    ASSERT_TRUE(engine::WriteFileAtomic(target, "second", 6));
    auto bytes = Resources::LoadBytes(target);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "second");
    for (auto& e : fs::directory_iterator(profile / "cache")) EXPECT_EQ(e.path().filename(), "song.mp3");
    // A missing parent folder makes the write fail; it is not created on the way.
    EXPECT_FALSE(engine::WriteFileAtomic(profile / "no/such/folder/file", "x", 1));
    EXPECT_FALSE(Resources::LoadBytes(profile / "nothing").has_value());
}
