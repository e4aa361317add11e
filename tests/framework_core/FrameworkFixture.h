#pragma once
// A bare scene with an in-memory preference store; Frame() runs one frame the way the app loop does.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/App.h"
#include "engine/Clock.h"
#include "engine/Components.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Tween.h"

class FrameworkTest : public ::testing::Test {
protected:
    std::unique_ptr<engine::Scene> scene;

    void SetUp() override {
        engine::Tweens::KillAll();
        engine::Clock::Reset();
        engine::Input::Reset();
        engine::Prefs::Open("");
        engine::Prefs::DeleteAll();
        engine::Random::InitState(12345);
        engine::Log::SetQuiet(true);
        engine::Log::ClearRecent();
        scene = std::make_unique<engine::Scene>();
    }
    void TearDown() override {
        engine::Tweens::KillAll();
        scene.reset();
        engine::Clock::SetWallClock(nullptr);
    }

    void Frame(float dt = 1.0f / 60) {
        engine::Input::BeginFrame(*scene);
        scene->RunStarts();
        scene->RunUpdate();
        engine::Tweens::Step(dt, dt);
        scene->RunLateUpdate();
        engine::Clock::Advance(dt);
    }
    void Run(float seconds, float dt = 1.0f / 60) {
        for (int i = 0, n = static_cast<int>(seconds / dt + 0.5f); i < n; ++i) Frame(dt);
    }

    // An object carrying `T` (after the given parts), awake as if the scene had just loaded.
    template <class T, class... Parts>
    T* Make(const std::string& name, engine::GameObject* parent = nullptr) {
        engine::GameObject* g = scene->CreateObject(name, parent);
        (g->AddComponent<Parts>(), ...);
        T* t = g->AddComponent<T>();
        scene->AwakeAll();
        return t;
    }
};
