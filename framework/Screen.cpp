/*
 * Shows and hides a full-screen view; when it is already in the wanted state the action still
 * runs, so a chained flow does not stall.
 */
#include "framework/Screen.h"

#include "engine/Input.h"
#include "engine/Log.h"

void Screen::Show(engine::Action action) {
    if (states.create) {
        if (action) action();
        return;
    }
    BeginShow(std::move(action));
}

void Screen::Hide(engine::Action action) {
    if (!states.create) {
        if (action) action();
        return;
    }
    BeginHide(std::move(action));
}

void Screen::Update() {
    if (engine::Input::GetBackKeyDown()) engine::Log::Debug("Screen back");
}
