#pragma once
// A point pickup: a small glowing sphere with a trigger tagged "POINT". The ball takes it for a
// combo score; it leaves its plate when it goes back to its pool.
#include "engine/Scene.h"
#include "gameplay/Decorations/Element.h"

class Point : public Element {
public:
    static constexpr const char* kTag = "POINT";

    static Point* Build(engine::Scene& scene, engine::GameObject* parent);
    void OnDestroy() override;  // detaches from the plate
};
