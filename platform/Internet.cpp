/*
 * Turns a background reachability check into a status that can be read every frame. Status() first
 * answers from the offline flags and the forced value, then from the live worker, which it starts
 * itself when there is none. Everything shares one State: the mutex covers starting, stopping and
 * replacing the worker, while atomics let Status() skip the lock once a worker is live.
 */
#include "platform/Internet.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/App.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "framework/Json.h"
#include "platform/Settings.h"
#include "platform/providers/Reachability.h"

namespace {

// live mirrors worker.get() so that Status() can read it without the mutex; forced holds a Type
// value, or -1 for no forced answer.
struct State {
    std::mutex mutex;
    std::unique_ptr<Reachability> worker;
    std::atomic<Reachability*> live{nullptr};
    std::atomic<bool> offline{false};
    std::atomic<int> forced{-1};
    bool targetSet = false;
    Reachability::Target target;
    double interval = 30;
};

State& S() {
    static State s;
    return s;
}

// Optional members of settings.json: "internetCheckHost", "internetCheckPort", "internetOffline".
Reachability::Target TargetFromSettings(bool& offline) {
    Reachability::Target t;
    if (auto text = engine::Resources::LoadText("settings")) {
        const auto j = Json::ParseBounded(*text);
        if (j.is_object()) {
            if (auto it = j.find("internetCheckHost"); it != j.end() && it->is_string()) t.host = *it;
            if (auto it = j.find("internetCheckPort"); it != j.end() && it->is_number_integer()) t.port = *it;
            if (auto it = j.find("internetOffline"); it != j.end() && it->is_boolean()) offline = *it;
        }
    }
    // Without a host the CDN address is checked instead, and a configured port is ignored with it.
    if (t.host.empty()) return Reachability::FromUrl(Settings::GetCdnBaseUrl());
    if (t.port <= 0) t.port = 443;
    return t;
}

// The caller must hold s.mutex. Does nothing when a worker exists, so Start() and Status() can
// both call it.
void StartLocked(State& s) {
    if (s.worker) return;
    if (!s.targetSet) {
        bool offline = false;
        s.target = TargetFromSettings(offline);
        // Only ever raises the flag: a false in the settings does not undo an earlier
        // ForceOffline(true).
        if (offline) s.offline.store(true);
        // The settings are read once at most; a target given by SetTarget() before the first start
        // keeps them from being read at all.
        s.targetSet = true;
    }
    engine::Log::Info("INTERNET: checking " +
                      (s.target.host.empty() ? std::string("for a route")
                                             : s.target.host + ":" + std::to_string(s.target.port)) +
                      " every " + std::to_string(static_cast<int>(s.interval)) + " s");
    s.worker = std::make_unique<Reachability>(s.target, s.interval);
    s.live.store(s.worker.get(), std::memory_order_release);
}

}  // namespace

Internet::Type Internet::Status() {
    State& s = S();
    if (s.offline.load(std::memory_order_relaxed) || engine::App::Options().offline) return Type::NONE;
    const int forced = s.forced.load(std::memory_order_relaxed);
    if (forced >= 0) return static_cast<Type>(forced);
    Reachability* r = s.live.load(std::memory_order_acquire);
    if (!r) {
        std::lock_guard<std::mutex> lock(s.mutex);
        StartLocked(s);
        r = s.worker.get();
        // StartLocked() may just have read "internetOffline", after the check at the top had
        // passed.
        if (s.offline.load()) return Type::NONE;
    }
    return r && r->Reachable() ? Type::WIFI : Type::NONE;
}

void Internet::Start() {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    StartLocked(s);
}

// The target and interval survive, so a later Start() or Status() resumes with them.
void Internet::Stop() {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.live.store(nullptr, std::memory_order_release);
    s.worker.reset();
}

// Passing false also lifts the offline setting from the file, but not the application's own
// offline option.
void Internet::ForceOffline(bool offline) {
    S().offline.store(offline);
}
bool Internet::IsForcedOffline() {
    return S().offline.load() || engine::App::Options().offline;
}
void Internet::ForceStatus(Type type) {
    S().forced.store(static_cast<int>(type));
}
void Internet::ClearForcedStatus() {
    S().forced.store(-1);
}

void Internet::SetTarget(const std::string& host, int port) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.target = {host, port};
    s.targetSet = true;
    if (s.worker) {
        // Unpublish the pointer before the worker it points to is destroyed, then start one with
        // the new target.
        s.live.store(nullptr, std::memory_order_release);
        s.worker.reset();
        StartLocked(s);
    }
}

void Internet::SetInterval(double seconds) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Zero or a negative interval falls back to 30 seconds.
    s.interval = seconds > 0 ? seconds : 30;
    if (s.worker) {
        s.live.store(nullptr, std::memory_order_release);
        s.worker.reset();
        StartLocked(s);
    }
}
