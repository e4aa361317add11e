#pragma once
// The mission reward popup: celebrates the completed current mission, pays its gem reward once
// with a shower of gems, and on close moves the application to the finish screen (which
// replaces the mission). The payment marks the mission as passed in the same save, so a kill
// after it cannot pay the mission again and a kill before it leaves it to be paid later.
#include <cstdint>

#include "screens/CurrencyPopup.h"

class Button;
class Text;

namespace Popups {

class CurrencyMission : public CurrencyPopup {
public:
    struct Buttons {
        Button* close = nullptr;
    };
    struct Texts {
        Text* title = nullptr;        // "MISSION ^1"
        Text* description = nullptr;  // the mission's goal
    };

    Buttons buttons;
    Texts texts;
    Node* mission = nullptr;  // the mission badge

    static CurrencyMission* Build(engine::Scene& scene, engine::GameObject* parent);

    bool CustomShow() override;
    bool CustomHide() override;
    void OnClose();

private:
    void Pay();
    bool paid_ = false;
};

}  // namespace Popups
