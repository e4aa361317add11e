#pragma once
// Named global timers on tween-engine sequences: they follow the tween clock and belong to no node.
#include <string_view>

#include "engine/Function.h"
#include "engine/Tween.h"

class Pause {
public:
    static engine::Tween Delay(float time, engine::Action action);
    static engine::Tween Delay(float time, std::string_view name, engine::Action action);
    // `action` after every second (or every `delay` seconds), `count` times.
    static engine::Tween Repeat(int count, std::string_view name, engine::Action action);
    static engine::Tween Repeat(int count, float delay, std::string_view name, engine::Action action);
    static void P(std::string_view name);
    static void Resume(std::string_view name);
    // Kills every timer (and any tween) with this id without running it.
    static void Stop(std::string_view name);
};
