/*
 * Shows a steering hint and the level progress bar before play, and resumes the controller on the
 * way out. Build makes the hint panel, CustomShow fades it in and leaves creating the screen to
 * the base, and CustomHide fades it out and finishes the exit itself after a short delay.
 */
#include "screens/Prepare.h"

#include "application/Controller.h"
#include "application/Counter.h"
#include "application/DisplayLevelProgress.h"
#include "framework/NodeAccess.h"
#include "framework/Text.h"
#include "framework/Tweens.h"
#include "screens/UiKit.h"

namespace Screens {

Prepare* Prepare::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* root = UiKit::MakeRect(scene, parent, "Prepare", {0, 0}, engine::DesignResolution());
    UiKit::Stretch(root);
    auto* prepare = root->AddComponent<Prepare>();

    // The hint: drag arrows over a short line, low on the screen where the thumb rests.
    Node* tutorial =
        UiKit::MakePanel(scene, root, "tutorial", {0, -520}, {860, 260}, {0.08f, 0.06f, 0.18f, 0.55f});
    UiKit::MakeText(scene, tutorial->gameObject, "arrows", {0, 50}, {700, 120},
                    "\xE2\x97\x80   \xE2\x97\x8F   \xE2\x96\xB6", 90, {1, 0.86f, 0.35f, 1})
        ->autocreate = true;
    UiKit::MakeText(scene, tutorial->gameObject, "line", {0, -60}, {720, 80}, "HOLD & DRAG TO STEER", 54,
                    UiKit::Colors::kWhite)
        ->autocreate = true;
    prepare->tutorial = tutorial;
    return prepare;
}

bool Prepare::CustomShow() {
    if (tutorial) {
        tutorial->Create(true);
        tutorial->StopTweens(false);
        // Starts from transparent on each show, whatever alpha the last fade left behind.
        Node_Color::SetFade(tutorial, 0);
        Fade(tutorial, 0.1f, 1);
        Sequence(tutorial);
    }
    if (controller && controller->counter && controller->counter->displayLevelProgress)
        controller->counter->displayLevelProgress->Show();
    return false;
}

bool Prepare::CustomHide() {
    if (tutorial && tutorial->IsCreated()) {
        tutorial->StopTweens(false);
        Fade(tutorial, 0.1f, 0);
        Sequence(tutorial);
    }
    StopTweens(false);
    // As long as the hint's fade, so the screen is removed when the hint has gone.
    Delay(this, 0.1f);
    ::Finish(this, [this] {
        // Resume comes before OnHide so that the controller is already running when the stored
        // callback changes the state.
        if (controller) controller->Resume();
        Destroy(true);
        OnHide();
    });
    Sequence(this);
    return true;
}

}  // namespace Screens
