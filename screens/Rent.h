#pragma once
// The screen of the RENT state. It has no content and nothing enters the state; it shows and
// hides the plain way so the state table has a screen for every state that names one.
#include "engine/Scene.h"
#include "framework/ScreensScreen.h"

namespace Screens {

class Rent : public Screen {
public:
    static Rent* Build(engine::Scene& scene, engine::GameObject* parent);
};

}  // namespace Screens
