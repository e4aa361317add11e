#include "platform/Services.h"

#include <string>
#include <vector>

#include "engine/Log.h"
#include "platform/Settings.h"
#include "platform/providers/GameServicesProvider.h"

bool Services::connections = false;

namespace {
GameServicesProvider* gProvider = nullptr;

void TraceLeaderboard(const char* action, int64_t value, bool ok) {
    if (engine::Trace::Enabled())
        engine::Trace::Event("leaderboard", {{"action", action}, {"value", value}, {"ok", ok}});
}

// Reports waiting for a sign-in or the board's answer. Their callbacks wait here, so the ones
// handed to the provider carry only a slot number and fit the inline buffer.
struct PendingReport {
    bool used = false;
    int32_t index = 0;
    int64_t value = 0;
    Services::Action action;
};

// Made when the program starts, not at the first report (which may come in the middle of play).
std::vector<PendingReport> gReports = [] {
    std::vector<PendingReport> r;
    r.reserve(4);  // one report per run's end; more at once only grows the list
    return r;
}();
std::string gReportLine = [] {
    std::string line;
    line.reserve(128);
    return line;
}();

std::vector<PendingReport>& Reports() {
    return gReports;
}

size_t HoldReport(int32_t index, int64_t value, Services::Action action) {
    auto& reports = Reports();
    for (size_t i = 0; i < reports.size(); ++i)
        if (!reports[i].used) {
            reports[i] = {true, index, value, std::move(action)};
            return i;
        }
    reports.push_back({true, index, value, std::move(action)});
    return reports.size() - 1;
}

void EndReport(size_t slot, bool ok) {
    PendingReport& pending = Reports()[slot];
    Services::Action action = std::move(pending.action);
    pending.action = nullptr;
    pending.used = false;
    std::string& line = gReportLine;
    line.assign("Update Leadboard").append(::Settings::GetServicesLeaderboardID(pending.index));
    line.append(ok ? "True" : "False");
    engine::Log::Info(line);
    TraceLeaderboard("report", pending.value, ok);
    if (action) action(ok);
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
    const size_t slot = HoldReport(index, value, std::move(action));
    auto report = [slot](bool connected) {
        const PendingReport& pending = Reports()[slot];
        const std::string& id = ::Settings::GetServicesLeaderboardID(pending.index);
        if (!connected || !gProvider || id.empty()) {
            EndReport(slot, false);
            return;
        }
        gProvider->ReportScore(id, pending.value, [slot](bool ok) { EndReport(slot, ok); });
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
