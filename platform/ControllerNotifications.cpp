/*
 * Builds four notices under one full-canvas object and swaps between them. Show records the wanted
 * type and hides the current notice, and the action passed to Hide then selects and shows the
 * recorded one.
 */
#include "platform/ControllerNotifications.h"

#include "platform/Notification.h"

ControllerNotifications* ControllerNotifications::Build(engine::Scene& scene, engine::GameObject* canvas) {
    engine::GameObject* go = scene.CreateObject("ControllerNotifications", canvas);
    auto* rt = go->AddComponent<engine::RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    auto* c = go->AddComponent<ControllerNotifications>();
    c->autocreate = true;
    c->score = Notification::Build(scene, go, "Score", "NEW BEST SCORE!", {0.98f, 0.69f, 0.16f, 1}, "crown");
    c->color = Notification::Build(scene, go, "Color", "NEW COLOURS!", {0.27f, 0.74f, 0.93f, 1}, "star");
    c->mission =
        Notification::Build(scene, go, "Mission", "MISSION COMPLETE!", {0.36f, 0.80f, 0.38f, 1}, "check");
    c->endless =
        Notification::Build(scene, go, "Endless", "ENDLESS MODE!", {0.90f, 0.32f, 0.56f, 1}, "music");
    return c;
}

Notification* ControllerNotifications::Select(Type type) const {
    switch (type) {
        case Type::SCORE:
            return score;
        case Type::COLOR:
            return color;
        case Type::MISSION:
            return mission;
        case Type::ENDLESS:
            return endless;
        case Type::NONE:
            break;
    }
    // NONE falls back to the last notice, so Show(NONE) brings that one back, or shows nothing if
    // there was none.
    return current;
}

// The latest request wins: with SCORE sliding out for MISSION, a call for COLOR only replaces
// pending_, and MISSION is never shown.
void ControllerNotifications::Show(Type type) {
    pending_ = type;
    // A notice already sliding out for an earlier request shows the latest one when it has gone.
    if (waiting_) return;
    // Set before Hide, which may run the action inside the call; set afterwards, it would stay
    // true and block later requests.
    waiting_ = true;
    Hide([this] {
        waiting_ = false;
        current = Select(pending_);
        if (current) current->Show();
    });
}

// With no created notice on screen there is nothing to wait for, so the action runs immediately.
void ControllerNotifications::Hide(engine::Action action) {
    if (current && current->IsCreated())
        current->Hide(std::move(action));
    else if (action)
        action();
}
