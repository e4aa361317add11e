#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Scene.h"

using namespace engine;

namespace {

using Log = std::vector<std::string>;
Log gLog;

// Notes every per-frame hook; `onUpdate` lets a test act in the middle of the update pass.
struct Every : Behaviour {
    std::function<void()> onUpdate;
    void Start() override { Note("start"); }
    void Update() override {
        Note("update");
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override { Note("late"); }
    void FixedUpdate() override { Note("fixed"); }
    void Note(const char* hook) { gLog.push_back(gameObject->name + "." + hook); }
};

// Overrides only Start, as most of the game's behaviours do.
struct StartOnly : Behaviour {
    void Start() override { gLog.push_back(gameObject->name + ".start"); }
};

// Chains to its base's Update, which must keep running.
struct Derived : Every {
    void Update() override {
        gLog.push_back(gameObject->name + ".derived");
        Every::Update();
    }
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { gLog.clear(); }
    template <class T = Every>
    T* Make(const char* name, GameObject* parent = nullptr) {
        return scene.CreateObject(name, parent)->AddComponent<T>();
    }
    void Frame() {
        scene.RunStarts();
        scene.RunFixedUpdate();
        scene.RunUpdate();
        scene.RunLateUpdate();
    }
    Scene scene;
};

TEST_F(SceneTest, PassesRunInCreationOrderAndSkipEmptyHooks) {
    Make("a");
    Make<StartOnly>("quiet");
    Make<Derived>("b");
    scene.AwakeAll();

    Frame();
    EXPECT_EQ(gLog, (Log{"a.start", "quiet.start", "b.start", "a.fixed", "b.fixed", "a.update", "b.derived",
                         "b.update", "a.late", "b.late"}));
    // The behaviour with no per-frame hooks has left every list after its first frame.
    EXPECT_EQ(scene.UpdateListSize(), 2u);
    EXPECT_EQ(scene.LateUpdateListSize(), 2u);
    EXPECT_EQ(scene.FixedUpdateListSize(), 2u);
    EXPECT_EQ(scene.PendingStarts(), 0u);

    gLog.clear();
    Frame();
    EXPECT_EQ(gLog, (Log{"a.fixed", "b.fixed", "a.update", "b.derived", "b.update", "a.late", "b.late"}));
}

// Whatever the update pass switches on or off is met at its place in creation order: what lies
// ahead is started and updated in this pass, what lies behind starts in the next frame.
TEST_F(SceneTest, ObjectsSwitchedDuringAPassAreMetAtTheirPlace) {
    Every* early = Make("early");
    Every* switcher = Make("switcher");
    Every* victim = Make("victim");
    Every* late = Make("late");
    scene.AwakeAll();
    early->gameObject->SetActive(false);
    late->gameObject->SetActive(false);
    Frame();
    gLog.clear();

    GameObject* made = nullptr;
    switcher->onUpdate = [&] {
        if (made) return;
        early->gameObject->SetActive(true);
        late->gameObject->SetActive(true);
        victim->gameObject->SetActive(false);
        made = scene.Instantiate([](Scene& s, GameObject* parent) {
            GameObject* g = s.CreateObject("made", parent);
            g->AddComponent<Every>();
            return g;
        });
    };
    scene.RunUpdate();
    EXPECT_EQ(gLog, (Log{"switcher.update", "late.start", "late.update", "made.start", "made.update"}));
    ASSERT_NE(made, nullptr);

    gLog.clear();
    victim->gameObject->SetActive(true);
    victim->enabled = false;
    Frame();
    EXPECT_EQ(gLog, (Log{"early.start", "early.fixed", "switcher.fixed", "late.fixed", "made.fixed",
                         "early.update", "switcher.update", "late.update", "made.update", "early.late",
                         "switcher.late", "late.late", "made.late"}));

    // Back on: in its old place, not at the end.
    gLog.clear();
    victim->enabled = true;
    scene.RunUpdate();
    EXPECT_EQ(gLog, (Log{"early.update", "switcher.update", "victim.update", "late.update", "made.update"}));
}

TEST_F(SceneTest, ChildrenLeaveAndRejoinWithTheirParent) {
    Every* parent = Make("parent");
    Every* child = Make("child", parent->gameObject);
    Make<StartOnly>("starter", child->gameObject);
    scene.AwakeAll();

    parent->gameObject->SetActive(false);
    Frame();
    EXPECT_TRUE(gLog.empty());
    EXPECT_EQ(scene.UpdateListSize(), 0u);

    // A behaviour added to a switched-off object waits for it too.
    auto* added = child->gameObject->AddComponent<Every>();
    added->awoken = true;
    parent->gameObject->SetActive(true);
    scene.RunStarts();
    EXPECT_EQ(gLog, (Log{"parent.start", "child.start", "starter.start", "child.start"}));
}

// The passes read a component's own copy of its object's activity: it must agree with the object
// through every way activity changes, components added while switched off included.
TEST_F(SceneTest, ComponentsSeeTheirObjectsActivityThroughEveryChange) {
    GameObject* root = scene.CreateObject("root");
    GameObject* child = scene.CreateObject("child", root);
    GameObject* other = scene.CreateObject("other");
    Component* onChild = child->AddComponent<Component>();
    auto agrees = [&](const char* after) {
        for (GameObject* g : {root, child, other})
            for (auto& c : g->Components())
                EXPECT_EQ(c->IsActiveAndEnabled(), g->activeInHierarchy()) << g->name << " after " << after;
    };
    root->AddComponent<Component>();
    other->AddComponent<Component>();
    agrees("creation");
    root->SetActive(false);
    agrees("the root switched off");
    Component* addedOff = child->AddComponent<Component>();
    EXPECT_FALSE(addedOff->IsActiveAndEnabled());
    child->transform.SetParent(&other->transform, false);
    agrees("the child moved under an active parent");
    other->SetActive(false);
    agrees("the new parent switched off");
    child->SetActive(false);
    other->SetActive(true);
    agrees("the child switched itself off");
    child->transform.SetParent(&root->transform, false);
    child->SetActive(true);
    agrees("the child went back under the switched-off root");
    root->SetActive(true);
    agrees("the root came back");
    onChild->enabled = false;
    EXPECT_FALSE(onChild->IsActiveAndEnabled());
    EXPECT_TRUE(onChild->InActiveObject());
}

TEST(TransformTest, WorldMatrixFollowsEveryChangeUpTheChain) {
    Scene scene;
    GameObject* root = scene.CreateObject("root");
    GameObject* mid = scene.CreateObject("mid", root);
    GameObject* leaf = scene.CreateObject("leaf", mid);
    leaf->transform.localPosition = {1, 0, 0};
    auto expectLeafAt = [&](Vec3 want, const char* after) {
        const Vec3 p = leaf->transform.Position();
        EXPECT_NEAR(p.x, want.x, 1e-4f) << after;
        EXPECT_NEAR(p.y, want.y, 1e-4f) << after;
        EXPECT_NEAR(p.z, want.z, 1e-4f) << after;
        const Vec3 m = leaf->transform.WorldMatrix().TransformPoint({0, 0, 0});
        EXPECT_NEAR(m.x, want.x, 1e-4f) << after;
    };
    expectLeafAt({1, 0, 0}, "start");
    root->transform.localPosition = {0, 5, 0};
    expectLeafAt({1, 5, 0}, "the root moved");
    mid->transform.localScale = {3, 1, 1};
    expectLeafAt({3, 5, 0}, "the middle scaled");
    root->transform.localEulerAngles = {0, 0, 90};
    expectLeafAt({0, 8, 0}, "the root turned");
    leaf->transform.localPosition = {2, 0, 0};
    expectLeafAt({0, 11, 0}, "the leaf moved");
    leaf->transform.SetParent(&root->transform, false);
    expectLeafAt({0, 7, 0}, "the leaf changed parent");
    leaf->transform.SetParent(nullptr, false);
    expectLeafAt({2, 0, 0}, "the leaf left its parent");
}

// Inside a read scope a parent checked once is trusted for its other children; the positions
// must still be those of the walked chain, and a scope must not carry trust into the next one.
TEST(TransformTest, PositionsInAReadScopeAreTheWalkedOnesAfterEveryChange) {
    Scene scene;
    GameObject* root = scene.CreateObject("root");
    GameObject* mid = scene.CreateObject("mid", root);
    GameObject* other = scene.CreateObject("other", root);
    GameObject* a = scene.CreateObject("a", mid);
    GameObject* b = scene.CreateObject("b", mid);
    a->transform.localPosition = {1, 0, 0};
    b->transform.localPosition = {0, 0, 2};
    other->transform.localPosition = {0, 3, 0};
    // The world matrix multiplied out from the local ones, without anything kept.
    auto walked = [](const Transform& t) {
        Mat4 m = t.LocalMatrix();
        for (const Transform* p = t.parent; p; p = p->parent) m = p->LocalMatrix() * m;
        return m.TransformPoint({0, 0, 0});
    };
    auto expectWalked = [&](const char* after) {
        TransformReadScope reading;
        for (GameObject* g : {a, b, a, mid, other}) {
            TransformReadScope nested;
            const Vec3 p = g->transform.Position(), w = walked(g->transform);
            EXPECT_NEAR(p.x, w.x, 1e-4f) << g->name << ", " << after;
            EXPECT_NEAR(p.y, w.y, 1e-4f) << g->name << ", " << after;
            EXPECT_NEAR(p.z, w.z, 1e-4f) << g->name << ", " << after;
        }
    };
    expectWalked("start");
    root->transform.localPosition = {0, 5, 0};
    expectWalked("the root moved");
    mid->transform.localEulerAngles = {0, 90, 0};
    mid->transform.localScale = {2, 2, 2};
    expectWalked("the middle turned and grew");
    a->transform.SetParent(&other->transform, false);
    expectWalked("a changed parent");
    mid->transform.SetParent(&other->transform, true);
    expectWalked("the middle changed parent, keeping its place");
    b->transform.SetParent(nullptr, false);
    expectWalked("b left its parent");
}

}  // namespace
