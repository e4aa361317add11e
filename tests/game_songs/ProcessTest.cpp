// The process popup: progress text, the LOADING timing, dimming, and hide/show requests that
// cross each other without losing a caller's callback.
#include <algorithm>

#include "SongsFixture.h"
#include "engine/Components.h"
#include "framework/NodeAccess.h"
#include "framework/Text.h"
#include "platform/ControllerNotifications.h"
#include "platform/Notification.h"

using Type = Popups::Process::Type;

TEST(ProcessText, WholePercentThenDone) {
    struct Case {
        float p;
        const char* text;
    };
    for (const auto& c :
         std::vector<Case>{{0, "0%"}, {0.456f, "45%"}, {0.999f, "99%"}, {1, "Done!"}, {-0.2f, "0%"}})
        EXPECT_EQ(Popups::Process::ProgressText(c.p), c.text) << c.p;
}

TEST_F(SongsTest, LoadingCallsBackWithThePackagedPathAfterAShortWait) {
    BuildScene();
    double at = -1;
    bool state = false;
    std::string path;
    const double shownAt = engine::Clock::time;
    process_->Show(
        Type::LOADING,
        [&](bool s, const std::string& p) {
            at = engine::Clock::time;
            state = s;
            path = p;
        },
        7, "file:///x/song.ogg");
    EXPECT_TRUE(process_->IsCreated());
    EXPECT_EQ(process_->song, 7);
    EXPECT_TRUE(process_->texts.process->IsCreated());
    Frames(30);
    EXPECT_NEAR(at - shownAt, 0.15, 1.5 / 60);
    EXPECT_TRUE(state);
    EXPECT_EQ(path, "file:///x/song.ogg");

    // A flow this build lacks answers "no" at once instead of hanging its caller.
    int answer = -1;
    process_->Show(
        Type::PROMOTION, [&](bool ok) { answer = ok; }, 0);
    EXPECT_EQ(answer, 0);
}

// Callbacks wait in slots the popup keeps: more flows at once than it has slots, delayed hides
// among them, and an answer that starts a flow of its own, each get their own path, once.
TEST_F(SongsTest, ManyWaitingFlowsEachAnswerWithTheirOwnPath) {
    BuildScene();
    std::vector<std::string> answers;
    int hides = 0;
    for (int i = 0; i < 7; ++i) {
        const std::string link =
            "file:///songs/a-long-folder-name-for-the-song-" + std::to_string(i) + ".ogg";
        process_->Show(
            Type::LOADING,
            [&, i](bool ok, const std::string& path) {
                EXPECT_TRUE(ok);
                if (i == 0)  // started from inside an answer: the path in hand must stay as it was
                    process_->Show(
                        Type::LOADING, [&](bool, const std::string& p) { answers.push_back("again " + p); },
                        9, "file:///songs/started-from-an-answer.ogg");
                answers.push_back(path);
            },
            i, link);
        if (i % 3 == 0) process_->Hide(0.05f, [&] { ++hides; });
    }
    Frames(60);
    std::vector<std::string> expected;
    for (int i = 0; i < 7; ++i)
        expected.push_back("file:///songs/a-long-folder-name-for-the-song-" + std::to_string(i) + ".ogg");
    expected.push_back("again file:///songs/started-from-an-answer.ogg");
    std::sort(answers.begin(), answers.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(answers, expected);
    EXPECT_EQ(hides, 3);
}

TEST_F(SongsTest, FirstShowKeepsTheSceneVisibleLaterShowsDim) {
    BuildScene();
    auto alpha = [&] { return Node_Color::GetFade(process_->background); };
    process_->Show();
    Frames(30);
    EXPECT_FLOAT_EQ(alpha(), 0);
    EXPECT_TRUE(process_->isLoaded);
    process_->Hide();
    Frames(30);
    EXPECT_FALSE(process_->IsCreated());
    process_->Show();
    Frames(30);
    EXPECT_NEAR(alpha(), Popups::Process::kDim, 1e-3);
    // The spinner turns.
    const float before = process_->decoration->gameObject->transform.localEulerAngles.z;
    Frames(60);
    EXPECT_NEAR(process_->decoration->gameObject->transform.localEulerAngles.z - before, -100, 2);
}

TEST_F(SongsTest, HideAndShowRequestsThatCrossStillRunEveryCallback) {
    BuildScene();
    std::vector<std::string> order;
    // A delayed hide whose popup someone else hid meanwhile still calls its caller back.
    process_->Show();
    process_->Hide(1.0f, [&] { order.push_back("delayed"); });
    Frames(6);
    process_->Hide();
    Frames(90);
    EXPECT_EQ(order, std::vector<std::string>{"delayed"});
    EXPECT_FALSE(process_->IsCreated());

    // Two hides during one exit: both actions, in order.
    order.clear();
    process_->Show();
    process_->Hide([&] { order.push_back("first"); });
    process_->Hide([&] { order.push_back("second"); });
    Frames(30);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));

    // A show during the exit comes back once the exit is over.
    order.clear();
    process_->Show();
    process_->Hide([&] { order.push_back("hidden"); });
    Frames(3);
    process_->Show([&] { order.push_back("shown"); });
    Frames(30);
    EXPECT_EQ(order, (std::vector<std::string>{"hidden", "shown"}));
    EXPECT_TRUE(process_->IsCreated());
}

TEST_F(SongsTest, NoticeAskedForDuringAnotherWaitsUntilItHasSlidOut) {
    scene_ = std::make_unique<engine::Scene>();
    engine::GameObject* canvas = scene_->CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    auto* notices = ControllerNotifications::Build(*scene_, canvas);
    scene_->AwakeAll();
    Frames(1);
    auto y = [](Notification* n) {
        return n->gameObject->GetComponent<engine::RectTransform>()->anchoredPosition.y;
    };

    notices->Show(ControllerNotifications::Type::SCORE);
    EXPECT_EQ(notices->current, notices->score);
    Frames(45);  // 0.75 s: in place
    EXPECT_NEAR(y(notices->score), Notification::kShownY, 1);
    notices->Show(ControllerNotifications::Type::MISSION);
    notices->Show(ControllerNotifications::Type::ENDLESS);  // the latest request wins the slot
    EXPECT_TRUE(notices->score->IsCreated());
    EXPECT_FALSE(notices->endless->IsCreated());
    Frames(30);  // the score notice has slid out
    EXPECT_FALSE(notices->score->IsCreated());
    EXPECT_TRUE(notices->endless->IsCreated());
    EXPECT_FALSE(notices->mission->IsCreated());
    EXPECT_EQ(notices->current, notices->endless);
    Frames(150);  // in, a second on screen, out by itself
    EXPECT_FALSE(notices->endless->IsCreated());
    EXPECT_NEAR(y(notices->endless), Notification::kHiddenY, 1);
}
