// Network status: forced answers and the offline switch, the reachability checks against local
// sockets, address parsing, and the background worker.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/Log.h"
#include "engine/Web.h"
#include "platform/Internet.h"
#include "platform/RemoteConfig.h"
#include "platform/providers/Reachability.h"
#include "platform/providers/RemoteConfigService.h"
#include "tests/support/HostileServer.h"
#include "tests/support/Loopback.h"

namespace {

using loopback::Listener;

// Polls every 5 ms. The predicate is tried before the clock is read, so one that already holds
// succeeds whatever the limit, and false means it still failed after the deadline had passed.
bool WaitFor(const std::function<bool()>& pred, double seconds = 10) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The Internet class keeps its state in statics shared by the whole process. The worker is
// therefore stopped, and the offline switch and forced answer cleared, both before and after a
// test, so neither an earlier suite nor this one leaks state.
class InternetTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetQuiet(true);
        Internet::Stop();
        Internet::ForceOffline(false);
        Internet::ClearForcedStatus();
    }
    void TearDown() override {
        Internet::Stop();
        Internet::ForceOffline(false);
        Internet::ClearForcedStatus();
    }
};

}  // namespace

TEST_F(InternetTest, OfflineWinsOverAForcedStatus) {
    Internet::ForceStatus(Internet::Type::WIFI);
    EXPECT_EQ(Internet::Status(), Internet::Type::WIFI);
    Internet::ForceStatus(Internet::Type::CARRIER);
    EXPECT_EQ(Internet::Status(), Internet::Type::CARRIER);
    // The forced status is still CARRIER at this point, so NONE can come only from the offline
    // switch.
    Internet::ForceOffline(true);
    EXPECT_EQ(Internet::Status(), Internet::Type::NONE);
    EXPECT_TRUE(Internet::IsForcedOffline());
    Internet::ForceOffline(false);
    Internet::ForceStatus(Internet::Type::NONE);
    EXPECT_EQ(Internet::Status(), Internet::Type::NONE);
}

TEST_F(InternetTest, TcpCheckSeesWhetherTheHostAnswers) {
    Listener open;
    EXPECT_TRUE(Reachability::TcpConnect("127.0.0.1", open.port, 1000));
    EXPECT_TRUE(Reachability::Check({"localhost", open.port}, 1000));
    // The port number is kept so that the same port can be tried again once nobody listens on it.
    const int port = open.port;
    open.Close();
    EXPECT_FALSE(Reachability::TcpConnect("127.0.0.1", port, 1000));
    // Unusable targets answer false and do not throw: an empty host, port 0, and a name under
    // .invalid, a domain reserved so that it never resolves.
    EXPECT_FALSE(Reachability::TcpConnect("", 80, 1000));
    EXPECT_FALSE(Reachability::TcpConnect("127.0.0.1", 0, 1000));
    EXPECT_FALSE(Reachability::TcpConnect("no-such-host.invalid", 80, 1000));
}

TEST_F(InternetTest, CheckTargetComesFromHttpAddressesOnly) {
    struct Case {
        const char* url;
        const char* host;
        int port;
    };
    // Without a port the scheme decides, so https gives 443. User names and the brackets of an
    // IPv6 host are stripped. Port 99999 lies beyond 65535, so the whole target comes back as an
    // empty host and port 0.
    for (const auto& c : std::vector<Case>{
             {"https://cdn.example.com/tappori/", "cdn.example.com", 443},
             {"http://cdn.example.com:8080/x", "cdn.example.com", 8080},
             {"http://user@127.0.0.1:81", "127.0.0.1", 81},
             {"http://[::1]:9000/", "::1", 9000},
             {"http://host:99999/", "", 0},
             {"http://host:abc/", "", 0},
             {"file:///data/cdn/", "", 0},
             {"", "", 0},
         }) {
        SCOPED_TRACE(c.url);
        const auto t = Reachability::FromUrl(c.url);
        EXPECT_EQ(t.host, c.host);
        EXPECT_EQ(t.port, c.port);
    }
}

TEST_F(InternetTest, WorkerRefreshesTheCachedStatusInTheBackground) {
    Listener open;
    // At 0.05 s many checks fit into the 10 s that WaitFor allows for each change of status.
    Internet::SetInterval(0.05);
    Internet::SetTarget("127.0.0.1", open.port);
    Internet::Start();
    EXPECT_TRUE(WaitFor([] { return Internet::Status() == Internet::Type::WIFI; }));
    open.Close();
    EXPECT_TRUE(WaitFor([] { return Internet::Status() == Internet::Type::NONE; }));
    // Neither SetUp nor TearDown touches the interval, so the test lengthens it again itself.
    Internet::SetInterval(30);
}

// A remote-settings server that misbehaves leaves the game on its local defaults within the
// transfer bounds, and memory stays bounded whatever it sends.
TEST_F(InternetTest, HostileRemoteServerLeavesTheDefaults) {
    HostileServer server;
    // The limits apply to the whole process, so they are saved here and put back at the end.
    const engine::WebLimits saved = engine::Web::DefaultLimits();
    engine::WebLimits limits;
    limits.maxBytes = 1 << 20;
    // Half a second lets the silent server time out well inside the 10 s wait below.
    limits.firstByteSeconds = 0.5;
    engine::Web::SetDefaultLimits(limits);
    for (const char* path : {"/silent", "/huge", "/endless", "/bomb"}) {
        SCOPED_TRACE(path);
        // With an empty bomb there is nothing to serve for this path.
        if (std::string(path) == "/bomb" && HostileServer::Bomb().empty()) continue;
        // Without this, the "fetch failed" line of the previous path would satisfy the check
        // below.
        engine::Log::ClearRecent();
        RemoteConfig::Reset();
        RemoteConfig::Parameters::Default("fs_retry_count", 9);
        RemoteConfig::SetService(std::make_unique<JsonRemoteConfigService>(server.Url(path)));
        RemoteConfig::Parameters::Refresh();
        ASSERT_TRUE(WaitFor([] { return RemoteConfig::IsLoaded(); }));
        EXPECT_EQ(RemoteConfig::Parameters::GetInt("fs_retry_count", -1), 9);
        EXPECT_TRUE(WaitFor([] { return engine::Log::Contains("fetch failed"); }));
    }
    RemoteConfig::Reset();
    engine::Web::SetDefaultLimits(saved);
    engine::Web::Shutdown();
}
