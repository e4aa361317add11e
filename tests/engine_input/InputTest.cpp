/*
 * Drives the static Input class with injected pointer and key events and checks which handlers
 * hear about them, in which order and in which frame. Each test builds a small canvas, awakens the
 * scene, injects events and calls Frame, which lets Input process what has queued up; the handlers
 * write to one shared log that is compared with the expected lines. Positions are given in canvas
 * units, y upwards, and Px turns them into pixels, y downwards. Other tests check the mapping of
 * pixels to canvas, the layout of rectangles and that dragging makes no heap allocations.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Components.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "tests/support/CountingNew.h"

using namespace engine;

namespace {

// Shared by the handlers of a test, so the order of entries across different buttons can be
// checked. SetUp empties it, and tests clear it between steps.
std::vector<std::string> gLog;

// Returning true from HandlesPointer is what makes an object a pointer target here; a plain Rect
// without this behaviour lets presses through.
struct Handler : Behaviour {
    bool HandlesPointer() const override { return true; }
    void OnPointerDown(const PointerEvent& e) override { Note("down", e); }
    void OnPointerUp(const PointerEvent& e) override { Note("up", e); }
    void OnPointerClick(const PointerEvent& e) override { Note("click", e); }
    void OnPointerEnter(const PointerEvent& e) override { Note("enter", e); }
    void OnPointerExit(const PointerEvent& e) override { Note("exit", e); }
    void Note(const char* what, const PointerEvent& e) {
        // The event must name the object whose handler is running, also for a release that happens
        // elsewhere.
        EXPECT_EQ(e.target, gameObject);
        gLog.push_back(std::string(what) + " " + gameObject->name);
    }
};

using Log = std::vector<std::string>;

class InputTest : public ::testing::Test {
protected:
    // Input keeps its state in statics, so without the reset a held button or hovered object would
    // leak from one test into the next.
    void SetUp() override {
        Input::Reset();
        Input::SetScreenSize(1080, 1920);  // one pixel per canvas unit
        gLog.clear();
        canvas = scene.CreateObject("canvas");
        canvas->AddComponent<Canvas>();
    }

    // A rectangle centred at (cx, cy) in canvas units.
    GameObject* Rect(const char* name, float cx, float cy, float w, float h, GameObject* parent = nullptr) {
        GameObject* g = scene.CreateObject(name, parent ? parent : canvas);
        auto* rt = g->AddComponent<RectTransform>();
        // Both anchors sit in the parent's bottom-left corner, so the position counts from that
        // corner and sizeDelta is the full size. For a nested object the coordinates are therefore
        // the parent's own.
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->anchoredPosition = {cx, cy};
        rt->sizeDelta = {w, h};
        return g;
    }
    GameObject* Button(const char* name, float cx, float cy, float w, float h, GameObject* parent = nullptr) {
        GameObject* g = Rect(name, cx, cy, w, h, parent);
        g->AddComponent<Handler>();
        return g;
    }
    // Canvas units to pixels (origin top-left) on the 1080x1920 screen.
    static Vec2 Px(float cx, float cy) { return {cx, 1920 - cy}; }
    void Frame() { Input::BeginFrame(scene); }
    // Press and release arrive in the same frame, so these tests also cover a tap shorter than a
    // frame.
    void Tap(float cx, float cy) {
        Input::InjectPointerDown(Px(cx, cy));
        Input::InjectPointerUp(Px(cx, cy));
        Frame();
    }

    Scene scene;
    GameObject* canvas = nullptr;
};

TEST_F(InputTest, PressAndReleaseOnAButtonRoutesEveryEvent) {
    Button("play", 540, 960, 200, 100);
    Button("other", 200, 200, 100, 100);
    scene.AwakeAll();

    Input::InjectPointerDown(Px(560, 970));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown());
    EXPECT_TRUE(Input::GetMouseButton());
    EXPECT_TRUE(Input::PointerOverUI());
    Frame();
    EXPECT_FALSE(Input::GetMouseButtonDown()) << "edges last one frame";
    EXPECT_TRUE(Input::GetMouseButton());
    // True only in the frame of the press, although the pointer is still held over the button.
    EXPECT_FALSE(Input::PointerOverUI());
    Input::InjectPointerUp(Px(560, 970));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp());
    EXPECT_FALSE(Input::GetMouseButton());
    EXPECT_EQ(gLog, (Log{"enter play", "down play", "up play", "click play"}));

    gLog.clear();
    Input::InjectPointerMove(Px(200, 200));
    Frame();
    // The pointer was still counted as inside "play" after the release, hence the exit when it
    // moves without a press.
    EXPECT_EQ(gLog, (Log{"exit play", "enter other"}));
}

TEST_F(InputTest, ReleaseGoesToThePressedButtonWhereverThePointerIs) {
    Button("a", 300, 300, 200, 200);
    Button("b", 800, 300, 200, 200);
    scene.AwakeAll();

    Input::InjectPointerDown(Px(300, 300));
    Frame();
    Input::InjectPointerMove(Px(800, 300));
    Frame();
    Input::InjectPointerUp(Px(800, 300));
    Frame();
    // No click, because the release was not over "a". "enter b" belongs to the release, not to the
    // move: while the button is held, other buttons are not asked.
    EXPECT_EQ(gLog, (Log{"enter a", "down a", "exit a", "enter b", "up a"}));

    // Off every button: still released, never clicked.
    gLog.clear();
    Input::InjectPointerDown(Px(800, 300));
    Input::InjectPointerMove(Px(540, 1500));
    Input::InjectPointerUp(Px(540, 1500));
    Frame();
    // There is no "enter b" because the pointer was already inside from the step before. Press,
    // move and release share one frame, so both edges are reported while the button already counts
    // as up.
    EXPECT_EQ(gLog, (Log{"down b", "exit b", "up b"}));
    EXPECT_TRUE(Input::GetMouseButtonDown());
    EXPECT_TRUE(Input::GetMouseButtonUp());
    EXPECT_FALSE(Input::GetMouseButton());
}

// A drag asks only the pressed button whether the pointer left it; a press asks every button
// where it is now, moved or not.
TEST_F(InputTest, DragsFollowThePressedButtonAndPressesFindButtonsWhereTheyAreNow) {
    GameObject* a = Button("a", 300, 300, 200, 200);
    Button("b", 800, 300, 200, 200);
    scene.AwakeAll();

    Input::InjectPointerDown(Px(300, 300));
    Frame();
    Input::InjectPointerMove(Px(800, 300));
    Frame();
    Input::InjectPointerMove(Px(320, 300));
    Frame();
    Input::InjectPointerUp(Px(320, 300));
    Frame();
    EXPECT_EQ(gLog, (Log{"enter a", "down a", "exit a", "enter a", "up a", "click a"}));

    // Moved away under a held pointer: the next move leaves it.
    gLog.clear();
    Input::InjectPointerDown(Px(300, 300));
    Frame();
    // The pointer moves by just one pixel and stays inside the old rectangle (200 to 400), so the
    // exit can only come from the button's new place.
    a->GetComponent<RectTransform>()->anchoredPosition = {800, 1000};
    Input::InjectPointerMove(Px(301, 300));
    Frame();
    Input::InjectPointerUp(Px(301, 300));
    Frame();
    EXPECT_EQ(gLog, (Log{"down a", "exit a", "up a"}));

    gLog.clear();
    Tap(800, 1000);
    // Nothing lies at the old place any more, so this tap adds only "exit a".
    Tap(300, 300);
    Tap(800, 300);
    EXPECT_EQ(gLog, (Log{"enter a", "down a", "up a", "click a", "exit a", "enter b", "down b", "up b",
                         "click b"}));
}

TEST_F(InputTest, TopmostElementTakesThePress) {
    GameObject* panel = Button("panel", 540, 960, 1000, 1000);
    // The panel's bottom-left corner is at (540 - 500, 960 - 500) = (40, 460), so the child's
    // centre lands on (540, 960), the first point probed below.
    Button("child", 500, 500, 100, 100, panel);  // in the panel's own units
    Button("under", 300, 960, 100, 100);
    Button("over", 300, 960, 100, 100);  // a later sibling draws over an earlier one
    Rect("label", 540, 700, 300, 300);   // no pointer handler: lets presses through
    GameObject* popup = scene.CreateObject("popup");
    popup->AddComponent<Canvas>()->sortingOrder = 5;
    Button("dialog", 800, 960, 100, 100, popup);  // made later, but a higher canvas wins anyway
    GameObject* hud = scene.CreateObject("hud");
    hud->AddComponent<Canvas>();
    Button("hud", 800, 960, 100, 100, hud);
    Button("hudOnly", 200, 1300, 100, 100, hud);  // same order as the main canvas, made later: on top
    scene.AwakeAll();

    struct Case {
        float x, y;
        const char* expected;
    };
    for (Case c : {Case{540, 960, "child"}, Case{300, 960, "over"}, Case{540, 700, "panel"},
                   Case{800, 960, "dialog"}, Case{200, 1300, "hudOnly"}, Case{900, 1300, "panel"}}) {
        gLog.clear();
        Input::InjectPointerDown(Px(c.x, c.y));
        Frame();
        Input::InjectPointerUp(Px(c.x, c.y));
        Frame();
        Input::InjectPointerMove(Px(1079, 1919));  // leave, so the next case starts from nothing
        Frame();
        // Entry 0 is the enter and entry 1 the press, so there must be two before the second is
        // read.
        ASSERT_GE(gLog.size(), 2u);
        EXPECT_EQ(gLog[1], std::string("down ") + c.expected) << c.x << "," << c.y;
    }
}

TEST_F(InputTest, HiddenAndNonBlockingElementsLetPressesThrough) {
    Button("base", 540, 960, 1080, 1920);
    GameObject* hidden = Button("hidden", 200, 200, 100, 100);
    hidden->SetActive(false);
    GameObject* faded = Rect("faded", 540, 960, 1080, 400);
    faded->AddComponent<CanvasGroup>()->alpha = 0.02f;
    // Nested placement: faded and inFaded both start at (0, 760), so the button at (540, 200)
    // inside lies at (540, 960). In the same way inGlass ends up at (540, 500).
    GameObject* inFaded = Rect("inFaded", 540, 200, 1080, 400, faded);
    inFaded->AddComponent<CanvasGroup>()->alpha = 0.02f;  // 0.02 * 0.02: invisible
    Button("fadedButton", 540, 200, 100, 100, inFaded);
    GameObject* glass = Rect("glass", 540, 500, 1080, 200);
    glass->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    Button("inGlass", 540, 100, 100, 100, glass);
    GameObject* noTarget = Button("noTarget", 540, 1500, 100, 100);
    noTarget->AddComponent<Image>()->raycastTarget = false;
    GameObject* disabledHandler = Button("disabledHandler", 900, 1500, 100, 100);
    disabledHandler->GetComponent<Handler>()->enabled = false;
    scene.AwakeAll();

    // One point at the centre of each element that must let presses through; "base" below has to
    // get the complete tap.
    for (Vec2 p : {Vec2{200, 200}, Vec2{540, 960}, Vec2{540, 500}, Vec2{540, 1500}, Vec2{900, 1500}}) {
        gLog.clear();
        Tap(p.x, p.y);
        EXPECT_EQ(gLog, (Log{"enter base", "down base", "up base", "click base"})) << p.x << "," << p.y;
        // Forgets that the pointer is inside "base"; otherwise the next point would log no "enter
        // base".
        Input::Reset();
    }
}

TEST_F(InputTest, SwitchedOffButtonSwallowsPressesAndStillGetsItsRelease) {
    Button("playArea", 540, 960, 1080, 1920);
    GameObject* shop = Button("shop", 540, 300, 300, 150);
    auto* sel = shop->AddComponent<Selectable>();
    scene.AwakeAll();

    // Held, then switched off: the release still reaches it, the click does not.
    Input::InjectPointerDown(Px(540, 300));
    Frame();
    sel->interactable = false;
    Input::InjectPointerUp(Px(540, 300));
    Frame();
    // Once switched off, the button is no longer a target, so it is left before it gets its
    // release, and a release outside gives no click.
    EXPECT_EQ(gLog, (Log{"enter shop", "down shop", "exit shop", "up shop"}));

    // Pressed while off: nothing gets it, and what lies beneath is not started.
    gLog.clear();
    Tap(540, 300);
    EXPECT_TRUE(gLog.empty());
    // The press still counts as on the UI, so game code that asks PointerOverUI does not take it
    // for a press on the play field.
    EXPECT_TRUE(Input::PointerOverUI());
}

TEST_F(InputTest, PressesOnEmptyCanvasAreNotOverUI) {
    Button("play", 540, 960, 200, 100);
    scene.AwakeAll();
    Tap(100, 100);
    EXPECT_TRUE(Input::GetMouseButtonDown());
    EXPECT_FALSE(Input::PointerOverUI());
    // The position is reported in pixels as injected, not in canvas units.
    EXPECT_EQ(Input::MousePosition(), Px(100, 100));
    EXPECT_TRUE(gLog.empty());
}

TEST_F(InputTest, PixelsMapToTheLetterBoxedCanvas) {
    struct Case {
        int w, h;
        Vec2 pixels, canvas;
    };
    // The scale is the smaller of w / 1080 and h / 1920, and the rest becomes bars. At 1080x1080
    // it is 0.5625, the canvas is 607.5 pixels wide and each side bar (1080 - 607.5) / 2 = 236.25;
    // pixel 100 then gives (100 - 236.25) / 0.5625 = -242.222. At 1080x3840 the scale is 1 with
    // bars of 960, so pixel row 2880 is canvas y 0.
    const Case cases[] = {
        {540, 960, {270, 480}, {540, 960}},  // same aspect, half size
        {540, 960, {0, 960}, {0, 0}},
        {1080, 1080, {236.25f, 1080}, {0, 0}},  // wide window: bars left and right
        {1080, 1080, {540, 0}, {540, 1920}},
        {1080, 1080, {100, 540}, {-242.222f, 960}},  // in the bar: off the canvas
        {1080, 3840, {0, 2880}, {0, 0}},             // tall window: bars top and bottom
        {1080, 3840, {1080, 960}, {1080, 1920}},
    };
    for (const Case& c : cases) {
        Input::SetScreenSize(c.w, c.h);
        Vec2 got = Input::ToCanvas(c.pixels);
        EXPECT_NEAR(got.x, c.canvas.x, 0.01f) << c.w << "x" << c.h;
        EXPECT_NEAR(got.y, c.canvas.y, 0.01f) << c.w << "x" << c.h;
    }

    // A full-width button is reached through the mapping, and not from the bar beside it.
    Button("wide", 540, 960, 1080, 200);
    scene.AwakeAll();
    Input::SetScreenSize(1080, 1080);
    Input::InjectPointerDown({540, 540});
    Input::InjectPointerUp({540, 540});
    Frame();
    EXPECT_EQ(gLog.size(), 4u);
    gLog.clear();
    Input::InjectPointerDown({100, 540});
    Input::InjectPointerUp({100, 540});
    Frame();
    // The pointer leaves the button it was in, and the press itself reaches nobody.
    EXPECT_EQ(gLog, (Log{"exit wide"}));
    EXPECT_FALSE(Input::PointerOverUI());
}

TEST_F(InputTest, RectanglesFollowAnchorsPivotAndScale) {
    GameObject* panel = scene.CreateObject("panel", canvas);
    auto* prt = panel->AddComponent<RectTransform>();
    prt->anchorMin = {0, 0};
    prt->anchorMax = {1, 0.5f};  // bottom half, inset by 40 on each side
    prt->sizeDelta = {-80, -80};
    GameObject* item = scene.CreateObject("item", panel);
    auto* irt = item->AddComponent<RectTransform>();
    irt->anchorMin = irt->anchorMax = {1, 1};  // top-right corner of the panel
    irt->pivot = {1, 1};
    irt->anchoredPosition = {-10, -10};
    irt->sizeDelta = {100, 50};

    auto expect = [](RectTransform::Rect r, float x, float y, float w, float h) {
        EXPECT_NEAR(r.x, x, 1e-3f);
        EXPECT_NEAR(r.y, y, 1e-3f);
        EXPECT_NEAR(r.w, w, 1e-3f);
        EXPECT_NEAR(r.h, h, 1e-3f);
    };
    // The anchors span 1080 x 960; 80 less each way leaves 1000 x 880, centred, so the corner is
    // at (40, 40).
    expect(prt->WorldRect(), 40, 40, 1000, 880);
    // The panel's top-right corner is (1040, 920). Ten units inwards puts the item's pivot at
    // (1030, 910), and its size of 100 x 50 extends left and down from there.
    expect(irt->WorldRect(), 930, 860, 100, 50);

    item->transform.localScale = {2, 2, 1};  // grows away from its top-right pivot
    // The pivot stays at (1030, 910) while the size doubles: 1030 - 200 = 830 and 910 - 100 = 810.
    expect(irt->WorldRect(), 830, 810, 200, 100);

    // Scaling the panel about its centre (540, 480) carries the item with it.
    item->transform.localScale = {1, 1, 1};
    panel->transform.localScale = {0.5f, 0.5f, 1};
    expect(prt->WorldRect(), 290, 260, 500, 440);
    // The item's pivot moves halfway towards the panel's centre, to (785, 695), and its size
    // halves to 50 x 25, giving a corner at (735, 670).
    expect(irt->WorldRect(), 540 + (1030 - 540) * 0.5f - 50, 480 + (910 - 480) * 0.5f - 25, 50, 25);
}

TEST_F(InputTest, BackKeyAndSecondPressWhileHeld) {
    Button("a", 300, 300, 200, 200);
    scene.AwakeAll();
    Input::InjectBackKey();
    Frame();
    EXPECT_TRUE(Input::GetBackKeyDown());
    Frame();
    EXPECT_FALSE(Input::GetBackKeyDown());

    // One pointer: a second press while held is no new press, and one release ends it.
    Input::InjectPointerDown(Px(300, 300));
    Input::InjectPointerDown(Px(310, 300));
    Input::InjectPointerUp(Px(310, 300));
    Input::InjectPointerUp(Px(310, 300));
    Frame();
    // The second press logs no further "down" and the surplus release is ignored.
    EXPECT_EQ(gLog, (Log{"enter a", "down a", "up a", "click a"}));
}

TEST_F(InputTest, DraggingMakesNoAllocations) {
    Button("playArea", 540, 960, 1080, 1920);
    // Buttons 30 wide at steps of 40, from 100 to 860, lie on top of the play area, so the drag
    // keeps crossing edges. The 50 buttons under the inactive screen add objects that must not
    // cost anything either.
    for (int i = 0; i < 20; ++i) Button("b", 100 + i * 40.0f, 960, 30, 30);
    GameObject* screen = Rect("screen", 540, 960, 1080, 1920);
    screen->SetActive(false);
    for (int i = 0; i < 50; ++i) Button("hiddenButton", 540, 960, 100, 100, screen);
    scene.AwakeAll();
    Input::InjectPointerDown(Px(100, 960));
    Frame();
    // Room for the log is taken before counting starts, so its growth is not mistaken for an
    // allocation by Input. The press frame also runs first, which keeps one-time set-up out of the
    // count.
    gLog.reserve(4096);
    size_t before = testing_alloc::Count();
    for (int i = 0; i < 200; ++i) {
        Input::InjectPointerMove(Px(100 + static_cast<float>(i) * 4, 960));
        Frame();
    }
    Input::InjectPointerUp(Px(900, 960));
    Frame();
    EXPECT_EQ(testing_alloc::Count(), before);
    // The release at x = 900 lies past the last small button, yet it goes to the "b" pressed at
    // the start, and no click follows.
    EXPECT_EQ(gLog.back(), "up b");
}

}  // namespace
