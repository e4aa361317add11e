/*
 * Builds a fresh scene for each test, with the real screens and a controller that notes which
 * states were entered instead of staging them. SetUp first resets the global state (scene data,
 * remote values, random seed, prefs, tweens, scripted services), then builds the objects, points
 * them and the controller at each other, and only then awakes and starts the scene. Nothing moves
 * by itself: a test calls a handler, steps time with Seconds or Frames, and reads nodes, state or
 * the entered list. TearDown clears the globals again, so tests do not depend on their order.
 */
#pragma once
// A small scene with the screens, the counter and the environment's shades, wired by hand to a
// controller whose state hooks only record (so a state change stages nothing). Frames step the
// behaviours and the tweens by 1/60 s.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "application/Controller.h"
#include "application/Counter.h"
#include "application/DisplayLevelProgress.h"
#include "application/Environment.h"
#include "application/SceneData.h"
#include "engine/App.h"
#include "engine/Prefs.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "framework/Button.h"
#include "framework/NodeAccess.h"
#include "framework/Text.h"
#include "platform/RemoteConfig.h"
#include "screens/DisplayScore.h"
#include "screens/Finish.h"
#include "screens/Game.h"
#include "screens/Menu.h"
#include "screens/Pause.h"
#include "screens/Prepare.h"
#include "screens/Revive.h"
#include "screens/ScreenServices.h"
#include "screens/UiKit.h"

using State = Controller::State;

// Entries in the list come from the hooks alone: a test that assigns c->state directly leaves no
// trace in it. Update is empty so that stepping frames runs no game logic of the controller.
class RecordingController : public Controller {
public:
    std::vector<State> entered;
    void OnStart() override { Instance = this; }
    void OnLose(int32_t) override { entered.push_back(State::LOSE); }
    void OnComplete(int32_t) override { entered.push_back(State::COMPLETE); }
    void OnMenu(int32_t) override { entered.push_back(State::MENU); }
    void OnPrepare(int32_t) override { entered.push_back(State::PREPARE); }
    void OnGame(int32_t) override { entered.push_back(State::GAME); }
    void OnFinish(int32_t) override { entered.push_back(State::FINISH); }
    void OnRevive(int32_t) override { entered.push_back(State::REVIVE); }
    void OnStore(int32_t) override { entered.push_back(State::STORE); }
    void OnMore(int32_t) override { entered.push_back(State::MORE); }
    void OnWheel(int32_t) override { entered.push_back(State::WHEEL); }
    void Update() override {}
};

// A stand-in for a popup or screen of another part: it only says that it was shown.
class ShownPopup : public Popups::Popup {};
class ShownScreen : public Screens::Screen {};

class ScreensFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SceneData::LoadFromText("{}");
        RemoteConfig::Reset();
        RemoteConfig::Parameters::Default();
        engine::Random::InitState(11);
        if (!engine::Prefs::IsOpen()) engine::Prefs::Open("");
        engine::Prefs::DeleteAll();
        // Tweens live outside the scene, so any left from an earlier test would run on into this
        // one.
        engine::Tweens::KillAll();
        ScreenServices::Scripted() = {};

        scene = std::make_unique<engine::Scene>();
        engine::GameObject* cgo = scene->CreateObject("Controller");
        c = cgo->AddComponent<RecordingController>();
        c->autocreate = true;
        engine::GameObject* canvas = UiKit::MakeCanvas(*scene, nullptr, "Canvas");
        env = Environment::Build(*scene, nullptr);
        auto shades = Environment::BuildShades(*scene, canvas);
        env->background = shades.first;
        env->foreground = shades.second;
        counter = Counter::Build(*scene, canvas);
        menu = Screens::Menu::Build(*scene, canvas);
        prepare = Screens::Prepare::Build(*scene, canvas);
        game = Screens::Game::Build(*scene, canvas);
        finish = Screens::Finish::Build(*scene, canvas);
        revive = Screens::Revive::Build(*scene, canvas);
        pause = Popups::Pause::Build(*scene, canvas);

        c->environment = env;
        c->counter = counter;
        c->screens.menu = menu;
        c->screens.prepare = prepare;
        c->screens.game = game;
        c->screens.finish = finish;
        c->screens.revive = revive;
        c->popups.pause = pause;
        // The counter's progress display and the finish screen's score are entities of their own
        // and need the pointer as well. All of it is set before AwakeAll and RunStarts, so awake
        // and start code finds the wiring complete.
        for (Entity* e :
             std::initializer_list<Entity*>{env, counter, counter->displayLevelProgress, finish->score})
            e->controller = c;
        for (Screens::Screen* s :
             std::initializer_list<Screens::Screen*>{menu, prepare, game, finish, revive})
            s->controller = c;
        pause->controller = c;
        scene->AwakeAll();
        scene->RunStarts();
    }
    void TearDown() override {
        // Tweens go before the scene they animate. Instance points into that scene, so it is
        // cleared as well and the next test does not start with a dangling pointer.
        engine::Tweens::KillAll();
        scene.reset();
        engine::Renderer::Shutdown();  // closes the fonts that the layouts' text measuring opened
        Controller::Instance = nullptr;
        ScreenServices::Scripted() = {};
        RemoteConfig::Parameters::Default();
    }

    // Another part's popup or screen, built live so its Show/Hide work.
    template <class T>
    T* Extra(const char* name) {
        // The scene owns the object. The caller still has to hook it into the controller, for
        // example as c->screens.more; its start runs with the next stepped frame.
        engine::GameObject* go = scene->CreateObject(name);
        T* t = go->AddComponent<T>();
        scene->AwakeAll();
        return t;
    }

    void Frames(int n) {
        constexpr float kDt = 1.0f / 60.0f;
        for (int i = 0; i < n; ++i) {
            // Starts run in each frame, before the updates, so an object made between frames is
            // started before its first update. Tweens step last.
            scene->RunStarts();
            scene->RunUpdate();
            engine::Tweens::Step(kDt, kDt);
        }
    }
    // Rounds to the nearest frame: 0.25 s gives 15.5, cut to 15 frames. Without the half, a
    // product just under a whole number would lose a frame.
    void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }

    // Enters a state as the controller would, without its staging.
    void Enter(State s) { c->ChangeState(s); }

    // A null text or one without a UIText gives an empty string, so a comparison fails instead of
    // crashing.
    static std::string Shown(Text* t) {
        auto* ui = t ? t->gameObject->GetComponent<engine::UIText>() : nullptr;
        return ui ? ui->text : std::string();
    }
    static engine::Vec2 At(Node* n) {
        auto p = Node_Position::GetPosition(n);
        return {p.x, p.y};
    }

    // Owns everything the raw pointers below refer to; they are valid until TearDown resets it.
    std::unique_ptr<engine::Scene> scene;
    RecordingController* c = nullptr;
    Environment* env = nullptr;
    Counter* counter = nullptr;
    Screens::Menu* menu = nullptr;
    Screens::Prepare* prepare = nullptr;
    Screens::Game* game = nullptr;
    Screens::Finish* finish = nullptr;
    Screens::Revive* revive = nullptr;
    Popups::Pause* pause = nullptr;
};
