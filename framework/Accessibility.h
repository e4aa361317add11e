#pragma once
// The accessibility switches, stored with the other switches (1 on, absent or 0 off):
// - reduced flashing: no full-screen white-outs (they become short dark fades), confetti and
//   pickup bursts dimmed, nothing that flashes faster than three times a second;
// - reduced motion: no camera shake, no elastic or springy eases (plain eases instead), no
//   spinning decorations;
// - high contrast: a look for the track whose ball, plates, pickups and spikes stay apart in
//   lightness for every common colour-vision deficiency;
// - large text: the run's score and counters in larger type.
// A flag on the command line turns one on for the session without storing it.
#include <cstdint>
#include <string_view>

#include "engine/Types.h"

class Accessibility {
public:
    enum class Switch : int32_t { REDUCED_FLASHING, REDUCED_MOTION, HIGH_CONTRAST, LARGE_TEXT, COUNT };
    static constexpr std::string_view kKeys[] = {"states.flashing.reduced", "states.motion.reduced",
                                                 "states.contrast.high", "states.text.large"};

    static bool Get(Switch s);
    static void Set(Switch s, bool on);  // stores and saves; ends a session flag of the switch
    static void Force(Switch s);         // on for this session, not stored
    static void Reload();                // read the store again on next use (a new profile)
    static void Apply();                 // hands the engine its part (the calm eases)
    // Counts every change of a switch, so a look built from them can tell it is out of date.
    static uint32_t Generation();

    static bool ReducedFlashing() { return Get(Switch::REDUCED_FLASHING); }
    static bool ReducedMotion() { return Get(Switch::REDUCED_MOTION); }
    static bool HighContrast() { return Get(Switch::HIGH_CONTRAST); }
    static bool LargeText() { return Get(Switch::LARGE_TEXT); }

    // Bursts and confetti under reduced flashing keep this share of their brightness.
    static constexpr float kDim = 0.35f;
    // Large text is this much larger.
    static constexpr float kLargeText = 1.35f;

    // The high-contrast look: a near-black sky, dark slate plates, and light pickups of different
    // lightness and shape. Chosen with the colour-vision simulation in the tests.
    struct Palette {
        engine::Color skyTop, skyBottom, plate, ball, gem, point, changer, spike;
    };
    static const Palette& HighContrastPalette();
};
