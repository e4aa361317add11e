// The remembered window placement against the displays there are now.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Renderer.h"

using engine::Window;

// The first display covers x 0 to 1919 and the second x 1920 to 3199 and is 56 pixels shorter, so
// a case can depend on which display a window falls on. The pulled-in case ends at 3200 - 540 =
// 2660. The shrunk case scales by 1080 / 1920 = 0.5625, and 1080 * 0.5625 = 607.5 is cut to 607.
TEST(WindowPlacement, StoredPlacementIsKeptClampedOrResetToTheDisplays) {
    const std::vector<Window::Display> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    struct Case {
        const char* name;
        Window::Placement wanted;
        std::vector<Window::Display> displays;
        Window::Placement expected;
        bool logged;
    };
    const Case cases[] = {
        {"fits on the first display",
         {100, 50, 540, 960, true, false},
         two,
         {100, 50, 540, 960, true, false},
         false},
        {"on the second display",
         {2000, 10, 540, 960, true, true},
         two,
         {2000, 10, 540, 960, true, true},
         false},
        {"hanging off the right edge is pulled in",
         {2900, 0, 540, 960, true, false},
         two,
         {2660, 0, 540, 960, true, false},
         false},
        {"second display unplugged: centred on the first",
         {2000, 10, 540, 960, true, false},
         {two[0]},
         {2000, 10, 540, 960, false, false},
         true},
        {"taller than the display: shrunk, still portrait",
         {0, 0, 1080, 1920, true, false},
         two,
         {0, 0, 607, 1080, true, false},
         true},
        {"a hand-edited size: back to the default",
         {0, 0, -5, 99999, true, false},
         two,
         {0, 0, 540, 960, false, false},
         true},
        {"no display known: as stored",
         {-7000, 0, 540, 960, true, false},
         {},
         {-7000, 0, 540, 960, true, false},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string fixed;
        const Window::Placement p = Window::Clamp(c.wanted, c.displays, fixed);
        EXPECT_EQ(p.width, c.expected.width);
        EXPECT_EQ(p.height, c.expected.height);
        EXPECT_EQ(p.hasPosition, c.expected.hasPosition);
        // Without a position x and y carry no meaning, so the numbers in the expected rows of the
        // two reset cases are not compared.
        if (p.hasPosition) {
            EXPECT_EQ(p.x, c.expected.x);
            EXPECT_EQ(p.y, c.expected.y);
        }
        // Compared with what was asked for: clamping must pass the fullscreen choice through
        // untouched, even when size or position is reset.
        EXPECT_EQ(p.fullscreen, c.wanted.fullscreen);
        // The message is filled when a size or position had to be given up, while merely pulling a
        // window in leaves it empty.
        EXPECT_EQ(!fixed.empty(), c.logged) << fixed;
    }
}
