#pragma once
// A full-screen view. Show/Hide carry the flow between screens through one-shot callbacks.
// A subclass with its own animation returns true from CustomShow/CustomHide and then must call
// Create(true) + OnShow() itself, and Destroy(true) + OnHide() when its exit animation ends.
// Subclasses that override Update call Screen::Update() (the back key).
#include <string_view>

#include "engine/Function.h"
#include "framework/Node.h"

class Screen : public Node {
public:
    static constexpr std::string_view kShowTween = "tween.show";
    static constexpr std::string_view kHideTween = "tween.hide";

    engine::Action showAction;
    engine::Action hideAction;

    // On a live screen the action runs at once.
    virtual void Show(engine::Action action = nullptr);
    // On a screen that is not live the action runs at once.
    virtual void Hide(engine::Action action = nullptr);
    virtual void Toogle(engine::Action action = nullptr);

    virtual bool CustomShow() { return false; }
    virtual bool CustomHide() { return false; }
    virtual void OnShow();  // runs and clears showAction
    virtual void OnHide();  // runs and clears hideAction

    void Update() override;
};
