#pragma once
// A dialog over the screens. Same contract as Screen, except that Show on a live popup and Hide
// on a popup that is not live do nothing at all (the action does not run).
// Subclasses that override Update call Popup::Update() (the back key); subclasses that override
// OnShow call Popup::OnShow(), which is where every popup reports that it has finished showing.
#include "engine/Function.h"
#include "framework/View.h"

class Popup : public View {
public:
    void Show(engine::Action action = nullptr) override;
    void Hide(engine::Action action = nullptr) override;
    void OnShow() override;

    void Update() override;

    // Told about every popup once its entrance has finished (screenshots, tools); null: nobody.
    using ShownObserver = void (*)(Popup& popup);
    static void SetShownObserver(ShownObserver observer);
};
