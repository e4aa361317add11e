// Autoplay's answers to the unlock popups and its visits to the store, through the same pointer
// events a player makes.
#include "application/Controller.h"
#include "economy/UnlockIndex.h"
#include "economy/UnlockRandom.h"
#include "economy/UnlockSkin.h"
#include "engine/Input.h"
#include "framework/Button.h"
#include "scene/Autoplay.h"

bool Autoplay::AnswerUnlockPopup(float dt) {
    Controller* c = controller;
    Popups::UnlockPopup* shown = nullptr;
    for (Popups::UnlockPopup* p : {static_cast<Popups::UnlockPopup*>(c->popups.unlock.index),
                                   static_cast<Popups::UnlockPopup*>(c->popups.unlock.random),
                                   static_cast<Popups::UnlockPopup*>(c->popups.unlock.skin)})
        if (p && p->IsCreated()) shown = p;
    if (!shown) {
        popupWait_ = -1;
        return false;
    }
    ReleasePointer();
    // A person looks at what was unlocked, then closes it once the button has come in.
    if (!Tappable(shown->buttons.close)) return true;
    if (popupWait_ < 0) popupWait_ = HumanDelay();
    popupWait_ -= dt;
    if (popupWait_ <= 0 && Tap(shown->buttons.close)) popupWait_ = 2.0f;
    return true;
}
