#include "platform/Services.h"

#include "engine/Log.h"
#include "platform/providers/GameServicesProvider.h"

bool Services::connections = false;

namespace {
GameServicesProvider* gProvider = nullptr;

void TraceLeaderboard(const char* action, int64_t value, bool ok) {
    if (engine::Trace::Enabled())
        engine::Trace::Event("leaderboard", {{"action", action}, {"value", value}, {"ok", ok}});
}
}  // namespace

void Services::SetProvider(GameServicesProvider* provider) {
    gProvider = provider;
}
GameServicesProvider* Services::GetProvider() {
    return gProvider;
}
void Services::Reset() {
    connections = false;
}

void Services::Connect(bool automatic, Action action) {
    if (automatic && connections) {
        if (action) action(false);
        return;
    }
    connections = true;
    if (!gProvider) {
        engine::Log::Info("SERVICES: no game-services provider");
        if (action) action(false);
        return;
    }
    gProvider->Initialise();
    if (gProvider->IsAuthenticated()) {
        if (action) action(true);
        return;
    }
    gProvider->Authenticate(std::move(action));
}

bool Services::State() {
    return gProvider && gProvider->IsAuthenticated();
}

void Services::UpdateLeaderboard(int32_t index, int64_t value, Action action) {
    auto report = [index, value, action = std::move(action)](bool connected) mutable {
        const std::string id = ::Settings::GetServicesLeaderboardID(index);
        auto done = [id, value, action = std::move(action)](bool ok) {
            engine::Log::Info("Update Leadboard" + id + (ok ? "True" : "False"));
            TraceLeaderboard("report", value, ok);
            if (action) action(ok);
        };
        if (!connected || !gProvider || id.empty()) {
            done(false);
            return;
        }
        gProvider->ReportScore(id, value, std::move(done));
    };
    // A player signed in already needs no connect: the report goes straight to the board, so a
    // best beaten after the leaderboard was opened is not lost.
    if (State()) {
        report(true);
        return;
    }
    Connect(true, std::move(report));
}

void Services::ShowLeaderboards(Action action) {
    Connect(false, [action = std::move(action)](bool connected) {
        if (!connected || !gProvider) return;  // no user: no view, and the caller hears nothing
        gProvider->ShowLeaderboardUI(::Settings::GetServicesLeaderboardID(0));
        TraceLeaderboard("show", 0, true);
        if (action) action(true);
    });
}
