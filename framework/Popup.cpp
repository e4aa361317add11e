#include "framework/Popup.h"

#include "engine/Input.h"
#include "engine/Log.h"

void Popup::Show(engine::Action action) {
    if (states.create) return;  // unlike a screen, a shown popup does not run the action
    BeginShow(std::move(action));
}

void Popup::Hide(engine::Action action) {
    if (!states.create) return;
    BeginHide(std::move(action));
}

void Popup::Update() {
    if (engine::Input::GetBackKeyDown()) engine::Log::Debug("Popup back");
}
