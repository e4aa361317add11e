/*
 * Gives a platform test a known starting state. Preferences, log, remote configuration, settings
 * and trackers are reached through statics, so SetUp puts them back one by one and TearDown drops
 * what a test installed. A test that needs server values passes JSON text to FetchJson, which
 * writes it into the test's own directory, installs a service on that file and waits for the fetch
 * to end. Derived fixtures call this SetUp first and this TearDown last.
 */
#pragma once
// Shared set-up: an in-memory preference store, a quiet log whose lines the tests read, fresh
// remote-config state and null sinks, and a helper that runs a real fetch from a local file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "platform/EncryptedPrefs.h"
#include "platform/RemoteConfig.h"
#include "platform/Settings.h"
#include "platform/TrackAttribution.h"
#include "platform/Tracker.h"
#include "platform/providers/AnalyticsSinks.h"
#include "platform/providers/RemoteConfigService.h"

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetQuiet(true);
        engine::Log::ClearRecent();
        // An earlier test may have left a store on disk open, so it is closed before the new one
        // opens.
        engine::Prefs::Close();
        engine::Prefs::Open("");
        engine::Prefs::DeleteAll();
        RemoteConfig::Reset();
        Settings::SetRemoteConfigUrl("");
        Settings::hooks = {};
        Tracker::SetSinks(std::make_unique<NullMobileAnalyticsSink>(),
                          std::make_unique<NullEngineAnalyticsSink>());
        TrackAttribution::SetSink(std::make_unique<NullAttributionSink>());
        // The process id keeps parallel runs apart, the test name keeps tests of one run apart.
        dir_ = std::filesystem::temp_directory_path() /
               ("tappori_platform_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        engine::Resources::Init("", (dir_ / "profile").string());
    }
    void TearDown() override {
        RemoteConfig::Reset();
        Settings::instance = nullptr;
        // With an error code remove_all does not throw, so a failed clean-up does not fail the
        // test.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    std::string WriteFile(const std::string& name, const std::string& text) {
        auto path = dir_ / name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // True means the fetch has ended, not that it brought values: a missing file counts as loaded
    // too.
    static bool WaitLoaded(double seconds = 10) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!RemoteConfig::IsLoaded()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Installs the real service pointed at `url` and runs the first fetch to its end.
    static bool FetchFromUrl(const std::string& url) {
        RemoteConfig::SetService(std::make_unique<JsonRemoteConfigService>(url));
        RemoteConfig::Parameters::Refresh();
        return WaitLoaded();
    }
    bool FetchJson(const std::string& body) {
        return FetchFromUrl("file://" + WriteFile("remote.json", body));
    }

    // Lines logged since SetUp.
    static std::vector<std::string> Lines() { return engine::Log::Recent(); }

    std::filesystem::path dir_;
};
