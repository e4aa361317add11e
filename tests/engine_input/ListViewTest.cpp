// The recycling list view: drag, fling, rubber band, wheel, snap, clipping of presses, a drag
// that is not a tap, and rows reused without allocating while scrolling.
#include <gtest/gtest.h>

#include <string>

#include "engine/Clock.h"
#include "engine/Components.h"
#include "engine/Input.h"
#include "engine/ListView.h"
#include "engine/Scene.h"
#include "tests/support/AllocationCount.h"

using namespace engine;

namespace {

// A row: remembers which position it shows and counts its clicks.
struct RowCell : Behaviour {
    int index = -1;
    int clicks = 0;
    bool HandlesPointer() const override { return true; }
    void OnPointerClick(const PointerEvent&) override { ++clicks; }
};

class ListViewTest : public ::testing::Test {
protected:
    static constexpr int kRows = 100;
    static constexpr float kRowHeight = 100;

    void SetUp() override {
        Input::Reset();
        Input::SetScreenSize(1080, 1920);  // one pixel per canvas unit
        Clock::Reset();
        GameObject* canvas = scene.CreateObject("canvas");
        canvas->AddComponent<Canvas>();
        // A 1000 x 1000 viewport whose top edge is at y = 1500.
        GameObject* go = scene.CreateObject("list", canvas);
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->anchoredPosition = {540, 1000};
        rt->sizeDelta = {1000, 1000};
        go->AddComponent<RectMask>();
        list = go->AddComponent<ListView>();
        list->AddTemplate("row", [](Scene& s, GameObject* parent) {
            GameObject* row = s.CreateObject("row", parent);
            row->AddComponent<RectTransform>();
            row->AddComponent<RowCell>();
            return row;
        });
        scene.AwakeAll();
        list->Init(
            kRows,
            [this](ListView& l, int index) {
                GameObject* row = l.NewRow("row");
                row->GetComponent<RowCell>()->index = index;
                ++provided;
                return row;
            },
            [](int) { return kRowHeight; });
    }

    static Vec2 Px(float cx, float cy) { return {cx, 1920 - cy}; }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            Clock::Advance(1.0f / 60.0f);
            Input::BeginFrame(scene);
            scene.RunStarts();
            scene.RunUpdate();
        }
    }
    // Press at y, move to y + dy in `frames` steps, release there.
    void Drag(float y, float dy, int frames, bool release = true) {
        Input::InjectPointerDown(Px(540, y));
        Step();
        for (int i = 1; i <= frames; ++i) {
            Input::InjectPointerMove(Px(540, y + dy * float(i) / float(frames)));
            Step();
        }
        if (release) {
            Input::InjectPointerUp(Px(540, y + dy));
            Step();
        }
    }
    RowCell* Shown(int i) { return list->ShownRow(i)->GetComponent<RowCell>(); }

    Scene scene;
    ListView* list = nullptr;
    int provided = 0;
};

}  // namespace

TEST_F(ListViewTest, ShowsAScreenfulAndRecyclesItWhileScrollingWithoutAllocating) {
    ASSERT_EQ(list->ShownCount(), 10);
    EXPECT_EQ(list->ShownIndex(0), 0);
    EXPECT_EQ(Shown(9)->index, 9);
    EXPECT_FLOAT_EQ(list->MaxOffset(), kRows * kRowHeight - 1000);

    // One pass down the list warms the pool; the second pass must not allocate at all.
    for (float off = 0; off <= list->MaxOffset(); off += 37) list->SetScrollOffset(off);
    list->SetScrollOffset(0);
    const int built = list->RowsBuilt();
    EXPECT_LE(built, 12) << "rows are recycled, not one per position";
    const size_t before = testing_alloc::Count();
    for (float off = 0; off <= list->MaxOffset(); off += 37) {
        list->SetScrollOffset(off);
        Step();
    }
    EXPECT_EQ(testing_alloc::Count(), before);
    EXPECT_EQ(list->RowsBuilt(), built);
    // Every shown row shows its own position after all that reuse.
    list->SetScrollOffset(4250);
    for (int i = 0; i < list->ShownCount(); ++i) EXPECT_EQ(Shown(i)->index, list->ShownIndex(i));
    EXPECT_EQ(list->ShownIndex(0), 42);
}

TEST_F(ListViewTest, DragScrollsAndIsNotATap) {
    Drag(1400, 300, 10);
    EXPECT_NEAR(list->ScrollOffset(), 300, 40);
    EXPECT_EQ(list->ShownIndex(0), 3);
    for (int i = 0; i < list->ShownCount(); ++i) EXPECT_EQ(Shown(i)->clicks, 0) << "a drag is not a tap";

    // A press that moves less than the threshold still taps the row under it.
    list->SetScrollOffset(0);
    Drag(1450, 10, 2);
    EXPECT_EQ(Shown(0)->clicks, 1);
    EXPECT_FLOAT_EQ(list->ScrollOffset(), 0);
}

TEST_F(ListViewTest, FlingCoastsAndTheEdgesPullBack) {
    // A quick flick: the list keeps moving after the release, then comes to rest.
    Drag(800, 400, 4);
    const float atRelease = list->ScrollOffset();
    Step(30);
    EXPECT_GT(list->ScrollOffset(), atRelease + 200);
    Step(600);
    EXPECT_FALSE(list->Moving());
    const float rest = list->ScrollOffset();
    Step(10);
    EXPECT_FLOAT_EQ(list->ScrollOffset(), rest);

    // Pulled past the top, the band gives less than the finger moved and snaps back once let go.
    list->SetScrollOffset(0);
    Drag(1000, -400, 10, false);
    EXPECT_LT(list->ScrollOffset(), 0);
    EXPECT_GT(list->ScrollOffset(), -400 + list->settings.dragThreshold);
    Input::InjectPointerUp(Px(540, 600));
    Step(60);
    EXPECT_FLOAT_EQ(list->ScrollOffset(), 0);

    // And past the bottom.
    list->SetScrollOffset(list->MaxOffset());
    Drag(600, 300, 10);
    Step(60);
    EXPECT_FLOAT_EQ(list->ScrollOffset(), list->MaxOffset());
}

TEST_F(ListViewTest, SnapWheelAndClippedPresses) {
    list->SetSnapTarget(50);
    Step(30);
    EXPECT_FLOAT_EQ(list->ScrollOffset(), 5000);
    EXPECT_EQ(list->ShownIndex(0), 50);
    list->SetSnapTarget(99, false);  // as far as the content goes
    EXPECT_FLOAT_EQ(list->ScrollOffset(), list->MaxOffset());

    list->SetScrollOffset(0);
    Input::InjectPointerMove(Px(540, 1200));
    Input::InjectScroll(-2);  // two notches towards the player: down the list
    Step();
    EXPECT_FLOAT_EQ(list->ScrollOffset(), 2 * list->settings.wheelStep);
    Input::InjectPointerMove(Px(540, 200));  // outside the list: the wheel is not for it
    Input::InjectScroll(-2);
    Step();
    EXPECT_FLOAT_EQ(list->ScrollOffset(), 2 * list->settings.wheelStep);

    // Half of the top row sticks out above the viewport: a press there misses it.
    list->SetScrollOffset(50);
    RowCell* top = Shown(0);
    Input::InjectPointerDown(Px(540, 1520));
    Input::InjectPointerUp(Px(540, 1520));
    Step();
    EXPECT_EQ(top->clicks, 0);
    Input::InjectPointerDown(Px(540, 1480));
    Input::InjectPointerUp(Px(540, 1480));
    Step();
    EXPECT_EQ(top->clicks, 1);
}
