// --screenshots on the real executable: every state a run passes through and every popup shown
// leaves a readable PNG named after its frame and its screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

namespace fs = std::filesystem;

namespace {
// Width and height from the PNG header, or {0, 0} when the file is not a PNG.
std::pair<int, int> PngSize(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    if (!in || h[0] != 0x89 || h[1] != 'P' || h[12] != 'I' || h[13] != 'H') return {0, 0};
    auto be = [&](int i) { return (h[i] << 24) | (h[i + 1] << 16) | (h[i + 2] << 8) | h[i + 3]; };
    return {be(16), be(20)};
}
}  // namespace

TEST(Screenshots, OnePerStateChangeAndPopupOfARun) {
    const fs::path dir = fs::temp_directory_path() / ("tappori_shots_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const std::string cmd = std::string("SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen ") + TAPPORI_EXE +
                            " --headless --fixed-step --autoplay --runs 2 --seed 4 --profile " +
                            (dir / "profile").string() + " --screenshots " + (dir / "shots").string() +
                            " > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);

    const std::regex name(R"((\d{6})-([A-Za-z0-9_.-]+)\.png)");
    std::map<std::string, int> shots;
    for (const auto& entry : fs::directory_iterator(dir / "shots")) {
        std::smatch m;
        const std::string file = entry.path().filename().string();
        ASSERT_TRUE(std::regex_match(file, m, name)) << file;
        EXPECT_EQ(PngSize(entry.path()), std::make_pair(540, 960)) << file;
        ++shots[m[2]];
    }
    for (const char* screen : {"MENU", "GAME", "FINISH"}) EXPECT_GE(shots[screen], 1) << screen;
    EXPECT_GE(shots["Process"], 1) << "the loading popup";
    fs::remove_all(dir);
}
