#include "framework/ScreensScreen.h"

#include "framework/Tweens.h"

namespace Screens {

void Screen::Hide(float pause, engine::Action action) {
    Delay(this, pause);
    Finish(this, [this, action] { Hide(action); });
    Sequence(this);
}

}  // namespace Screens
