#pragma once
// A dialog over the screens. Same contract as Screen, except that Show on a live popup and Hide
// on a popup that is not live do nothing at all (the action does not run).
// Subclasses that override Update call Popup::Update() (the back key).
#include <string_view>

#include "engine/Function.h"
#include "framework/Node.h"

class Popup : public Node {
public:
    static constexpr std::string_view kShowTween = "tween.show";
    static constexpr std::string_view kHideTween = "tween.hide";

    engine::Action showAction;
    engine::Action hideAction;

    virtual void Show(engine::Action action = nullptr);
    virtual void Hide(engine::Action action = nullptr);
    virtual void Toogle(engine::Action action = nullptr);

    virtual bool CustomShow() { return false; }
    virtual bool CustomHide() { return false; }
    virtual void OnShow();
    virtual void OnHide();

    void Update() override;
};
