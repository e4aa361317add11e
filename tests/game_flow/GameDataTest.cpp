// Packaged data that does not parse or map stops the start with an error naming the file and
// the member, instead of a game that breaks later.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Resources.h"
#include "scene/GameScene.h"

namespace fs = std::filesystem;

namespace {

// Works on a copy of the packaged data, so a test can damage files without touching the build
// directory.
class GameDataFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // directory.
        dir = fs::temp_directory_path() / ("tappori-data-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "Json");
        const fs::path built = fs::path(TAPPORI_BINARY_DIR) / "data";
        fs::copy_file(built / "scene.json", dir / "scene.json");
        for (const char* name :
             {"structure.songs.json", "structure.store.json", "structure.applications.json"})
            fs::copy_file(built / "Json" / name, dir / "Json" / name);
        engine::Resources::Init(dir.string(), (dir / "profile").string());
    }
    void TearDown() override {
        engine::Resources::Init("", "");
        fs::remove_all(dir);
    }
    // Opening the stream truncates the file, so the text replaces all of it. The temporary stream
    // closes at the end of the statement, which flushes the text before LoadGameData reads it.
    void Write(const fs::path& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    fs::path dir;
};

}  // namespace

TEST_F(GameDataFixture, PackagedDataLoads) {
    std::string error;
    EXPECT_TRUE(LoadGameData(error)) << error;
}

TEST_F(GameDataFixture, BrokenFilesAreNamed) {
    struct Case {
        const char* file;
        const char* text;
        std::vector<std::string> mentions;
    };
    // The first two texts are cut off and fail to parse. The third is valid JSON whose BMP is a
    // string, so the error must name the member too.
    const std::vector<Case> table = {
        {"scene.json", "{\"skins\": [", {"scene.json"}},
        {"Json/structure.store.json", "[1, 2", {"structure.store"}},
        {"Json/structure.songs.json",
         R"({"data": [{"ID": 1, "BMP": "fast"}]})",
         {"structure.songs", "data.BMP"}},
    };
    for (const Case& k : table) {
        // Copies every file afresh, so each case has exactly one broken file.
        SetUp();
        Write(k.file, k.text);
        std::string error;
        EXPECT_FALSE(LoadGameData(error)) << k.file;
        for (const auto& m : k.mentions) EXPECT_NE(error.find(m), std::string::npos) << error;
    }
}
