#include "framework/Screen.h"

#include "engine/Input.h"
#include "engine/Log.h"

void Screen::Show(engine::Action action) {
    if (states.create) {
        if (action) action();
        return;
    }
    if (GetTween(kShowTween)) return;  // its own entrance is running
    showAction = std::move(action);
    if (!CustomShow()) {
        Create(true);
        OnShow();
    }
}

void Screen::Hide(engine::Action action) {
    if (!states.create) {
        if (action) action();
        return;
    }
    if (GetTween(kHideTween)) return;
    // A second Hide during a custom exit replaces the first callback; only the later one runs.
    hideAction = std::move(action);
    if (!CustomHide()) {
        Destroy(true);
        OnHide();
    }
}

void Screen::Toogle(engine::Action action) {
    if (states.create)
        Hide(std::move(action));
    else
        Show(std::move(action));
}

void Screen::OnShow() {
    engine::Action a = std::move(showAction);
    showAction = nullptr;
    if (a) a();
}

void Screen::OnHide() {
    engine::Action a = std::move(hideAction);
    hideAction = nullptr;
    if (a) a();
}

void Screen::Update() {
    if (engine::Input::GetBackKeyDown()) engine::Log::Debug("Screen back");
}
