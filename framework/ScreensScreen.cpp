#include "framework/ScreensScreen.h"

#include "framework/Tweens.h"

namespace Screens {

void Screen::Hide(float delay, engine::Action action) {
    // Kept on the screen rather than in the step, which then fits the callback's inline buffer;
    // a later delayed hide replaces the callback of one still waiting.
    delayedHide_ = std::move(action);
    Delay(this, delay);
    Finish(this, [this] {
        engine::Action a = std::move(delayedHide_);
        delayedHide_ = nullptr;
        Hide(std::move(a));
    });
    Sequence(this);
}

}  // namespace Screens
