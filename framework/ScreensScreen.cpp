#include "framework/ScreensScreen.h"

#include "framework/Tweens.h"

namespace Screens {

void Screen::Hide(float delay, engine::Action action) {
    Delay(this, delay);
    Finish(this, [this, action] { Hide(action); });
    Sequence(this);
}

}  // namespace Screens
