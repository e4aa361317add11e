#pragma once
// The gift popup of the timed present. FIRST shows the 50 gems that the present button's claim
// has already credited (with the new wait, in one save) and offers a video for 50 more; SECOND
// is that bonus, and closes by itself. While it is live the analytics screen name is "gift".
#include <cstdint>

#include "screens/CurrencyPopup.h"

class Button;

namespace Popups {

class CurrencyPresent : public CurrencyPopup {
public:
    enum class Type : int32_t { NONE = 0, FIRST = 1, SECOND = 2 };
    struct Buttons {
        Button* action = nullptr;  // watch a video
        Button* close = nullptr;
    };

    Buttons buttons;
    Type type = Type::NONE;

    static CurrencyPresent* Build(engine::Scene& scene, engine::GameObject* parent);

    using Popup::Show;
    void Show(Type showType);
    bool CustomShow() override;
    bool CustomHide() override;

    void OnAction();
    void OnClose();
};

}  // namespace Popups
