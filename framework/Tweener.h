#pragma once
// A node's own tween sequences. Helpers (framework/Tweens.h) append steps to the open sequence;
// Sequence() closes it so the next helper call opens a new one that plays alongside.
#include <string_view>
#include <vector>

#include "engine/Tween.h"
#include "framework/Base.h"

class Tweener : public Base {
public:
    // Press animations of buttons carry this id and survive StopTweens(false).
    static constexpr std::string_view kButtonAnimation = "button.animation";

    // Sequences made by this node, in creation order. Finished ones stay until destroyed here
    // (dead handles are inert); dead entries are pruned only when the list would have to grow.
    std::vector<engine::Tween> sequences;
    engine::Tween tween;     // last single tween made by a helper
    engine::Tween sequence;  // the open sequence; an inactive handle means none is open

    Tweener() { sequences.reserve(kReserve); }

    virtual void SetTween(engine::Tween t) { tween = t; }
    virtual engine::Tween GetTween() { return tween; }
    virtual engine::Tween CreateSequence();
    virtual bool DestroySequence(engine::Tween s);
    virtual void PauseSequence(engine::Tween s) { s.Pause(); }
    virtual void ResumeSequence(engine::Tween s) { s.Play(); }
    // Says that the sequences closed before it run side by side, which they always do.
    virtual void Spawn() {}
    virtual void Sequence() { sequence = engine::Tween(); }
    virtual engine::Tween GetSequence();
    virtual void StopTweens(bool reset);
    virtual void PauseTweens();
    virtual void ResumeTweens();
    virtual void StopTween(std::string_view name);
    virtual std::vector<engine::Tween>& GetTweens() { return sequences; }
    // The last listed sequence with this id that is playing; an inactive handle otherwise.
    virtual engine::Tween GetTween(std::string_view name);

    // So that `Sequence(node)` / `Spawn(node)` read the same inside a node (and its lambdas) as
    // outside it; static, so a lambda without `this` can call them too.
    static void Sequence(Tweener* node) {
        if (node) node->Sequence();
    }
    static void Spawn(Tweener* node) {
        if (node) node->Spawn();
    }

private:
    static constexpr size_t kReserve = 8;
};
