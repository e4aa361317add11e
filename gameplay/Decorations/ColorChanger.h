#pragma once
// A colour changer: a stack of coloured rings with a trigger tagged "COLOR". Behaves like a
// point pickup (leaves its plate when it goes back to its pool).
#include "engine/Scene.h"
#include "gameplay/Decorations/Point.h"

class ColorChanger : public Point {
public:
    static constexpr const char* kTag = "COLOR";

    static ColorChanger* Build(engine::Scene& scene, engine::GameObject* parent);
};
