/*
 * Builds timers as tween sequences of a wait followed by a callback, and steers the named ones by
 * the hash of their name.
 */
#include "framework/Pause.h"

engine::Tween Pause::Delay(float time, engine::Action action) {
    engine::Tween s = engine::Tweens::Sequence();
    s.AppendInterval(time).AppendCallback(std::move(action));
    return s;
}

engine::Tween Pause::Delay(float time, std::string_view name, engine::Action action) {
    // The unnamed form builds the timer; the id added here is what lets P, Resume and Stop find
    // it.
    engine::Tween s = Delay(time, std::move(action));
    s.SetId(name);
    return s;
}

engine::Tween Pause::Repeat(int count, std::string_view name, engine::Action action) {
    return Repeat(count, 1.0f, name, std::move(action));
}

engine::Tween Pause::Repeat(int count, float delay, std::string_view name, engine::Action action) {
    if (count <= 0) return {};  // zero times is no timer at all
    engine::Tween s = engine::Tweens::Sequence();
    // The wait belongs to the loop: count 3 with delay 0.5 runs the action at 0.5, 1.0 and 1.5.
    s.AppendInterval(delay).AppendCallback(std::move(action)).SetId(name).SetLoops(count);
    return s;
}

void Pause::P(std::string_view name) {
    engine::Tweens::PauseById(engine::HashId(name));
}

void Pause::Resume(std::string_view name) {
    engine::Tweens::PlayById(engine::HashId(name));
}

void Pause::Stop(std::string_view name) {
    engine::Tweens::KillById(engine::HashId(name));
}
