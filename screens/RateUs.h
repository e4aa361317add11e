#pragma once
// The rate-us popup: one to five stars and an optional review. A happy player goes to the store's
// review page, an unhappy one to a feedback mail with what they typed; it is offered after a
// completed level at levels 3, 10 and 20, and never again after a low rating.
#include <array>
#include <cstdint>
#include <string>

#include "engine/Function.h"
#include "engine/Scene.h"
#include "framework/PopupsPopup.h"

class Button;
class Text;
namespace engine {
class TextField;
}

namespace Popups {

class RateUs : public Popup {
public:
    struct Buttons {
        Button* submit = nullptr;
        Button* close = nullptr;
        std::array<Button*, 5> stars{};
    };

    static constexpr const char* kTotalSelectRate = "total_select_rate";
    static constexpr int32_t kReviewChars = 120;
    static constexpr engine::Color kStarOn{0.20f, 0.80f, 0.42f, 1};

    Buttons buttons;
    Node* dialog = nullptr;
    Node* background = nullptr;
    engine::TextField* field = nullptr;  // where the review is typed
    int32_t totalSelectedStars = -1;     // index of the tapped star
    std::string review;
    engine::Action closeAction;

    static RateUs* Build(engine::Scene& scene, engine::GameObject* parent);

    // The cool-down rule at `level` (the counter's level when omitted).
    bool isCooledDown();
    static bool IsCooledDown(int32_t level, int32_t lastRate, int32_t rate);

    // onHidden runs once the popup has gone, onShown once it is in.
    void Show(engine::Action onHidden, engine::Action onShown);
    using Popup::Show;
    bool CustomShow() override;
    bool CustomHide() override;
    void OnHide() override;

    void OnClickStarButton(int32_t index);
    void OnSubmitButton();
    void OnClose();
    void OnRate();

    static int32_t GetRateStatus();  // reads 1 when absent
    static int32_t GetLastRate();

private:
    int32_t Level() const;
    engine::Action afterHide_;
    std::string sent_;  // the review the mail is opened with once the popup has gone
    bool hiding_ = false;
};

}  // namespace Popups
