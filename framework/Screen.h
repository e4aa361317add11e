#pragma once
// A full-screen view. Show/Hide carry the flow between screens through one-shot callbacks.
// Subclasses that override Update call Screen::Update() (the back key).
#include "engine/Function.h"
#include "framework/View.h"

class Screen : public View {
public:
    // On a live screen the action runs at once.
    void Show(engine::Action action = nullptr) override;
    // On a screen that is not live the action runs at once.
    void Hide(engine::Action action = nullptr) override;

    void Update() override;
};
