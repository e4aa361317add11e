#pragma once
// The finish screen's mission panel: the current mission's number and goal, its progress bar
// running from what was banked before the last game to what it is now, and, for a mission
// tried five times or more, an offer to skip it for a rewarded video.
#include <cstdint>

#include "engine/Scene.h"
#include "framework/Entity.h"

class Button;
class Text;

namespace Screens {
class Finish;
}

class DisplayMissionsProgress : public Entity {
public:
    Text* text = nullptr;  // "^1 / ^2"
    Node* background = nullptr;
    Node* foreground = nullptr;  // the bar; its fill is the progress

    void OnCreate() override;

private:
    float shown_ = 0;
    float complete_ = 1;
};

class DisplayMissions : public Entity {
public:
    struct Buttons {
        Button* skip = nullptr;
    };
    struct Texts {
        Text* title = nullptr;  // "MISSION ^1" (^2: the 100 the template may use)
        Text* description = nullptr;
    };

    static constexpr float kSkipShift = 130;  // the finish screen's buttons make room by this much

    Buttons buttons;
    Texts texts;
    DisplayMissionsProgress* progress = nullptr;
    Screens::Finish* finish = nullptr;

    static DisplayMissions* Build(engine::Scene& scene, engine::GameObject* parent);

    void OnCreate() override;
    void OnSkip();

private:
    void MoveFinishButtons(float dy);
    bool shifted_ = false;
};
