#include "engine/Input.h"

#include <algorithm>
#include <array>
#include <typeinfo>
#include <vector>

#include "engine/Components.h"
#include "engine/Log.h"
#include "engine/RectLayout.h"
#include "engine/Scene.h"

namespace engine {

namespace {

enum class EventType : uint8_t { DOWN, MOVE, UP };
struct Queued {
    EventType type;
    Vec2 pixels;
};
constexpr int kMaxQueued = 64;

struct State {
    std::array<Queued, kMaxQueued> queue{};
    std::array<Queued, kMaxQueued> work{};
    int queued = 0;
    bool overflowLogged = false;

    bool held = false, down = false, up = false, overUI = false;
    bool backPending = false, back = false;
    Vec2 position{0, 0};
    int width = 540, height = 960;

    const Scene* scene = nullptr;
    GameObject* pressed = nullptr;
    GameObject* hovered = nullptr;

    uint64_t serial = 0;  // a new scene may reuse a freed one's address
    uint64_t version = ~0ull;
    std::vector<Canvas*> canvases;  // every canvas of the scene, creation order
    std::vector<Canvas*> roots;     // this frame's top-level canvases, topmost first
};

State& S() {
    static State s;
    return s;
}

void Enqueue(EventType type, Vec2 pixels) {
    State& s = S();
    // Moves between two other events carry no information beyond the last one.
    if (type == EventType::MOVE && s.queued > 0 && s.queue[s.queued - 1].type == EventType::MOVE) {
        s.queue[s.queued - 1].pixels = pixels;
        return;
    }
    if (s.queued == kMaxQueued) {
        if (!s.overflowLogged) Log::Warning("INPUT: too many pointer events in one frame, dropping the rest");
        s.overflowLogged = true;
        return;
    }
    s.queue[s.queued++] = {type, pixels};
}

void RefreshCanvases(Scene& scene) {
    State& s = S();
    if (s.version == scene.ComponentsVersion()) return;
    s.version = scene.ComponentsVersion();
    s.canvases.clear();
    for (Component* c : scene.AllComponents())
        if (auto* cv = dynamic_cast<Canvas*>(c)) s.canvases.push_back(cv);
    s.roots.reserve(s.canvases.size());
}

bool UnderAnotherCanvas(const GameObject* go) {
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
    std::reverse(s.roots.begin(), s.roots.end());
    // Insertion sort: stable, no allocation, and there are only a handful of canvases.
    for (size_t i = 1; i < s.roots.size(); ++i) {
        Canvas* c = s.roots[i];
        size_t j = i;
        for (; j > 0 && s.roots[j - 1]->sortingOrder < c->sortingOrder; --j) s.roots[j] = s.roots[j - 1];
        s.roots[j] = c;
    }
}

struct Hit {
    GameObject* target = nullptr;
    bool blocked = false;  // a switched-off button swallowed the press
};

bool HandlesPointer(const GameObject& go) {
    for (auto& c : go.Components()) {
        auto* b = dynamic_cast<Behaviour*>(c.get());
        if (b && b->enabled && b->awoken && b->HandlesPointer()) return true;
    }
    return false;
}

// Depth-first from the top: children after their parent and later siblings are drawn over
// earlier ones, so walk them in reverse and test an object after its children.
// Invisible subtrees (group alpha multiplied down to nothing, as the UI pass skips them) take no
// presses either.
bool Visit(GameObject& go, const RectFrame& parent, float parentAlpha, Vec2 p, Hit& hit) {
    if (!go.activeInHierarchy()) return false;
    float alpha = parentAlpha;
    RectTransform* rt = nullptr;
    Selectable* sel = nullptr;
    Image* image = nullptr;
    bool isCanvas = false;
    for (auto& c : go.Components()) {
        Component* comp = c.get();
        // Exact types: the UI parts are leaf classes, and a type compare costs a fraction of
        // a failed dynamic_cast through a deep behaviour (this walk runs on every pointer move).
        const std::type_info& type = typeid(*comp);
        if (type == typeid(CanvasGroup)) {
            auto* g = static_cast<CanvasGroup*>(comp);
            if (!g->enabled) continue;
            if (!g->blocksRaycasts) return false;
            alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
            if (alpha <= 0.001f) return false;
        } else if (type == typeid(RectTransform)) {
            rt = static_cast<RectTransform*>(comp);
        } else if (type == typeid(Selectable)) {
            sel = static_cast<Selectable*>(comp);
        } else if (type == typeid(Image)) {
            image = static_cast<Image*>(comp);
        } else if (type == typeid(Canvas)) {
            isCanvas = true;
        }
    }
    RectFrame frame = isCanvas ? RectFrame::Canvas() : rt ? parent.Child(*rt) : parent;
    auto& children = go.transform.children;
    for (size_t i = children.size(); i-- > 0;)
        if (Visit(*children[i]->gameObject, frame, alpha, p, hit)) return true;
    // The rectangle test first: it is cheap and rules out nearly every object.
    if (!rt || (image && !image->raycastTarget) || !frame.World().Contains(p)) return false;
    if (!HandlesPointer(go)) return false;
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

PointerEvent MakeEvent(Vec2 pixels, GameObject* target) {
    return PointerEvent{pixels, Input::ToCanvas(pixels), target};
}

template <class F>
void SendTo(GameObject* go, F&& f) {
    if (!go) return;
    const auto& comps = go->Components();
    for (size_t i = 0; i < comps.size() && go->activeInHierarchy(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(comps[i].get());
        if (b && b->enabled && b->awoken && b->HandlesPointer()) f(*b);
    }
}

void Hover(GameObject* now, Vec2 pixels) {
    State& s = S();
    if (s.hovered == now) return;
    GameObject* was = s.hovered;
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

void Process(const Queued& q) {
    State& s = S();
    s.position = q.pixels;
    Hit hit = HitTest(Input::ToCanvas(q.pixels));
    Hover(hit.target, q.pixels);
    switch (q.type) {
        case EventType::MOVE:
            break;
        case EventType::DOWN: {
            if (s.held) break;  // one pointer: a second press while held is only a move
            s.held = true;
            s.down = true;
            s.overUI = hit.target || hit.blocked;
            s.pressed = hit.target;
            if (s.pressed) {
                PointerEvent e = MakeEvent(q.pixels, s.pressed);
                SendTo(s.pressed, [&](Behaviour& b) { b.OnPointerDown(e); });
            }
            break;
        }
        case EventType::UP: {
            if (!s.held) break;
            s.held = false;
            s.up = true;
            GameObject* pressed = s.pressed;
            s.pressed = nullptr;
            if (!pressed) break;
            // The release belongs to the pressed object wherever the pointer went.
            PointerEvent e = MakeEvent(q.pixels, pressed);
            SendTo(pressed, [&](Behaviour& b) { b.OnPointerUp(e); });
            if (hit.target == pressed) SendTo(pressed, [&](Behaviour& b) { b.OnPointerClick(e); });
            break;
        }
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
    s.width = std::max(width, 1);
    s.height = std::max(height, 1);
}

void Input::InjectPointerDown(Vec2 pixels) {
    Enqueue(EventType::DOWN, pixels);
}
void Input::InjectPointerMove(Vec2 pixels) {
    Enqueue(EventType::MOVE, pixels);
}
void Input::InjectPointerUp(Vec2 pixels) {
    Enqueue(EventType::UP, pixels);
}
void Input::InjectBackKey() {
    S().backPending = true;
}

void Input::BeginFrame(Scene& scene) {
    State& s = S();
    if (s.scene != &scene || s.serial != scene.Serial()) {
        s.scene = &scene;
        s.serial = scene.Serial();
        s.pressed = s.hovered = nullptr;
        s.version = ~0ull;
    }
    s.down = s.up = s.overUI = false;
    s.back = s.backPending;
    s.backPending = false;
    s.overflowLogged = false;
    int n = s.queued;
    if (n == 0) return;
    // Handlers may inject more events; those wait for the next frame.
    std::copy(s.queue.begin(), s.queue.begin() + n, s.work.begin());
    s.queued = 0;
    RefreshCanvases(scene);
    for (int i = 0; i < n; ++i) Process(s.work[i]);
}

void Input::Reset() {
    State& s = S();
    s.queued = 0;
    s.held = s.down = s.up = s.overUI = false;
    s.back = s.backPending = false;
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
    float scale = std::min(w / kCanvasWidth, h / kCanvasHeight);
    float ox = (w - kCanvasWidth * scale) * 0.5f;
    float oy = (h - kCanvasHeight * scale) * 0.5f;
    return {(pixels.x - ox) / scale, (h - pixels.y - oy) / scale};
}

}  // namespace engine
