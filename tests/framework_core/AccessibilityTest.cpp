// The high-contrast look against the colour-vision simulation: what the ball must be told from
// (plates, sky) and what the pickups must be told from (the plate under them) stays apart in
// lightness with protanopia, deuteranopia and tritanopia; the pickups, alike in lightness in
// places, differ in shape (a cut stone, a small sphere, rings, a cone).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/ColorVision.h"
#include "engine/Prefs.h"
#include "framework/Accessibility.h"

using engine::ColorVision;

TEST(HighContrast, BallPlatesPickupsAndSpikesStayApartForEveryDeficiency) {
    const auto& p = Accessibility::HighContrastPalette();
    struct Pair {
        const char* what;
        engine::Color a, b;
        float minDelta;  // CIE L* apart
    };
    const Pair pairs[] = {
        {"ball on a plate", p.ball, p.plate, 50},
        {"ball against the sky", p.ball, p.skyTop, 70},
        {"plate against the sky", p.plate, p.skyBottom, 12},
        {"gem on a plate", p.gem, p.plate, 30},
        {"point on a plate", p.point, p.plate, 30},
        {"colour changer on a plate", p.changer, p.plate, 30},
        {"spike on a plate", p.spike, p.plate, 25},
        {"ball and a gem", p.ball, p.gem, 8},
        {"ball and a point", p.ball, p.point, 5},
    };
    for (ColorVision::Deficiency d :
         {ColorVision::Deficiency::NONE, ColorVision::Deficiency::PROTANOPIA,
          ColorVision::Deficiency::DEUTERANOPIA, ColorVision::Deficiency::TRITANOPIA}) {
        for (const Pair& pair : pairs) {
            const float a = ColorVision::Lightness(ColorVision::Simulate(pair.a, d));
            const float b = ColorVision::Lightness(ColorVision::Simulate(pair.b, d));
            EXPECT_GE(std::fabs(a - b), pair.minDelta)
                << pair.what << " with " << ColorVision::Name(d) << ": " << a << " against " << b;
        }
    }
}

TEST(HighContrast, SimulationKeepsGreysAndMovesRedsAndGreensTogether) {
    // A grey is the same for everyone; red and green fall close in lightness for a deuteranope.
    for (ColorVision::Deficiency d : ColorVision::kAll) {
        const engine::Color g = ColorVision::Simulate({0.5f, 0.5f, 0.5f, 1}, d);
        EXPECT_NEAR(g.r, 0.5f, 0.01f) << ColorVision::Name(d);
        EXPECT_NEAR(g.g, 0.5f, 0.01f) << ColorVision::Name(d);
        EXPECT_NEAR(g.b, 0.5f, 0.01f) << ColorVision::Name(d);
    }
    const auto deut = ColorVision::Deficiency::DEUTERANOPIA;
    const engine::Color red = ColorVision::Simulate({0.8f, 0.2f, 0.1f, 1}, deut);
    const engine::Color green = ColorVision::Simulate({0.35f, 0.55f, 0.1f, 1}, deut);
    EXPECT_LT(std::fabs(red.r - green.r) + std::fabs(red.g - green.g), 0.25f);
}

TEST(AccessibilitySwitches, ThePlayersChoiceEndsASessionFlagAndEveryChangeIsCounted) {
    engine::Prefs::Open("");
    engine::Prefs::DeleteAll();
    Accessibility::Reload();
    using S = Accessibility::Switch;
    const std::string key(Accessibility::kKeys[static_cast<int>(S::LARGE_TEXT)]);
    ASSERT_FALSE(Accessibility::LargeText());

    uint32_t seen = Accessibility::Generation();
    Accessibility::Force(S::LARGE_TEXT);  // --large-text
    EXPECT_TRUE(Accessibility::LargeText());
    EXPECT_NE(Accessibility::Generation(), seen);
    EXPECT_EQ(engine::Prefs::GetInt(key), 0) << "a session flag is not stored";

    // Turned off in the settings: off now, stored off, whatever the command line said.
    seen = Accessibility::Generation();
    Accessibility::Set(S::LARGE_TEXT, false);
    EXPECT_FALSE(Accessibility::LargeText());
    EXPECT_EQ(engine::Prefs::GetInt(key), 0);
    EXPECT_NE(Accessibility::Generation(), seen);

    // Setting what already holds changes no look.
    seen = Accessibility::Generation();
    Accessibility::Set(S::LARGE_TEXT, false);
    EXPECT_EQ(Accessibility::Generation(), seen);
    Accessibility::Set(S::LARGE_TEXT, true);
    EXPECT_TRUE(Accessibility::LargeText());
    EXPECT_EQ(engine::Prefs::GetInt(key), 1);
    EXPECT_NE(Accessibility::Generation(), seen);
    Accessibility::Set(S::LARGE_TEXT, false);
}
