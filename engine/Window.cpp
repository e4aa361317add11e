// The SDL window with its GL 3.3 core context. Offscreen mode renders through EGL with no display
// server. Mouse and touch become the one pointer of Input; Escape and the Android back key are
// the back key.
#include <SDL.h>

#include <string>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Renderer.h"

namespace engine {
namespace {

SDL_Window* gWindow = nullptr;
SDL_GLContext gContext = nullptr;
bool gOffscreen = false;
bool gMinimized = false;
void (*gOnPause)(bool) = nullptr;
void (*gOnFocus)(bool) = nullptr;

void Fail(const std::string& what) {
    Log::Error("WINDOW: " + what + " (" + SDL_GetError() + ")");
}

}  // namespace

bool Window::Open(int width, int height, bool offscreen, const std::string& title) {
    if (gWindow) return true;
    if (width <= 0) width = 540;
    if (height <= 0) height = 960;
    gOffscreen = offscreen;
    gMinimized = false;
    // The hint must be in place before the video subsystem starts.
    if (offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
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
    SDL_GL_SetSwapInterval(0);  // the app loop caps the frame rate itself
    SDL_SetWindowMinimumSize(gWindow, 180, 320);
    int w = 0, h = 0;
    SDL_GetWindowSize(gWindow, &w, &h);
    Input::SetScreenSize(w, h);
    Log::Info("WINDOW: [" + title + "] " + std::to_string(w) + "x" + std::to_string(h) +
              (offscreen ? " offscreen" : "") + ", " + SDL_GetCurrentVideoDriver());
    return true;
}

void Window::Close() {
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

void Window::SetEventHooks(void (*onPause)(bool), void (*onFocus)(bool)) {
    gOnPause = onPause;
    gOnFocus = onFocus;
}

bool Window::PollEvents() {
    if (!gWindow) return false;
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Touches also arrive as synthetic mouse events; the finger events handle them.
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    Input::InjectPointerDown({float(e.button.x), float(e.button.y)});
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    Input::InjectPointerUp({float(e.button.x), float(e.button.y)});
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID)
                    Input::InjectPointerMove({float(e.motion.x), float(e.motion.y)});
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                int w = 0, h = 0;
                SDL_GetWindowSize(gWindow, &w, &h);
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
                if (!e.key.repeat &&
                    (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK))
                    Input::InjectBackKey();
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        Input::SetScreenSize(e.window.data1, e.window.data2);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        if (!gMinimized && gOnPause) gOnPause(true);
                        gMinimized = true;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                        // Also sent after un-maximising: only a restore from minimised resumes.
                        if (gMinimized && gOnPause) gOnPause(false);
                        gMinimized = false;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        if (gOnFocus) gOnFocus(true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        if (gOnFocus) gOnFocus(false);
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

}  // namespace engine
