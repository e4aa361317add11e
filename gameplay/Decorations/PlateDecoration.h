#pragma once
// The finish marker on a level's last plate: a glowing arch with a chequered banner.
#include "engine/Scene.h"
#include "gameplay/Decorations/Element.h"

class PlateDecoration : public Element {
public:
    static PlateDecoration* Build(engine::Scene& scene, engine::GameObject* parent);
    void OnDestroy() override;  // detaches from the plate
};
