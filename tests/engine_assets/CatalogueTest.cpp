// The packaged catalogues hold together: ids follow the store's index rules, the scene's skins
// match the plate items, and every texture a catalogue or skin names was generated.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>

using nlohmann::json;

namespace {

// Exceptions are turned off in the parse, so a missing or malformed file yields a discarded value
// and is reported under its relative path instead of throwing. EXPECT only records the failure;
// the caller still gets that value back.
json Load(const std::string& relative) {
    std::ifstream f(std::string(TAPPORI_SOURCE_DIR) + "/data/" + relative);
    std::stringstream ss;
    ss << f.rdbuf();
    json j = json::parse(ss.str(), nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << relative;
    return j;
}

// Width and height from a PNG's header; {0, 0} when the file is not a PNG.
std::pair<int, int> PngSize(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    unsigned char h[24] = {};
    f.read(reinterpret_cast<char*>(h), sizeof h);
    static const unsigned char kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // A file shorter than 24 bytes sets the fail bit, so it ends up as {0, 0} just like a missing
    // one. The signature check then rejects other formats before their bytes are read as a size.
    if (!f || !std::equal(kSig, kSig + 8, h)) return {0, 0};
    // PNG stores its numbers big-endian. The signature takes bytes 0-7 and the first chunk's
    // length and type take 8-15, so width starts at 16 and height at 20. Bytes 0, 0, 1, 0 give 1
    // << 8 = 256.
    auto be = [&](int o) { return (h[o] << 24) | (h[o + 1] << 16) | (h[o + 2] << 8) | h[o + 3]; };
    return {be(16), be(20)};
}

// The order matters: position + 1 is the category a locked ball of that section must carry, so
// "flag" at position 2 means category 3. The texture test walks the same names.
const char* kBallArrays[] = {"social", "currency", "flag", "video", "mission"};

}  // namespace

TEST(Catalogues, StoreFollowsTheIndexAndCategoryRules) {
    const json store = Load("Json/structure.store.json");
    const json& balls = store["balls"];
    // One set spans the five sections, because the index alone names the ball's texture; the same
    // index in two sections would share one picture.
    std::set<int> ballIds;
    int owned = 0;
    for (int pos = 0; pos < 5; ++pos) {
        const json& arr = balls[kBallArrays[pos]];
        // ASSERT rather than EXPECT: without an array there are no items to check, and the loop
        // below would have nothing valid to walk.
        ASSERT_TRUE(arr.is_array()) << kBallArrays[pos];
        for (const auto& item : arr) {
            SCOPED_TRACE(item.dump());
            for (const char* key : {"state", "action", "category", "type", "name", "index", "price",
                                    "missions", "video", "ruby", "update"})
                EXPECT_TRUE(item.contains(key)) << key;
            EXPECT_EQ(item["type"], 1);
            EXPECT_TRUE(ballIds.insert(item["index"].get<int>()).second) << "duplicate ball index";
            EXPECT_GT(item["index"].get<int>(), 2000);
            // A locked ball is unlocked the way its section's header says.
            if (item["state"] == 3) {
                EXPECT_EQ(item["category"], pos + 1);
            } else if (item["action"] != 1) {
                // Counts balls that are not locked (state other than 3), leaving out entries with
                // action 1 such as the random ball, which is not itself a ball to pick.
                ++owned;
            }
            // This goes by the item's own category, not its section, so an unlocked ball that
            // names category 4 or 5 must carry a positive requirement too.
            if (item["category"] == 4) {
                EXPECT_GT(item["video"].get<int>(), 0);
            }
            if (item["category"] == 5) {
                EXPECT_GT(item["missions"].get<int>(), 0);
            }
        }
    }
    EXPECT_EQ(balls["social"][0]["index"], 2001);
    EXPECT_EQ(balls["social"][0]["action"], 1);
    EXPECT_GE(owned, 2) << "the random ball needs owned balls to pick from";
    EXPECT_GE(ballIds.size(), 25u);

    const json& plates = store["plates"]["currency"];
    ASSERT_GE(plates.size(), 3u);
    EXPECT_EQ(plates[0]["index"], 2001);
    EXPECT_EQ(plates[0]["action"], 1);
    // Starts at 1 because entry 0 is the random plate. Entry 1 must have index 2002 and belongs to
    // skin 0, entry 2 has 2003 and belongs to skin 1: position and index may not drift apart.
    for (size_t i = 1; i < plates.size(); ++i) {
        EXPECT_EQ(plates[i]["type"], 2);
        EXPECT_EQ(plates[i]["index"], 2001 + int(i)) << "plate skin k is 2002 + k";
        // The default plate (2002, or 2003 by the remote switch) is chosen at first start.
        EXPECT_NE(plates[i]["state"], 2) << "no plate may arrive selected";
    }
    // Only the array itself is required; it may be empty.
    EXPECT_TRUE(store["songs"]["currency"].is_array());
}

TEST(Catalogues, SongsAreVariedAndPriced) {
    const json songs = Load("Json/structure.songs.json")["data"];
    ASSERT_GE(songs.size(), 8u);
    std::set<int> tempos, ids;
    std::set<std::string> kinds;
    for (const auto& s : songs) {
        SCOPED_TRACE(s.dump());
        // insert().second is false for a value already in the set, so a repeated tempo fails here
        // and a repeated ID on the next check.
        EXPECT_TRUE(tempos.insert(s["BMP"].get<int>()).second) << "tempos should differ";
        EXPECT_TRUE(ids.insert(s["ID"].get<int>()).second);
        EXPECT_GT(s["ID"].get<int>(), 0) << "a positive id makes the download cacheable";
        EXPECT_GE(s["BMP"].get<int>(), 90);
        EXPECT_LE(s["BMP"].get<int>(), 150);
        const std::string kind = s["UnlockType"];
        kinds.insert(kind);
        if (kind == "CURRENCY") {
            EXPECT_GT(s["Value"].get<int>(), 0);
        }
        if (kind == "VIDEO") {
            EXPECT_TRUE(s["Value"] >= 1 && s["Value"] <= 3);
        }
    }
    EXPECT_EQ(songs[0]["UnlockType"], "DEFAULT");
    // Comparing whole sets checks two things at once: each of the three kinds occurs at least
    // once, and an unknown kind, which the branches above pass over, fails the test.
    EXPECT_EQ(kinds, (std::set<std::string>{"DEFAULT", "CURRENCY", "VIDEO"}));
}

TEST(Catalogues, SkinsMatchThePlateItems) {
    const json skins = Load("scene.json")["skins"];
    const json plates = Load("Json/structure.store.json")["plates"]["currency"];
    // Skins and plates are matched by position, so the counts must agree before the loop means
    // anything: four plate entries, the first being the random one, need three skins.
    ASSERT_EQ(skins.size(), plates.size() - 1) << "one skin per plate item after the random entry";
    // regex_match has to cover the whole string, so a short "#FFF" or a form with alpha digits is
    // refused.
    const std::regex colour("#[0-9A-Fa-f]{6}");
    for (size_t i = 0; i < skins.size(); ++i) {
        const json& s = skins[i];
        SCOPED_TRACE(s["name"].get<std::string>());
        // The folder number is the plate item's store index: skin 0 reads from Platform/2002/, the
        // item at position 1.
        EXPECT_EQ(s["texturePath"], "Platform/" + std::to_string(2002 + i) + "/");
        // One effect colour for each plate texture of the skin.
        EXPECT_EQ(s["effect"].size(), s["plates"].get<size_t>());
        // The second skin needs at least six colour schemes, the others two.
        EXPECT_GE(s["colorSchemes"].size(), i == 1 ? 6u : 2u);
        for (const auto& e : s["effect"]) EXPECT_TRUE(std::regex_match(e.get<std::string>(), colour)) << e;
        for (const auto& cs : s["colorSchemes"])
            for (const char* key : {"plate", "ball", "bgTop", "bgBottom"})
                EXPECT_TRUE(std::regex_match(cs[key].get<std::string>(), colour)) << key;
    }
    // Store previews reduce the texture number by the current skin's count: equal counts keep
    // every skin's preview pointing at a texture that exists.
    for (const auto& s : skins) EXPECT_EQ(s["plates"], skins[0]["plates"]);
}

TEST(Catalogues, EveryNamedTextureWasGenerated) {
    std::vector<std::string> names;
    const json store = Load("Json/structure.store.json");
    for (const char* arr : kBallArrays)
        for (const auto& item : store["balls"][arr])
            names.push_back("Balls/" + std::to_string(item["index"].get<int>()));
    // The random plate (2001) needs no texture of its own, whereas the ball loop above includes
    // the random ball.
    for (const auto& item : store["plates"]["currency"])
        if (item["index"] > 2001) names.push_back("Plates/" + std::to_string(item["index"].get<int>()));
    const json skins = Load("scene.json")["skins"];
    // Plate textures are numbered from 0, so the first skin starts at Platform/2002/0 and its last
    // number is plates - 1.
    for (const auto& s : skins)
        for (int k = 0; k < s["plates"].get<int>(); ++k)
            names.push_back(s["texturePath"].get<std::string>() + std::to_string(k));
    for (int n = 1; n <= 6; ++n) names.push_back("present." + std::to_string(n));
    const json apps = Load("Json/structure.applications.json");  // a named copy: the loop must not outlive it
    for (const auto& app : apps["applications"]) names.push_back(app["bundle"]);
    for (const char* icon : {"gem", "star", "play", "pause", "home", "restart", "video", "close", "settings",
                             "store", "wheel", "crown", "music", "check", "lock"})
        names.push_back(std::string("UI/") + icon);

    for (const auto& name : names) {
        const auto size = PngSize(std::string(TAPPORI_DATA_DIR) + "/Textures/" + name + ".png");
        // rfind with start position 0 can match only at the front, which makes it a prefix test:
        // icons are 128 pixels square, the rest 256. A missing file measures {0, 0}, so this one
        // comparison also proves that the texture exists.
        const int expected = name.rfind("UI/", 0) == 0 ? 128 : 256;
        EXPECT_EQ(size, std::make_pair(expected, expected)) << name;
    }
}
