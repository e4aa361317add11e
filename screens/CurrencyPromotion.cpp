/*
 * Shows a gem amount, pays it on a timer and hides itself. Show fixes the amount and whether it is
 * still owed, CustomShow moves the owed part into pendingPay_, and PayNow credits it from the
 * timer or from CustomHide, whichever comes first.
 */
#include "screens/CurrencyPromotion.h"

#include "application/Controller.h"
#include "application/Counter.h"
#include "framework/Text.h"
#include "framework/Tweens.h"
#include "screens/UiKit.h"

namespace Popups {

CurrencyPromotion* CurrencyPromotion::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* root =
        UiKit::MakeRect(scene, parent, "CurrencyPromotion", {0, 0}, engine::DesignResolution());
    UiKit::Stretch(root);
    auto* popup = root->AddComponent<CurrencyPromotion>();
    BuildLook(scene, root, popup, 220, -260);
    return popup;
}

void CurrencyPromotion::Show(int32_t amount, bool credited) {
    if (amount <= 0) return;
    if (IsCreated()) {
        // The amount on screen grows; the new part is paid now, as its burst has passed or is due.
        if (!credited && controller && controller->counter) {
            controller->counter->OnCurrency(amount);
            controller->counter->Save();
        }
        // With 20 on screen and 30 more, the text becomes 50 while pendingPay_ keeps its 20, so
        // the 30 paid above is not paid twice.
        value += amount;
        if (text) text->SetData(value);
        return;
    }
    value = amount;
    credited_ = credited;
    Popup::Show();
}

bool CurrencyPromotion::CustomShow() {
    Create(true);
    OnShow();
    Enter();
    if (text) text->SetData(value);
    pendingPay_ = credited_ ? 0 : value;
    Delay(this, kPayDelay);
    Finish(this, [this] {
        PayNow();
        PlayPayment();
    });
    Delay(this, kCloseDelay - kPayDelay);
    Finish(this, [this] { Hide(); });
    Sequence(this);
    return true;
}

void CurrencyPromotion::PayNow() {
    const int32_t pay = pendingPay_;
    // Zeroed before crediting, so a later call finds nothing to pay.
    pendingPay_ = 0;
    if (pay <= 0 || !controller || !controller->counter) return;
    controller->counter->OnCurrency(pay);
    controller->counter->Save();
}

bool CurrencyPromotion::CustomHide() {
    // Must precede the shared exit, which stops the timer that would have paid.
    PayNow();
    return CurrencyPopup::CustomHide();
}

}  // namespace Popups
