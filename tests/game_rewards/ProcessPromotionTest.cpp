// The process popup's check before the daily reward board: no network answers no at once, a
// board asked for during play answers yes at once, and one asked for straight after start-up
// waits a second behind the spinner.
#include <gtest/gtest.h>

#include <memory>

#include "application/Controller.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "screens/Process.h"
#include "screens/ScreenServices.h"
#include "screens/UiKit.h"

using State = Controller::State;

namespace {
class QuietController : public Controller {
public:
    void OnStart() override {}
    void Update() override {}
};
}  // namespace

TEST(ProcessPromotion, AnswersByNetworkAndPreviousState) {
    if (!engine::Prefs::IsOpen()) engine::Prefs::Open("");
    struct Case {
        const char* name;
        int online;
        State previous;
        bool shown;    // the spinner comes up
        int answerAt;  // frame of the answer (0: at once)
        bool answer;
    };
    const Case cases[] = {
        {"offline", 0, State::NONE, false, 0, false},
        {"offline after a run", 0, State::LOSE, false, 0, false},
        {"online after a run", 1, State::LOSE, false, 0, true},
        {"online straight after start-up", 1, State::NONE, true, 78, false},  // 1 s + the 0.3 s exit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Tweens::KillAll();
        ScreenServices::Scripted().online = c.online;
        engine::Scene scene;
        auto* controller = scene.CreateObject("Controller")->AddComponent<QuietController>();
        engine::GameObject* canvas = UiKit::MakeCanvas(scene, nullptr, "Canvas");
        auto* process = Popups::Process::Build(scene, canvas);
        process->controller = controller;
        controller->p = c.previous;
        scene.AwakeAll();
        scene.RunStarts();

        int answeredAt = -1;
        bool answer = !c.answer;
        bool shown = false;
        process->Show(
            Popups::Process::Type::PROMOTION,
            [&](bool ok) {
                answer = ok;
                answeredAt = 0;
            },
            0);
        shown = process->IsCreated();
        for (int frame = 1; frame <= 120 && answeredAt < 0; ++frame) {
            shown = shown || process->IsCreated();
            scene.RunUpdate();
            engine::Tweens::Step(1.0f / 60, 1.0f / 60);
            if (answeredAt == 0) answeredAt = frame;
        }
        if (c.answerAt == 0) {
            EXPECT_EQ(answeredAt, 0) << "at once";
        } else {
            EXPECT_NEAR(answeredAt, c.answerAt, 3);
        }
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(shown, c.shown);
        EXPECT_FALSE(process->IsCreated()) << "gone by the answer";
        engine::Tweens::KillAll();
    }
    ScreenServices::Scripted() = {};
}
