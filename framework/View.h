#pragma once
// What screens and popups share: Show/Hide carry the flow on through one-shot callbacks. A
// subclass with its own animation returns true from CustomShow/CustomHide and then must call
// Create(true) + OnShow() itself, and Destroy(true) + OnHide() when its exit animation ends.
#include <string_view>

#include "engine/Function.h"
#include "framework/Node.h"

class View : public Node {
public:
    static constexpr std::string_view kShowTween = "tween.show";
    static constexpr std::string_view kHideTween = "tween.hide";

    engine::Action showAction;
    engine::Action hideAction;

    virtual void Show(engine::Action action = nullptr) = 0;
    virtual void Hide(engine::Action action = nullptr) = 0;
    virtual void Toogle(engine::Action action = nullptr);

    virtual bool CustomShow() { return false; }
    virtual bool CustomHide() { return false; }
    virtual void OnShow();  // runs and clears showAction
    virtual void OnHide();  // runs and clears hideAction

    // The end of a custom exit: `delay` seconds on, Destroy(true) and then OnHide(). The wait is
    // the sequence named kHideTween, so a Hide asked for meanwhile does not start the exit again
    // and a Show stops it. `after` runs last (a focus handed back, say).
    void RemoveAfter(float delay, engine::Action after = nullptr);

protected:
    // Show and Hide once the caller has settled what a live (or not live) view does.
    void BeginShow(engine::Action action);
    void BeginHide(engine::Action action);

private:
    engine::Action removeAction_;  // RemoveAfter's `after`, until its wait ends
};
