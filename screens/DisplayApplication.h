#pragma once
// The cross-promotion tile of the finish screen: one of the maker's other applications, drawn at
// random from the checked list, with its icon and name; a tap opens its store page. Without an
// application to show (an empty or damaged list) it stays hidden.
#include <string>

#include "engine/Components.h"
#include "engine/Scene.h"
#include "framework/Button.h"

class Controller;
class Text;

class DisplayApplication : public Button {
public:
    Controller* controller = nullptr;
    engine::Image* icon = nullptr;
    Text* text = nullptr;
    std::string id, name, bundle;

    static DisplayApplication* Build(engine::Scene& scene, engine::GameObject* parent, engine::Vec2 position);

    // Takes an application; false (and stays hidden) when there is none.
    bool Pick();
    void OnCreate() override;
    void OnTap();
};
