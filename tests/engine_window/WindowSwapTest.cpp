// A real X11 window on a private Xvfb: a frame that redrew part of the window shows only that
// part, at the right place, and leaves the rest of what the window showed.
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/Renderer.h"
// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using engine::Window;

namespace {

constexpr int kW = 240, kH = 400;  // above the window's least size

class WindowSwapTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (access("/usr/bin/Xvfb", X_OK) != 0) return;
        int fds[2];
        if (pipe(fds) != 0) return;
        sServer = fork();
        if (sServer == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24",
                  "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The server writes its display number once it accepts connections.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&p, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return;
        setenv("DISPLAY", (":" + number).c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        sOpen = Window::Open(kW, kH, false, "swap test");
    }
    static void TearDownTestSuite() {
        if (sOpen) Window::Close();
        if (sServer > 0) {
            kill(sServer, SIGTERM);
            waitpid(sServer, nullptr, 0);
        }
    }
    void SetUp() override {
        if (!sOpen) GTEST_SKIP() << "no Xvfb or no GL window on it";
    }

    static void Fill(float r, float g, float b) {
        glDisable(GL_SCISSOR_TEST);
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
    }
    // What the X server shows of the window at (x, y), top-left origin, as 0xRRGGBB.
    static unsigned long Shown(int x, int y) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        SDL_GetWindowWMInfo(SDL_GL_GetCurrentWindow(), &info);
        Display* d = info.info.x11.display;
        XSync(d, False);
        XImage* img = XGetImage(d, info.info.x11.window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!img) return ~0ul;
        const unsigned long px = XGetPixel(img, 0, 0) & 0xffffff;
        XDestroyImage(img);
        return px;
    }

    static inline pid_t sServer = -1;
    static inline bool sOpen = false;
};

TEST_F(WindowSwapTest, APartialSwapShowsOnlyItsAreaMeasuredFromTheBottomLeft) {
    ASSERT_TRUE(Window::SwapsAreas()) << "software GL on X11 offers GLX_MESA_copy_sub_buffer";
    ASSERT_EQ(Window::Height(), kH);
    Fill(1, 0, 0);
    Window::Swap();
    EXPECT_EQ(Shown(5, 5), 0xff0000ul);
    EXPECT_EQ(Shown(kW - 5, kH - 5), 0xff0000ul);

    Fill(0, 1, 0);  // the whole back buffer changes, but only this area is shown
    const int x = 20, y = 30, w = 40, h = 50;
    Window::SwapArea(x, y, w, h);
    const int top = kH - y - h;  // the same area with a top-left origin
    EXPECT_EQ(Shown(x, top), 0x00ff00ul);
    EXPECT_EQ(Shown(x + w - 1, top + h - 1), 0x00ff00ul);
    EXPECT_EQ(Shown(x - 1, top), 0xff0000ul);
    EXPECT_EQ(Shown(x + w, top + h - 1), 0xff0000ul);
    EXPECT_EQ(Shown(x, top - 1), 0xff0000ul);
    EXPECT_EQ(Shown(x, top + h), 0xff0000ul);
    EXPECT_EQ(Shown(kW - 5, 5), 0xff0000ul);

    Window::SwapArea(0, 0, 0, 0);  // nothing to name: the whole frame
    EXPECT_EQ(Shown(kW - 5, 5), 0x00ff00ul);
}

}  // namespace
