#pragma once
// The gem counter: the gem icon and the amount on a dark pill. The counter writes the amount
// (through `text`, template "^1"); it has no tap action.
#include <cstdint>

#include "engine/Scene.h"
#include "framework/Entity.h"

class Text;

class DisplayCurrency : public Entity {
public:
    Node* icon = nullptr;
    Text* text = nullptr;

    // A pill 300x110 centred at `position` in its parent (anchor given in parent units 0..1).
    static DisplayCurrency* Build(engine::Scene& scene, engine::GameObject* parent,
                                  engine::Vec2 anchor = {1, 1}, engine::Vec2 position = {-190, -90});

    void SetAmount(int32_t amount);
};
