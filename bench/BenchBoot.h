/*
 * Game sets up the engine, preferences and scene in Boot, advances them one frame per Step and
 * takes them down in its destructor. Flags turns the command line into values for BootOptions, and
 * measured samples go through Summarise, ToJson and WriteJson. Boot has to succeed before Step,
 * GetScene or Capacities, which dereference the scene it creates.
 */
#pragma once
// Boots the whole game in this process the way main() does, with the autoplay driver, so a bench
// can step and time single frames. Header-only: every bench executable is one source file.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "application/Controller.h"
#include "application/Counter.h"
#include "engine/App.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "framework/Pool.h"
#include "framework/Storage.h"
#include "platform/Internet.h"
#include "platform/Settings.h"
#include "scene/Autoplay.h"
#include "scene/GameScene.h"

namespace bench {

struct BootOptions {
    uint32_t seed = 1;
    float skill = 0.85f;
    bool online = false;
    bool fixedStep = true;
    bool render = false;  // offscreen GL context, 540x960
    int width = 540, height = 960;
    std::string profile;       // empty: a fresh temporary folder, removed at the end
    std::string remoteConfig;  // remote settings address; empty: the packaged defaults
    int level = -1;            // the profile's level before the game starts; -1: a new profile's
};

// Drops the program name; a value is simply the argument after its flag, so "--seed 5" gives
// Str("--seed", "1") == "5".
struct Flags {
    std::vector<std::string> args;
    Flags(int argc, char** argv) : args(argv + 1, argv + argc) {}
    bool Has(const std::string& f) const { return std::find(args.begin(), args.end(), f) != args.end(); }
    std::string Str(const std::string& f, const std::string& d) const {
        // Stopping one short of the end means a flag given last, with no value after it, yields
        // the default.
        for (size_t i = 0; i + 1 < args.size(); ++i)
            if (args[i] == f) return args[i + 1];
        return d;
    }
    // An absent flag gives the default, but text that is not a number gives 0, as atof does.
    double Num(const std::string& f, double d) const {
        std::string s = Str(f, "");
        return s.empty() ? d : std::atof(s.c_str());
    }
};

using SteadyClock = std::chrono::steady_clock;
inline double Seconds(SteadyClock::time_point a, SteadyClock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

class Game {
public:
    bool Boot(const BootOptions& o) {
        options_ = o;
        profile_ = o.profile;
        if (profile_.empty()) {
            std::string tmpl = (std::filesystem::temp_directory_path() / "tappori-bench-XXXXXX").string();
            // mkdtemp writes the chosen name over the X characters in place, hence the writable
            // buffer.
            if (!mkdtemp(tmpl.data())) return false;
            profile_ = tmpl;
            // Only a folder created here is removed by the destructor; a profile passed in by the
            // caller stays on disk.
            ownsProfile_ = true;
        }
        engine::AppOptions app;
        app.headless = true;
        app.fixedStep = o.fixedStep;
        app.seed = o.seed;
        app.seedGiven = true;
        app.profileDir = profile_;
        app.offline = !o.online;
        app.renderHeadless = o.render;
        app.width = o.width;
        app.height = o.height;
        engine::App::Init(app);
        engine::Log::SetQuiet(true);
        engine::Prefs::Open(profile_ + "/prefs.db");
        // The online option drives both this forced status and app.offline, so the two agree; the
        // destructor clears it.
        Internet::ForceStatus(o.online ? Internet::Type::WIFI : Internet::Type::NONE);
        if (!o.remoteConfig.empty()) Settings::SetRemoteConfigUrl(o.remoteConfig);
        // The level is stored before the scene is built, so the game starts from it.
        if (o.level >= 0) {
            Storage::SetInt(Counter::PrefKey::level, o.level);
            Storage::Save();
        }
        scene_ = std::make_unique<engine::Scene>();
        std::string error;
        if (!BuildGameScene(*scene_, error)) {
            std::fprintf(stderr, "BENCH: %s\n", error.c_str());
            return false;
        }
        Autoplay::Options ao;
        ao.skill = o.skill;
        autoplay_ = Autoplay::Create(*scene_, ao);
        return true;
    }

    ~Game() {
        // When Boot stops at mkdtemp there is no scene and nothing to undo. When BuildGameScene
        // fails the scene already exists, so the full teardown still runs.
        if (!scene_) return;
        engine::Prefs::Save();
        scene_.reset();
        engine::App::Shutdown();
        engine::Prefs::Close();
        Internet::ClearForcedStatus();
        if (ownsProfile_) {
            // The folder goes last, after the preferences inside it are closed; the error code
            // keeps a failed removal from throwing out of the destructor.
            std::error_code ec;
            std::filesystem::remove_all(profile_, ec);
        }
    }

    // One game frame (no rendering); requests in flight land before the next, as in main().
    void Step(float dt = 1.0f / 60.0f) {
        engine::App::Frame(*scene_, dt);
        // This wait is part of Step, so a bench timing a fixed-step frame times it too.
        if (options_.fixedStep) WaitForPendingRequests();
    }

    engine::Scene& GetScene() { return *scene_; }
    Autoplay* Driver() { return autoplay_; }
    Controller::State State() const {
        return Controller::Instance ? Controller::Instance->state : Controller::State::NONE;
    }

    // Capacity of every pool in the scene, plus the tween engine's objects.
    nlohmann::json Capacities() const {
        nlohmann::json j = nlohmann::json::object();
        for (engine::Behaviour* b : scene_->Behaviours())
            if (auto* p = dynamic_cast<Pool*>(b)) {
                std::string name = p->gameObject ? p->gameObject->name : "pool";
                // Pools on objects of the same name are added up: capacities 8 and 16 report 24.
                j[name] = j.value(name, 0) + p->parameters.capacity;
            }
        j["tweens"] = engine::Tweens::Capacity();
        j["objects"] = static_cast<int64_t>(scene_->Objects().size());
        return j;
    }

private:
    BootOptions options_;
    std::unique_ptr<engine::Scene> scene_;
    Autoplay* autoplay_ = nullptr;
    std::string profile_;
    bool ownsProfile_ = false;
};

struct Stats {
    double mean = 0, median = 0, p99 = 0, worst = 0;
    size_t n = 0;
};
// Takes a copy because it sorts; no samples give all zeros, which avoids dividing by zero.
inline Stats Summarise(std::vector<double> v) {
    Stats s;
    s.n = v.size();
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v) sum += x;
    s.mean = sum / v.size();
    // With an even count this is the upper middle value: of 4 samples, the third smallest.
    s.median = v[v.size() / 2];
    // Nearest rank: 150 samples give ceil(148.5) - 1 = 148, the second largest. Below 100 samples
    // it equals the worst.
    s.p99 = v[std::min(v.size() - 1, static_cast<size_t>(std::ceil(v.size() * 0.99)) - 1)];
    s.worst = v.back();
    return s;
}
// The scale converts units and leaves the count alone: 0.016 s with 1e3 is written as 16 ms.
inline nlohmann::json ToJson(const Stats& s, double scale = 1) {
    return {{"mean", s.mean * scale},
            {"median", s.median * scale},
            {"p99", s.p99 * scale},
            {"worst", s.worst * scale},
            {"n", s.n}};
}

inline void WriteJson(const std::string& path, const nlohmann::json& j) {
    std::string text = j.dump(2);
    if (path.empty() || path == "-") {
        std::printf("%s\n", text.c_str());
        return;
    }
    if (FILE* f = std::fopen(path.c_str(), "w")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fputc('\n', f);
        std::fclose(f);
    }
}

}  // namespace bench
