#pragma once
// The OpenGL 3.3 renderer: the camera's gradient background, unlit textured and tinted meshes,
// sprites, trails and particles, 3D text, then the UI pass in design units with group alpha.
// Headless runs use no renderer unless a screenshot or an offscreen render is asked for.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Types.h"

namespace engine {
class Scene;
class Camera;

struct Texture {
    uint32_t id = 0;  // GL name, 0 when no GL context (headless)
    int width = 0, height = 0;
    std::string path;
};

struct RenderTexture {
    uint32_t fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
};

struct RenderStats {
    int drawCalls = 0;
    int uiBatches = 0;  // of those, the UI's (one per texture and clip in a run of quads)
    int meshes = 0;
    int uiElements = 0;
    int particles = 0;
    bool partial = false;  // RenderIfChanged redrew only the part of the window that changed
    // That part, in window pixels from the bottom left (set when `partial`).
    int dirtyX = 0, dirtyY = 0, dirtyW = 0, dirtyH = 0;
};

// Whether a windowed frame is worth drawing: a frame that shows exactly what is already on
// screen is skipped, so a menu at rest or a paused game costs almost nothing. It is drawn when its
// content changed, when asked to (the window was exposed, resized or restored), and at least
// every `refreshSeconds` regardless (a slow heartbeat in case the screen lost what it showed).
class RedrawPolicy {
public:
    explicit RedrawPolicy(double refreshSeconds = 0.5) : refresh_(refreshSeconds) {}
    // `frameHash` sums up what the frame would draw; `now` is any steady clock in seconds. Records
    // the decision: a frame it says to draw counts as the one on screen.
    bool ShouldDraw(uint64_t frameHash, double now, bool forced);
    void Reset() { drawnOnce_ = false; }

private:
    double refresh_;
    bool drawnOnce_ = false;
    uint64_t shownHash_ = 0;
    double shownAt_ = 0;
};

class Renderer {
public:
    // Needs a current GL context (made by Window). Compiles shaders and builds the meshes.
    static bool Init();
    static void Shutdown();
    static bool Ready();
    // Draws the scene through its main camera into the default framebuffer of size w x h.
    static void Render(Scene& scene, int width, int height);
    // Lays the frame out as Render does (visibility hooks and trails move the same way) but draws
    // it only when `policy` says so; true when it drew (and the window needs a swap).
    static bool RenderIfChanged(Scene& scene, int width, int height, RedrawPolicy& policy, double now,
                                bool forced);
    // Draws one full-screen textured quad only (the benchmark's reference frame).
    static void RenderReferenceFrame(int width, int height);
    // The sky gradient and a blended layer over half the view: the least a run frame fills (the
    // benchmark's floor for the run frame's ratio).
    static void RenderFloorFrame(int width, int height);
    static const RenderStats& Stats();
    // Uploads RGBA pixels; returns a texture owned by the caller (Resources keeps its own).
    static Texture* CreateTexture(const uint8_t* rgba, int width, int height, bool mipmaps,
                                  const std::string& path);
    static void UpdateTexture(Texture* t, const uint8_t* rgba, int width, int height);
    static void DestroyTexture(Texture* t);
    // A scratch buffer kept for the session keeps its allocation but gives its whole pages back
    // to the system: the next texture made through it faults them in again instead of asking the
    // heap, and an idle buffer as large as the largest picture costs no memory meanwhile. What it
    // held is lost.
    static void ReleaseScratchPages(std::vector<uint8_t>& buffer);
    static RenderTexture* CreateRenderTexture(int width, int height);
    // Draws the scene through a camera with a render target into that target now (active
    // cameras with a target are also drawn at the start of every frame). False without one.
    static bool RenderCamera(Scene& scene, Camera* camera);
    static void DestroyRenderTexture(RenderTexture* target);
    // Destroys the target but keeps its colour image, with no copy, as an opaque texture owned by
    // the caller, sampled as CreateTexture's are (its alpha set to one). Null without a renderer.
    static Texture* KeepRenderTextureColor(RenderTexture* target, const std::string& path);
    // Render targets made and not yet destroyed.
    static int RenderTextureCount();
    // The target's whole area as RGB rows, top row first, read straight into `rgb`.
    static bool ReadRenderTexture(const RenderTexture* target, std::vector<uint8_t>& rgb);
    // Reads the current framebuffer into RGBA rows, top row first.
    static bool ReadPixels(int width, int height, std::vector<uint8_t>& rgba);
    static bool SavePNG(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);
    static void Finish();  // glFinish
    // The letter-boxed 9:16 viewport inside a w x h window (what the scene and the UI draw into).
    struct Viewport {
        int x, y, w, h;
    };
    static Viewport LetterBox(int width, int height);
    // Width of one line of UI text and the distance between lines, in design units.
    static float MeasureText(const std::string& text, int fontSize, bool bold = true);
    static float LineHeight(int fontSize, bool bold = true);
    // Cached text textures currently held (the text cache is an LRU of a few hundred entries).
    static int TextCacheSize();
    // Bytes of the cached text textures; the cache keeps them under TextCacheBudget().
    static size_t TextCacheBytes();
    // Text is rendered at the window's pixel size, so what one screen and a popup over it show at
    // once is about twice the window's own pixels: that much is kept (one byte a pixel, 256 KB to
    // 2 MB), for this window or for a width x height one.
    static size_t TextCacheBudget();
    static size_t TextCacheBudget(int width, int height);
    // The size of a UI text as drawn, in design units (the text may overflow its rectangle);
    // measured from the font, so it works headless.
    static Vec2 MeasureText(const std::string& text, int fontSize, bool bold, bool display);
};

// The SDL window and GL context: windowed (resizable, letter-boxed 540x960) or offscreen.
class Window {
public:
    static bool Open(int width, int height, bool offscreen, const std::string& title);
    static void Close();
    static bool IsOpen();
    static void Swap();
    // Shows only the given part of the frame (window pixels from the bottom left) where the window
    // system can copy part of the back buffer (X11's GLX_MESA_copy_sub_buffer, software GL); a
    // full swap elsewhere. For frames that redrew only that part.
    static void SwapArea(int x, int y, int width, int height);
    // Whether SwapArea shows only the area (false: it swaps the whole frame).
    static bool SwapsAreas();
    // True once after the window was opened or had a window event (exposed, resized, restored):
    // the next frame must be drawn even if it shows the same as the last.
    static bool TakeRedrawRequest();
    // How many events PollEvents has taken from the window so far (input and window events).
    static uint64_t EventCount();
    // Sleeps up to `seconds`, waking early when an input or window event arrives.
    static void WaitForEvents(double seconds);
    static int Width();
    static int Height();
    // Pumps SDL events into Input; false when the user closed the window.
    static bool PollEvents();
    // Where a desktop window sits: position and size in screen coordinates (not drawable pixels).
    struct Placement {
        int x = 0, y = 0, width = 540, height = 960;
        bool hasPosition = false;
        bool fullscreen = false;
    };
    // The placement clamped to the displays there are now: a size that does not fit is shrunk, a
    // position on a monitor that went away is dropped (the window is centred). `fixed` names what
    // was changed, for the log; empty when nothing was.
    struct Display {
        int x = 0, y = 0, width = 0, height = 0;  // usable bounds
    };
    static Placement Clamp(const Placement& wanted, const std::vector<Display>& displays, std::string& fixed);
    static void Place(const Placement& placement);
    static Placement CurrentPlacement();  // the windowed placement (kept while fullscreen)
    static void ToggleFullscreen();
    static bool IsFullscreen();
    static bool VSync();       // the swap waits for the display's refresh
    static int RefreshRate();  // the display's, 0 when unknown
    // The game goes to the background (minimised or hidden) or comes back: the application-pause
    // hook runs once per change. Autoplay and tests take the same path as the window's events.
    static void SetBackground(bool background);
    static bool InBackground();
    // Application pause (minimise/restore) and focus changes.
    static void SetEventHooks(void (*onPause)(bool), void (*onFocus)(bool));
    // Paths of files dropped onto the window since the last call (at most kMaxDropped kept).
    static std::vector<std::string> TakeDroppedFiles();
    static constexpr size_t kMaxDropped = 64;
};

}  // namespace engine
