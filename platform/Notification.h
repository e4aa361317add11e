#pragma once
// A small in-game notice at the top of the screen: slides down from above the top edge, stays a
// second, slides back up and goes.
#include <string>

#include "engine/Scene.h"
#include "engine/Types.h"
#include "framework/Popup.h"

class Text;

class Notification : public Popup {
public:
    static constexpr float kHiddenY = 100;  // anchored to the top edge: just above the screen
    // Below the pause control, the gems, the level bar and the score, over the track.
    static constexpr float kShownY = -720;
    static constexpr float kInTime = 0.6f, kStay = 1.0f, kOutTime = 0.4f;

    Text* label = nullptr;

    // A rounded banner with an icon ("UI/<icon>") and a text, anchored at the top centre.
    static Notification* Build(engine::Scene& scene, engine::GameObject* parent, const std::string& name,
                               const std::string& text, engine::Color color, const std::string& icon);

    bool CustomShow() override;
    bool CustomHide() override;
    bool IsHiding() const { return hiding_; }

private:
    bool hiding_ = false;
};
