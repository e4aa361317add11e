#pragma once
// The desktop's keys and game controllers beyond steering: Space, Enter or A start a run where a
// tap on the play area would; P or Start pauses (and resumes) a run; Escape or B opens the pause
// popup in a run and closes the top popup elsewhere (on the bare menu it does what the back key
// does, nothing). A run pauses by itself when its controller is unplugged (the game screen pauses it when
// the window loses the focus).
// The arrows move the focus between buttons except during a run, where they steer.
#include "framework/Entity.h"

class ControlKeys : public Entity {
public:
    static ControlKeys* Build(engine::Scene& scene, engine::GameObject* parent);
    void Update() override;

    // A run that is playing now (not paused, not over).
    bool Running() const;
    // The game screen's pause: pauses the controller and opens the pause popup.
    void PauseRun();
    // The close button of the top layer (a popup's "close", the pause popup's "resume"), if any.
    engine::GameObject* TopClose();
};
