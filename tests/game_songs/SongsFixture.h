#pragma once
// A small world for the song tests: a temporary data folder (a five-song catalogue, one packaged
// song), a temporary profile (the cache), an in-memory preference store, audio on the virtual
// clock, settings pointing the CDN at a local server, collected trace events, and a scene with
// the song controller, the process popup, a controller and an environment wired by hand.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "SongServer.h"
#include "application/Controller.h"
#include "application/Environment.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "engine/Web.h"
#include "framework/Music.h"
#include "gameplay/ControllerSongs.h"
#include "gameplay/ResouceDownloadWithCache.h"
#include "platform/RemoteConfig.h"
#include "platform/Settings.h"
#include "screens/Process.h"

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A real generated song of the build, so decoding is the real thing.
inline const std::vector<uint8_t>& OggBytes() {
    static const std::vector<uint8_t> bytes =
        ReadBytes(std::string(TAPPORI_BINARY_DIR) + "/data/StreamingAssets/song1.ogg");
    return bytes;
}

class SongsTest : public ::testing::Test {
protected:
    // Five rows: "packaged.ogg" lives in the streaming assets, the others on the server.
    static constexpr const char* kCatalogue = R"({"data": [
      {"ID": 1, "Name": "Packaged", "Path": "packaged.ogg", "BMP": 100, "Starttime": 1.5, "Duration": 60, "Value": 0, "UnlockType": "DEFAULT"},
      {"ID": 2, "Name": "Second", "Path": "second.ogg", "BMP": 120, "Starttime": 1.0, "Duration": 80, "Value": 200, "UnlockType": "CURRENCY"},
      {"ID": 3, "Name": "Third", "Path": "third.ogg", "BMP": 90, "Starttime": 2.0, "Duration": 70, "Value": 1, "UnlockType": "VIDEO"},
      {"ID": 4, "Name": "Fourth", "Path": "fourth.ogg", "BMP": 128, "Starttime": 0.5, "Duration": 75, "Value": 300, "UnlockType": "CURRENCY"},
      {"ID": 0, "Name": "Fifth", "Path": "fifth.ogg", "BMP": 140, "Starttime": 1.0, "Duration": 60, "Value": 2, "UnlockType": "VIDEO"}
    ]})";

    void SetUp() override {
        engine::Log::SetQuiet(true);
        engine::Log::ClearRecent();
        engine::Prefs::Close();
        engine::Prefs::Open("");
        engine::Prefs::DeleteAll();
        Music::Reload();
        RemoteConfig::Reset();
        engine::Audio::Init(true);
        engine::Clock::Reset();
        engine::Tweens::KillAll();
        Events().clear();
        engine::Trace::SetSink(
            [](const std::string& line) { Events().push_back(nlohmann::json::parse(line)); });
        engine::Trace::Enable(true);

        dir_ = std::filesystem::temp_directory_path() /
               ("tappori_songs_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        data_ = (dir_ / "data").string();
        std::filesystem::create_directories(data_ + "/Json");
        std::ofstream(data_ + "/Json/structure.songs.json") << kCatalogue;
        WriteBytes(data_ + "/StreamingAssets/packaged.ogg", OggBytes());
        engine::Resources::Init(data_, (dir_ / "profile").string());

        settings_ = std::make_unique<Settings>();
        settings_->configSongKey = "config_songs";
        settings_->cdnBaseUrl = server_.Url("/");
        Settings::instance = settings_.get();
        for (const char* name : {"second.ogg", "third.ogg", "fourth.ogg", "fifth.ogg"})
            server_.Put(std::string("/Songs/") + name, OggBytes());
    }

    void TearDown() override {
        engine::Tweens::KillAll();
        scene_.reset();
        engine::Trace::Enable(false);
        engine::Trace::SetSink(nullptr);
        RemoteConfig::Reset();
        Settings::instance = nullptr;
        settings_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    static std::vector<nlohmann::json>& Events() {
        static std::vector<nlohmann::json> events;
        return events;
    }
    static std::vector<nlohmann::json> SongEvents() {
        std::vector<nlohmann::json> out;
        for (const auto& e : Events())
            if (e.value("event", "") == "song") out.push_back(e);
        return out;
    }

    // The scene: songs and (unless withProcess is false) the process popup, wired to a controller
    // and an environment that are never awoken (so the start-up sequence does not run).
    void BuildScene(bool withProcess = true) {
        scene_ = std::make_unique<engine::Scene>();
        auto& scene = *scene_;
        controller_ = scene.CreateObject("Controller")->AddComponent<Controller>();
        controller_->awoken = true;
        environment_ = scene.CreateObject("Environment")->AddComponent<Environment>();
        environment_->awoken = true;
        controller_->environment = environment_;
        engine::GameObject* canvas = scene.CreateObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        songs_ = ControllerSongs::Build(scene, nullptr);
        songs_->controller = controller_;
        controller_->controllers.songs = songs_;
        if (withProcess) {
            process_ = Popups::Process::Build(scene, canvas);
            process_->controller = controller_;
            controller_->popups.process = process_;
        }
        scene.AwakeAll();
        Frames(1);
    }

    void Frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) {
            engine::Clock::Advance(dt);
            scene_->RunStarts();
            scene_->RunUpdate();
            engine::Tweens::Step(dt, dt);
            engine::Audio::Step(dt);
        }
    }
    // Frames until pred holds; web requests run in real time, so each frame yields a little.
    bool RunUntil(const std::function<bool()>& pred, double realSeconds = 10) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > until) return false;
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Loads song `index` through the popup and waits for the start-up style callbacks.
    bool LoadAndWait(int index) {
        environment_->index.song = index;
        finished_ = false;
        built_ = false;
        songs_->action = [this] { finished_ = true; };
        songs_->action2 = [this] { built_ = true; };
        songs_->LoadSong();
        return RunUntil([this] { return finished_; });
    }
    std::string CacheFile(const std::string& name, int id) const {
        return ResouceDownloadWithCache::CachePath(server_.Url("/Songs/" + name), id,
                                                   ResouceDownloadWithCache::CachingType::AUDIO);
    }

    SongServer server_;
    std::filesystem::path dir_;
    std::string data_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<engine::Scene> scene_;
    Controller* controller_ = nullptr;
    Environment* environment_ = nullptr;
    ControllerSongs* songs_ = nullptr;
    Popups::Process* process_ = nullptr;
    bool finished_ = false, built_ = false;
};
