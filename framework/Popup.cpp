#include "framework/Popup.h"

#include "engine/Input.h"
#include "engine/Log.h"

namespace {
Popup::ShownObserver gShownObserver = nullptr;
}

void Popup::Show(engine::Action action) {
    if (states.create) return;  // unlike a screen, a shown popup does not run the action
    BeginShow(std::move(action));
}

void Popup::Hide(engine::Action action) {
    if (!states.create) return;
    BeginHide(std::move(action));
}

void Popup::OnShow() {
    // The observer sees the popup as it stands when shown, before its action may move on.
    if (gShownObserver) gShownObserver(*this);
    View::OnShow();
}

void Popup::SetShownObserver(ShownObserver observer) {
    gShownObserver = observer;
}

void Popup::Update() {
    if (engine::Input::GetBackKeyDown()) engine::Log::Debug("Popup back");
}
