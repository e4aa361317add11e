#include "framework/Popup.h"

#include "engine/Input.h"
#include "engine/Log.h"

void Popup::Show(engine::Action action) {
    if (states.create) return;  // unlike a screen, a shown popup does not run the action
    if (GetTween(kShowTween)) return;
    showAction = std::move(action);
    if (!CustomShow()) {
        Create(true);
        OnShow();
    }
}

void Popup::Hide(engine::Action action) {
    if (!states.create) return;
    if (GetTween(kHideTween)) return;
    hideAction = std::move(action);
    if (!CustomHide()) {
        Destroy(true);
        OnHide();
    }
}

void Popup::Toogle(engine::Action action) {
    if (states.create)
        Hide(std::move(action));
    else
        Show(std::move(action));
}

void Popup::OnShow() {
    engine::Action a = std::move(showAction);
    showAction = nullptr;
    if (a) a();
}

void Popup::OnHide() {
    engine::Action a = std::move(hideAction);
    hideAction = nullptr;
    if (a) a();
}

void Popup::Update() {
    if (engine::Input::GetBackKeyDown()) engine::Log::Debug("Popup back");
}
