#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "TempDir.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"

using engine::Resources;
namespace fs = std::filesystem;

namespace {

void WriteText(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

size_t CountLines(const std::string& fragment) {
    const auto& lines = engine::Log::Recent();
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(fragment) != std::string::npos;
    }));
}

struct ResourcesTest : ::testing::Test {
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
    for (auto& p : {Resources::PersistentDataPath(), Resources::TemporaryCachePath(), Resources::LogPath()})
        EXPECT_TRUE(fs::is_directory(p)) << p;
}

TEST_F(ResourcesTest, WithoutProfileTheXdgFoldersAreUsed) {
    TempDir home;
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home.path.c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "xcache").c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    Resources::Init("", "", "tappori");
    EXPECT_EQ(Resources::DataPath(), TAPPORI_DEFAULT_DATA_DIR);
    EXPECT_EQ(Resources::PersistentDataPath(), home.path + "/.local/share/tappori");
    EXPECT_EQ(Resources::TemporaryCachePath(), home.path + "/xcache/tappori");
    EXPECT_EQ(Resources::LogPath(), home.path + "/.local/share/tappori/logs");
    EXPECT_TRUE(fs::is_directory(Resources::LogPath()));
    EXPECT_TRUE(fs::is_directory(Resources::TemporaryCachePath()));
    setenv("HOME", oldHome.c_str(), 1);
    unsetenv("XDG_CACHE_HOME");
}

TEST_F(ResourcesTest, TextResourcesByNameWithOrWithoutExtension) {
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
    WriteText(data / "Textures/Balls/broken.png", "not a png at all");

    engine::Texture* t = Resources::LoadTexture("Balls/2002");
    ASSERT_NE(t, nullptr);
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
        EXPECT_EQ(Resources::LoadTexture("../Textures/Balls/2002"), Resources::FallbackTexture());
    }
    EXPECT_EQ(CountLines("RESOURCES: [Balls/2999] texture not found, using the fallback"), 1u);
    EXPECT_EQ(CountLines("RESOURCES: [Balls/broken]"), 1u);
    EXPECT_EQ(CountLines("RESOURCES: [../Textures/Balls/2002]"), 1u);
    EXPECT_GT(Resources::FallbackTexture()->width, 0);
}

TEST_F(ResourcesTest, AtomicWriteReplacesTheFileAndLeavesNoTemporary) {
    std::string target = profile / "cache/song.mp3";
    ASSERT_TRUE(engine::WriteFileAtomic(target, "first version", 13));
    ASSERT_TRUE(engine::WriteFileAtomic(target, "second", 6));
    auto bytes = Resources::LoadBytes(target);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "second");
    for (auto& e : fs::directory_iterator(profile / "cache")) EXPECT_EQ(e.path().filename(), "song.mp3");
    EXPECT_FALSE(engine::WriteFileAtomic(profile / "no/such/folder/file", "x", 1));
    EXPECT_FALSE(Resources::LoadBytes(profile / "nothing").has_value());
}
