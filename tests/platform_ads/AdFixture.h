#pragma once
// A fresh ad layer per test: in-memory preferences, local remote values set by the test, the
// scripted provider plugged in, a forced network, recording analytics and trace sinks, and a
// frame stepper that drives the clock and the tween engine together.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/Tween.h"
#include "framework/Storage.h"
#include "platform/Ad.h"
#include "platform/Internet.h"
#include "platform/RemoteConfig.h"
#include "platform/Settings.h"
#include "platform/TrackAttribution.h"
#include "platform/Tracker.h"
#include "platform/providers/AnalyticsSinks.h"
#include "platform/providers/ScriptedAdProvider.h"

struct AdEvent {
    std::string name;
    std::string reward;
};

struct RecordingEngineSink final : EngineAnalyticsSink {
    std::vector<AdEvent>* events;
    explicit RecordingEngineSink(std::vector<AdEvent>* e) : events(e) {}
    void CustomEvent(const std::string& n, const AnalyticsParams& p) override {
        std::string reward;
        for (const auto& [k, v] : p)
            if (k == "reward") reward = v;
        events->push_back({n, reward});
    }
};

// The completions and progress reports one request received.
struct Calls {
    std::vector<bool> done, progress;
    Ad::Callback Done() {
        return [this](bool v) { done.push_back(v); };
    }
    Ad::Callback Progress() {
        return [this](bool v) { progress.push_back(v); };
    }
};

inline std::vector<std::string>& TraceLines() {
    static std::vector<std::string> lines;
    return lines;
}

class AdTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetQuiet(true);
        engine::Log::ClearRecent();
        engine::Prefs::Close();
        engine::Prefs::Open("");
        engine::Prefs::DeleteAll();
        engine::Tweens::KillAll();
        engine::Clock::Reset();
        RemoteConfig::Reset();
        Settings::hooks = {};
        settings.publisher = Settings::Publisher::BRISKEL;
        settings.ironId.androidKey = "house-key";
        Settings::instance = &settings;
        Tracker::SetSinks(std::make_unique<NullMobileAnalyticsSink>(),
                          std::make_unique<RecordingEngineSink>(&events));
        TrackAttribution::SetSink(std::make_unique<NullAttributionSink>());
        Internet::ForceOffline(false);
        Internet::ForceStatus(Internet::Type::WIFI);
        TraceLines().clear();
        engine::Trace::SetSink([](const std::string& line) { TraceLines().push_back(line); });
        engine::Trace::Enable(true);
        // A playable policy: IRON, static interstitials every game, rewarded videos shown at once.
        Set("publisher", "BRISKEL");
        Set("vendor", "IRON");
        Set("ad_interstitial_display", "STATIC");
        Set("ad_interstitial_fetch", "FETCH_STATIC");
        Set("ad_interstitial_frequency", "1");
        Set("ad_incentivized_display", "DISPLAY");
        Set("ad_incentivized_fetch", "FETCH_STATIC");
        Set("ad_banner_display", "NONE");
        Ad::Reset();
        Ad::SetProvider(&provider);
    }
    void TearDown() override {
        Ad::Reset();
        Ad::SetProvider(nullptr);
        engine::Tweens::KillAll();
        engine::Clock::Reset();
        engine::Trace::Enable(false);
        engine::Trace::SetSink(nullptr);
        Internet::ClearForcedStatus();
        RemoteConfig::Reset();
        Tracker::advertiserId = nullptr;
        Settings::instance = nullptr;
    }

    // A local remote value (read until a fetch completes, which never happens here).
    static void Set(const std::string& key, const std::string& value) {
        auto& list = RemoteConfig::Parameters::parameters;
        list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.first == key; }),
                   list.end());
        RemoteConfig::Parameters::Default(key, RemoteConfig::Value{value});
    }

    void Connect() {
        Ad::Connect();
        provider.calls.clear();
    }

    // Frames of 1/60 s: the clock, then the tween engine, as the app loop does.
    static void Run(float seconds) {
        const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) {
            engine::Clock::Advance(1.0f / 60.0f);
            engine::Tweens::Step(engine::Clock::deltaTime, engine::Clock::unscaledDeltaTime);
        }
    }

    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (const auto& e : events) names.push_back(e.name);
        return names;
    }
    bool Sent(const std::string& name) const {
        return std::any_of(events.begin(), events.end(), [&](const AdEvent& e) { return e.name == name; });
    }
    // "type/event" of each ad trace line.
    static std::vector<std::string> Traces() {
        std::vector<std::string> out;
        for (const auto& line : TraceLines()) {
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_object() && j.value("event", "") == "ad")
                out.push_back(j.value("type", "") + "/" + j.value("action", "?"));
        }
        return out;
    }

    Settings settings;
    ScriptedAdProvider provider;
    std::vector<AdEvent> events;
};
