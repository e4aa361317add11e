#pragma once
// The finish screen's card of the plate-texture progression: the next texture of the skin in use
// with the number of completed levels still needed; a tap explains it in the skin popup.
#include "economy/Item.h"
#include "engine/Scene.h"
#include "framework/Button.h"

class Controller;
class Text;

class DisplaySkinElement : public Button {
public:
    struct States {
        Node* stage = nullptr;      // the badge with the stages left
        Text* stageText = nullptr;  // its number
    };
    struct Elements {
        Node* plate = nullptr;
    };

    Controller* controller = nullptr;
    States states;
    Elements elements;
    Item item;  // its own: only the index (the plate skin in use) is read

    static DisplaySkinElement* Build(engine::Scene& scene, engine::GameObject* parent,
                                     Controller* controller);

    void OnStart() override;
    void Show();
    void Hide();
    void OnUpdateData();
    void OnTap();
};
