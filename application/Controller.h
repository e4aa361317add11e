#pragma once
// The application controller: owns the state machine and holds a reference to every main object
// of the scene. Every scene object reaches the others through its `controller` field, wired by the
// scene for pooled clones too; `Instance` serves only code outside the scene (shutdown, the
// harness). A registry entry left null is a scene part the scene does not have; every flow skips
// what is absent.
#include <cstdint>
#include <string>

#include "framework/ControllersController.h"

class MainCamera;
class ControllerStore;
class ControllerMissions;
class ControllerApplications;
class ControllerNotifications;
class ControllerSongs;
class ControllerChallenges;
class SongImporter;
class Character;
class Control;
class Counter;
class Generator;
class Environment;
class Elements;
class Node;
namespace engine {
struct RenderTexture;
}
namespace Screens {
class Screen;
class Menu;
class Game;
class Prepare;
class Finish;
class Revive;
}  // namespace Screens
namespace Popups {
class Popup;
class Process;
class Pause;
class UnlockIndex;
class UnlockRandom;
class UnlockSkin;
class Calibrate;
}  // namespace Popups

class Controller : public Controllers::Controller {
public:
    enum class State : int32_t {
        NONE = 0,
        LOSE = 1,
        MENU = 2,
        PREPARE = 3,
        GAME = 4,
        FINISH = 5,
        REVIVE = 6,
        STORE = 7,
        SONG = 8,
        RENT = 9,
        MORE = 10,
        WHEEL = 11,
        CAPTURE = 12,
        PROMOTION = 13,
        PAUSE = 14,
        COMPLETE = 15
    };

    struct Cameras {
        MainCamera* main = nullptr;
        Node* share = nullptr;
        Node* ui = nullptr;
    };
    struct Controllers {
        ControllerStore* store = nullptr;
        ControllerMissions* mission = nullptr;
        ControllerApplications* applications = nullptr;
        ControllerNotifications* notifications = nullptr;
        ControllerSongs* songs = nullptr;
        ControllerChallenges* challenges = nullptr;
        SongImporter* importer = nullptr;  // the player's own music coming in
    };
    struct Screens {
        ::Screens::Menu* menu = nullptr;
        ::Screens::Game* game = nullptr;
        ::Screens::Prepare* prepare = nullptr;
        ::Screens::Finish* finish = nullptr;
        ::Screens::Revive* revive = nullptr;
        ::Screens::Screen* store = nullptr;
        ::Screens::Screen* rent = nullptr;
        ::Screens::Screen* more = nullptr;
        ::Screens::Screen* capture = nullptr;
        ::Screens::Screen* wheel = nullptr;
        ::Screens::Screen* promotion = nullptr;
    };
    struct Popups {
        struct Currency {
            ::Popups::Popup* mission = nullptr;
            ::Popups::Popup* present = nullptr;
            ::Popups::Popup* promotion = nullptr;
        };
        struct Unlock {
            ::Popups::UnlockIndex* index = nullptr;
            ::Popups::UnlockRandom* random = nullptr;
            ::Popups::UnlockSkin* skin = nullptr;
        };
        ::Popups::Process* process = nullptr;
        ::Popups::Pause* pause = nullptr;
        ::Popups::Calibrate* calibrate = nullptr;  // the audio latency calibration
        ::Popups::Popup* rate = nullptr;
        Currency currency;
        Unlock unlock;
    };

    Cameras cameras;
    Controllers controllers;
    Character* character = nullptr;
    Control* control = nullptr;
    Counter* counter = nullptr;
    Generator* generator = nullptr;
    Environment* environment = nullptr;
    Elements* elements = nullptr;
    Screens screens;
    Popups popups;
    // The share picture's size; its render target is made for each capture and released after
    // (0 x 0 where nothing renders).
    int sharePictureWidth = 0, sharePictureHeight = 0;

    static Controller* Instance;
    State state = State::NONE;
    State p = State::NONE;

    // Start-up sequence (runs when the controller's object comes into existence).
    void OnStart() override;

    virtual void OnLose(int32_t parameter);
    virtual void OnComplete(int32_t parameter);
    virtual void OnMenu(int32_t parameter);
    virtual void OnPrepare(int32_t parameter);
    virtual void OnGame(int32_t parameter);
    virtual void OnFinish(int32_t parameter);
    virtual void OnRevive(int32_t parameter);
    virtual void OnStore(int32_t parameter);
    virtual void OnSong(int32_t parameter);
    virtual void OnRent(int32_t parameter);
    virtual void OnMore(int32_t parameter);
    virtual void OnWheel(int32_t parameter);
    virtual void OnCapture(int32_t parameter);
    virtual void OnPromotion(int32_t parameter);
    virtual void Reset();
    virtual void ChangeState(State newState, int32_t parameter = 0);
    virtual void UpdateMenu();
    virtual void UpdatePrepare();
    virtual void UpdateGame();
    virtual void UpdateFinish();
    virtual void UpdateRevive();
    virtual void UpdateStore();
    virtual void UpdateSong();
    virtual void UpdateRent();
    virtual void UpdateMore();
    virtual void UpdateWheel();
    virtual void UpdateCapture();
    virtual void UpdatePromotion();
    virtual void UpdateStates();

    // Per-frame step: runs the current state's frame step.
    void Update() override;

    // The generic controller's questions, answered from the scene.
    engine::Camera* GetCamera() override;
    void OnApplicationPause(bool isPaused) override;
    void OnPause() override;
    void OnResume() override;
    std::string GetScreenName() override;
    std::string GetTheme() override;
    int32_t GetSessionCount() override;
    int32_t GetPlayTime() override;
    int32_t GetBeginCurrency() override;
    float GetLevelProgress() override;
    int32_t GetCurrency() override;
    // The store screen's tab (0 balls, 1 plates, 2 songs); the stored "tab.index" without one.
    virtual int32_t GetStoreTabIndex();

    // Start-up steps after the first delay (also reached by tests).
    void OnStartLoad();        // swap, gradient on, load the first song
    void OnStartFinish();      // hide the loading popup, then reset the counter and enter MENU
    void OnStartBuild();       // warm the pools, load the store
    bool startupDone = false;  // MENU was entered by the start-up sequence
    ~Controller() override;

    static const char* StateName(State s);  // "NONE", "MENU", ... (trace and screen names)

    // A state's row: its name, its analytics screen name, the hook run on entering it and the
    // step run every frame in it. Adding a state is adding a row. Null outside the table.
    struct StateRow {
        State state;
        const char* name;
        const char* screen;
        void (Controller::*enter)(int32_t);
        void (Controller::*step)();
    };
    static const StateRow* Row(State s);
};
