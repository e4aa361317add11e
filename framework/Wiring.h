#pragma once
// The one way scene objects get the application controller: every Entity, game screen, game
// popup and pool in a tree receives it. The scene wires what it builds; a pool wires each clone
// before the clone wakes, so pooled objects reach the controller exactly like built ones.
class Controller;
namespace engine {
class Behaviour;
class GameObject;
}  // namespace engine

void WireController(engine::Behaviour* behaviour, Controller* controller);
void WireController(engine::GameObject* root, Controller* controller);
