#pragma once
// The level progress bar: the current level on the left, the next on the right, a filling bar
// and a marker between them.
#include "engine/Components.h"
#include "engine/Scene.h"
#include "framework/Entity.h"

class DisplayLevelProgress : public Entity {
public:
    static constexpr float kBarWidth = 600;

    engine::UIText* beginText = nullptr;  // level + 1
    engine::UIText* endText = nullptr;    // level + 2
    Node* bar = nullptr;                  // filled image
    Node* marker = nullptr;               // moves along the bar

    static DisplayLevelProgress* Build(engine::Scene& scene, engine::GameObject* parent);

    void OnStart() override;
    void Show();
    void Hide();
    void OnUpdateProgress();
    static int FontSizeFor(int level);

private:
    int shownLevel_ = -1;
};
