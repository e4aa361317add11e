#pragma once
// The gem popup: shows an amount of gems with the reward look and pays it 0.5 s in (gems, save,
// sound); closes by itself 2 s after showing. Callers report their own income event. A caller
// whose claim is tied to a stored stamp credits in the stamp's own save and shows the popup
// with `credited` set, so the popup only celebrates.
#include <cstdint>

#include "screens/CurrencyPopup.h"

namespace Popups {

class CurrencyPromotion : public CurrencyPopup {
public:
    static constexpr float kPayDelay = 0.5f;
    static constexpr float kCloseDelay = 2.0f;

    int32_t value = 0;

    static CurrencyPromotion* Build(engine::Scene& scene, engine::GameObject* parent);

    using Popup::Show;
    // While it is already on screen a further amount is paid at once and added to the one shown.
    void Show(int32_t amount, bool credited = false);
    bool CustomShow() override;
    bool CustomHide() override;  // pays first if the burst has not come yet

private:
    void PayNow();
    bool credited_ = false;
    int32_t pendingPay_ = 0;
};

}  // namespace Popups
