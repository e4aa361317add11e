// A real X11 window on a private Xvfb: a frame that redrew part of the window shows only that
// part, at the right place, and leaves the rest of what the window showed; a game controller
// plugged in while the window is open is found, and its buttons arrive with the next poll; a key
// arrives with the next poll however long the window was quiet before it.
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/Input.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

using engine::Input;
using engine::Key;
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

class WindowPadTest : public WindowSwapTest {};

TEST_F(WindowPadTest, APluggedPadIsFoundItsButtonsArriveWithTheNextPollAndItsRemovalIsHeard) {
    Input::Reset();
    engine::Scene scene;
    const int index =
        SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* stick = SDL_JoystickOpen(index);  // the test's own handle, to press its buttons
    ASSERT_NE(stick, nullptr) << SDL_GetError();
    const SDL_JoystickID id = SDL_JoystickInstanceID(stick);

    // Found by a later poll, as a player's frames would poll.
    bool found = false;
    for (int i = 0; i < 200 && !found; ++i) {
        ASSERT_TRUE(Window::PollEvents());
        found = SDL_GameControllerFromInstanceID(id) != nullptr;
        if (!found) SDL_Delay(5);
    }
    ASSERT_TRUE(found) << "the window never opened the plugged pad";

    // An open pad is read on every poll: the press shows on the frame after it, not at a later scan.
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
    ASSERT_TRUE(Window::PollEvents());
    Input::BeginFrame(scene);
    EXPECT_TRUE(Input::GetKeyDown(Key::CONFIRM));
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 0);
    ASSERT_TRUE(Window::PollEvents());
    Input::BeginFrame(scene);
    EXPECT_TRUE(Input::GetKeyUp(Key::CONFIRM));

    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(index);
    ASSERT_TRUE(Window::PollEvents());
    Input::BeginFrame(scene);
    EXPECT_TRUE(Input::PadLostThisFrame());
    Input::Reset();
}

class WindowKeyTest : public WindowSwapTest {
protected:
    // A key press sent to the game's window from another client, as the X server delivers a key.
    static void SendKey(KeySym sym, bool down) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(SDL_GL_GetCurrentWindow(), &info));
        Display* other = XOpenDisplay(nullptr);
        ASSERT_NE(other, nullptr);
        XKeyEvent k{};
        k.type = down ? KeyPress : KeyRelease;
        k.display = other;
        k.window = info.info.x11.window;
        k.root = DefaultRootWindow(other);
        k.keycode = XKeysymToKeycode(other, sym);
        k.same_screen = True;
        XSendEvent(other, k.window, True, down ? KeyPressMask : KeyReleaseMask,
                   reinterpret_cast<XEvent*>(&k));
        XSync(other, False);
        XCloseDisplay(other);
    }
    // What a swap does to the game's connection: a round trip, which reads whatever came before it.
    static void RoundTrip() {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        SDL_GetWindowWMInfo(SDL_GL_GetCurrentWindow(), &info);
        XSync(info.info.x11.display, False);
    }
    // Polls as frames would for `ms`, so the window has been quiet that long.
    static void PollFor(int ms) {
        for (int t = 0; t < ms; t += 10) {
            Window::PollEvents();
            SDL_Delay(10);
        }
    }
};

TEST_F(WindowKeyTest, AKeyArrivesWithTheNextPollAfterAQuietSpellWhetherOrNotTheSwapReadItAlready) {
    Input::Reset();
    engine::Scene scene;
    struct Case {
        const char* name;
        bool roundTrip;  // a swap's round trip between the key and the poll
    };
    for (const Case c : {Case{"read by the poll", false}, Case{"already read by a swap", true}}) {
        SCOPED_TRACE(c.name);
        for (const int quietMs : {0, 500}) {
            SCOPED_TRACE(quietMs);
            PollFor(quietMs);
            Input::BeginFrame(scene);
            SendKey(XK_space, true);
            if (c.roundTrip) RoundTrip();
            ASSERT_TRUE(Window::PollEvents());
            Input::BeginFrame(scene);
            EXPECT_TRUE(Input::GetKeyDown(Key::CONFIRM));
            SendKey(XK_space, false);
            if (c.roundTrip) RoundTrip();
            ASSERT_TRUE(Window::PollEvents());
            Input::BeginFrame(scene);
            EXPECT_TRUE(Input::GetKeyUp(Key::CONFIRM));
        }
    }
    Input::Reset();
}

}  // namespace
