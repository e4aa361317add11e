/*
 * Drives a Pool through creation, destruction, clearing and warming up, and checks that its
 * element array stays split into a live front part and a dormant rest. The fixture installs a
 * factory that builds one Plate per call. Two file-level counters, zeroed in SetUp, tell a new
 * clone from a reused element and a reported destroy from a silent one.
 */
#include "FrameworkFixture.h"
#include "framework/Node.h"
#include "framework/Pool.h"

namespace {

int gClones = 0;
int gDestroys = 0;

struct Plate : Node {
    // Reuse does not run this hook again, so gClones counts built elements rather than Create
    // calls.
    void OnStart() override { ++gClones; }
    void OnDestroy() override { ++gDestroys; }
};

class PoolTest : public FrameworkTest {
protected:
    Pool* pool = nullptr;
    void SetUp() override {
        FrameworkTest::SetUp();
        gClones = gDestroys = 0;
        pool = scene->CreateObject("plates")->AddComponent<Pool>();
        pool->reference = [](engine::Scene& s, engine::GameObject* parent) {
            engine::GameObject* g = s.CreateObject("plate", parent);
            g->AddComponent<Plate>();
            return g;
        };
    }
    // Live elements first, every poolIndex equal to its slot.
    void ExpectInvariant() {
        const Pool::Parameters& p = pool->parameters;
        // Fatal on a mismatch, because the loop below indexes elements up to capacity.
        ASSERT_EQ(static_cast<int>(pool->elements.size()), p.capacity);
        // index is the slot of the last live element, so an empty pool has -1 and a count of 0.
        EXPECT_EQ(p.count, p.index + 1);
        for (int i = 0; i < p.capacity; ++i) {
            Node* e = pool->elements[static_cast<size_t>(i)];
            EXPECT_EQ(e->poolIndex, i);
            EXPECT_EQ(e->states.create, i <= p.index) << "slot " << i;
            EXPECT_EQ(e->gameObject->activeSelf(), i <= p.index) << "slot " << i;
        }
    }
};

TEST_F(PoolTest, DestroyedElementSwapsWithTheLastLiveOneAndIsReusedFirst) {
    Node* a = pool->Create();
    Node* b = pool->Create();
    Node* c = pool->Create();
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(gClones, 3);
    EXPECT_EQ(a->pool, pool);
    EXPECT_TRUE(a->states.pool);

    // a leaves slot 0 and c, the last live element in slot 2, takes its place. index drops from 2
    // to 1, which makes a the first dormant element and so the next one handed out.
    a->Destroy(true);
    EXPECT_EQ(pool->elements[0], c);
    EXPECT_EQ(c->poolIndex, 0);
    EXPECT_EQ(pool->parameters.index, 1);
    EXPECT_EQ(pool->Count(), 2);
    EXPECT_EQ(gDestroys, 1);
    ExpectInvariant();

    EXPECT_EQ(pool->Create(), a);
    EXPECT_EQ(gClones, 3);
    EXPECT_TRUE(a->states.create);
    ExpectInvariant();
}

TEST_F(PoolTest, ClearHidesEveryLiveElementSilentlyAndKeepsThemForReuse) {
    pool->Create();
    pool->Create();
    pool->Create();
    pool->elements[1]->Destroy(true);
    ASSERT_EQ(gDestroys, 1);

    pool->Clear();
    EXPECT_EQ(pool->Count(), 0);
    EXPECT_EQ(pool->parameters.index, -1);
    EXPECT_EQ(pool->parameters.capacity, 3);
    EXPECT_EQ(gDestroys, 1);  // no OnDestroy from Clear
    for (Node* e : pool->elements) EXPECT_TRUE(e->states.pool);
    ExpectInvariant();

    // Three dormant elements serve the first three calls, and the fourth has to clone.
    for (int i = 0; i < 4; ++i) pool->Create();
    EXPECT_EQ(gClones, 4);
    ExpectInvariant();
}

TEST_F(PoolTest, DormantElementsNeverReenterTheLiveRange) {
    pool->Warmup(3);
    EXPECT_EQ(gClones, 3);
    ExpectInvariant();
    Frame();  // the dormant clones' start hooks must leave the pool alone
    ExpectInvariant();

    Node* a = pool->Create();
    Node* b = pool->Create();
    EXPECT_EQ(gClones, 3);
    a->Destroy(true);
    a->Destroy(false);  // already dormant: the pool keeps its order
    ExpectInvariant();
    EXPECT_EQ(pool->Element(), b);
}

TEST_F(PoolTest, TemplateWithoutNodeGivesNothingAndLeavesThePoolAlone) {
    // The factory succeeds but its object carries no Node, so Create returns null and must not
    // grow the pool.
    pool->reference = [](engine::Scene& s, engine::GameObject* parent) {
        return s.CreateObject("empty", parent);
    };
    EXPECT_EQ(pool->Create(), nullptr);
    EXPECT_EQ(pool->Count(), 0);
    EXPECT_EQ(pool->parameters.index, -1);
    EXPECT_EQ(pool->parameters.capacity, 0);
    EXPECT_TRUE(engine::Log::Contains("POOL: [plates]"));
}

}  // namespace
