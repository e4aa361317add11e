#include "framework/View.h"

#include "framework/Tweens.h"

void View::Toogle(engine::Action action) {
    if (states.create)
        Hide(std::move(action));
    else
        Show(std::move(action));
}

void View::BeginShow(engine::Action action) {
    if (GetTween(kShowTween)) return;  // its own entrance is running
    showAction = std::move(action);
    if (!CustomShow()) {
        Create(true);
        OnShow();
    }
}

void View::BeginHide(engine::Action action) {
    if (GetTween(kHideTween)) return;
    // A second Hide during a custom exit replaces the first callback; only the later one runs.
    hideAction = std::move(action);
    if (!CustomHide()) {
        Destroy(true);
        OnHide();
    }
}

void View::OnShow() {
    engine::Action a = std::move(showAction);
    showAction = nullptr;
    if (a) a();
}

void View::OnHide() {
    engine::Action a = std::move(hideAction);
    hideAction = nullptr;
    if (a) a();
}

void View::RemoveAfter(float delay, engine::Action after) {
    // Kept on the view rather than in the step, which then fits the callback's inline buffer.
    removeAction_ = std::move(after);
    Delay(this, delay);
    ::Finish(this, [this] {
        engine::Action then = std::move(removeAction_);
        removeAction_ = nullptr;
        Destroy(true);
        OnHide();
        if (then) then();
    });
    Name(this, kHideTween);
    Sequence(this);
}
