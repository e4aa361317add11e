#pragma once
// The daily reward board (state PROMOTION): seven day tiles, the day on offer pulsing, a
// count-down to the next day and, once the day is claimed, the close button. Days 1 to 6 pay
// gems; day 7 pays a random plate while one can still be unlocked, else 5,000 gems.
#include <array>
#include <cstdint>
#include <string_view>

#include "engine/Scene.h"
#include "framework/Button.h"
#include "framework/Entity.h"
#include "framework/ScreensScreen.h"

class Text;

namespace Screens {
class Promotion;
}

// One day of the board; only the day on offer is usable.
class DisplayPromotionElement : public Button {
public:
    enum class State : int32_t { NONE = 0, NORMAL = 1, COMPLETE = 2, CURRENT = 3 };

    Controller* controller = nullptr;
    Screens::Promotion* promotion = nullptr;
    Text* text1 = nullptr;        // "DAY ^1"
    Text* text2 = nullptr;        // the amount
    Node* decoration1 = nullptr;  // the claimed mark
    Node* decoration2 = nullptr;  // the glow of the day on offer
    engine::Image* face = nullptr;
    int32_t index = 0;  // its day, 1 to 7
    State p = State::NONE;
    State state = State::NONE;

    void OnCreate() override;  // the state from the board's day
    void ChangeState(State next);
    void OnClaim();
};

// The time until the next day; closes the board when it arrives.
class DisplayPromotionCounter : public Entity {
public:
    Text* text = nullptr;  // "^1:^2:^3"
    Screens::Promotion* promotion = nullptr;
    void Update() override;

private:
    int32_t shown_ = -1;
};

namespace Screens {

class Promotion : public Screen {
public:
    static constexpr int32_t kDays = 7;
    // How far the board rises once the day is claimed: with the elastic overshoot its top row
    // stays below the count-down.
    static constexpr float kBoardLift = 40;

    Button* close = nullptr;
    std::array<DisplayPromotionElement*, kDays> elements{};
    Node* background = nullptr;
    Node* board = nullptr;  // the tiles, moved aside once the day is claimed
    Text* title = nullptr;
    DisplayPromotionCounter* counter = nullptr;
    int32_t index = 0;  // the day offered in this showing

    static Promotion* Build(engine::Scene& scene, engine::GameObject* parent);

    // Whether the board has something to offer (the environment's entry rule).
    static bool State();
    int32_t GetIndex() const { return index; }

    bool CustomShow() override;
    bool CustomHide() override;
    void OnShow() override;
    // A day tile went from on offer to claimed.
    void OnComplete();
    void OnClose();
    // Pays day `day`.
    void OnClaim(int32_t day);

private:
    bool closing_ = false;
};

}  // namespace Screens
