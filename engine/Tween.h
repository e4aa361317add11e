#pragma once
// The tween engine: property tweens with easing, sequences (tweens, intervals, callbacks),
// ids, loops, completion callbacks, kill/pause/play by id or target, time scale and unscaled
// update. Tween objects are recycled; handles carry a generation so a stale handle is inert.
#include <cstdint>
#include <string_view>

#include "engine/Function.h"
#include "engine/Types.h"

namespace engine {

enum class Ease : int32_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce
};
enum class LoopType : int32_t { Restart, Yoyo, Incremental };

// Eased value for t in [0,1]. For elastic curves `amplitude` (below 1 reads 1) and `period`
// (0 reads 0.3) apply; for back curves `amplitude` is the overshoot (0 reads 1.70158).
float Evaluate(Ease ease, float t, float amplitude = 0, float period = 0);
// Reduced motion: back, elastic and bounce curves play as the plain cubic of the same direction,
// so nothing overshoots or springs.
void SetCalmEases(bool calm);
bool CalmEases();

// Ids are hashed texts: matching costs an integer compare and setting one never allocates.
using TweenId = uint64_t;
constexpr TweenId kNoId = 0;
constexpr TweenId HashId(std::string_view s) {
    uint64_t h = 1469598103934665603ull;
    for (char c : s) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h == 0 ? 1 : h;
}

// How a property tween reads and writes its target. `ctx` is the target object, `channel` picks
// a sub-property. Values travel as Vec4 whatever their width.
using TweenGetter = Vec4 (*)(void* ctx, int channel);
using TweenSetter = void (*)(void* ctx, int channel, const Vec4& value);

class TweenEngine;

// Handle to a tween or a sequence. Every call on a dead handle does nothing.
// A new tween plays on its own from the next Tweens::Step; property tweens ease with OutQuad,
// sequences and shakes run linearly unless SetEase says otherwise. A finished tween is killed (autoKill).
// Kill, Pause and Play are safe from inside any callback, the tween's own included.
class Tween {
public:
    Tween() = default;
    Tween(uint32_t slot, uint32_t generation) : slot_(slot), gen_(generation) {}

    bool IsActive() const;    // alive (not killed, not completed-and-killed)
    bool IsPlaying() const;   // alive, not paused and not complete (true from creation on)
    bool IsComplete() const;  // finished but kept (SetAutoKill(false))
    bool IsSequence() const;
    explicit operator bool() const { return IsActive(); }

    Tween& SetEase(Ease ease, float amplitude = 0, float period = 0);
    Tween& SetId(TweenId id);
    Tween& SetId(std::string_view id) { return SetId(HashId(id)); }
    TweenId Id() const;
    Tween& SetTarget(const void* target);
    // loops: -1 forever, 1 plays once.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetDelay(float seconds);
    Tween& SetUpdate(bool unscaledTime);
    Tween& SetAutoKill(bool autoKill);
    Tween& OnComplete(Action cb);
    Tween& OnStepComplete(Action cb);  // each time one cycle ends
    Tween& OnKill(Action cb);

    // Sequence building (no effect on a plain tween). A tween appended is owned by the sequence:
    // it starts (reading its start value) when the sequence reaches it, it is killed with it, and
    // an endless loop on it plays once. A tween already in a sequence cannot join another.
    Tween& Append(Tween t);
    Tween& AppendInterval(float seconds);
    Tween& AppendCallback(Action cb);
    Tween& Join(Tween t);  // runs alongside the previously appended tween
    Tween& Insert(float atTime, Tween t);

    void Kill(bool complete = false);
    void Pause();
    void Play();
    void Restart();          // back to the start values and playing again
    void Complete();         // jump to the end, running callbacks
    float Duration() const;  // one cycle, without delay or loops (a sequence: its timeline)
    float Elapsed() const;   // position within the current cycle

    uint32_t Slot() const { return slot_; }
    uint32_t Generation() const { return gen_; }
    bool operator==(const Tween&) const = default;

private:
    uint32_t slot_ = UINT32_MAX;
    uint32_t gen_ = 0;
};

class Tweens {
public:
    // A property tween from the target's current value (read when the tween starts) to `to`.
    static Tween To(void* ctx, int channel, TweenGetter get, TweenSetter set, Vec4 to, float duration);
    // A relative tween that adds `by` over its duration; several may act on one property at once.
    static Tween By(void* ctx, int channel, TweenGetter get, TweenSetter set, Vec4 by, float duration);
    // A float tween on a value owned by the caller (the ad count-down, volumes, ...).
    static Tween Float(float* value, float to, float duration);
    // A tween that just calls `onUpdate(t)` with the eased progress 0..1.
    static Tween Virtual(float duration, Function<void(float)> onUpdate);
    static Tween Sequence();
    // A jump: moves a Vec3 property to `to` while adding `jumps` arcs of `power` height on Y.
    static Tween Jump(void* ctx, int channel, TweenGetter get, TweenSetter set, Vec3 to, float power,
                      int jumps, float duration);
    // A shake of a Vec3 property around its start value; returns to it at the end.
    static Tween Shake(void* ctx, int channel, TweenGetter get, TweenSetter set, float duration,
                       Vec3 strength, int vibrato = 10, float randomness = 90, bool fadeOut = true);

    // The by-id and by-target calls act on top-level tweens and sequences, not on the tweens
    // inside a sequence. A tween's target is its ctx (the value for Float) unless SetTarget
    // changes it; sequences and virtual tweens have one only through SetTarget. They return how
    // many tweens they changed.
    static int KillById(TweenId id, bool complete = false);
    static int KillByTarget(const void* target, bool complete = false);
    static int PauseById(TweenId id);
    static int PlayById(TweenId id);
    static int PauseByTarget(const void* target);
    static int PlayByTarget(const void* target);
    static void KillAll();

    // Steps every live tween; the app loop calls it once per frame after Update. `scaledDt`
    // already holds Clock::timeScale; SetUpdate(true) tweens take `unscaledDt`; both are
    // multiplied by `timeScale`. Tweens made by callbacks during a step start at the next.
    static void Step(float scaledDt, float unscaledDt);
    // Starts loading the live tweens' slots and what they act on (see Scene::PrefetchFrame).
    static void Prefetch();
    static int ActiveCount();
    static int Capacity();   // tween objects made so far (for the allocation benchmarks)
    static float timeScale;  // the tween engine's own scale, on top of Clock::timeScale
};

// Ready-made accessors for common targets.
namespace tweenprops {
Vec4 GetFloat(void* ctx, int);
void SetFloat(void* ctx, int, const Vec4& v);
}  // namespace tweenprops

}  // namespace engine
