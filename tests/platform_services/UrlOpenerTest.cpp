/*
 * Checks which addresses UrlOpener accepts, and that in recording mode it stores and traces
 * requests instead of launching anything. The opener, the log and the trace are static and shared
 * by the whole program, so the fixture resets them before each test and switches tracing off
 * afterwards. Trace lines reach the tests through a plain function that appends to gLines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "platform/UrlOpener.h"

namespace {
std::vector<std::string> gLines;
void Collect(const std::string& line) {
    gLines.push_back(line);
}

class UrlOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetQuiet(true);
        engine::Log::ClearRecent();
        UrlOpener::UseSystemOpener(false);
        UrlOpener::ClearRecorded();
        gLines.clear();
        engine::Trace::SetSink(&Collect);
        engine::Trace::Enable(true);
    }
    void TearDown() override {
        // Tracing stops before its sink is removed, so it is never enabled with a null sink.
        engine::Trace::Enable(false);
        engine::Trace::SetSink(nullptr);
    }
};
}  // namespace

TEST_F(UrlOpenerTest, AcceptsOnlyWebAndMailAddresses) {
    struct Case {
        std::string url;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {"https://example.com/publisher", true},
        {"HTTP://example.com", true},
        {"mailto:support@example.com?subject=Tappori", true},
        {"", false},
        {"https://", false},
        {"http:///path", false},
        {"mailto:", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com", false},
        {"example.com", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--flag", false},
        {std::string("https://example.com/\x7f", 21), false},
        {"https://example.com/" + std::string(3000, 'a'), false},
    };
    for (const Case& c : cases) {
        // Cut to 60 characters so that a failure in the 3,020-character case stays readable.
        SCOPED_TRACE(c.url.substr(0, 60));
        EXPECT_EQ(UrlOpener::IsAllowed(c.url), c.allowed);
        // Drops whatever IsAllowed or an earlier case logged, so the count below belongs to
        // OpenURL alone.
        engine::Log::ClearRecent();
        EXPECT_EQ(UrlOpener::OpenURL(c.url), c.allowed);
        // A refusal is one log line; an accepted address logs nothing.
        EXPECT_EQ(engine::Log::Recent().size(), c.allowed ? 0u : 1u);
    }
}

TEST_F(UrlOpenerTest, RecordsInsteadOfLaunchingAndTracesEachRequest) {
    // Fatal on purpose: with the system opener on, the next line could launch a real browser.
    ASSERT_FALSE(UrlOpener::UsesSystemOpener());
    EXPECT_TRUE(UrlOpener::OpenURL("https://example.com/games"));
    EXPECT_FALSE(UrlOpener::OpenURL("file:///tmp/x"));
    ASSERT_EQ(UrlOpener::Recorded().size(), 1u);
    EXPECT_EQ(UrlOpener::Recorded()[0], "https://example.com/games");

    ASSERT_EQ(gLines.size(), 2u);
    auto first = nlohmann::json::parse(gLines[0]);
    EXPECT_EQ(first["event"], "link");
    EXPECT_EQ(first["url"], "https://example.com/games");
    EXPECT_EQ(first["opened"], true);
    auto second = nlohmann::json::parse(gLines[1]);
    EXPECT_EQ(second["opened"], false);

    // The record keeps the last 256, oldest first, each whole, across a clear and a refill.
    engine::Trace::Enable(false);
    for (int round = 0; round < 2; ++round) {
        UrlOpener::ClearRecorded();
        // The round number tells refilled entries from leftovers, and the padding varies the
        // length from 0 to 600 characters.
        auto address = [round](int i) {
            return "https://example.com/" + std::to_string(round) + "/" +
                   std::string(size_t(i % 7) * 100, 'p') + std::to_string(i);
        };
        for (int i = 0; i < 300; ++i) ASSERT_TRUE(UrlOpener::OpenURL(address(i)));
        ASSERT_EQ(UrlOpener::Recorded().size(), 256u);
        // Of 300 addresses the first 44 have been pushed out, so entry 0 is number 44 and entry
        // 255 is number 299.
        for (int i = 0; i < 256; ++i) EXPECT_EQ(UrlOpener::Recorded()[size_t(i)], address(44 + i)) << round;
    }
}
