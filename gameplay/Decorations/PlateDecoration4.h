#pragma once
// A decoration made of two particle systems (a main burst and a child sparkle) that play as
// they are set; no behaviour of its own beyond the element's. It is kept as a named decoration
// kind; no pool of the track builds it.
#include "engine/Particles.h"
#include "engine/Scene.h"
#include "gameplay/Decorations/Element.h"

class PlateDecoration4 : public Element {
public:
    engine::ParticleSystem* main = nullptr;
    engine::ParticleSystem* child = nullptr;

    static PlateDecoration4* Build(engine::Scene& scene, engine::GameObject* parent);
    void OnCreate() override;  // replays both systems
};
