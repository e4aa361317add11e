/*
 * Hands one controller to the components of an object tree that hold one. The tree overload passes
 * behaviours to the other overload, which picks the field by runtime type, then recurses into the
 * children.
 */
#include "framework/Wiring.h"

#include "engine/GameObject.h"
#include "framework/Entity.h"
#include "framework/Pool.h"
#include "framework/PopupsPopup.h"
#include "framework/ScreensScreen.h"

void WireController(engine::Behaviour* behaviour, Controller* controller) {
    if (auto* e = dynamic_cast<Entity*>(behaviour))
        e->controller = controller;
    else if (auto* sc = dynamic_cast<Screens::Screen*>(behaviour))
        sc->controller = controller;
    else if (auto* pp = dynamic_cast<Popups::Popup*>(behaviour))
        pp->controller = controller;
    // Outside the else chain, so a pool is wired even if an earlier cast matched.
    if (auto* pool = dynamic_cast<Pool*>(behaviour)) pool->controller = controller;
}

void WireController(engine::GameObject* root, Controller* controller) {
    if (!root) return;
    for (auto& c : root->Components())
        if (auto* b = dynamic_cast<engine::Behaviour*>(c.get())) WireController(b, controller);
    for (auto* child : root->transform.children) WireController(child->gameObject, controller);
}
