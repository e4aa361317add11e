/*
 * Turns injected pointer, key, stick and window events into per-frame input state and into calls
 * on the UI objects of a scene. The Inject functions put events in a small queue. BeginFrame
 * clears the last frame's edges, drains the queue in order and hands each event to Process, which
 * hit-tests pointer events and sends the rest to ProcessKey for key state and focus movement. The
 * getters read what that left behind in the one State held by S(), so BeginFrame has to run before
 * a frame's input is read. Pointer dispatch, focus search and Pick share one cached canvas list,
 * rebuilt when the scene's component version changes.
 */
#include "engine/Input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/Components.h"
#include "engine/Log.h"
#include "engine/RectLayout.h"
#include "engine/Scene.h"

namespace engine {

namespace {

using EventType = InputEvent::Type;
using Queued = InputEvent;
// Sizes both fixed arrays in State, so queueing an event allocates nothing for the queue itself.
constexpr int kMaxQueued = 64;
constexpr int kKeys = static_cast<int>(Key::COUNT);
constexpr float kStickNav = 0.5f;  // the stick moves the focus once past half-way

struct State {
    std::array<Queued, kMaxQueued> queue{};
    // BeginFrame drains this copy, which leaves `queue` free for events that handlers inject
    // meanwhile.
    std::array<Queued, kMaxQueued> work{};
    int queued = 0;
    bool overflowLogged = false;

    bool held = false, down = false, up = false, overUI = false;
    bool back = false;
    Vec2 position{0, 0};
    int width = 540, height = 960;
    // Zero cannot equal a real size, since SetScreenSize clamps to at least 1; after a Reset the
    // next BeginFrame with a listener therefore reports the size.
    int sentWidth = 0, sentHeight = 0;  // the size the listener last heard of

    std::array<bool, kKeys> keyHeld{}, keyDown{}, keyUp{};
    float axis = 0;
    int stickNav = 0;  // -1, 0, +1: which side the stick is pushed past kStickNav
    bool padLost = false;
    bool focusLost = false;
    float scroll = 0;             // wheel notches of this frame
    Scene* focusScene = nullptr;  // the scene being fed this frame, told of a lost focus
    bool navigation = true;
    bool confirmUsed = false;
    GameObject* focused = nullptr;
    std::function<void(const InputEvent&)> listener;

    const Scene* scene = nullptr;
    GameObject* pressed = nullptr;
    GameObject* hovered = nullptr;

    uint64_t serial = 0;  // a new scene may reuse a freed one's address
    // The all-ones value marks the canvas list as stale, which makes RefreshCanvases rebuild it.
    uint64_t version = ~0ull;
    std::vector<Canvas*> canvases;  // every canvas of the scene, creation order
    std::vector<Canvas*> roots;     // this frame's top-level canvases, topmost first
};

State& S() {
    static State s;
    return s;
}

void Enqueue(const Queued& e) {
    State& s = S();
    // Moves between two other events carry no information beyond the last one.
    if ((e.type == EventType::POINTER_MOVE || e.type == EventType::AXIS) && s.queued > 0 &&
        s.queue[s.queued - 1].type == e.type) {
        // Down, move to (10, 10), move to (20, 20) is kept as down, move to (20, 20). Just the
        // last entry is looked at, so a move is not merged across a press or release and their
        // order holds.
        s.queue[s.queued - 1] = e;
        return;
    }
    // The merge above comes first, so a full queue that ends in a move still takes the newest
    // position.
    if (s.queued == kMaxQueued) {
        if (!s.overflowLogged) Log::Warning("INPUT: too many input events in one frame, dropping the rest");
        // One warning per frame is enough; BeginFrame lowers the flag again.
        s.overflowLogged = true;
        return;
    }
    s.queue[s.queued++] = e;
}

void Enqueue(EventType type, Vec2 pixels) {
    Queued e;
    e.type = type;
    e.pixels = pixels;
    Enqueue(e);
}

void RefreshCanvases(Scene& scene) {
    State& s = S();
    // Walking the components with a dynamic_cast on each is slow, so the list is kept until the
    // scene reports another version.
    if (s.version == scene.ComponentsVersion()) return;
    s.version = scene.ComponentsVersion();
    s.canvases.clear();
    for (Component* c : scene.AllComponents())
        if (auto* cv = dynamic_cast<Canvas*>(c)) s.canvases.push_back(cv);
    // The roots are a subset of the canvases, so CollectRoots can fill the list without
    // allocating.
    s.roots.reserve(s.canvases.size());
}

bool UnderAnotherCanvas(const GameObject* go) {
    // A nested canvas is reached while its ancestor's tree is walked. Listing it as a root too
    // would visit it twice and could put it in the wrong place in the order.
    for (const GameObject* p = go->Parent(); p; p = p->Parent())
        if (p->GetComponent<Canvas>()) return true;
    return false;
}

// Later canvases with the same order draw later, so they sit on top.
void CollectRoots() {
    State& s = S();
    s.roots.clear();
    for (Canvas* c : s.canvases)
        if (c->gameObject && c->gameObject->activeInHierarchy() && !UnderAnotherCanvas(c->gameObject))
            s.roots.push_back(c);
    // The list is in creation order; reversing it puts the newest first, which is the wanted order
    // among equals.
    std::reverse(s.roots.begin(), s.roots.end());
    // Insertion sort: stable, no allocation, and there are only a handful of canvases.
    for (size_t i = 1; i < s.roots.size(); ++i) {
        Canvas* c = s.roots[i];
        size_t j = i;
        // The strict comparison leaves equal orders as they are. Canvases A, B, C created with
        // orders 0, 5, 0 are reversed to C, B, A and sorted to B, C, A: the highest order first,
        // then the newer of the two equals.
        for (; j > 0 && s.roots[j - 1]->sortingOrder < c->sortingOrder; --j) s.roots[j] = s.roots[j - 1];
        s.roots[j] = c;
    }
}

// A search sets at most one of the two fields. With neither set, nothing under the point takes
// pointer events.
struct Hit {
    GameObject* target = nullptr;
    bool blocked = false;  // a switched-off button swallowed the press
};

bool HandlesPointer(const GameObject& go) {
    // A component that is disabled or not yet awoken does not count, matching the test SendTo
    // makes before it delivers an event.
    for (auto& c : go.Components()) {
        Behaviour* b = AsBehaviour(c.get());
        if (b && b->enabled && b->awoken && b->HandlesPointer()) return true;
    }
    return false;
}

// Depth-first from the top: children after their parent and later siblings are drawn over
// earlier ones, so walk them in reverse and test an object after its children.
// Invisible subtrees (group alpha multiplied down to nothing, as the UI pass skips them) take no
// presses either.
bool Visit(GameObject& go, const RectFrame& parent, float parentAlpha, Vec2 p, Hit& hit) {
    // True ends the whole search, whether the press was taken or swallowed; false lets the caller
    // try the next object further down.
    if (!go.activeInHierarchy()) return false;
    float alpha = parentAlpha;
    RectTransform* rt = nullptr;
    Selectable* sel = nullptr;
    Image* image = nullptr;
    bool isCanvas = false;
    bool masks = false;
    for (auto& c : go.Components()) {
        Component* comp = c.get();
        // The UI parts by their kind: no dynamic_cast through deep behaviours, no type names.
        switch (comp->kind) {
            case Component::Kind::CANVAS_GROUP: {
                auto* g = static_cast<CanvasGroup*>(comp);
                // `continue` leaves the switch and moves to the next component, so a disabled
                // group neither blocks nor fades its subtree.
                if (!g->enabled) continue;
                // Returning here skips the children as well, so a press passes through the whole
                // group to whatever lies behind it.
                if (!g->blocksRaycasts) return false;
                // Alpha multiplies down the tree: a group at 0.02 inside one at 0.04 gives 0.0008,
                // below the 0.001 limit, so its subtree is skipped though neither group is
                // invisible by itself.
                alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
                if (alpha <= 0.001f) return false;
                break;
            }
            case Component::Kind::RECT_TRANSFORM:
                rt = static_cast<RectTransform*>(comp);
                break;
            case Component::Kind::SELECTABLE:
                sel = static_cast<Selectable*>(comp);
                break;
            case Component::Kind::IMAGE:
                image = static_cast<Image*>(comp);
                break;
            case Component::Kind::CANVAS:
                isCanvas = true;
                break;
            case Component::Kind::RECT_MASK:
                masks = comp->enabled;
                break;
            default:
                break;
        }
    }
    // A canvas starts from the full canvas frame, whatever its parent's is. An object without a
    // rectangle hands its parent's frame on, so its children are still laid out correctly.
    RectFrame frame = isCanvas ? RectFrame::Canvas() : rt ? parent.Child(*rt) : parent;
    // What a mask clips away cannot be pressed either.
    if (masks && !frame.World().Contains(p)) return false;
    // The children are tried even when the point is outside this object's own rectangle, since
    // without a mask they may reach beyond it.
    auto& children = go.transform.children;
    for (size_t i = children.size(); i-- > 0;)
        if (Visit(*children[i]->gameObject, frame, alpha, p, hit)) return true;
    // The rectangle test first: it is cheap and rules out nearly every object.
    if (!rt || (image && !image->raycastTarget) || !frame.World().Contains(p)) return false;
    if (!HandlesPointer(go)) return false;
    // A switched-off button still ends the search. Otherwise the press would fall through to an
    // object hidden behind it.
    if (sel && (!sel->interactable || !sel->enabled))
        hit.blocked = true;
    else
        hit.target = &go;
    return true;
}

Hit HitTest(Vec2 canvas) {
    Hit hit;
    CollectRoots();
    for (Canvas* c : S().roots)
        if (Visit(*c->gameObject, RectFrame::Canvas(), 1.0f, canvas, hit)) break;
    return hit;
}

bool StillOver(GameObject* go, Vec2 canvas) {
    // Purely a rectangle test: objects lying on top are not considered, which keeps a drag from
    // walking the whole tree on each move.
    if (!go || !go->activeInHierarchy() || !go->GetComponent<RectTransform>()) return false;
    return FrameOf(*go).World().Contains(canvas);
}

PointerEvent MakeEvent(Vec2 pixels, GameObject* target) {
    return PointerEvent{pixels, Input::ToCanvas(pixels), target};
}

template <class F>
void SendTo(GameObject* go, F&& f) {
    if (!go) return;
    const auto& comps = go->Components();
    // A handler may change the component list or switch the object off, so the size and the active
    // state are read again before each step instead of once at the start.
    for (size_t i = 0; i < comps.size() && go->activeInHierarchy(); ++i) {
        Behaviour* b = AsBehaviour(comps[i].get());
        if (b && b->enabled && b->awoken && b->HandlesPointer()) f(*b);
    }
}

void Hover(GameObject* now, Vec2 pixels) {
    State& s = S();
    if (s.hovered == now) return;
    GameObject* was = s.hovered;
    // Stored before the callbacks run, so a handler that leads back here compares against the new
    // object. The old object hears its exit before the new one hears its enter.
    s.hovered = now;
    if (was) {
        PointerEvent e = MakeEvent(pixels, was);
        SendTo(was, [&](Behaviour& b) { b.OnPointerExit(e); });
    }
    if (now) {
        PointerEvent e = MakeEvent(pixels, now);
        SendTo(now, [&](Behaviour& b) { b.OnPointerEnter(e); });
    }
}

void ProcessKey(const Queued& q);

void Process(const Queued& q) {
    State& s = S();
    // The listener hears the event before it changes any state and before handlers react to it.
    if (s.listener) s.listener(q);
    if (q.type != EventType::POINTER_DOWN && q.type != EventType::POINTER_MOVE &&
        q.type != EventType::POINTER_UP) {
        ProcessKey(q);
        return;
    }
    s.position = q.pixels;
    if (q.type == EventType::POINTER_MOVE && s.held) {
        // A drag (a run is one long drag) tests only the pressed object's own rectangle, for
        // its exit and enter; what else lies under the pointer matters at the release.
        Hover(StillOver(s.pressed, Input::ToCanvas(q.pixels)) ? s.pressed : nullptr, q.pixels);
        return;
    }
    // A release is tested too, because a click needs to know what lies on top at that moment.
    // Hover follows at once, so an object gets its enter before its pointer-down.
    Hit hit = HitTest(Input::ToCanvas(q.pixels));
    Hover(hit.target, q.pixels);
    switch (q.type) {
        case EventType::POINTER_MOVE:
            break;
        case EventType::POINTER_DOWN: {
            if (s.held) break;  // one pointer: a second press while held is only a move
            s.held = true;
            s.down = true;
            s.focused = nullptr;  // a pointer user sees no focus ring
            // A press on a switched-off button counts as over the UI although it has no target.
            s.overUI = hit.target || hit.blocked;
            s.pressed = hit.target;
            if (s.pressed) {
                PointerEvent e = MakeEvent(q.pixels, s.pressed);
                SendTo(s.pressed, [&](Behaviour& b) { b.OnPointerDown(e); });
            }
            break;
        }
        case EventType::POINTER_UP: {
            if (!s.held) break;
            s.held = false;
            s.up = true;
            GameObject* pressed = s.pressed;
            // Cleared before the handlers run, so PressedObject() is already null inside them.
            // After CancelPress it is null here as well, and neither an up nor a click follows.
            s.pressed = nullptr;
            if (!pressed) break;
            // The release belongs to the pressed object wherever the pointer went.
            PointerEvent e = MakeEvent(q.pixels, pressed);
            SendTo(pressed, [&](Behaviour& b) { b.OnPointerUp(e); });
            // The hit was found before OnPointerUp ran, so what that handler moves or hides does
            // not change which object was under the release. SendTo still stops if the object was
            // switched off.
            if (hit.target == pressed) SendTo(pressed, [&](Behaviour& b) { b.OnPointerClick(e); });
            break;
        }
        default:
            break;
    }
}

// A button a key may focus: interactive, enabled, visible and not a full-screen surface.
bool Focusable(GameObject& go, float alpha) {
    if (alpha <= 0.001f || !HandlesPointer(go)) return false;
    auto* rt = go.GetComponent<RectTransform>();
    if (!rt) return false;
    if (auto* image = go.GetComponent<Image>(); image && !image->raycastTarget) return false;
    // An object without a Selectable passes as long as it handles the pointer. A switched-off one
    // is left out here, where in Visit it would swallow the press.
    if (auto* sel = go.GetComponent<Selectable>();
        sel && (!sel->interactable || !sel->enabled || !sel->focusable))
        return false;
    return true;
}

void Collect(GameObject& go, float parentAlpha, std::vector<GameObject*>& out) {
    if (!go.activeInHierarchy()) return;
    float alpha = parentAlpha;
    if (auto* g = go.GetComponent<CanvasGroup>(); g && g->enabled) {
        // Keys follow the same group rules as presses: a group that lets presses through offers no
        // buttons to the focus either.
        if (!g->blocksRaycasts) return;
        alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
    }
    if (alpha <= 0.001f) return;
    // Parents are added before their children, so the list is in drawing order.
    if (Focusable(go, alpha)) out.push_back(&go);
    for (Transform* child : go.transform.children) Collect(*child->gameObject, alpha, out);
}

// The buttons of the topmost layer: the last top-level child of the topmost canvas that holds any
// (a popup is built after the screens it covers, and shown above them).
void Candidates(std::vector<GameObject*>& out) {
    out.clear();
    CollectRoots();
    std::vector<GameObject*> layer;
    for (Canvas* c : S().roots) {
        auto& children = c->gameObject->transform.children;
        for (size_t i = children.size(); i-- > 0;) {
            layer.clear();
            Collect(*children[i]->gameObject, 1.0f, layer);
            // Layers without a button, such as plain decoration, are passed over so they do not
            // trap the focus.
            if (!layer.empty()) {
                out = layer;
                return;
            }
        }
    }
}

Vec2 Centre(GameObject* go) {
    auto* rt = go->GetComponent<RectTransform>();
    // An object without a rectangle is treated as lying at the canvas origin.
    if (!rt) return {0, 0};
    const auto r = rt->WorldRect();
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

// The nearest candidate in the direction (dx, dy), weighing sideways distance double.
GameObject* Neighbour(const std::vector<GameObject*>& all, GameObject* from, int dx, int dy) {
    // Navigate stores this result, so an empty layer also clears the focus.
    if (all.empty()) return nullptr;
    // The focused object may have gone or be covered by a popup since the last key; the search
    // then starts afresh in the current layer.
    if (!from || std::find(all.begin(), all.end(), from) == all.end()) {
        // First press: the top-most, then left-most button.
        GameObject* best = all.front();
        for (GameObject* g : all) {
            Vec2 c = Centre(g), b = Centre(best);
            // Canvas y grows upwards, so a larger y is higher. Centres within 1 unit of height
            // count as one row, where the smaller x wins.
            if (c.y > b.y + 1 || (std::fabs(c.y - b.y) <= 1 && c.x < b.x)) best = g;
        }
        return best;
    }
    const Vec2 o = Centre(from);
    GameObject* best = nullptr;
    float bestScore = 0;
    for (GameObject* g : all) {
        if (g == from) continue;
        const Vec2 c = Centre(g);
        const float along = (c.x - o.x) * dx + (c.y - o.y) * dy;
        const float across = std::fabs((c.x - o.x) * dy) + std::fabs((c.y - o.y) * dx);
        // Skips what lies behind or level with the start. The 1 unit of slack keeps tiny layout
        // differences within a row from counting as up or down.
        if (along <= 1) continue;
        // Going right from (0, 0), a button at (100, 0) scores 100 and one at (60, 30) scores 60 +
        // 2 * 30 = 120, so the straight one wins although the other is closer.
        const float score = along + 2 * across;
        if (!best || score < bestScore) {
            best = g;
            bestScore = score;
        }
    }
    // With nothing in that direction the focus stays put; it does not wrap round.
    return best ? best : from;
}

void Navigate(Key key) {
    State& s = S();
    // The scene is null from a Reset until the next BeginFrame.
    if (!s.navigation || !s.scene) return;
    std::vector<GameObject*> all;
    Candidates(all);
    const int dx = key == Key::LEFT ? -1 : key == Key::RIGHT ? 1 : 0;
    const int dy = key == Key::DOWN ? -1 : key == Key::UP ? 1 : 0;
    s.focused = Neighbour(all, s.focused, dx, dy);
}

void ConfirmFocused() {
    State& s = S();
    if (!s.navigation || !s.focused) return;
    std::vector<GameObject*> all;
    Candidates(all);
    if (std::find(all.begin(), all.end(), s.focused) == all.end()) {
        s.focused = nullptr;  // went away or behind a popup
        return;
    }
    // Set before the press, so a click handler that asks ConfirmUsed() already gets true.
    s.confirmUsed = true;
    Input::Press(s.focused);
}

void KeyEdge(Key key, bool down) {
    State& s = S();
    const int k = static_cast<int>(key);
    // Inject() queues events unchecked, so the range is tested before the value is used as an
    // index. Zero is Key::NONE.
    if (k <= 0 || k >= kKeys) return;
    // Repeated key-downs of a held key end here, so a held arrow moves the focus once. A tap
    // within one frame leaves both edges set and the key not held.
    if (down == s.keyHeld[k]) return;
    s.keyHeld[k] = down;
    (down ? s.keyDown : s.keyUp)[k] = true;
    if (!down) return;
    if (key == Key::LEFT || key == Key::RIGHT || key == Key::UP || key == Key::DOWN) Navigate(key);
    if (key == Key::CONFIRM) ConfirmFocused();
}

void ProcessKey(const Queued& q) {
    State& s = S();
    switch (q.type) {
        case EventType::KEY_DOWN:
        case EventType::KEY_UP:
            KeyEdge(q.key, q.type == EventType::KEY_DOWN);
            // Set outside KeyEdge, so a repeated key-down counts as well.
            if (q.key == Key::BACK && q.type == EventType::KEY_DOWN) s.back = true;
            break;
        case EventType::AXIS: {
            s.axis = std::isfinite(q.value) ? std::clamp(q.value, -1.0f, 1.0f) : 0.0f;
            const int side = s.axis > kStickNav ? 1 : s.axis < -kStickNav ? -1 : 0;
            // The focus moves when the stick crosses to a side, not while it stays there: 0.2,
            // 0.6, 0.9 moves once, and it has to come back to 0.5 or less before another push
            // right counts.
            if (side != s.stickNav && side != 0) Navigate(side > 0 ? Key::RIGHT : Key::LEFT);
            s.stickNav = side;
            break;
        }
        case EventType::PAD_LOST:
            s.padLost = true;
            // No further axis events can be expected from a lost pad, so its last value must not
            // go on steering.
            s.axis = 0;
            s.stickNav = 0;
            break;
        case EventType::FOCUS_LOST:
            s.focusLost = true;
            if (s.focusScene) s.focusScene->SendApplicationFocus(false);
            break;
        case EventType::SCROLL:
            // Several wheel events in one frame add up. A value that is not finite would spoil the
            // sum, so it is dropped.
            if (std::isfinite(q.value)) s.scroll = std::clamp(s.scroll + q.value, -100.0f, 100.0f);
            break;
        case EventType::RESIZE:
            // Taken in queue order, so pointer events queued after the resize are converted with
            // the new size.
            Input::SetScreenSize(static_cast<int>(q.pixels.x), static_cast<int>(q.pixels.y));
            break;
        default:
            break;
    }
}

}  // namespace

bool Input::GetMouseButton() {
    return S().held;
}
bool Input::GetMouseButtonDown() {
    return S().down;
}
bool Input::GetMouseButtonUp() {
    return S().up;
}
Vec2 Input::MousePosition() {
    return S().position;
}
bool Input::GetBackKeyDown() {
    return S().back;
}
int Input::ScreenWidth() {
    return S().width;
}
int Input::ScreenHeight() {
    return S().height;
}
bool Input::PointerOverUI() {
    return S().overUI;
}

void Input::SetScreenSize(int width, int height) {
    State& s = S();
    // ToCanvas divides by a scale made from these, and a minimised window may report zero.
    s.width = std::max(width, 1);
    s.height = std::max(height, 1);
}

void Input::InjectPointerDown(Vec2 pixels) {
    Enqueue(EventType::POINTER_DOWN, pixels);
}
void Input::InjectPointerMove(Vec2 pixels) {
    Enqueue(EventType::POINTER_MOVE, pixels);
}
void Input::InjectPointerUp(Vec2 pixels) {
    Enqueue(EventType::POINTER_UP, pixels);
}
void Input::InjectBackKey() {
    // A press and its release: the back key has no held state.
    InjectKey(Key::BACK, true);
    InjectKey(Key::BACK, false);
}
void Input::InjectKey(Key key, bool down) {
    if (key == Key::NONE || key >= Key::COUNT) return;
    Queued e;
    e.type = down ? EventType::KEY_DOWN : EventType::KEY_UP;
    e.key = key;
    Enqueue(e);
}
void Input::InjectAxis(float value) {
    Queued e;
    e.type = EventType::AXIS;
    e.value = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
    Enqueue(e);
}
void Input::InjectPadLost() {
    Queued e;
    e.type = EventType::PAD_LOST;
    Enqueue(e);
}
void Input::InjectFocusLost() {
    Queued e;
    e.type = EventType::FOCUS_LOST;
    Enqueue(e);
}
// Nothing is checked or clamped on this path; ProcessKey and KeyEdge make those tests when the
// event is handled.
void Input::Inject(const InputEvent& event) {
    Enqueue(event);
}

bool Input::GetKey(Key key) {
    const int k = static_cast<int>(key);
    return k > 0 && k < kKeys && S().keyHeld[k];
}
bool Input::GetKeyDown(Key key) {
    const int k = static_cast<int>(key);
    return k > 0 && k < kKeys && S().keyDown[k];
}
bool Input::GetKeyUp(Key key) {
    const int k = static_cast<int>(key);
    return k > 0 && k < kKeys && S().keyUp[k];
}
float Input::SteerAxis() {
    const State& s = S();
    const int keys =
        (s.keyHeld[static_cast<int>(Key::RIGHT)] ? 1 : 0) - (s.keyHeld[static_cast<int>(Key::LEFT)] ? 1 : 0);
    // Left and right held together cancel to 0, and then the stick decides.
    if (keys != 0) return static_cast<float>(keys);
    return s.axis;
}
bool Input::PadLostThisFrame() {
    return S().padLost;
}
bool Input::FocusLostThisFrame() {
    return S().focusLost;
}
GameObject* Input::Pick(Scene& scene, Vec2 canvas) {
    RefreshCanvases(scene);
    // A switched-off button gives null here, the same as empty space.
    return HitTest(canvas).target;
}
void Input::SetNavigation(bool enabled) {
    State& s = S();
    s.navigation = enabled;
    if (!enabled) s.focused = nullptr;
}
GameObject* Input::Focused() {
    return S().focused;
}
void Input::ClearFocus() {
    S().focused = nullptr;
}
void Input::SetFocus(GameObject* go) {
    State& s = S();
    if (s.navigation && go && go->activeInHierarchy()) s.focused = go;
}
bool Input::ConfirmUsed() {
    return S().confirmUsed;
}
void Input::FocusCandidates(Scene& scene, std::vector<GameObject*>& out) {
    RefreshCanvases(scene);
    Candidates(out);
}
void Input::Press(GameObject* go) {
    if (!go) return;
    const Vec2 c = Centre(go);
    // Canvas units back to pixels, so handlers that read the position see the button's centre.
    const State& s = S();
    // The inverse of ToCanvas, and the two must change together.
    const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
    const Vec2 design = DesignResolution();
    const float scale = std::min(w / design.x, h / design.y);
    const Vec2 px{(w - design.x * scale) * 0.5f + c.x * scale,
                  h - ((h - design.y * scale) * 0.5f + c.y * scale)};
    const PointerEvent e{px, c, go};
    // The pointer's own state stays untouched: `held` and `pressed` do not change, so a key press
    // does not disturb a drag. If a handler switches the object off, the later calls reach nobody.
    SendTo(go, [&](Behaviour& b) { b.OnPointerDown(e); });
    SendTo(go, [&](Behaviour& b) { b.OnPointerUp(e); });
    SendTo(go, [&](Behaviour& b) { b.OnPointerClick(e); });
}
float Input::ScrollDelta() {
    return S().scroll;
}
GameObject* Input::PressedObject() {
    return S().pressed;
}
void Input::CancelPress() {
    State& s = S();
    GameObject* pressed = s.pressed;
    // `held` stays true until the real release. With no pressed object, the next move also takes
    // the hover off it.
    s.pressed = nullptr;
    if (!pressed) return;
    PointerEvent e = MakeEvent(s.position, pressed);
    SendTo(pressed, [&](Behaviour& b) { b.OnPointerUp(e); });
}
void Input::InjectScroll(float notches) {
    Queued e;
    e.type = EventType::SCROLL;
    e.value = notches;
    Enqueue(e);
}

void Input::SetListener(std::function<void(const InputEvent&)> listener) {
    S().listener = std::move(listener);
}

void Input::BeginFrame(Scene& scene) {
    State& s = S();
    // Pointers into the old scene are dropped without exit or up calls, since its objects may be
    // gone.
    if (s.scene != &scene || s.serial != scene.Serial()) {
        s.scene = &scene;
        s.serial = scene.Serial();
        s.pressed = s.hovered = nullptr;
        s.version = ~0ull;
    }
    // Edges last one frame. Held keys, the held pointer, its position and the stick carry over,
    // because they change by events alone.
    s.down = s.up = s.overUI = false;
    s.back = false;
    s.keyDown.fill(false);
    s.keyUp.fill(false);
    s.padLost = s.focusLost = false;
    s.confirmUsed = false;
    s.scroll = 0;
    s.overflowLogged = false;
    if (s.focused && !s.focused->activeInHierarchy()) s.focused = nullptr;
    // Sent ahead of the queued events, so the listener knows the size before it gets positions
    // measured in it.
    if (s.listener && (s.width != s.sentWidth || s.height != s.sentHeight)) {
        Queued e;
        e.type = EventType::RESIZE;
        e.pixels = {static_cast<float>(s.width), static_cast<float>(s.height)};
        s.listener(e);
    }
    s.sentWidth = s.width;
    s.sentHeight = s.height;
    int n = s.queued;
    if (n == 0) return;
    // Handlers may inject more events; those wait for the next frame.
    std::copy(s.queue.begin(), s.queue.begin() + n, s.work.begin());
    // Emptied before the loop, so events injected by handlers start a new queue instead of being
    // wiped afterwards.
    s.queued = 0;
    RefreshCanvases(scene);
    // Set during the loop alone, so a lost focus reaches the scene being fed.
    s.focusScene = &scene;
    for (int i = 0; i < n; ++i) Process(s.work[i]);
    s.focusScene = nullptr;
}

void Input::Reset() {
    // The listener and the screen size survive a reset. Clearing the scene makes the next
    // BeginFrame treat whichever it gets as new.
    State& s = S();
    s.queued = 0;
    s.held = s.down = s.up = s.overUI = false;
    s.back = false;
    s.keyHeld.fill(false);
    s.keyDown.fill(false);
    s.keyUp.fill(false);
    s.axis = 0;
    s.stickNav = 0;
    s.padLost = s.focusLost = s.confirmUsed = false;
    s.scroll = 0;
    s.navigation = true;
    s.focused = nullptr;
    s.sentWidth = s.sentHeight = 0;
    s.position = {0, 0};
    s.scene = nullptr;
    s.pressed = s.hovered = nullptr;
    s.version = ~0ull;
    s.canvases.clear();
    s.roots.clear();
}

Vec2 Input::ToCanvas(Vec2 pixels) {
    const State& s = S();
    float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
    const Vec2 design = DesignResolution();
    // The smaller ratio makes the whole design fit, and the rest becomes equal bars. If the design
    // were 300 by 800 in a 600 by 800 window, the scale is 1 and ox is 150, so pixel (300, 200)
    // becomes (150, 600). Points in the bars fall outside the design area.
    float scale = std::min(w / design.x, h / design.y);
    float ox = (w - design.x * scale) * 0.5f;
    float oy = (h - design.y * scale) * 0.5f;
    return {(pixels.x - ox) / scale, (h - pixels.y - oy) / scale};
}

}  // namespace engine
