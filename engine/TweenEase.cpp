// The easing curves of the tween engine (Penner's formulas).
#include <cmath>

#include "engine/Tween.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Four parabolas, each re-centred by the subtraction so that its lowest point lies mid-piece and
// its ends reach 1; the added constant is the height of that low point. At t = 0.5 the second
// piece applies: t becomes about -0.0455, giving 7.5625 * 0.00207 + 0.75 = 0.7656. InBounce and
// InOutBounce are built from this same curve by mirroring and halving.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Elastic curves: amplitude below 1 reads 1, period 0 reads 0.3; `s` shifts the phase so each
// curve starts at 0.
struct Elastic {
    float a, p, s;
    Elastic(float amplitude, float period) {
        p = period <= 0 ? 0.3f : period;
        if (amplitude < 1) {
            a = 1;
            s = p / 4;
        } else {
            a = amplitude;
            // asin needs an argument of at most 1, which holds because amplitude is at least 1
            // here. This phase makes Wave(0) equal -1, and that is what lets the elastic cases
            // meet their end values and join at the middle.
            s = p / (2 * kPi) * std::asin(1 / a);
        }
    }
    float Wave(float u) const { return a * std::sin((u - s) * (2 * kPi) / p); }
};

}  // namespace

namespace {
// Shared by all tweens and read on every Evaluate call, so a change also affects tweens already
// running, from their next evaluation.
bool gCalm = false;

// Only the back, elastic and bounce families are replaced; other curves pass through unchanged.
// The direction is kept, so an Out curve still starts fast and settles slowly.
Ease Calm(Ease e) {
    switch (e) {
        case Ease::InBack:
        case Ease::InElastic:
        case Ease::InBounce:
            return Ease::InCubic;
        case Ease::OutBack:
        case Ease::OutElastic:
        case Ease::OutBounce:
            return Ease::OutCubic;
        case Ease::InOutBack:
        case Ease::InOutElastic:
        case Ease::InOutBounce:
            return Ease::InOutCubic;
        default:
            return e;
    }
}
}  // namespace

void SetCalmEases(bool calm) {
    gCalm = calm;
}

bool CalmEases() {
    return gCalm;
}

// Progress is clamped before the curve is chosen, and the negated test also sends NaN to 0. The
// cases below can therefore assume t is strictly between 0 and 1. Results may still leave 0..1 for
// back and elastic curves, so callers must accept overshoot.
float Evaluate(Ease ease, float t, float amplitude, float period) {
    // Both ends are exact for every curve, so a finished tween lands precisely on its target.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    if (gCalm) ease = Calm(ease);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            // InOut curves of this family squeeze the In shape into the first half and its mirror
            // into the second. The factor is 2 to the power (degree - 1), so both halves give 0.5
            // at the middle: here 2 * 0.25, for the quint 16 * 0.03125.
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            float u = 1 - t;
            return 1 - u * u * u;
        }
        case Ease::InOutCubic: {
            float u = 1 - t;
            return t < 0.5f ? 4 * t * t * t : 1 - 4 * u * u * u;
        }
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart: {
            float u = 1 - t;
            return 1 - u * u * u * u;
        }
        case Ease::InOutQuart: {
            float u = 1 - t;
            return t < 0.5f ? 8 * t * t * t * t : 1 - 8 * u * u * u * u;
        }
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint: {
            float u = 1 - t;
            return 1 - u * u * u * u * u;
        }
        case Ease::InOutQuint: {
            float u = 1 - t;
            return t < 0.5f ? 16 * t * t * t * t * t : 1 - 16 * u * u * u * u * u;
        }
        case Ease::InExpo:
            // The formula alone would give about 0.001 at t = 0 rather than 0; the early returns
            // above supply the exact ends for the expo curves.
            return std::pow(2.0f, 10 * t - 10);
        case Ease::OutExpo:
            return 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
        case Ease::InCirc:
            // The root stays real because t is below 1 here.
            return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc:
            return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                            : (std::sqrt(1 - (2 * t - 2) * (2 * t - 2)) + 1) / 2;
        case Ease::InBack: {
            float s = amplitude == 0 ? 1.70158f : amplitude;
            // Dips below 0 before rising: with the default overshoot, t = 0.5 gives 0.25 *
            // (1.35079 - 1.70158), about -0.088.
            return t * t * ((s + 1) * t - s);
        }
        case Ease::OutBack: {
            float s = amplitude == 0 ? 1.70158f : amplitude;
            float u = t - 1;
            return 1 + u * u * ((s + 1) * u + s);
        }
        case Ease::InOutBack: {
            // The overshoot is enlarged because each half is drawn at half height, which would
            // otherwise shrink the visible swing.
            float s = (amplitude == 0 ? 1.70158f : amplitude) * 1.525f;
            if (t < 0.5f) {
                float u = 2 * t;
                return u * u * ((s + 1) * u - s) / 2;
            }
            float u = 2 * t - 2;
            return (u * u * ((s + 1) * u + s) + 2) / 2;
        }
        case Ease::InElastic: {
            Elastic el(amplitude, period);
            return -std::pow(2.0f, 10 * (t - 1)) * el.Wave(t - 1);
        }
        case Ease::OutElastic: {
            Elastic el(amplitude, period);
            return std::pow(2.0f, -10 * t) * el.Wave(t) + 1;
        }
        case Ease::InOutElastic: {
            Elastic el(amplitude, period);
            // Maps progress to -1..1 so the envelope peaks at the middle. Wave(0) is -1, so both
            // branches meet at 0.5.
            float u = 2 * t - 1;
            return u < 0 ? -0.5f * std::pow(2.0f, 10 * u) * el.Wave(u)
                         : 0.5f * std::pow(2.0f, -10 * u) * el.Wave(u) + 1;
        }
        case Ease::InBounce:
            return 1 - OutBounce(1 - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    // Reached only by a value outside the enum, which then plays as linear.
    return t;
}

}  // namespace engine
