#include "gameplay/BeatLock.h"

#include <algorithm>
#include <cmath>

#include "engine/Tween.h"

float BeatLock::Land(double contact, bool music, double songStart, float beatTime) {
    if (!beat.valid || beat.music != music) {
        beat.valid = true;
        beat.music = music;
        beat.anchor = contact;
    }
    if (music) beat.anchor = songStart;
    // From the contact to the next point of the grid, so a landing seen late is not carried on.
    const float hop = HopDuration(contact, beat.anchor, beatTime);
    beat.lastLanding = contact;
    beat.lastDuration = hop;
    return hop;
}

void BeatLock::BeginArc(float length, float y0, float apex, float speed, float beatTime, double contact,
                        bool music) {
    arc = Arc{};
    arc.active = true;
    arc.music = music;
    arc.length = length;
    arc.y0 = y0;
    arc.apex = apex;
    arc.speed = speed;
    arc.beatTime = beatTime;
    arc.target = contact + length;
}

BeatLock::Step BeatLock::Advance(double dt, double now, bool music) {
    Step out;
    double step = dt;
    if (music && arc.music) {
        // Where the arc would come down at the nominal rate; a jump of the song (a pause's fade,
        // a seek) moves the target to the nearest beat instead of rushing the ball.
        const double predicted = now + (arc.length - arc.phase - dt);
        const double beatTime = arc.beatTime;
        if (std::fabs(predicted - arc.target) > 0.4 * beatTime)
            arc.target = beat.anchor + std::round((predicted - beat.anchor) / beatTime) * beatTime;
        const double late = predicted - arc.target;
        step = dt + std::clamp(late, -static_cast<double>(kLock) * dt, static_cast<double>(kLock) * dt);
    }
    arc.phase += step;
    out.rate = step / dt;
    if (arc.phase >= arc.length - 1e-4) {
        arc.active = false;
        arc.ended = true;
        arc.end = now - (arc.phase - arc.length);
        if (music != arc.music) arc.ended = false;  // the clock changed under the arc
        out.ended = true;
        out.height = arc.y0;
        return out;
    }
    const double u = arc.phase / arc.length;
    const float rise = engine::Evaluate(engine::Ease::OutQuad, static_cast<float>(1 - std::fabs(1 - 2 * u)));
    out.height = arc.y0 + (arc.apex - arc.y0) * rise;
    return out;
}

double BeatLock::ContactTime(double now, bool music, float drop) const {
    if (!arc.ended || arc.music != music) return now;
    const double contact = arc.end + DropTime(drop);
    // Long after the arc (the game was paused as the ball came down): the contact is now.
    if (now - contact > kNoticeLimit) return now;
    return std::min(now, contact);
}

float BeatLock::HopDuration(double now, double anchor, float beatTime) {
    if (!(beatTime > 0)) return 0.5f;
    const double beats = (now - anchor) / beatTime;
    double error = (beats - std::round(beats)) * beatTime;  // + : late, - : early
    error = std::clamp(error, -0.25 * beatTime, 0.25 * beatTime);
    return static_cast<float>(beatTime - error);
}

double BeatLock::DropTime(float height) {
    if (!(height > 0)) return 0;
    // height = v t + g t^2 / 2 with v = 15 down and g = 19.6.
    const double v = -kFallSpeed, g = -kGravity;
    return (-v + std::sqrt(v * v + 2 * g * height)) / g;
}

double BeatLock::SnapToBeat(double position, double start, double beatTime) {
    if (!(beatTime > 0)) return position;
    const double k = std::max(0.0, std::round((position - start) / beatTime));
    return start + k * beatTime;
}
