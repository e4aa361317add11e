#pragma once
// The game's screens: a Screen that knows the application controller.
#include "engine/Function.h"
#include "framework/Screen.h"

class Controller;

namespace Screens {

class Screen : public ::Screen {
public:
    ::Controller* controller = nullptr;

    using ::Screen::Hide;
    // Hide after `delay` seconds (a step list on this screen).
    virtual void Hide(float delay, engine::Action action);

private:
    engine::Action delayedHide_;
};

}  // namespace Screens
