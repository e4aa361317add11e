#pragma once
// The in-game notices (new best score, mission complete, endless play). One shows at a time; a
// notice asked for while another is on screen waits until that one has slid out.
#include <cstdint>

#include "engine/Function.h"
#include "engine/Scene.h"
#include "framework/Entity.h"

class Notification;

class ControllerNotifications : public Entity {
public:
    enum class Type : int32_t { NONE = 0, SCORE = 1, COLOR = 2, MISSION = 3, ENDLESS = 4 };

    Notification* score = nullptr;
    Notification* color = nullptr;
    Notification* mission = nullptr;
    Notification* endless = nullptr;
    Notification* current = nullptr;  // the last one shown

    // The controller and its four notices under `canvas`.
    static ControllerNotifications* Build(engine::Scene& scene, engine::GameObject* canvas);

    void Show(Type type);
    void Hide(engine::Action action);

private:
    Notification* Select(Type type) const;
    Type pending_ = Type::NONE;
    bool waiting_ = false;  // a notice is sliding out before the pending one shows
};
