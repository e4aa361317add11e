/*
 * Checks how plates are laid ahead of the ball, decorated, cleaned up behind it and given their
 * looks, in a small world driven by hand. A test writes a level as plate records, sets the
 * look-ahead, starts the level through the menu entry, then places the ball and asks the generator
 * to update. The builder turns records into pooled plates, which the tests find again through the
 * pools in the elements object. Tweens, particles and clean-up move only when a test runs frames.
 * Clock, tweens, log, scene data and resources are shared by the whole process, so the fixture
 * sets them up afresh for each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "application/Controller.h"
#include "application/Counter.h"
#include "application/Environment.h"
#include "application/SceneData.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "framework/NodeAccess.h"
#include "framework/Wiring.h"
#include "gameplay/Challenges/ChallengeStageData.h"
#include "gameplay/Character.h"
#include "gameplay/ControllerChallenges.h"
#include "gameplay/ControllerSongs.h"
#include "gameplay/Decorations/Coin.h"
#include "gameplay/Decorations/Obstacle.h"
#include "gameplay/Decorations/PlateDecoration.h"
#include "gameplay/Decorations/Point.h"
#include "gameplay/Effects/Burst.h"
#include "gameplay/Elements.h"
#include "gameplay/Generator.h"
#include "gameplay/Generators/Plate.h"
#include "gameplay/Plate.h"

namespace {

using State = Controller::State;

// A file that cannot be opened gives an empty string rather than an error, so a wrong path shows
// up only where the text is parsed.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The z is spacing times index, not a running sum over the records, so records with different
// spacings can be mixed: Record(1, 9.99f) lies at 9.99 and Record(3, 10.0f) at 30.
PlatePosition Record(int i, float spacing = 4, DecorationType deco = DecorationType::NONE,
                     PlateActionType action = PlateActionType::STATIC) {
    PlatePosition r;
    r.index = i;
    r.position = {0, 0, spacing * static_cast<float>(i)};
    r.distance = spacing;
    r.decorationType = deco;
    r.actionType = action;
    return r;
}

// A small world: the controller's registries filled by hand, the track's own objects built with
// their builders (and awoken), the rest bare components that are never awoken, so nothing but
// the track runs.
class Track : public ::testing::Test {
protected:
    void SetUp() override {
        // Quiet logging still keeps the recent messages, which the look-ahead and beat tests
        // search.
        engine::Log::SetQuiet(true);
        char tmpl[] = "/tmp/track-test-XXXXXX";
        // mkdtemp writes the unique name into the array it is given, so the template has to be a
        // writable local and not a literal. The name is copied into profile_ for TearDown to
        // delete.
        profile_ = mkdtemp(tmpl);
        engine::Resources::Init(TAPPORI_BINARY_DIR "/data", profile_);
        // Loaded again for each test because some replace the scene data with an edited copy, and
        // before the builders run because they read it.
        SceneData::LoadFromText(ReadFile(TAPPORI_SOURCE_DIR "/data/scene.json"));
        engine::Tweens::KillAll();
        engine::Clock::Reset();

        scene = std::make_unique<engine::Scene>();
        controller = scene->CreateObject("Controller")->AddComponent<Controller>();
        Controller::Instance = controller;
        counter = scene->CreateObject("Counter")->AddComponent<Counter>();
        counter->controller = controller;
        environment = Environment::Build(*scene, nullptr);
        environment->controller = controller;
        environment->index.plate = Environment::kFirstSkinItem;
        root = scene->CreateObject("Track")->AddComponent<Node>();
        // Plates are parented to this node, so moving it moves the whole track, as the first
        // look-ahead test does.
        environment->parent = root;
        challenges = scene->CreateObject("Challenges")->AddComponent<ControllerChallenges>();
        ball = scene->CreateObject("Ball")->AddComponent<Character>();

        controller->counter = counter;
        controller->environment = environment;
        controller->character = ball;
        controller->controllers.challenges = challenges;

        scene->Instantiate([&](engine::Scene& s, engine::GameObject* p) {
            elements = Elements::Build(s, p);
            // The controller is wired inside the callback, before Instantiate gets the object back
            // to awaken it.
            WireController(elements->gameObject, controller);
            return elements->gameObject;
        });
        scene->Instantiate([&](engine::Scene& s, engine::GameObject* p) {
            generator = Generator::Build(s, p);
            generator->controller = controller;
            return generator->gameObject;
        });
        controller->elements = elements;
        controller->generator = generator;
        builder = generator->components.plate;
    }

    // Tweens go first because they may still point at nodes that the scene is about to destroy.
    // The controller dies with the scene, so the global pointer to it is cleared right after.
    void TearDown() override {
        engine::Tweens::KillAll();
        scene.reset();
        Controller::Instance = nullptr;
        engine::Resources::UnloadAll();
        std::string cmd = "rm -rf '" + profile_ + "'";
        (void)std::system(cmd.c_str());
    }

    // Replaces the level layout with these records (first BEGIN_STAGE, last END_STAGE).
    void SetStage(std::vector<PlatePosition> records) {
        auto stage = std::make_unique<ChallengeStageData>();
        if (!records.empty()) {
            // With a single record the front is also the back, and the second assignment wins: it
            // ends up as END_STAGE.
            records.front().plateType = PlateType::BEGIN_STAGE;
            records.back().plateType = PlateType::END_STAGE;
        }
        stage->platePositions = std::move(records);
        challenges->challengeStage.challenges.clear();
        // Only the layout changes here. Plates already laid stay in their pools, so a test that
        // loops over several layouts also clears the elements.
        challenges->challengeStage.challenges.push_back(std::move(stage));
    }
    // The two end plates are left bare, so n plates carry n - 2 decorations: 60 plates give 58
    // spikes and 10 plates give 8 pickups.
    void SetLine(int plates, DecorationType deco = DecorationType::NONE) {
        std::vector<PlatePosition> r;
        for (int i = 0; i < plates; ++i)
            r.push_back(Record(i, 4, i > 0 && i < plates - 1 ? deco : DecorationType::NONE));
        SetStage(std::move(r));
    }

    // Sets the two fields and nothing else; no handler of the flow runs, so the test calls OnMenu,
    // OnGame or OnFinish itself where it needs one.
    void Enter(State s) {
        controller->p = controller->state;
        controller->state = s;
    }
    void BallAt(float z) { ball->gameObject->transform.localPosition = {0, 0.5f, z}; }
    // Starts a level the way the flow does: menu entry from NONE resets and activates the builder.
    void StartLevel() {
        // Forced to NONE even when a level is already running, so each StartLevel in a loop
        // rewinds the builder instead of carrying on from the last layout.
        controller->state = State::NONE;
        Enter(State::MENU);
        generator->OnMenu();
    }

    // Frames: tweens, particles and the elements' own clean-up.
    void Frames(int n) {
        // Each pass is a sixtieth of a second, so Frames(30) is half a second. The clock advances
        // before the update so that the components see the new frame's time, and the tweens step
        // last.
        for (int i = 0; i < n; ++i) {
            engine::Clock::Advance(1.0f / 60);
            scene->RunUpdate();
            engine::Tweens::Step(1.0f / 60, 1.0f / 60);
        }
    }

    // The list is a snapshot: plates laid or returned after the call do not change it.
    std::vector<Plate*> LivePlates() const {
        std::vector<Plate*> out;
        for (int32_t i = 0; i < elements->plate->Count(); ++i)
            out.push_back(static_cast<Plate*>(elements->plate->Element(i)));
        return out;
    }
    // Gives null when no live plate has the index, which the clean-up test uses to show that a
    // plate has gone.
    Plate* PlateWithIndex(int32_t index) const {
        for (Plate* p : LivePlates())
            if (p->GetIndex() == index) return p;
        return nullptr;
    }
    template <class T>
    std::vector<T*> LiveChildren(Plate* p) const {
        // Looks at direct children only, and IsCreated skips pooled objects that are not in use.
        std::vector<T*> out;
        for (engine::Transform* t : p->gameObject->transform.children)
            if (auto* n = t->gameObject->GetComponent<T>(); n && n->IsCreated()) out.push_back(n);
        return out;
    }

    std::string profile_;
    // Owns every object below; the raw pointers are borrowed from it and dangle once TearDown
    // resets it.
    std::unique_ptr<engine::Scene> scene;
    Controller* controller = nullptr;
    Counter* counter = nullptr;
    Environment* environment = nullptr;
    Node* root = nullptr;
    ControllerChallenges* challenges = nullptr;
    Character* ball = nullptr;
    Elements* elements = nullptr;
    Generator* generator = nullptr;
    Generators::Plate* builder = nullptr;
};

// ---- look-ahead ---------------------------------------------------------------------------

TEST_F(Track, LaysPlatesUpToTheLookAheadAsTheBallAdvances) {
    SetLine(40);
    generator->distance = 20;
    StartLevel();
    EXPECT_EQ(counter->values.levelProgress.max, 40);  // the reset tells the counter the level's size

    // The track root moved forward: the look-ahead is measured from the ball's z relative to it.
    Node_Position::SetPositionZ(root, 100);
    for (float ballZ : {100.0f, 110.0f, 137.0f}) {
        BallAt(ballZ);
        generator->UpdateMenu();
        const float ahead = ballZ - 100;
        // Records at z = 4k: built while the last one is less than 20 ahead, so the last built
        // is the first at or beyond the look-ahead.
        const int expected = static_cast<int>(std::ceil((ahead + 20) / 4)) + 1;
        EXPECT_EQ(builder->index, expected) << "ball at " << ballZ;
        EXPECT_EQ(elements->plate->Count(), expected);
        EXPECT_EQ(builder->position.z, 4.0f * static_cast<float>(expected - 1));
    }
    // Plates sit at their records' local positions under the root.
    Plate* p = PlateWithIndex(3);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->gameObject->transform.parent, &root->gameObject->transform);
    // Position gives world coordinates: the root's 100 plus the record's own 12.
    EXPECT_FLOAT_EQ(p->gameObject->transform.Position().z, 112);
}

TEST_F(Track, LookAheadLongerThanTheLevelBuildsEveryPlateAtOnceAndStops) {
    SetLine(12);
    generator->distance = 1000;
    StartLevel();
    generator->UpdateMenu();
    EXPECT_EQ(builder->index, 12);
    EXPECT_EQ(elements->plate->Count(), 12);
    // With the records used up, another update must neither read past the end nor start over.
    generator->UpdateMenu();
    EXPECT_EQ(elements->plate->Count(), 12);
}

TEST_F(Track, BuildsOnlyWhileActive) {
    SetLine(12);
    BallAt(0);
    // Reset rewinds the builder but does not activate it; that takes a state entry.
    generator->Reset();
    generator->UpdateMenu();  // never activated
    EXPECT_EQ(elements->plate->Count(), 0);

    StartLevel();
    Enter(State::FINISH);
    // The menu entry activated the builder, but finishing comes before any update, so still
    // nothing may be laid.
    generator->OnFinish();
    generator->UpdateMenu();
    EXPECT_EQ(elements->plate->Count(), 0);

    // A game started from the finish screen rewinds and builds again.
    Enter(State::GAME);
    generator->OnGame();
    generator->UpdateGame();
    EXPECT_GT(elements->plate->Count(), 0);
    // A first plate of type BEGIN_STAGE shows that the builder went back to record 0 and did not
    // resume somewhere in the level.
    EXPECT_EQ(PlateWithIndex(0)->platePosition.plateType, PlateType::BEGIN_STAGE);
}

TEST_F(Track, MovingPlatesAreBuiltWithTheirRowUpToTheNextStaticOne) {
    std::vector<PlatePosition> r;
    for (int i = 0; i < 8; ++i) r.push_back(Record(i));
    for (int i : {1, 2, 3}) {
        r[i].actionType = PlateActionType::MOVE;
        r[i].position.x = 1;
        r[i].distanceMoveX = -2;
        r[i].duration = 1.0f;
        r[i].delay = 0.5f;
    }
    SetStage(r);
    generator->distance = 1;  // on its own the look-ahead would stop after the moving plate 1
    StartLevel();
    BallAt(0);
    generator->UpdateMenu();
    // Plate 0 lies within the look-ahead of 1, so plate 1 at z 4 is built as well. It moves, which
    // pulls in 2 and 3 and the static plate 4 that ends the row: five in all.
    EXPECT_EQ(builder->index, 5);
    ASSERT_EQ(elements->plate->Count(), 5);

    Plate* moving = PlateWithIndex(2);
    Plate* still = PlateWithIndex(4);
    ASSERT_TRUE(moving && still);
    Frames(24);  // 0.4 s: still waiting for its delay
    EXPECT_FLOAT_EQ(Node_Position::GetPositionX(moving), 1);
    Frames(36);  // 0.5 s into the slide (half of it, InOutSine): half-way to 1 - 2 = -1
    EXPECT_NEAR(Node_Position::GetPositionX(moving), 0, 0.1);
    Frames(30);  // the slide's end
    EXPECT_NEAR(Node_Position::GetPositionX(moving), -1, 0.1);
    // At 2.5 s the plate is back at 1, so the delay counts only once. Waiting another 0.5 s before
    // the return would leave it half-way, near 0.
    Frames(60);  // and back (yoyo)
    EXPECT_NEAR(Node_Position::GetPositionX(moving), 1, 0.1);
    EXPECT_FLOAT_EQ(Node_Position::GetPositionX(still), 0);
    EXPECT_FLOAT_EQ(Node_Position::GetPositionZ(moving), 8);
}

// ---- sizes, decorations, beat time ---------------------------------------------------------

TEST_F(Track, FirstAndLastPlatesAreLargerAndTheLastCarriesTheFinishMarker) {
    SetLine(6);
    generator->distance = 1000;
    StartLevel();
    generator->UpdateMenu();
    Frames(20);  // past every pop-in
    for (Plate* p : LivePlates()) {
        const bool first = p->GetIndex() == 0, last = p->GetIndex() == 5;
        EXPECT_FLOAT_EQ(Node_Scale::GetScaleX(p->shape), first || last ? 3.5f : 2.5f) << p->GetIndex();
        EXPECT_FLOAT_EQ(Node_Scale::GetScaleZ(p->shape), first || last ? 3.5f : 2.5f) << p->GetIndex();
        // The size sits on the shape and the plate node itself stays at 1, because decorations are
        // children of the plate and would be stretched along with it.
        EXPECT_FLOAT_EQ(Node_Scale::GetScaleX(p), 1) << p->GetIndex();
        EXPECT_EQ(LiveChildren<PlateDecoration>(p).size(), last ? 1u : 0u) << p->GetIndex();
    }
    EXPECT_EQ(elements->plateDecoration1->Count(), 1);
}

TEST_F(Track, SpikesSitOnAnEdgeUpToLevelTenAndAnywhereFromLevelEleven) {
    for (int level : {10, 11}) {
        SCOPED_TRACE(level);
        // Without this the plates of the previous level would still be live and their spikes
        // counted with the new ones.
        elements->Clear();
        counter->values.level = level;
        SetLine(60, DecorationType::SPIKE);
        generator->distance = 1000;
        StartLevel();
        generator->UpdateMenu();
        int inside = 0, spikes = 0;
        for (Plate* p : LivePlates())
            for (Obstacle* o : LiveChildren<Obstacle>(p)) {
                const float x = Node_Position::GetPositionX(o);
                ++spikes;
                EXPECT_EQ(Node_Position::GetPositionY(o), 0);
                EXPECT_LE(std::abs(x), 1);
                // An edge is at x = 1 or -1, with 0.999 allowing for rounding. From level 11 a
                // spike may still land on an edge, so the check asks for more than 40 of the 58
                // inside, not all.
                if (std::abs(x) < 0.999f) ++inside;
            }
        EXPECT_EQ(spikes, 58);
        if (level == 10)
            EXPECT_EQ(inside, 0);
        else
            EXPECT_GT(inside, 40);
    }
}

TEST_F(Track, PickupsSitNearTheCentreAtTheirHeights) {
    struct Case {
        DecorationType type;
        float y;
    };
    for (Case c : {Case{DecorationType::POINT, 0.1f}, Case{DecorationType::COIN, 0.3f},
                   Case{DecorationType::COLOR, 0.1f}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        elements->Clear();
        SetLine(10, c.type);
        generator->distance = 1000;
        StartLevel();
        generator->UpdateMenu();
        Pool* pool = c.type == DecorationType::POINT  ? elements->point
                     : c.type == DecorationType::COIN ? elements->coin
                                                      : elements->color;
        ASSERT_EQ(pool->Count(), 8);
        for (int32_t i = 0; i < pool->Count(); ++i) {
            Node* d = pool->Element(i);
            EXPECT_LE(std::abs(Node_Position::GetPositionX(d)), 0.5f);
            EXPECT_FLOAT_EQ(Node_Position::GetPositionY(d), c.y);
            // Being a child of its plate is what makes a pickup travel with a plate that moves.
            EXPECT_NE(d->gameObject->Parent()->GetComponent<Plate>(), nullptr);
        }
    }
}

TEST_F(Track, LookAheadThatIsNotPositiveFallsBackToTheDefaultWithAWarning) {
    // With no look-ahead nothing is laid ahead of the ball and every run ends in a fall at once.
    struct Case {
        float distance, used;
        bool warned;
    };
    for (Case c : {Case{-5, Generator::kDefaultDistance, true}, Case{0, Generator::kDefaultDistance, true},
                   Case{40, 40, false}}) {
        SCOPED_TRACE(c.distance);
        // The change is made on a copy and loaded back as text, so Build meets the bad value the
        // way it would meet one in the scene file.
        nlohmann::json data = SceneData::Root();
        data["generator"]["distance"] = c.distance;
        SceneData::LoadFromText(data.dump());
        // Cleared each round, or the warning of an earlier case would still be found when 40 is
        // tried, which must give none.
        engine::Log::ClearRecent();
        Generator* g = nullptr;
        scene->Instantiate([&](engine::Scene& s, engine::GameObject* p) {
            g = Generator::Build(s, p);
            return g->gameObject;
        });
        EXPECT_FLOAT_EQ(g->distance, c.used);
        EXPECT_EQ(engine::Log::Contains("SCENE: [scene.json] member \"generator.distance\""), c.warned);
    }
}

TEST_F(Track, EveryPlateCarriesTheSongsBeatTime) {
    auto* songs = scene->CreateObject("Songs")->AddComponent<ControllerSongs>();
    songs->controller = controller;
    songs->leves.resize(1);
    controller->controllers.songs = songs;
    struct Case {
        float bpm, beat;
    };
    // A song without a tempo must not stall the ball with an endless hop.
    songs->leves[0].title = "Slow Song";
    // A beat lasts 60 / bpm seconds: 120 gives 0.5 and 60 gives 1. A tempo of 0 would mean
    // dividing by zero, so it is treated as 120 and gives 0.5 again.
    for (Case c : {Case{120, 0.5f}, Case{60, 1.0f}, Case{0, 0.5f}}) {
        SCOPED_TRACE(c.bpm);
        songs->leves[0].bpm = c.bpm;
        engine::Log::ClearRecent();
        elements->Clear();
        SetLine(5);
        generator->distance = 1000;
        StartLevel();
        generator->UpdateMenu();
        for (Plate* p : LivePlates()) EXPECT_FLOAT_EQ(p->duration, c.beat);
        EXPECT_EQ(engine::Log::Contains("TRACK: [Slow Song] has no tempo, plates use 120 BPM"), c.bpm == 0);
    }
}

// ---- clean-up and reuse --------------------------------------------------------------------

TEST_F(Track, ElementsMoreThanTwentyUnitsBehindTheBallGoBackInGameOnly) {
    // The two middle records differ by 0.01 in z to put them on either side of the 20-unit limit
    // once the ball is at 30.
    SetStage({Record(0), Record(1, 9.99f, DecorationType::COIN), Record(1, 10.0f, DecorationType::POINT),
              Record(3, 10.0f)});
    generator->distance = 1000;
    StartLevel();
    generator->UpdateMenu();
    ASSERT_EQ(elements->plate->Count(), 4);  // at z 0, 9.99, 10, 30
    BallAt(30);

    Frames(2);  // menu: nothing is cleaned up
    EXPECT_EQ(elements->plate->Count(), 4);

    Enter(State::GAME);
    Frames(1);
    EXPECT_EQ(elements->plate->Count(), 2);
    EXPECT_EQ(PlateWithIndex(1), nullptr);  // 20.01 behind: gone, its coin out of sight
    // Only the plate went back. The coin still counts in its own pool and is hidden because its
    // parent is inactive.
    ASSERT_EQ(elements->coin->Count(), 1);
    EXPECT_FALSE(elements->coin->Element(0)->gameObject->activeInHierarchy());
    EXPECT_EQ(elements->point->Count(), 1);  // exactly 20 behind: stays
    EXPECT_NE(PlateWithIndex(3), nullptr);
}

TEST_F(Track, PooledPlatesComeBackBareAndCapacityStopsGrowing) {
    std::vector<PlatePosition> r;
    for (int i = 0; i < 60; ++i) {
        const DecorationType d[] = {DecorationType::NONE, DecorationType::SPIKE, DecorationType::POINT,
                                    DecorationType::COIN};
        // Along the track the plates repeat bare, spike, point, coin, and every fifth one from
        // plate 2 moves. The two cycles do not line up, so a reused plate often gets a record
        // unlike its last one.
        r.push_back(Record(i, 4, i > 0 && i < 59 ? d[i % 4] : DecorationType::NONE));
        if (i % 5 == 2) {
            r.back().actionType = PlateActionType::MOVE;
            r.back().distanceMoveX = 2;
            r.back().duration = 1;
        }
    }
    SetStage(r);
    generator->distance = 40;
    // No warm-up here, so the pools show what a run needs.
    nlohmann::json data = SceneData::Root();
    data.erase("elements");
    SceneData::LoadFromText(data.dump());

    auto run = [&] {
        // The reset of a new run: pools cleared, the builder rewound.
        elements->Clear();
        StartLevel();
        Enter(State::GAME);
        // The ball goes past the last plate at z 236 in half-unit steps, one frame each, so laying
        // and clean-up alternate as in play and plates are returned while new ones are needed.
        for (float z = 0; z <= 240; z += 0.5f) {
            BallAt(z);
            generator->UpdateGame();
            Frames(1);
        }
    };
    run();
    // The plates in front at the end were reused mid-run: each shows only its own record.
    for (Plate* p : LivePlates()) {
        const PlatePosition& rec = p->platePosition;
        SCOPED_TRACE(p->GetIndex());
        EXPECT_EQ(LiveChildren<Obstacle>(p).size(), rec.decorationType == DecorationType::SPIKE ? 1u : 0u);
        EXPECT_EQ(LiveChildren<Point>(p).size(), rec.decorationType == DecorationType::POINT ? 1u : 0u);
        EXPECT_EQ(LiveChildren<Coin>(p).size(), rec.decorationType == DecorationType::COIN ? 1u : 0u);
        // A move tween that survived the return to the pool would drag the static plate now using
        // the same object.
        EXPECT_EQ(p->GetTween(Plate::kMoveName).IsActive(), rec.actionType == PlateActionType::MOVE);
        if (rec.actionType == PlateActionType::STATIC) {
            EXPECT_EQ(Node_Position::GetPositionX(p), rec.position.x);
        }
    }
    const int32_t capacity = elements->TotalCapacity();
    const int32_t plates = elements->plate->parameters.capacity;
    // 60 units at 4 apart are 15 gaps, so 16 plates, and a moving plate pulls in the one after it.
    // A limit of 18 leaves little slack for plates that are not returned in time.
    EXPECT_LE(plates, 18);  // look-ahead 40 and 20 behind at 4 apart, not the level's 60
    run();
    run();
    // The runs are identical, so the first has already created all that is needed. Any growth here
    // would mean objects that never came back to their pools.
    EXPECT_EQ(elements->TotalCapacity(), capacity);
}

TEST_F(Track, ClearAndPauseReachEveryPoolButTheCurrencyIcons) {
    // The pool calls this function to make an element; a bare node is enough, since the test only
    // asks whether it survives.
    elements->currency->reference = [](engine::Scene& s, engine::GameObject* p) {
        engine::GameObject* go = s.CreateObject("Icon", p);
        go->AddComponent<Node>();
        return go;
    };
    Node* icon = elements->currency->Create();
    Coin* coin = elements->coin->Create<Coin>();
    ASSERT_TRUE(icon && coin);
    Node_Position::SetPosition(coin, 0, 0, 0);

    elements->Pause();
    Frames(15);
    EXPECT_FLOAT_EQ(Node_Position::GetPositionY(coin), 0);  // the bob holds while paused
    elements->Resume();
    Frames(15);
    // The bob takes up where it was paused. A quarter of a second is half the time of its rise,
    // enough to pass 0.05 clearly.
    EXPECT_GT(Node_Position::GetPositionY(coin), 0.05f);

    elements->Clear();
    EXPECT_EQ(elements->coin->Count(), 0);
    EXPECT_FALSE(coin->gameObject->activeSelf());
    EXPECT_EQ(elements->currency->Count(), 1);
    EXPECT_TRUE(icon->IsCreated());
}

// ---- looks ---------------------------------------------------------------------------------

TEST_F(Track, SkinsGiveTexturedWhitePlatesOrFlatTintedOnes) {
    SetLine(3);
    counter->values.plateIndex = 13;  // texture 3 of 10
    struct Case {
        int32_t skin;
        bool flat;
    };
    for (Case c : {Case{2004, false}, Case{2003, true}, Case{2002, false}}) {
        SCOPED_TRACE(c.skin);
        // Set before the level starts, because the plates looked at below are laid after it and
        // take their look from this skin.
        environment->index.plate = c.skin;
        elements->Clear();
        generator->distance = 1000;
        StartLevel();
        generator->UpdateMenu();
        Plate* p = PlateWithIndex(1);
        ASSERT_NE(p, nullptr);
        const std::string path = "Platform/" + std::to_string(c.skin) + "/3";
        EXPECT_EQ(p->renderer->material.mainTexture, engine::Resources::LoadTexture(path));
        EXPECT_FLOAT_EQ(Node_Scale::GetScaleY(p->plate), c.flat ? 1.0f : 2.2f);
        EXPECT_FLOAT_EQ(Node_Position::GetPositionY(p->plate), c.flat ? 0.5f : 0.14f);
        const engine::Color expected = c.flat ? environment->GetColorScheme().plate : engine::Color::White();
        EXPECT_EQ(p->renderer->material.color, expected);
        // Whatever the skin, the slab's top is the landing surface the collider offers.
        const engine::Mat4 m = p->renderer->gameObject->transform.WorldMatrix();
        // The slab's mesh reaches 0.5 above its centre, and this point is carried through all its
        // parents' transforms. The two looks use different scales and heights, yet both must bring
        // it to 0, or the ball would seem to float or sink.
        EXPECT_NEAR(m.TransformPoint({0, 0.5f, 0}).y, 0, 1e-4);
    }
}

TEST_F(Track, SkinTextureFoldersFollowTheItemIds) {
    // With no skins the loop below would check nothing and the test would pass.
    ASSERT_FALSE(environment->settings.skins.empty());
    for (size_t i = 0; i < environment->settings.skins.size(); ++i) {
        const std::string expected =
            "Platform/" + std::to_string(Environment::kFirstSkinItem + static_cast<int>(i)) + "/";
        EXPECT_EQ(environment->settings.skins[i].texturePath, expected);
        for (int k = 0; k < environment->settings.skins[i].plates; ++k)
            EXPECT_TRUE(engine::Resources::TextureExists(expected + std::to_string(k))) << expected << k;
    }
}

TEST_F(Track, CoinsBobAndSpin) {
    Coin* coin = elements->coin->Create<Coin>();
    ASSERT_NE(coin, nullptr);
    // The bob is measured from where the coin is put, so it has to be placed before the first
    // frame runs.
    Node_Position::SetPosition(coin, 0, 0.3f, 0);
    Frames(30);  // the top of the bob
    EXPECT_NEAR(Node_Position::GetPositionY(coin), 0.6f, 0.01);
    // The spin is 100 degrees a second, about 1.7 a frame, so the tolerance of 2.5 allows for an
    // error of one frame.
    EXPECT_NEAR(Node_Rotation::GetRotationY(coin), 50, 2.5);
    Frames(30);
    EXPECT_NEAR(Node_Position::GetPositionY(coin), 0.3f, 0.01);
    EXPECT_NEAR(Node_Rotation::GetRotationY(coin), 100, 2.5);
    Frames(60);  // the loops carry on
    EXPECT_NEAR(Node_Position::GetPositionY(coin), 0.3f, 0.01);
    EXPECT_NEAR(Node_Rotation::GetRotationY(coin), 200, 2.5);
}

TEST_F(Track, SpikesHideWhileNotPlacedAndLeaveTheirPlate) {
    SetLine(3, DecorationType::SPIKE);
    generator->distance = 1000;
    StartLevel();
    generator->UpdateMenu();
    ASSERT_EQ(elements->obstacle->Count(), 1);
    Node* spike = elements->obstacle->Element(0);
    spike->Destroy(true);
    EXPECT_EQ(Node_Position::GetPositionY(spike), Obstacle::kHiddenY);
    // Back under the pool's own object, the spike can no longer be shown or moved by the plate it
    // sat on when that plate is used again.
    EXPECT_EQ(spike->gameObject->Parent(), elements->obstacle->gameObject);
}

TEST_F(Track, ABurstReadsAliveFromItsPlayUntilItsLastParticleFades) {
    Effects::Burst* burst = nullptr;
    scene->Instantiate([&](engine::Scene& s, engine::GameObject* p) {
        engine::GameObject* go = s.CreateObject("Burst", p);
        burst = Effects::Burst::Build(s, go, "Test", {1, 0, 0, 1}, 20);
        return go;
    });
    // Equal limits take the chance out of the lifetime: 0.3 s is 18 frames, so all 20 particles
    // live at frame 6 and none at frame 26.
    burst->lifetimeMin = burst->lifetimeMax = 0.3f;
    burst->Play();
    EXPECT_TRUE(burst->IsAlive());  // before any frame: a self-destroying owner must not see it dead
    Frames(6);
    EXPECT_EQ(burst->AliveCount(), 20);
    // Playing ends once the particles are out, while they are still visible, so an owner that
    // waits for the effect to finish has to ask IsAlive.
    EXPECT_FALSE(burst->playing);
    Frames(20);
    EXPECT_FALSE(burst->IsAlive());
    burst->Restart();
    Frames(4);
    EXPECT_EQ(burst->AliveCount(), 20);
}

}  // namespace
