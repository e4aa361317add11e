// The SDL window with its GL 3.3 core context. Offscreen mode renders through EGL with no display
// server. Mouse and touch become the one pointer of Input; Escape and the Android back key are
// the back key; the other keys and any SDL game controller (opened as it is plugged in) become
// Input's named keys and steering axis.
#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Keyboard.h"
#include "engine/Log.h"
#include "engine/Renderer.h"

namespace engine {
namespace {

SDL_Window* gWindow = nullptr;
SDL_GLContext gContext = nullptr;
bool gOffscreen = false;
bool gMinimized = false;
bool gRedrawWanted = true;  // the window lost or never had what it shows
uint64_t gEvents = 0;       // every event polled so far (the loop's rest rate watches it)
bool gVSync = false;
bool gFullscreen = false;
Window::Placement gWindowed;  // the windowed placement, kept while fullscreen
void (*gOnPause)(bool) = nullptr;
void (*gOnFocus)(bool) = nullptr;
std::vector<SDL_GameController*> gPads;
// GLX_MESA_copy_sub_buffer, looked up once the context exists (X11 only; null elsewhere).
using CopySubBuffer = void (*)(Display*, ::Window, int, int, int, int);
CopySubBuffer gCopySubBuffer = nullptr;
Display* gXDisplay = nullptr;
::Window gXWindow = 0;
// XEventsQueued from the Xlib SDL loaded, so the game does not link X11 itself.
using EventsQueued = int (*)(Display*, int);
EventsQueued gEventsQueued = nullptr;
void* gXlib = nullptr;
// SDL's X11 pump reads the X connection several times even when nothing came. PollEvents skips
// it while the connection is quiet, but runs it at least once a second (SDL keeps the screen
// saver off from it) and on every frame for a while after anything came (SDL hands a lost focus
// on 200 ms after its X event).
constexpr Uint64 kPumpAtLeastMs = 1000, kPumpAfterTrafficMs = 300;
Uint64 gNextPump = 0, gPumpUntil = 0;
constexpr int kStickDeadZone = 8000;  // of 32767: a resting stick is not a steer

void Fail(const std::string& what) {
    Log::Error("WINDOW: " + what + " (" + SDL_GetError() + ")");
}

Key KeyOf(const SDL_Keysym& k) {
    switch (k.sym) {
        case SDLK_LEFT:
        case SDLK_a:
            return Key::LEFT;
        case SDLK_RIGHT:
        case SDLK_d:
            return Key::RIGHT;
        case SDLK_UP:
            return Key::UP;
        case SDLK_DOWN:
            return Key::DOWN;
        case SDLK_SPACE:
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::CONFIRM;
        case SDLK_p:
            return Key::PAUSE;
        case SDLK_ESCAPE:
            return Key::BACK;
        case SDLK_F11:
            return Key::FULLSCREEN;
        default:
            return k.scancode == SDL_SCANCODE_AC_BACK ? Key::BACK : Key::NONE;
    }
}

Key PadKeyOf(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return Key::LEFT;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return Key::RIGHT;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return Key::UP;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return Key::DOWN;
        case SDL_CONTROLLER_BUTTON_A:
            return Key::CONFIRM;
        case SDL_CONTROLLER_BUTTON_START:
            return Key::PAUSE;
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_BACK:
            return Key::BACK;
        default:
            return Key::NONE;
    }
}

// SDL looks for newly plugged controllers on every event pump (its udev sockets and the HID
// devices), which costs about as much as taking the window's events. With no pad open only a
// plug-in can change, so the game looks a few times a second; once a pad is open SDL reads the
// pads on every pump, and while the game waits for an event, as before.
constexpr Uint64 kPadScanMs = 250;
Uint64 gNextPadScan = 0;

void PadsChanged() {
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, gPads.empty() ? "0" : "1");
}

void ScanForPads() {
    if (!gPads.empty() || !SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    const Uint64 now = SDL_GetTicks64();
    if (now < gNextPadScan) return;
    gNextPadScan = now + kPadScanMs;
    SDL_GameControllerUpdate();
}

void OpenPad(int index) {
    if (!SDL_IsGameController(index)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(index);
    if (!pad) return;
    if (std::find(gPads.begin(), gPads.end(), pad) != gPads.end()) return;  // already open
    gPads.push_back(pad);
    PadsChanged();
    const char* name = SDL_GameControllerName(pad);
    Log::Info(std::string("WINDOW: [") + (name ? name : "game controller") + "] connected");
}

void ClosePad(SDL_JoystickID id) {
    for (auto it = gPads.begin(); it != gPads.end(); ++it) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) != id) continue;
        const char* name = SDL_GameControllerName(*it);
        Log::Info(std::string("WINDOW: [") + (name ? name : "game controller") + "] disconnected");
        SDL_GameControllerClose(*it);
        gPads.erase(it);
        PadsChanged();
        Input::InjectPadLost();
        return;
    }
}

float StickValue(Sint16 raw) {
    const int v = raw;
    if (std::abs(v) < kStickDeadZone) return 0;
    // Rescaled past the dead zone, so the ramp starts at zero rather than jumping.
    const float t = float(std::abs(v) - kStickDeadZone) / float(32767 - kStickDeadZone);
    return std::clamp(v < 0 ? -t : t, -1.0f, 1.0f);
}

void RememberWindowed() {
    if (!gWindow || gFullscreen) return;
    Window::Placement p;
    SDL_GetWindowPosition(gWindow, &p.x, &p.y);
    SDL_GetWindowSize(gWindow, &p.width, &p.height);
    p.hasPosition = true;
    gWindowed = p;
}

// Mouse positions come in window units; the game works in drawable pixels.
Vec2 ToDrawable(int x, int y) {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(gWindow, &ww, &wh);
    SDL_GL_GetDrawableSize(gWindow, &dw, &dh);
    const float sx = ww > 0 ? float(dw) / float(ww) : 1, sy = wh > 0 ? float(dh) / float(wh) : 1;
    return {float(x) * sx, float(y) * sy};
}

std::vector<Window::Display> Displays() {
    std::vector<Window::Display> out;
    const int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 || SDL_GetDisplayBounds(i, &r) == 0)
            out.push_back({r.x, r.y, r.w, r.h});
    }
    return out;
}

void ForwardEditKey(const SDL_Keysym& k) {
    using EditKey = Keyboard::Key;
    switch (k.sym) {
        case SDLK_BACKSPACE:
            Keyboard::InjectKey(EditKey::BACKSPACE);
            break;
        case SDLK_DELETE:
            Keyboard::InjectKey(EditKey::DELETE);
            break;
        case SDLK_LEFT:
            Keyboard::InjectKey(EditKey::LEFT);
            break;
        case SDLK_RIGHT:
            Keyboard::InjectKey(EditKey::RIGHT);
            break;
        case SDLK_HOME:
            Keyboard::InjectKey(EditKey::HOME);
            break;
        case SDLK_END:
            Keyboard::InjectKey(EditKey::END);
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            Keyboard::InjectKey(EditKey::ENTER);
            break;
        case SDLK_v:
            if (k.mod & KMOD_CTRL) Keyboard::InjectKey(EditKey::PASTE);
            break;
        case SDLK_INSERT:
            if (k.mod & KMOD_SHIFT) Keyboard::InjectKey(EditKey::PASTE);
            break;
        default:
            break;
    }
}
// llvmpipe starts a rasteriser thread per core; at our frame sizes most of them only wake and
// wait, which costs cores on an idle screen. One thread per quarter megapixel, two to four,
// never more than the cores this process may run on (taskset, a container's CPU set: SDL counts
// the machine's). A user's own LP_NUM_THREADS wins.
int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    return SDL_GetCPUCount();
}

void ChooseRasterThreads(int width, int height) {
    if (std::getenv("LP_NUM_THREADS")) return;
    const long pixels = long(width) * long(height);
    int threads = std::clamp(int((pixels + 262143) / 262144), 2, 4);
    threads = std::max(1, std::min(threads, UsableCores()));
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 0);
}
}  // namespace

namespace {
// Software GL keeps the back buffer between swaps, so a frame that redrew a small part of it can
// show just that part: on X11 the full swap copies the whole window to the server every frame.
void FindCopySubBuffer() {
    gCopySubBuffer = nullptr;
    gXDisplay = nullptr;
    gEventsQueued = nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (gOffscreen || !SDL_GetWindowWMInfo(gWindow, &info) || info.subsystem != SDL_SYSWM_X11) return;
    gXDisplay = info.info.x11.display;
    gXWindow = info.info.x11.window;
    if (!gXlib) gXlib = SDL_LoadObject("libX11.so.6");
    if (gXlib) gEventsQueued = reinterpret_cast<EventsQueued>(SDL_LoadFunction(gXlib, "XEventsQueued"));
    // glXGetProcAddress answers any name, so the extension is checked by its name first.
    using QueryExtensions = const char* (*)(Display*, int);
    auto query = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
    const char* names = query ? query(info.info.x11.display, DefaultScreen(info.info.x11.display)) : nullptr;
    if (!names || !std::strstr(names, "GLX_MESA_copy_sub_buffer")) return;
    gCopySubBuffer = reinterpret_cast<CopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
}
}  // namespace

bool Window::Open(int width, int height, bool offscreen, const std::string& title) {
    if (gWindow) return true;
    if (width <= 0) width = 540;
    if (height <= 0) height = 960;
    gOffscreen = offscreen;
    gMinimized = false;
    gRedrawWanted = true;
    // The hint must be in place before the video subsystem starts.
    if (offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    ChooseRasterThreads(width, height);  // read when the GL driver starts
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Fail("video could not start");
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (offscreen) flags |= SDL_WINDOW_HIDDEN;
    gWindow =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!gWindow) {
        Fail("window could not be made");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    gContext = SDL_GL_CreateContext(gWindow);
    if (!gContext) {
        Fail("no OpenGL 3.3 core context");
        SDL_DestroyWindow(gWindow);
        gWindow = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_GL_MakeCurrent(gWindow, gContext);
    // The display's refresh paces the frames where it can; elsewhere the app loop caps them.
    gVSync = !offscreen && SDL_GL_SetSwapInterval(1) == 0;
    if (!gVSync) SDL_GL_SetSwapInterval(0);
    FindCopySubBuffer();
    SDL_SetWindowMinimumSize(gWindow, 180, 320);
    gFullscreen = false;
    RememberWindowed();
    if (!offscreen && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenPad(i);
        PadsChanged();
        gNextPadScan = SDL_GetTicks64() + kPadScanMs;
    }
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(gWindow, &w, &h);
    Input::SetScreenSize(w, h);
    Log::Info("WINDOW: [" + title + "] " + std::to_string(w) + "x" + std::to_string(h) +
              (offscreen ? " offscreen" : "") + ", " + SDL_GetCurrentVideoDriver());
    return true;
}

void Window::Close() {
    for (SDL_GameController* pad : gPads) SDL_GameControllerClose(pad);
    if (!gPads.empty() || SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    gPads.clear();
    SDL_ResetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS);
    gCopySubBuffer = nullptr;
    gXDisplay = nullptr;
    gEventsQueued = nullptr;
    gNextPump = gPumpUntil = 0;
    if (gContext) SDL_GL_DeleteContext(gContext);
    if (gWindow) SDL_DestroyWindow(gWindow);
    if (gWindow || gContext) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    gContext = nullptr;
    gWindow = nullptr;
}

bool Window::IsOpen() {
    return gWindow != nullptr;
}

void Window::Swap() {
    if (gWindow) SDL_GL_SwapWindow(gWindow);
}

void Window::SwapArea(int x, int y, int width, int height) {
    if (!gWindow) return;
    // With vsync the swap's wait is what paces the loop, so it stays a swap.
    if (!gCopySubBuffer || gVSync || width <= 0 || height <= 0) {
        SDL_GL_SwapWindow(gWindow);
        return;
    }
    gCopySubBuffer(gXDisplay, gXWindow, x, y, width, height);
}

bool Window::SwapsAreas() {
    return gCopySubBuffer && !gVSync;
}

bool Window::TakeRedrawRequest() {
    const bool wanted = gRedrawWanted;
    gRedrawWanted = false;
    return wanted;
}

uint64_t Window::EventCount() {
    return gEvents;
}

void Window::WaitForEvents(double seconds) {
    if (seconds <= 0) return;
    // Wakes as soon as an event arrives (the event stays queued for PollEvents).
    SDL_WaitEventTimeout(nullptr, std::max(1, int(seconds * 1000.0)));
}

int Window::Width() {
    int w = 0, h = 0;
    if (gWindow) SDL_GL_GetDrawableSize(gWindow, &w, &h);
    return w;
}

int Window::Height() {
    int w = 0, h = 0;
    if (gWindow) SDL_GL_GetDrawableSize(gWindow, &w, &h);
    return h;
}

namespace {
std::vector<std::string> gDropped;
}  // namespace

std::vector<std::string> Window::TakeDroppedFiles() {
    std::vector<std::string> out;
    out.swap(gDropped);
    return out;
}

void Window::SetBackground(bool background) {
    if (background == gMinimized) return;
    gMinimized = background;
    if (gOnPause) gOnPause(background);
}

bool Window::InBackground() {
    return gMinimized;
}

void Window::SetEventHooks(void (*onPause)(bool), void (*onFocus)(bool)) {
    gMinimized = false;
    gOnPause = onPause;
    gOnFocus = onFocus;
}

namespace {
// Nothing from the X server waits: none in Xlib's queue (where reads made by the swap's round trip
// leave them) and nothing to read on the connection.
bool XQuiet() {
    if (!gXDisplay || !gEventsQueued) return false;
    if (gEventsQueued(gXDisplay, QueuedAlready) > 0) return false;
    pollfd p{ConnectionNumber(gXDisplay), POLLIN, 0};
    return poll(&p, 1, 0) == 0;
}

// Whether this frame runs SDL's pump, which takes the window system's events into SDL's queue.
bool PumpNow() {
    const Uint64 now = SDL_GetTicks64();
    // Open pads and an input method (typing in a text field) deliver through the pump, not X.
    const bool quiet = gPads.empty() && !Keyboard::Active() && XQuiet();
    if (!quiet) gPumpUntil = now + kPumpAfterTrafficMs;
    if (quiet && now < gNextPump && now >= gPumpUntil) return false;
    gNextPump = now + kPumpAtLeastMs;
    return true;
}
}  // namespace

bool Window::PollEvents() {
    if (!gWindow) return false;
    bool open = true;
    ScanForPads();  // before the pump, so a pad found now is opened with this frame's events
    if (PumpNow()) SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        if (e.type == SDL_POLLSENTINEL) continue;  // left by SDL's own wait; not an event
        ++gEvents;
        switch (e.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_DROPFILE:
                if (e.drop.file) {
                    // A path is at most PATH_MAX; anything longer cannot name a file.
                    if (gDropped.size() < kMaxDropped && std::strlen(e.drop.file) < 4096)
                        gDropped.emplace_back(e.drop.file);
                    SDL_free(e.drop.file);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Touches also arrive as synthetic mouse events; the finger events handle them.
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    Input::InjectPointerDown(ToDrawable(e.button.x, e.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    Input::InjectPointerUp(ToDrawable(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID)
                    Input::InjectPointerMove(ToDrawable(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEWHEEL:
                if (e.wheel.which != SDL_TOUCH_MOUSEID)
                    Input::InjectScroll(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY
                                                                                    : e.wheel.preciseY);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                int w = 0, h = 0;
                SDL_GL_GetDrawableSize(gWindow, &w, &h);
                Vec2 p{e.tfinger.x * float(w), e.tfinger.y * float(h)};
                if (e.type == SDL_FINGERDOWN)
                    Input::InjectPointerDown(p);
                else if (e.type == SDL_FINGERUP)
                    Input::InjectPointerUp(p);
                else
                    Input::InjectPointerMove(p);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // While a text field has the keyboard, typing goes there and steers nothing.
                if (Keyboard::Active() && e.key.keysym.sym != SDLK_ESCAPE) {
                    if (e.type == SDL_KEYDOWN) ForwardEditKey(e.key.keysym);
                    break;
                }
                if (e.key.repeat) break;
                const Key key = KeyOf(e.key.keysym);
                if (key == Key::FULLSCREEN) {
                    if (e.type == SDL_KEYDOWN) ToggleFullscreen();
                } else if (key != Key::NONE) {
                    Input::InjectKey(key, e.type == SDL_KEYDOWN);
                }
                break;
            }
            case SDL_TEXTINPUT:
                Keyboard::InjectText(e.text.text);
                break;
            case SDL_CONTROLLERDEVICEADDED:
                OpenPad(e.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                ClosePad(e.cdevice.which);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                const Key key = PadKeyOf(e.cbutton.button);
                if (key != Key::NONE) Input::InjectKey(key, e.type == SDL_CONTROLLERBUTTONDOWN);
                break;
            }
            case SDL_CONTROLLERAXISMOTION:
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) Input::InjectAxis(StickValue(e.caxis.value));
                break;
            case SDL_WINDOWEVENT:
                // Exposed, resized, restored, shown: whatever the window event, draw afresh.
                gRedrawWanted = true;
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED: {
                        // Drawable pixels: on a HiDPI screen they outnumber window units.
                        int w = 0, h = 0;
                        SDL_GL_GetDrawableSize(gWindow, &w, &h);
                        Input::SetScreenSize(w, h);
                        RememberWindowed();
                        break;
                    }
                    case SDL_WINDOWEVENT_MOVED:
                        RememberWindowed();
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        SetBackground(true);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                        // Also sent after un-maximising: only a restore from minimised resumes.
                        SetBackground(false);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        if (gOnFocus) gOnFocus(true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        // Through the input queue, so a replay loses the focus on the same frame.
                        Input::InjectFocusLost();
                        break;
                    default:
                        break;
                }
                break;
            default:
                break;
        }
    }
    return open;
}

Window::Placement Window::Clamp(const Placement& wanted, const std::vector<Display>& displays,
                                std::string& fixed) {
    Placement p = wanted;
    fixed.clear();
    auto note = [&fixed](const char* what) { fixed += fixed.empty() ? what : std::string(", ") + what; };
    constexpr int kMinWidth = 180, kMinHeight = 320;
    if (p.width < kMinWidth || p.height < kMinHeight || p.width > 16384 || p.height > 16384) {
        p.width = 540;
        p.height = 960;
        p.hasPosition = false;
        note("size out of range");
    }
    if (displays.empty()) return p;
    // The display the window's centre is on, if any is still there.
    const Display* on = nullptr;
    if (p.hasPosition) {
        const long cx = long(p.x) + p.width / 2, cy = long(p.y) + p.height / 2;
        for (const Display& d : displays)
            if (cx >= d.x && cx < long(d.x) + d.width && cy >= d.y && cy < long(d.y) + d.height) on = &d;
        if (!on) {
            p.hasPosition = false;
            note("position on no display");
        }
    }
    const Display& d = on ? *on : displays.front();
    if (p.width > d.width || p.height > d.height) {
        // Shrunk to fit, keeping the portrait shape.
        const float s = std::min(float(d.width) / float(p.width), float(d.height) / float(p.height));
        p.width = std::max(kMinWidth, int(float(p.width) * s));
        p.height = std::max(kMinHeight, int(float(p.height) * s));
        note("larger than the display");
    }
    if (p.hasPosition) {
        p.x = std::clamp(p.x, d.x, std::max(d.x, d.x + d.width - p.width));
        p.y = std::clamp(p.y, d.y, std::max(d.y, d.y + d.height - p.height));
    }
    return p;
}

void Window::Place(const Placement& wanted) {
    if (!gWindow || gOffscreen) return;
    std::string fixed;
    const Placement p = Clamp(wanted, Displays(), fixed);
    if (!fixed.empty()) Log::Info("WINDOW: stored placement reset (" + fixed + ")");
    SDL_SetWindowSize(gWindow, p.width, p.height);
    if (p.hasPosition)
        SDL_SetWindowPosition(gWindow, p.x, p.y);
    else
        SDL_SetWindowPosition(gWindow, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    RememberWindowed();
    if (p.fullscreen != gFullscreen) ToggleFullscreen();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(gWindow, &w, &h);
    Input::SetScreenSize(w, h);
}

Window::Placement Window::CurrentPlacement() {
    RememberWindowed();
    Placement p = gWindowed;
    p.fullscreen = gFullscreen;
    return p;
}

void Window::ToggleFullscreen() {
    if (!gWindow || gOffscreen) return;
    RememberWindowed();
    const bool want = !gFullscreen;
    if (SDL_SetWindowFullscreen(gWindow, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Fail("fullscreen could not be switched");
        return;
    }
    gFullscreen = want;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(gWindow, &w, &h);
    Input::SetScreenSize(w, h);
}

bool Window::IsFullscreen() {
    return gFullscreen;
}

bool Window::VSync() {
    return gVSync;
}

int Window::RefreshRate() {
    if (!gWindow) return 0;
    SDL_DisplayMode mode;
    const int index = SDL_GetWindowDisplayIndex(gWindow);
    if (index < 0 || SDL_GetCurrentDisplayMode(index, &mode) != 0) return 0;
    return mode.refresh_rate;
}

}  // namespace engine
