#pragma once
// The prepare screen: a short steering hint while the ball waits above the first plate, and the
// level progress bar. Its exit resumes the controller and runs the stored callback (normally
// the switch to GAME).
#include "engine/Scene.h"
#include "framework/ScreensScreen.h"

namespace Screens {

class Prepare : public Screen {
public:
    Node* tutorial = nullptr;  // the hint

    static Prepare* Build(engine::Scene& scene, engine::GameObject* parent);

    bool CustomShow() override;  // false: the base then creates the screen and calls OnShow
    bool CustomHide() override;  // true: fades the hint, then resumes and hides
};

}  // namespace Screens
