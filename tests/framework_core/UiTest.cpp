/*
 * Checks how screens, popups, buttons and texts behave as live nodes driven frame by frame. Show
 * and Hide create and destroy a node and decide whether the caller's callback runs, while buttons
 * turn pointer events into handler calls and scale animations. The state flags, the object's
 * active state and the logged callbacks are compared after each stage, since a hide can take
 * effect at once or only after an animation.
 */
#include <string>
#include <vector>

#include "FrameworkFixture.h"
#include "framework/Button.h"
#include "framework/Popup.h"
#include "framework/PopupsPopup.h"
#include "framework/Screen.h"
#include "framework/ScreensScreen.h"
#include "framework/Text.h"
#include "framework/Tweens.h"

namespace {

using UiTest = FrameworkTest;

// An exit animation of its own: stays live for 0.5 s, then goes.
struct SlidingScreen : Screen {
    int customHides = 0;
    // Returning true tells Hide that the exit is handled here. The override then has to destroy
    // the node and call OnHide itself when the animation ends, or the screen stays live and the
    // caller's callback does not run.
    bool CustomHide() override {
        ++customHides;
        Delay(this, 0.5f);
        Finish(this, [this] {
            Destroy(true);
            OnHide();
        });
        Sequence(this);
        return true;
    }
};

TEST_F(UiTest, ScreenAndPopupCallbackRules) {
    auto* screen = Make<Screen>("screen");
    auto* popup = Make<Popup>("popup");
    Frame();  // both start hidden
    ASSERT_FALSE(screen->gameObject->activeSelf());
    std::vector<std::string> log;
    auto note = [&log](const char* s) { return engine::Action([&log, s] { log.push_back(s); }); };

    // A screen runs its callback even when it is already in the requested state; a popup drops it.
    // That is why the two popup calls that change nothing are absent from the expected log.
    screen->Hide(note("screen hide on hidden"));
    popup->Hide(note("popup hide on hidden"));
    screen->Show(note("screen show"));
    popup->Show(note("popup show"));
    EXPECT_TRUE(screen->states.create);
    EXPECT_TRUE(popup->gameObject->activeSelf());
    screen->Show(note("screen show on shown"));
    popup->Show(note("popup show on shown"));
    screen->Toogle(note("screen toggled off"));
    popup->Hide(note("popup hide"));
    EXPECT_FALSE(screen->states.create);
    EXPECT_FALSE(popup->states.create);

    EXPECT_EQ(log, (std::vector<std::string>{"screen hide on hidden", "screen show", "popup show",
                                             "screen show on shown", "screen toggled off", "popup hide"}));
}

TEST_F(UiTest, SecondHideDuringACustomExitReplacesTheCallback) {
    auto* screen = Make<SlidingScreen>("slide");
    screen->Show();
    int first = 0, second = 0;
    screen->Hide([&] { ++first; });
    // The second Hide arrives while the 0.5 s exit is still playing. It starts the exit again and
    // takes over the callback slot, so the first callback is lost and the second runs once.
    Run(0.2f);
    EXPECT_TRUE(screen->states.create);  // live until its animation ends
    screen->Hide([&] { ++second; });
    EXPECT_EQ(screen->customHides, 2);
    Run(1.0f);
    EXPECT_FALSE(screen->states.create);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(UiTest, GameScreenHidesAfterAPause) {
    auto* screen = Make<Screens::Screen>("menu");
    screen->Show();
    bool done = false;
    // The number is a wait before the hide: the screen is still live at 0.4 s and gone at 0.6 s.
    screen->Hide(0.5f, [&] { done = true; });
    Run(0.4f);
    EXPECT_TRUE(screen->states.create);
    Run(0.2f);
    EXPECT_FALSE(screen->states.create);
    EXPECT_TRUE(done);
}

TEST_F(UiTest, BackKeyOnlyWritesDebugLines) {
    engine::Log::SetVerbose(true);
    auto* screen = Make<Screens::Screen>("s");
    auto* popup = Make<Popups::Popup>("p");
    screen->Show();
    popup->Show();
    Frame();
    engine::Input::InjectBackKey();
    Frame();
    // Verbose logging is global, so it goes off before the checks and does not leak into other
    // tests.
    engine::Log::SetVerbose(false);
    EXPECT_TRUE(engine::Log::Contains("Screen back"));
    EXPECT_TRUE(engine::Log::Contains("Popup back"));
    EXPECT_TRUE(screen->states.create);
    EXPECT_TRUE(popup->states.create);
}

TEST_F(UiTest, HeldButtonReportsMovesUntilInteractionsGoOff) {
    auto* b = Make<Button, engine::RectTransform, engine::Image, engine::Selectable>("button");
    // Lets the first frame make the button live without a call to Create.
    b->autocreate = true;
    int downs = 0, moves = 0, ups = 0;
    b->pointerDown.push_back([&] { ++downs; });
    b->pointerMove.push_back([&] { ++moves; });
    b->pointerUp.push_back([&] { ++ups; });
    Frame();
    ASSERT_TRUE(b->states.create);

    const engine::PointerEvent e{};
    b->OnPointerDown(e);
    EXPECT_EQ(downs, 1);
    // A held button reports one move per frame, whether or not the pointer has moved: 5 frames
    // give 5 moves.
    Run(5 / 60.0f);
    EXPECT_EQ(moves, 5);

    b->DisableInteractions();
    EXPECT_FALSE(b->components.button->interactable);
    Run(5 / 60.0f);
    EXPECT_EQ(moves, 5);
    // The release still clears active, so the button does not remain held after it was disabled.
    b->OnPointerUp(e);
    EXPECT_FALSE(b->active);
    EXPECT_EQ(ups, 0);  // handlers stay silent while not interactable

    // A press on a disabled button is remembered without calling pointerDown. Once interactions
    // are back on, the moves resume: 5 + 2 frames = 7.
    b->OnPointerDown(e);
    EXPECT_TRUE(b->active);
    EXPECT_EQ(downs, 1);
    b->EnableInteractions();
    Run(2 / 60.0f);
    EXPECT_EQ(moves, 7);
}

TEST_F(UiTest, PressScaleAnimationReplacesItselfAndSurvivesSoftStops) {
    auto* b = Make<Button, engine::RectTransform>("button");
    b->Create(true);
    b->buttonScale.onPointerDown = {1.2, 0.1};
    b->buttonScale.onPointerUp = {1.0, 0.1};
    const engine::PointerEvent e{};
    b->OnPointerDown(e);
    b->OnPointerUp(e);
    // Press and release share one sequence name, so the release replaces the press animation and
    // does not run beside it.
    ASSERT_EQ(b->sequences.size(), 1u);
    EXPECT_EQ(b->sequences[0].Id(), engine::HashId("button.animation"));
    // A soft stop spares the button's animation, which still reaches the release scale of 1.
    b->StopTweens(false);
    Run(0.3f);
    EXPECT_FLOAT_EQ(b->gameObject->transform.localScale.x, 1.0f);
    EXPECT_EQ(b->sequences.size(), 1u);
}

TEST_F(UiTest, ButtonSharingAnObjectLeavesTheLifecycleToTheOtherNode) {
    engine::GameObject* g = scene->CreateObject("card");
    auto* screen = g->AddComponent<Screen>();
    g->AddComponent<Button>();
    // Only the screen is set to create itself. The button on the same object is not, and must not
    // hide the object it shares.
    screen->autocreate = true;
    scene->AwakeAll();
    Frame();
    EXPECT_TRUE(g->activeSelf());
    EXPECT_TRUE(screen->states.create);
}

TEST_F(UiTest, TextFillsNumberedPlaceholders) {
    auto* t = Make<Text, engine::UIText, engine::TextMesh>("score");
    t->parameter = "^1/^2";
    t->SetData(3, 7);
    EXPECT_EQ(t->components.text->text, "3/7");
    EXPECT_EQ(t->components.textMesh->text, "3/7");

    struct Case {
        const char* tmpl;
        std::vector<std::string> values;
        const char* expected;
    };
    // A marker is read as a whole number, so ^10 is the tenth value and not the first followed by
    // 0. Markers without a matching value stay in the text, and one value may be used several
    // times.
    const Case cases[] = {
        {"^1 of ^3", {"5"}, "5 of ^3"},
        {"^2^1^2", {"a", "b"}, "bab"},
        {"^1", {"^2", "x"}, "^2"},  // a value is not filled again
        {"^10-^1", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}, "ten-1"},
        {"no data ^", {"x"}, "no data ^"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text::Fill(c.tmpl, c.values), c.expected) << c.tmpl;

    // SetText replaces the template, and the next SetData fills the new one.
    t->SetText("Level ^1");
    t->SetData(std::string("12"));
    EXPECT_EQ(t->components.text->text, "Level 12");
}

}  // namespace
