#pragma once
// Keeps the ball's landings on the song's beat. The grid is anchored at the song's first kick (or,
// without music, at the first landing); each hop is sized to come down on the next grid point,
// and the arc in flight runs each frame step stretched or shrunk a little (at most kLock of the
// step) so that it comes down when the beat clock reaches its target, whatever the frame times.
#include <cstdint>

class BeatLock {
public:
    static constexpr float kLock = 0.2f;
    static constexpr double kNoticeLimit = 0.1;  // a contact is noticed within a few physics steps
    static constexpr float kFallSpeed = -15.0f;  // vertical speed when an arc ends
    static constexpr float kGravity = -19.6f;

    // Beat grid of the run.
    struct Beat {
        bool valid = false;      // a grid is set (from the first landing of a hop chain)
        bool music = false;      // the grid is in song time (the music was playing)
        double anchor = 0;       // clock time of a grid point
        double lastLanding = 0;  // clock time of the last landing's contact
        float lastDuration = 0;  // the last hop's length, seconds
    };
    // The arc of the hop in flight.
    struct Arc {
        bool active = false;  // the ball is on the arc
        bool ended = false;   // the arc came down at `end`; the ball drops onto the plate
        bool music = false;   // target and end are song positions
        double phase = 0;     // hop time run so far, seconds
        float length = 0;     // the arc's length, seconds
        float y0 = 0;         // start and end height
        float apex = 0;
        float speed = 0;  // forward speed at the nominal rate
        float beatTime = 0;
        double target = 0;  // beat clock time at which the arc should come down
        double end = 0;     // beat clock time at which it did
    };
    // One frame step of the arc.
    struct Step {
        bool ended = false;  // the arc came down in this step
        float height = 0;    // the ball's height on the arc
        double rate = 1;     // the step's length against the frame's: the forward speed's factor
    };

    Beat beat;
    Arc arc;

    // A landing whose contact was at `contact` on the beat clock (`music`: song time; the grid
    // is then anchored at `songStart`). Returns the length of the hop that lands on the next grid
    // point, and records it.
    float Land(double contact, bool music, double songStart, float beatTime);
    // Puts the ball on a new arc of `length` seconds from height `y0` up to `apex`.
    void BeginArc(float length, float y0, float apex, float speed, float beatTime, double contact,
                  bool music);
    // Advances the arc by the frame time `dt`; `now` is the beat clock (`music`: song time).
    Step Advance(double dt, double now, bool music);
    // The beat clock time at which the ball touched the plate it is landing on: the end of the
    // last arc plus the short drop of `drop` units after it, not the later physics step that
    // reported it.
    double ContactTime(double now, bool music, float drop) const;
    // The ball leaves its arc (a reset, a fall, the level's end).
    void StopArc() { arc.active = false; }

    // Length of the hop that starts `now` so that it lands on the beat grid that passes through
    // `anchor` with period `beatTime`. The correction is limited to a quarter beat, so every hop
    // stays close to one beat.
    static float HopDuration(double now, double anchor, float beatTime);
    // Seconds a ball falling from an arc's end at `height` above its contact height takes to touch.
    static double DropTime(float height);
    // A song position moved to the nearest kick of a song whose first beat is at `start`.
    static double SnapToBeat(double position, double start, double beatTime);
};
