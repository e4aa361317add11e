/*
 * Polls the non-steering keys once a frame and turns them into the calls a touch would cause.
 * Update handles at most one event per frame, in a fixed order: lost pad, pause, back, confirm.
 * What a key does depends on whether a run is playing, which is read once at the top of the frame.
 */
#include "gameplay/ControlKeys.h"

#include <string>
#include <vector>

#include "application/Controller.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "framework/Button.h"
#include "gameplay/Control.h"
#include "screens/Game.h"
#include "screens/Pause.h"

namespace {
using State = Controller::State;
using engine::Input;
using engine::Key;
// Where a finger would start a run: the open band of the play area below the menu's title.
constexpr engine::Vec2 kPlayPoint{540, 1150};
}  // namespace

ControlKeys* ControlKeys::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* go = scene.CreateObject("ControlKeys", parent);
    auto* keys = go->AddComponent<ControlKeys>();
    keys->autocreate = true;
    return keys;
}

bool ControlKeys::Running() const {
    return controller && controller->state == State::GAME && !controller->IsPause();
}

// Does nothing unless a run is playing, so a repeated call can't pause twice; without a game
// screen the controller is paused directly.
void ControlKeys::PauseRun() {
    if (!Running()) return;
    if (Screens::Game* game = controller->screens.game)
        game->OnPauseButton();
    else
        controller->Pause();
}

engine::GameObject* ControlKeys::TopClose() {
    std::vector<engine::GameObject*> buttons;
    Input::FocusCandidates(*gameObject->scene, buttons);
    // The names form the outer loop, so they rank above list order: a "resume" button is returned
    // only if no candidate is called "close" or "Close".
    for (const char* name : {"close", "Close", "resume"})
        for (engine::GameObject* go : buttons)
            if (go->name == name) return go;
    return nullptr;
}

void ControlKeys::Update() {
    if (!controller) return;
    const bool running = Running();
    // Arrows steer during a run, so focus navigation has to be off then and back on as soon as the
    // run pauses or ends.
    Input::SetNavigation(!running);
    if (running && Input::PadLostThisFrame()) {
        engine::Log::Info("KEYS: game controller gone, pausing the run");
        if (Screens::Game* game = controller->screens.game)
            game->PauseRun("controller");
        else
            controller->PauseFor("controller");
        return;
    }
    if (Input::GetKeyDown(Key::PAUSE)) {
        if (running) {
            PauseRun();
        } else if (controller->state == State::GAME && controller->IsPause()) {
            // The pause popup's own way back to the run.
            auto* popup = controller->popups.pause;
            if (popup && popup->IsCreated() && popup->buttons.resume)
                Input::Press(popup->buttons.resume->gameObject);
        }
        return;
    }
    if (Input::GetKeyDown(Key::BACK)) {
        // Elsewhere the top popup closes; the bare menu has none, and the key does nothing there.
        if (running)
            PauseRun();
        else if (engine::GameObject* close = TopClose())
            Input::Press(close);
        return;
    }
    // A confirm press already spent elsewhere is skipped, so one press can't do two things. Pick
    // must find the play area itself at the point; anything lying over it there blocks the start.
    // Start is called instead of OnPointerDown because the latter binds a drag, and Control
    // ignores steering keys while one is bound.
    if (Input::GetKeyDown(Key::CONFIRM) && !Input::ConfirmUsed()) {
        const State s = controller->state;
        Control* control = controller->control;
        if ((s == State::MENU || s == State::PREPARE) && control && control->playArea &&
            Input::Pick(*gameObject->scene, kPlayPoint) == control->playArea->gameObject)
            control->Start();
    }
}
