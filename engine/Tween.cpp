#include "engine/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/App.h"
#include "engine/Check.h"
#include "engine/Log.h"
#include "engine/Prefetch.h"

namespace engine {

float Tweens::timeScale = 1.0f;

namespace tweenprops {
Vec4 GetFloat(void* ctx, int) {
    return ctx ? Vec4{*static_cast<float*>(ctx), 0, 0, 0} : Vec4{};
}
void SetFloat(void* ctx, int, const Vec4& v) {
    if (ctx) *static_cast<float*>(ctx) = v.x;
}
}  // namespace tweenprops

// ---------------------------------------------------------------------------------------------
// Storage
//
// Tweens live in fixed-size chunks that never move, so a reference into a slot stays valid while
// callbacks create more tweens. A killed slot bumps its generation at once (old handles go inert)
// but is only cleared and recycled once no step or callback is running, so a callback that kills
// its own tween never destroys the code it is running.

namespace {

constexpr uint32_t kNone = UINT32_MAX;
constexpr uint32_t kChunkBits = 8;
constexpr uint32_t kChunkSize = 1u << kChunkBits;
constexpr double kInf = std::numeric_limits<double>::infinity();
// Float durations summed in double: a boundary this close counts as reached.
constexpr double kEps = 1e-7;

enum class Kind : uint8_t { To, By, Virtual, Jump, Shake, Sequence, Callback };

struct Item {
    double start;
    uint32_t slot;
    uint32_t gen;
    bool callback;
};

struct Data {
    // Hot state first: what every step reads.
    uint32_t gen = 1;
    uint32_t parent = kNone;
    bool alive = false;
    bool playing = false;
    bool started = false;
    bool complete = false;
    bool autoKill = true;
    bool unscaled = false;
    Kind kind = Kind::To;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    int loops = 1;
    int completedLoops = 0;
    double duration = 0;  // one cycle; for a sequence the length of its timeline
    double delay = 0;
    double elapsed = 0;  // delay and all cycles played so far
    float amplitude = 0, period = 0;

    void* ctx = nullptr;
    int channel = 0;
    TweenGetter get = nullptr;
    TweenSetter set = nullptr;
    Vec4 start{}, end{};  // `end` is the delta for relative tweens
    Vec4 applied{};       // part of the delta a relative tween has written so far

    float power = 0;  // jump
    int jumps = 1;
    Vec3 strength{};  // shake
    int vibrato = 10;
    float randomness = 90;
    bool fadeOut = true;
    uint64_t seed = 0;

    TweenId id = kNoId;
    const void* target = nullptr;

    std::vector<Item> items;  // sequence timeline, sorted by start
    double seqPos = -kInf;    // last rendered timeline position in this cycle
    double lastStart = 0;     // where Join puts the next tween

    Action onComplete;  // for a callback step: the callback itself
    Action onStepComplete;
    Action onKill;
    Function<void(float)> onUpdate;
};

struct Engine {
    std::vector<std::unique_ptr<Data[]>> chunks;
    uint32_t count = 0;
    // Sequences reuse sequence slots, so their timelines keep the capacity they grew to.
    std::vector<uint32_t> freeList;
    std::vector<uint32_t> freeSequences;
    std::vector<uint32_t> pending;  // killed, waiting to be cleared
    std::vector<uint32_t> active;   // top-level tweens (lazily pruned)
    int depth = 0;
    int alive = 0;
    bool activeDirty = false;
};

constinit Engine gEngine;
inline Engine& E() {
    return gEngine;
}

Data& At(uint32_t s) {
    return E().chunks[s >> kChunkBits][s & (kChunkSize - 1)];
}

bool Alive(uint32_t s, uint32_t gen) {
    const Data& d = At(s);
    return d.alive && d.gen == gen;
}

Data* Get(uint32_t slot, uint32_t gen) {
    // An empty handle names no slot; a stale one names a reused slot (caught below). Anything
    // else beyond the slots is a handle no tween ever gave out.
    if (slot >= E().count) {
        Check(slot == kNone, "TWEEN: handle names a slot that was never made");
        return nullptr;
    }
    Data& d = At(slot);
    return d.alive && d.gen == gen ? &d : nullptr;
}

void Flush() {
    Engine& e = E();
    ++e.depth;  // clearing callbacks runs their destructors; anything they kill waits in `pending`
    for (size_t i = 0; i < e.pending.size(); ++i) {
        Data& d = At(e.pending[i]);
        d.items.clear();
        d.onComplete = nullptr;
        d.onStepComplete = nullptr;
        d.onKill = nullptr;
        d.onUpdate = nullptr;
        d.ctx = nullptr;
        d.target = nullptr;
        (d.kind == Kind::Sequence ? e.freeSequences : e.freeList).push_back(e.pending[i]);
    }
    e.pending.clear();
    if (e.activeDirty) {
        std::erase_if(e.active, [](uint32_t s) {
            const Data& d = At(s);
            return !d.alive || d.parent != kNone;
        });
        e.activeDirty = false;
    }
    --e.depth;
}

// Held while callbacks may run; the outermost one recycles what was killed meanwhile.
struct Busy {
    Busy() { ++E().depth; }
    ~Busy() {
        if (--E().depth == 0) Flush();
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
};

uint32_t NewSlot(Kind kind) {
    Engine& e = E();
    uint32_t s;
    std::vector<uint32_t>& free = kind == Kind::Sequence ? e.freeSequences : e.freeList;
    if (!free.empty()) {
        s = free.back();
        free.pop_back();
    } else {
        if ((e.count >> kChunkBits) >= e.chunks.size()) {
            e.chunks.emplace_back(new Data[kChunkSize]);
            // Each list holds a slot at most once: room for every slot now, so none grows later.
            const size_t slots = e.chunks.size() * kChunkSize;
            for (auto* list : {&e.active, &e.freeList, &e.freeSequences, &e.pending}) list->reserve(slots);
        }
        s = e.count++;
    }
    Data& d = At(s);
    // Flush already cleared the callbacks and the timeline (keeping its capacity); reset the rest.
    d.ease = kind == Kind::Sequence || kind == Kind::Callback ? Ease::Linear : Ease::OutQuad;
    d.parent = kNone;
    d.alive = true;
    d.playing = true;
    d.started = false;
    d.complete = false;
    d.autoKill = true;
    d.unscaled = false;
    d.kind = kind;
    d.loopType = LoopType::Restart;
    d.loops = 1;
    d.completedLoops = 0;
    d.duration = 0;
    d.delay = 0;
    d.elapsed = 0;
    d.amplitude = d.period = 0;
    d.ctx = nullptr;
    d.channel = 0;
    d.get = nullptr;
    d.set = nullptr;
    d.start = d.end = d.applied = Vec4{};
    d.power = 0;
    d.jumps = 1;
    d.strength = Vec3{};
    d.vibrato = 10;
    d.randomness = 90;
    d.fadeOut = true;
    d.seed = 0;
    d.id = kNoId;
    d.target = nullptr;
    d.seqPos = -kInf;
    d.lastStart = 0;
    if (kind == Kind::Sequence && d.items.capacity() < 16) d.items.reserve(16);
    if (kind != Kind::Callback) {
        ++e.alive;
        e.active.push_back(s);
    }
    return s;
}

void KillSlot(uint32_t s) {
    Engine& e = E();
    Data& d = At(s);
    if (!d.alive) return;
    Busy busy;
    d.alive = false;
    ++d.gen;
    if (d.kind != Kind::Callback) --e.alive;
    e.pending.push_back(s);
    e.activeDirty = true;
    if (d.kind == Kind::Sequence) {
        for (size_t i = 0; i < d.items.size(); ++i) {
            Item it = d.items[i];
            if (Alive(it.slot, it.gen)) KillSlot(it.slot);
        }
    }
    if (d.onKill) d.onKill();
}

double FullDuration(const Data& d) {
    return d.loops < 0 ? kInf : d.delay + d.duration * d.loops;
}

uint64_t Mix(uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
float Unit(uint64_t h) {
    return static_cast<float>(h >> 40) / static_cast<float>(1ull << 24) * 2 - 1;
}

// Shake waypoint k of n, as an offset from the start value. Waypoints alternate around the start
// (randomness 0 swings straight back and forth, 180 is fully random) and the last one is zero.
Vec3 ShakePoint(const Data& d, int k, int n) {
    if (k <= 0 || k >= n) return {};
    uint64_t base = Mix(d.seed);
    uint64_t h = Mix(d.seed ^ (static_cast<uint64_t>(k) * 0xD1B54A32D192ED03ull));
    float sign = (k & 1) ? 1.0f : -1.0f;
    float r = std::clamp(d.randomness, 0.0f, 180.0f) / 180.0f;
    auto axis = [&](int i) {
        float ref = (Unit(Mix(base + i)) >= 0 ? 1.0f : -1.0f) * sign;
        return ref * (1 - r) + Unit(Mix(h + i)) * r;
    };
    float fade = d.fadeOut ? 1.0f - static_cast<float>(k) / n : 1.0f;
    return {axis(0) * d.strength.x * fade, axis(1) * d.strength.y * fade, axis(2) * d.strength.z * fade};
}

// Component-wise on references: Vec4 by value travels in two registers and stalls on reload.
inline void LerpInto(Vec4& out, const Vec4& a, const Vec4& b, float e) {
    if (e == 1) {
        out = b;
        return;
    }
    out.x = a.x + (b.x - a.x) * e;
    out.y = a.y + (b.y - a.y) * e;
    out.z = a.z + (b.z - a.z) * e;
    out.w = a.w + (b.w - a.w) * e;
}

void Startup(Data& d) {
    d.started = true;
    switch (d.kind) {
        case Kind::To:
        case Kind::Jump:
            d.start = d.get ? d.get(d.ctx, d.channel) : Vec4{};
            if (d.kind == Kind::Jump) d.end.w = d.start.w;
            break;
        case Kind::By:
            d.applied = Vec4{};
            break;
        case Kind::Shake: {
            d.start = d.get ? d.get(d.ctx, d.channel) : Vec4{};
            uint64_t a = static_cast<uint32_t>(Random::Range(0, INT32_MAX));
            uint64_t b = static_cast<uint32_t>(Random::Range(0, INT32_MAX));
            d.seed = (a << 32) ^ b;
            break;
        }
        case Kind::Sequence:
            d.seqPos = -kInf;
            break;
        default:
            break;
    }
}

// Writes a property tween's value for eased progress `e` (linear progress `p`) in a cycle that
// sits `offset` whole changes past the start (incremental loops).
void Apply(Data& d, float p, float e, float offset) {
    switch (d.kind) {
        case Kind::To: {
            if (!d.set) return;
            Vec4 v;
            if (offset == 0) {
                LerpInto(v, d.start, d.end, e);
            } else {
                Vec4 change = d.end - d.start;
                LerpInto(v, d.start + change * offset, d.end + change * offset, e);
            }
            d.set(d.ctx, d.channel, v);
            return;
        }
        case Kind::By: {
            // Writes only this step's share of the delta, so other tweens on the property add up.
            Vec4 contrib = d.end * (offset + e);
            Vec4 delta = contrib - d.applied;
            d.applied = contrib;
            if (d.get && d.set) d.set(d.ctx, d.channel, d.get(d.ctx, d.channel) + delta);
            return;
        }
        case Kind::Jump: {
            if (!d.set) return;
            Vec4 change = d.end - d.start;
            change.w = 0;
            Vec4 v;
            LerpInto(v, d.start + change * offset, d.end + change * offset, e);
            float q = p * static_cast<float>(d.jumps);
            float f = q - std::floor(q);
            if (p < 1) v.y += d.power * 4 * f * (1 - f);
            d.set(d.ctx, d.channel, v);
            return;
        }
        case Kind::Shake: {
            if (!d.set) return;
            int n = std::max(2, static_cast<int>(std::lround(d.vibrato * d.duration)));
            float s = e * n;
            int k = std::clamp(static_cast<int>(s), 0, n - 1);
            float f = s - k;
            Vec3 a = ShakePoint(d, k, n), b = ShakePoint(d, k + 1, n);
            Vec3 o = a + (b - a) * f;
            d.set(d.ctx, d.channel, d.start + Vec4{o.x, o.y, o.z, 0});
            return;
        }
        case Kind::Virtual:
            if (d.onUpdate) d.onUpdate(e);
            return;
        default:
            return;
    }
}

void Goto(uint32_t s, double to);

// Moves a sequence's timeline to `q`, running every step crossed in time order.
void RenderSequence(uint32_t s, uint32_t gen, double q) {
    Data& d = At(s);
    double from = d.seqPos;
    if (q == from) return;
    d.seqPos = q;
    if (q > from) {
        // Index loop with a fresh size each time: callbacks may append steps or make tweens.
        for (size_t i = 0; i < d.items.size(); ++i) {
            Item it = d.items[i];
            if (it.start > q) break;
            if (!Alive(it.slot, it.gen)) continue;
            if (it.callback) {
                if (from < it.start) {
                    Data& cb = At(it.slot);
                    if (cb.onComplete) cb.onComplete();
                }
            } else {
                Goto(it.slot, q - it.start);
            }
            if (!Alive(s, gen)) return;
        }
    } else {
        for (size_t i = d.items.size(); i-- > 0;) {
            if (i >= d.items.size()) continue;
            Item it = d.items[i];
            if (!Alive(it.slot, it.gen)) continue;
            if (it.callback) {
                if (q <= it.start && it.start < from) {
                    Data& cb = At(it.slot);
                    if (cb.onComplete) cb.onComplete();
                }
            } else if (At(it.slot).started) {
                Goto(it.slot, std::max(q - it.start, 0.0));
            }
            if (!Alive(s, gen)) return;
        }
    }
}

// Renders cycle `cycle` at position `pos` within it.
void RenderCycle(uint32_t s, uint32_t gen, int cycle, double pos) {
    Data& d = At(s);
    double len = d.duration;
    bool back = d.loopType == LoopType::Yoyo && (cycle & 1);
    if (d.kind == Kind::Sequence) {
        double q = back ? len - pos : pos;
        if (d.ease != Ease::Linear && len > 0)
            q = len * Evaluate(d.ease, static_cast<float>(q / len), d.amplitude, d.period);
        RenderSequence(s, gen, std::clamp(q, 0.0, std::max(len, 0.0)));
        return;
    }
    float p = len > 0 ? static_cast<float>(std::clamp(pos / len, 0.0, 1.0)) : 1.0f;
    if (back) p = 1 - p;
    float e = Evaluate(d.ease, p, d.amplitude, d.period);
    float offset = d.loopType == LoopType::Incremental ? static_cast<float>(cycle) : 0.0f;
    Apply(d, p, e, offset);
}

// Puts a started child back to its time-zero state (restart loops of its sequence).
void Rewind(uint32_t s) {
    Data& d = At(s);
    uint32_t gen = d.gen;
    if (!d.alive || !d.started) {
        d.elapsed = 0;
        return;
    }
    if (d.kind == Kind::Sequence) {
        for (size_t i = d.items.size(); i-- > 0;) {
            Item it = d.items[i];
            if (!it.callback && Alive(it.slot, it.gen)) Rewind(it.slot);
            if (!Alive(s, gen)) return;
        }
    } else {
        RenderCycle(s, gen, 0, 0);
        if (!Alive(s, gen)) return;
    }
    d.seqPos = -kInf;
    d.elapsed = 0;
    d.completedLoops = 0;
    d.complete = false;
}

// Carries a child over into the next incremental cycle of its sequence: it keeps its end state
// and plays its change again from there.
void Shift(uint32_t s) {
    Data& d = At(s);
    if (!d.alive || !d.started) {
        d.elapsed = 0;
        return;
    }
    float factor = d.loopType == LoopType::Restart ? 1.0f
                   : d.loopType == LoopType::Yoyo  ? static_cast<float>(d.loops % 2)
                                                   : static_cast<float>(d.loops);
    switch (d.kind) {
        case Kind::To:
        case Kind::Jump: {
            Vec4 change = (d.end - d.start) * factor;
            if (d.kind == Kind::Jump) change.w = 0;
            d.start = d.start + change;
            d.end = d.end + change;
            break;
        }
        case Kind::By:
            d.applied = Vec4{};
            break;
        case Kind::Sequence:
            for (size_t i = 0; i < d.items.size(); ++i) {
                Item it = d.items[i];
                if (!it.callback && Alive(it.slot, it.gen)) Shift(it.slot);
            }
            break;
        default:
            break;
    }
    d.seqPos = -kInf;
    d.elapsed = 0;
    d.completedLoops = 0;
    d.complete = false;
}

// Prepares the next cycle after one ended.
void BeginCycle(uint32_t s, uint32_t gen) {
    Data& d = At(s);
    if (d.kind != Kind::Sequence) return;  // property tweens are a pure function of the cycle
    switch (d.loopType) {
        case LoopType::Restart:
            for (size_t i = d.items.size(); i-- > 0;) {
                Item it = d.items[i];
                if (!it.callback && Alive(it.slot, it.gen)) Rewind(it.slot);
                if (!Alive(s, gen)) return;
            }
            d.seqPos = -kInf;
            break;
        case LoopType::Incremental:
            for (size_t i = 0; i < d.items.size(); ++i) {
                Item it = d.items[i];
                if (!it.callback && Alive(it.slot, it.gen)) Shift(it.slot);
            }
            d.seqPos = -kInf;
            break;
        case LoopType::Yoyo:
            d.seqPos = (d.completedLoops & 1) ? kInf : -kInf;
            break;
    }
}

// Moves tween `s` to `to` seconds on its own timeline (delay and cycles), writing values and
// running callbacks crossed on the way forward.
void Goto(uint32_t s, double to) {
    Data& d = At(s);
    const uint32_t gen = d.gen;
    double full = FullDuration(d);
    to = std::clamp(to, 0.0, full);
    double from = d.elapsed;
    if (!d.started) {
        d.elapsed = to;
        if (to < d.delay) return;
        Startup(d);
        from = to;
    } else if (to == from || (d.complete && to >= from)) {
        return;
    }
    d.elapsed = to;
    double a = to - d.delay;
    if (to >= from) {
        bool zeroCycleDone = false;
        for (;;) {
            if (d.complete) return;
            double len = d.duration;  // re-read: a callback may have appended to a sequence
            if (len > 0) {
                if (a + kEps < len * (d.completedLoops + 1)) break;
            } else if (zeroCycleDone && d.loops < 0) {
                return;  // an endless zero-length loop ends one cycle per step
            }
            RenderCycle(s, gen, d.completedLoops, len);
            if (!Alive(s, gen)) return;
            ++d.completedLoops;
            zeroCycleDone = true;
            if (d.onStepComplete) {
                d.onStepComplete();
                if (!Alive(s, gen)) return;
            }
            if (d.loops >= 0 && d.completedLoops >= d.loops) {
                d.complete = true;
                d.elapsed = FullDuration(d);
                if (d.onComplete) {
                    d.onComplete();
                    if (!Alive(s, gen)) return;
                }
                // Tweens inside a sequence stay until the sequence goes: its loops replay them.
                if (d.autoKill && d.parent == kNone && d.complete) KillSlot(s);
                return;
            }
            BeginCycle(s, gen);
            if (!Alive(s, gen)) return;
        }
        double len = d.duration;
        if (len > 0) RenderCycle(s, gen, d.completedLoops, std::max(0.0, a - len * d.completedLoops));
    } else {
        // Played backwards by a yoyo sequence: values only, callbacks belong to the forward run.
        d.complete = false;
        double len = d.duration;
        a = std::max(a, 0.0);
        int c = len > 0 ? static_cast<int>(std::floor(a / len)) : 0;
        if (d.loops >= 0) c = std::min(c, d.loops - 1);
        c = std::max(c, 0);
        d.completedLoops = c;
        RenderCycle(s, gen, c, a - len * c);
    }
}

void CompleteSlot(uint32_t s) {
    Data& d = At(s);
    if (!d.alive || d.complete || d.parent != kNone) return;
    if (d.loops < 0) d.loops = d.completedLoops + 1;
    Goto(s, FullDuration(d));
}

void AddItem(uint32_t seq, double start, uint32_t child, bool callback) {
    Data& sd = At(seq);
    Data& c = At(child);
    c.parent = seq;
    double length = 0;
    if (!callback) {
        if (c.loops < 0) c.loops = 1;  // an endless loop would never let the sequence move on
        length = FullDuration(c);
        sd.lastStart = start;
        E().activeDirty = true;
    }
    Item it{start, child, c.gen, callback};
    if (sd.items.empty() || sd.items.back().start <= start) {
        sd.items.push_back(it);
    } else {
        auto pos = std::upper_bound(sd.items.begin(), sd.items.end(), start,
                                    [](double t, const Item& i) { return t < i.start; });
        sd.items.insert(pos, it);
    }
    sd.duration = std::max(sd.duration, start + length);
}

// A child may join a sequence once, and never one that it contains itself.
bool CanNest(uint32_t seq, uint32_t seqGen, const Tween& t) {
    Data* sd = Get(seq, seqGen);
    Data* c = Get(t.Slot(), t.Generation());
    if (!sd || !c || sd->kind != Kind::Sequence) return false;
    bool ok = c->parent == kNone;
    for (uint32_t p = seq; ok && p != kNone; p = At(p).parent)
        if (p == t.Slot()) ok = false;
    if (!ok) {
        Log::Warning("TWEEN: [tween " + std::to_string(t.Slot()) + "] not added to sequence " +
                     std::to_string(seq) + ": it already belongs to a sequence or would contain itself");
    }
    return ok;
}

Tween HandleOf(uint32_t s) {
    return Tween(s, At(s).gen);
}

uint32_t NewProperty(Kind kind, void* ctx, int channel, TweenGetter get, TweenSetter set, float duration) {
    uint32_t s = NewSlot(kind);
    Data& d = At(s);
    d.ctx = ctx;
    d.channel = channel;
    d.get = get;
    d.set = set;
    d.target = ctx;
    d.duration = std::max(0.0f, duration);
    return s;
}

template <class F>
int ForTopLevel(F&& match, void (*act)(uint32_t)) {
    Busy busy;
    Engine& e = E();
    int n = 0;
    size_t size = e.active.size();  // tweens made by callbacks meanwhile are not touched
    for (size_t i = 0; i < size; ++i) {
        uint32_t s = e.active[i];
        Data& d = At(s);
        if (!d.alive || d.parent != kNone || !match(d)) continue;
        act(s);
        ++n;
    }
    return n;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Handles

#define TWEEN_DATA(d) Data* d = Get(slot_, gen_)

bool Tween::IsActive() const {
    return Get(slot_, gen_) != nullptr;
}
bool Tween::IsPlaying() const {
    TWEEN_DATA(d);
    return d && d->playing && !d->complete;
}
bool Tween::IsComplete() const {
    TWEEN_DATA(d);
    return d && d->complete;
}
bool Tween::IsSequence() const {
    TWEEN_DATA(d);
    return d && d->kind == Kind::Sequence;
}

Tween& Tween::SetEase(Ease ease, float amplitude, float period) {
    if (TWEEN_DATA(d)) {
        d->ease = ease;
        d->amplitude = amplitude;
        d->period = period;
    }
    return *this;
}
Tween& Tween::SetId(TweenId id) {
    if (TWEEN_DATA(d)) d->id = id;
    return *this;
}
TweenId Tween::Id() const {
    TWEEN_DATA(d);
    return d ? d->id : kNoId;
}
Tween& Tween::SetTarget(const void* target) {
    if (TWEEN_DATA(d)) d->target = target;
    return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    if (TWEEN_DATA(d)) {
        d->loops = loops < 0 ? -1 : std::max(loops, 1);
        if (d->parent != kNone && d->loops < 0) d->loops = 1;
        d->loopType = type;
    }
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    if (TWEEN_DATA(d)) d->delay = std::max(0.0f, seconds);
    return *this;
}
Tween& Tween::SetUpdate(bool unscaledTime) {
    if (TWEEN_DATA(d)) d->unscaled = unscaledTime;
    return *this;
}
Tween& Tween::SetAutoKill(bool autoKill) {
    if (TWEEN_DATA(d)) d->autoKill = autoKill;
    return *this;
}
Tween& Tween::OnComplete(Action cb) {
    if (TWEEN_DATA(d)) d->onComplete = std::move(cb);
    return *this;
}
Tween& Tween::OnStepComplete(Action cb) {
    if (TWEEN_DATA(d)) d->onStepComplete = std::move(cb);
    return *this;
}
Tween& Tween::OnKill(Action cb) {
    if (TWEEN_DATA(d)) d->onKill = std::move(cb);
    return *this;
}

Tween& Tween::Append(Tween t) {
    if (CanNest(slot_, gen_, t)) AddItem(slot_, At(slot_).duration, t.Slot(), false);
    return *this;
}
Tween& Tween::AppendInterval(float seconds) {
    TWEEN_DATA(d);
    if (d && d->kind == Kind::Sequence) d->duration += std::max(0.0f, seconds);
    return *this;
}
Tween& Tween::AppendCallback(Action cb) {
    TWEEN_DATA(d);
    if (!d || d->kind != Kind::Sequence || !cb) return *this;
    uint32_t c = NewSlot(Kind::Callback);
    At(c).onComplete = std::move(cb);
    AddItem(slot_, At(slot_).duration, c, true);
    return *this;
}
Tween& Tween::Join(Tween t) {
    if (CanNest(slot_, gen_, t)) AddItem(slot_, At(slot_).lastStart, t.Slot(), false);
    return *this;
}
Tween& Tween::Insert(float atTime, Tween t) {
    if (CanNest(slot_, gen_, t)) AddItem(slot_, std::max(0.0f, atTime), t.Slot(), false);
    return *this;
}

void Tween::Kill(bool complete) {
    if (!IsActive()) return;
    Busy busy;
    if (complete) CompleteSlot(slot_);
    if (IsActive()) KillSlot(slot_);
}
void Tween::Pause() {
    if (TWEEN_DATA(d)) d->playing = false;
}
void Tween::Play() {
    if (TWEEN_DATA(d)) d->playing = true;
}
void Tween::Restart() {
    TWEEN_DATA(d);
    if (!d || d->parent != kNone) return;
    Busy busy;
    if (d->started) {
        if (d->kind == Kind::Sequence) {
            for (size_t i = d->items.size(); i-- > 0;) {
                Item it = d->items[i];
                if (!it.callback && Alive(it.slot, it.gen)) Rewind(it.slot);
                if (!IsActive()) return;
            }
        } else {
            RenderCycle(slot_, gen_, 0, 0);
            if (!IsActive()) return;
        }
    }
    d->seqPos = -kInf;
    d->elapsed = 0;
    d->completedLoops = 0;
    d->complete = false;
    d->playing = true;
}
void Tween::Complete() {
    if (!IsActive()) return;
    Busy busy;
    CompleteSlot(slot_);
}
float Tween::Duration() const {
    TWEEN_DATA(d);
    return d ? static_cast<float>(d->duration) : 0.0f;
}
float Tween::Elapsed() const {
    TWEEN_DATA(d);
    if (!d) return 0;
    double pos = d->elapsed - d->delay - d->duration * d->completedLoops;
    return static_cast<float>(std::clamp(pos, 0.0, d->duration));
}

#undef TWEEN_DATA

// ---------------------------------------------------------------------------------------------
// Factories and global control

Tween Tweens::To(void* ctx, int channel, TweenGetter get, TweenSetter set, Vec4 to, float duration) {
    uint32_t s = NewProperty(Kind::To, ctx, channel, get, set, duration);
    At(s).end = to;
    return HandleOf(s);
}

Tween Tweens::By(void* ctx, int channel, TweenGetter get, TweenSetter set, Vec4 by, float duration) {
    uint32_t s = NewProperty(Kind::By, ctx, channel, get, set, duration);
    At(s).end = by;
    return HandleOf(s);
}

Tween Tweens::Float(float* value, float to, float duration) {
    return To(value, 0, &tweenprops::GetFloat, &tweenprops::SetFloat, {to, 0, 0, 0}, duration);
}

Tween Tweens::Virtual(float duration, Function<void(float)> onUpdate) {
    uint32_t s = NewSlot(Kind::Virtual);
    Data& d = At(s);
    d.duration = std::max(0.0f, duration);
    d.onUpdate = std::move(onUpdate);
    return HandleOf(s);
}

Tween Tweens::Sequence() {
    return HandleOf(NewSlot(Kind::Sequence));
}

Tween Tweens::Jump(void* ctx, int channel, TweenGetter get, TweenSetter set, Vec3 to, float power, int jumps,
                   float duration) {
    uint32_t s = NewProperty(Kind::Jump, ctx, channel, get, set, duration);
    Data& d = At(s);
    d.end = {to.x, to.y, to.z, 0};
    d.power = power;
    d.jumps = std::max(1, jumps);
    return HandleOf(s);
}

Tween Tweens::Shake(void* ctx, int channel, TweenGetter get, TweenSetter set, float duration, Vec3 strength,
                    int vibrato, float randomness, bool fadeOut) {
    uint32_t s = NewProperty(Kind::Shake, ctx, channel, get, set, duration);
    Data& d = At(s);
    d.strength = strength;
    d.vibrato = std::max(1, vibrato);
    d.randomness = randomness;
    d.fadeOut = fadeOut;
    d.ease = Ease::Linear;  // vibrato counts shakes per second: keep them evenly spaced
    return HandleOf(s);
}

int Tweens::KillById(TweenId id, bool complete) {
    if (id == kNoId) return 0;
    return ForTopLevel(
        [id](const Data& d) { return d.id == id; },
        complete ? +[](uint32_t s) { HandleOf(s).Kill(true); } : +[](uint32_t s) { KillSlot(s); });
}

int Tweens::KillByTarget(const void* target, bool complete) {
    if (!target) return 0;
    return ForTopLevel(
        [target](const Data& d) { return d.target == target; },
        complete ? +[](uint32_t s) { HandleOf(s).Kill(true); } : +[](uint32_t s) { KillSlot(s); });
}

int Tweens::PauseById(TweenId id) {
    if (id == kNoId) return 0;
    return ForTopLevel([id](const Data& d) { return d.id == id && d.playing; },
                       [](uint32_t s) { At(s).playing = false; });
}

int Tweens::PlayById(TweenId id) {
    if (id == kNoId) return 0;
    return ForTopLevel([id](const Data& d) { return d.id == id && !d.playing; },
                       [](uint32_t s) { At(s).playing = true; });
}

int Tweens::PauseByTarget(const void* target) {
    if (!target) return 0;
    return ForTopLevel([target](const Data& d) { return d.target == target && d.playing; },
                       [](uint32_t s) { At(s).playing = false; });
}

int Tweens::PlayByTarget(const void* target) {
    if (!target) return 0;
    return ForTopLevel([target](const Data& d) { return d.target == target && !d.playing; },
                       [](uint32_t s) { At(s).playing = true; });
}

void Tweens::KillAll() {
    Busy busy;
    for (uint32_t s = 0; s < E().count; ++s) KillSlot(s);
}

void Tweens::Step(float scaledDt, float unscaledDt) {
    Busy busy;
    Engine& e = E();
    const double scaled = std::max(0.0, static_cast<double>(scaledDt) * timeScale);
    const double unscaled = std::max(0.0, static_cast<double>(unscaledDt) * timeScale);
    // Tweens made by callbacks during this step land past `size` and start at the next one.
    const size_t size = e.active.size();
    for (size_t i = 0; i < size; ++i) {
        uint32_t s = e.active[i];
        Data& d = At(s);
        if (!d.alive || d.parent != kNone || !d.playing || d.complete) continue;
        Goto(s, d.elapsed + (d.unscaled ? unscaled : scaled));
    }
}

void Tweens::Prefetch() {
    const Engine& e = E();
    auto lines = [](const Data& d) {
        // A step reads the hot state, the setter and the values: the slot's first 160 bytes.
        const char* at = reinterpret_cast<const char*>(&d);
        PrefetchLine(at);
        PrefetchLine(at + 64);
        PrefetchLine(at + 128);
        PrefetchLine(at + 159);
    };
    for (uint32_t s : e.active) lines(At(s));
    // Then what each needs next: a sequence's timeline and steps, a tween's target.
    for (uint32_t s : e.active) {
        const Data& d = At(s);
        if (d.kind == Kind::Sequence) {
            for (const Item& it : d.items)
                if (it.slot < e.count) lines(At(it.slot));
        } else if (d.ctx) {
            PrefetchLine(d.ctx);
        }
    }
    // Then the targets of the steps just asked for, and a nested sequence's steps: most of a
    // run's tweens play inside sequences, and their setters would otherwise wait for each target.
    for (uint32_t s : e.active) {
        const Data& d = At(s);
        if (d.kind != Kind::Sequence) continue;
        for (const Item& it : d.items) {
            if (it.slot >= e.count) continue;
            const Data& step = At(it.slot);
            if (step.kind == Kind::Sequence) {
                for (const Item& inner : step.items)
                    if (inner.slot < e.count) lines(At(inner.slot));
            } else if (step.ctx) {
                PrefetchLine(step.ctx);
            }
        }
    }
}

int Tweens::ActiveCount() {
    return E().alive;
}
int Tweens::Capacity() {
    return static_cast<int>(E().count);
}

}  // namespace engine
