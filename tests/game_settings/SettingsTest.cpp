// The settings screen and its accessibility and audio page on the whole game: every row leads
// somewhere, each accessibility switch shows on the very next frame and is stored, the audio
// offset steps within its range and follows an accepted calibration, the social buttons wear
// drawn icons, and keys reach every row. With TAPPORI_SHOTS=DIR (and TAPPORI_SHOTS_SIZE=WxH) it
// also leaves screenshots of the menu and both pages, with the focus ring on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "application/Controller.h"
#include "engine/Components.h"
#include "engine/Input.h"
#include "engine/Resources.h"
#include "engine/Tween.h"
#include "framework/Accessibility.h"
#include "framework/Button.h"
#include "framework/Storage.h"
#include "framework/Text.h"
#include "gameplay/Calibration.h"
#include "gameplay/Character.h"
#include "gameplay/MainCamera.h"
#include "gameplay/Plate.h"
#include "scene/Autoplay.h"
#include "scene/GameHarness.h"
#include "screens/Buttons.h"
#include "screens/Calibrate.h"
#include "screens/Game.h"
#include "screens/Menu.h"
#include "screens/More.h"
#include "screens/Options.h"
#include "screens/Pause.h"
#include "screens/UiKit.h"

using State = Controller::State;
using A = Accessibility::Switch;
using engine::Input;
using engine::Key;

namespace {

// Compares red, green and blue within 1e-4 and leaves alpha out, so two colours that differ just
// in transparency count as the same.
bool Same(engine::Color a, engine::Color b) {
    return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f && std::abs(a.b - b.b) < 1e-4f;
}

// Each test gets a fresh fixture, so it boots its own game and starts from the menu. The helpers
// drive that game by taps and keys, as a player would, and the pointers below let the tests look
// at the result.
class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        GameHarness::Options o;
        o.seed = 6;
        // Drawing is switched on just when a screenshot directory is given; without one the same
        // checks run with no rendering.
        shots_ = std::getenv("TAPPORI_SHOTS") ? std::getenv("TAPPORI_SHOTS") : "";
        o.render = !shots_.empty();
        // A size such as 720x1280 sets width 720 and height 1280. If the text doesn't match, the
        // fields that weren't read keep their defaults.
        if (const char* size = std::getenv("TAPPORI_SHOTS_SIZE"))
            std::sscanf(size, "%dx%d", &o.width, &o.height);
        // A fatal failure in SetUp keeps the test body from running, so the bodies can use c, more
        // and page without checking them for null.
        ASSERT_TRUE(game.Boot(o)) << game.Error();
        ASSERT_TRUE(game.RunUntilState(State::MENU, 15));
        game.RunSeconds(1);
        c = game.GetController();
        more = dynamic_cast<Screens::More*>(c->screens.more);
        ASSERT_NE(more, nullptr);
        page = more->options;
        ASSERT_NE(page, nullptr);
    }
    // Taps the middle of the button's rectangle as it lies at this moment: x 100 and width 80 give
    // 140. A button that can't be tapped fails the test, but the assert leaves just this helper
    // and the caller goes on.
    void TapButton(Button* button) {
        ASSERT_TRUE(Autoplay::Tappable(button)) << (button ? button->gameObject->name : "none");
        const auto r = button->gameObject->GetComponent<engine::RectTransform>()->WorldRect();
        game.Tap(r.x + r.w * 0.5f, r.y + r.h * 0.5f);
    }
    // From the menu, or from the pause popup of a run (the run's screen stays under the settings).
    void OpenPage(bool fromRun = false) {
        if (fromRun) {
            // This tap on the menu starts the run. The waits after it give each new screen or
            // popup time to settle before TapButton asks whether its button can be tapped.
            game.Tap(540, 1150);
            ASSERT_TRUE(game.RunUntilState(State::GAME, 3));
            game.RunSeconds(1);
            TapButton(c->screens.game->buttons.pause);
            game.RunSeconds(1);
            TapButton(c->popups.pause->buttons.more);
        } else {
            TapButton(c->screens.menu->moreButton);
        }
        // Both ways in meet here, so the rest doesn't depend on where the settings were opened
        // from.
        ASSERT_TRUE(game.RunUntilState(State::MORE, 2));
        game.RunSeconds(1);
        // The page opens over the settings without a change of state, so there is no state to wait
        // for; time passes and IsCreated tells whether it worked.
        TapButton(more->buttons.options);
        game.RunSeconds(1);
        ASSERT_TRUE(page->IsCreated());
    }
    // One frame with the key down and one with it up, so that two calls in a row with the same key
    // are two presses and not one long hold.
    void Press(Key key) {
        Input::InjectKey(key, true);
        game.RunFrames(1);
        Input::InjectKey(key, false);
        game.RunFrames(1);
    }
    // The names of the buttons the arrows reach going down from the top, then right.
    std::vector<std::string> WalkFocus() {
        // Presses DOWN twelve times from a cleared focus and notes what is focused after each
        // press. A name can appear more than once, and a press that leaves nothing focused adds
        // nothing, so callers look names up and don't compare the whole list.
        std::vector<std::string> seen;
        Input::ClearFocus();
        for (int i = 0; i < 12; ++i) {
            Press(Key::DOWN);
            if (Input::Focused()) seen.push_back(Input::Focused()->name);
        }
        return seen;
    }
    // Does nothing without a screenshot directory, so tests may call it anywhere. A failed save is
    // reported but doesn't stop the test.
    void Shot(const std::string& name) {
        if (shots_.empty()) return;
        EXPECT_TRUE(game.Screenshot(shots_ + "/" + name + ".png")) << name;
    }
    // Keeps just the plates that are created and have a renderer, so callers may use the renderer
    // unchecked. The list is a snapshot: ask again after frames have run.
    std::vector<Plate*> LivePlates() {
        std::vector<Plate*> out;
        for (engine::Behaviour* b : game.GetScene().Behaviours())
            if (auto* p = dynamic_cast<Plate*>(b); p && p->IsCreated() && p->renderer) out.push_back(p);
        return out;
    }

    GameHarness game;
    // These pointers are looked up in SetUp and own nothing; what they point to belongs to the
    // running game.
    Controller* c = nullptr;
    Screens::More* more = nullptr;
    Popups::Options* page = nullptr;
    std::string shots_;
};

}  // namespace

TEST_F(SettingsFixture, SettingsRowsKeepTheirOrderAndTheNewOneOpensThePage) {
    TapButton(c->screens.menu->moreButton);
    ASSERT_TRUE(game.RunUntilState(State::MORE, 2));
    game.RunSeconds(1);
    // Rows that aren't created are skipped and the others keep their list order, so the comparison
    // below catches a missing, extra or moved row.
    std::vector<std::string> live;
    for (const auto& row : more->list.rows)
        if (row.node->IsCreated()) live.push_back(row.node->gameObject->name);
    const std::vector<std::string> expected = {"sound.row", "music.row", "services", "rate", "options"};
    EXPECT_EQ(live, expected);  // no vibration row without a rumbling controller
    EXPECT_FALSE(more->buttons.privacy->IsCreated()) << "no privacy policy address, no button";
    TapButton(more->buttons.options);
    game.RunSeconds(1);
    EXPECT_TRUE(page->IsCreated());
    // The page is a popup over the settings screen, so opening it must leave the state at MORE.
    EXPECT_EQ(game.State(), State::MORE);
    // Escape closes the page first, then the screen.
    Input::InjectBackKey();
    game.RunSeconds(1);
    EXPECT_FALSE(page->IsCreated());
    EXPECT_EQ(game.State(), State::MORE);
    Input::InjectBackKey();
    EXPECT_TRUE(game.RunUntilState(State::MENU, 2));
}

TEST_F(SettingsFixture, EachAccessibilitySwitchShowsOnTheNextFrameAndIsStored) {
    // Opened from a run, because the checks read the score text, the plates and the ball that stay
    // under the settings.
    OpenPage(true);
    const auto& hc = Accessibility::HighContrastPalette();
    auto* game_screen = dynamic_cast<Screens::Game*>(c->screens.game);
    ASSERT_NE(game_screen, nullptr);
    auto fontSize = [&] {
        return game_screen->texts.score->gameObject->GetComponent<engine::UIText>()->fontSize;
    };
    // Read before any switch is touched. The large text case expects this size times kLargeText,
    // cut to a whole number: a product of 62.5 would be compared as 62.
    const int plainFont = fontSize();
    // With no plates the loop in the contrast check would have nothing to compare and would pass
    // by itself.
    ASSERT_FALSE(LivePlates().empty());

    struct Case {
        A s;
        ::Buttons::Switch* button;
        // Asked three times for each switch: before it, one frame after switching on and one frame
        // after switching off. It must therefore read the live game on each call and not a value
        // saved earlier.
        std::function<bool()> shows;  // the game looks switched on
    };
    const Case cases[] = {
        {A::REDUCED_FLASHING, page->buttons.flashing,
         [] {
             // Both halves must hold: the flash is no longer white, and a flash asked to last 0.1
             // is stretched to at least 0.35.
             return !Same(UiKit::FlashColor(), engine::Color::White()) && UiKit::FlashTime(0.1f) >= 0.35f;
         }},
        {A::REDUCED_MOTION, page->buttons.motion, [] { return engine::CalmEases(); }},
        {A::HIGH_CONTRAST, page->buttons.contrast,
         [&] {
             // One plate in another colour is enough to fail; the ball and the top of the sky are
             // checked after the plates.
             for (Plate* p : LivePlates())
                 if (!Same(p->renderer->material.color, hc.plate)) return false;
             return Same(c->character->mesh->material.color, hc.ball) &&
                    Same(c->cameras.main->background->top, hc.skyTop);
         }},
        {A::LARGE_TEXT, page->buttons.largeText,
         [&] { return fontSize() == static_cast<int>(plainFont * Accessibility::kLargeText); }},
    };
    // Each switch is turned off again before the next one is tried, so every effect is seen on its
    // own.
    for (const Case& k : cases) {
        SCOPED_TRACE(Accessibility::kKeys[static_cast<int>(k.s)]);
        // The enum value is the index into kKeys, so the two must keep the same order. The same
        // text is the key under which the setting is stored.
        const std::string key(Accessibility::kKeys[static_cast<int>(k.s)]);
        // The effect must be absent beforehand, or seeing it later would prove nothing about the
        // switch.
        ASSERT_FALSE(k.shows());
        EXPECT_EQ(k.button->state, ::Buttons::Switch::State::DISABLE);
        TapButton(k.button);
        // The tap may need a few frames to reach the setting, so the wait ends when the setting
        // flips. Just one more frame is then allowed for the game to show it.
        ASSERT_TRUE(game.RunUntil([&] { return Accessibility::Get(k.s); }, 0.5));
        game.RunFrames(1);
        EXPECT_TRUE(k.shows());
        EXPECT_EQ(Storage::GetInt(key), 1);
        EXPECT_EQ(k.button->state, ::Buttons::Switch::State::ENABLE);
        if (k.s == A::HIGH_CONTRAST) Shot("options-high-contrast");
        // The way back is held to the same one frame, and the store must then hold 0.
        TapButton(k.button);
        ASSERT_TRUE(game.RunUntil([&] { return !Accessibility::Get(k.s); }, 0.5));
        game.RunFrames(1);
        EXPECT_FALSE(k.shows());
        EXPECT_EQ(Storage::GetInt(key), 0);
    }
}

TEST_F(SettingsFixture, AudioOffsetStepsStopAtTheEndsAndFollowAnAcceptedCalibration) {
    OpenPage();
    // Reads the text on the page and not the setting, so a value that changes without the label
    // following is caught.
    auto shown = [&] { return page->texts.offset->gameObject->GetComponent<engine::UIText>()->text; };
    EXPECT_EQ(shown(), "0 MS");
    // Two steps up and one down from 0 leave exactly one step.
    TapButton(page->buttons.plus);
    TapButton(page->buttons.plus);
    TapButton(page->buttons.minus);
    EXPECT_EQ(Calibration::AudioOffsetMs(), Popups::Options::kOffsetStep);
    EXPECT_EQ(shown(), "+" + std::to_string(Popups::Options::kOffsetStep) + " MS");
    EXPECT_EQ(Storage::GetInt(Calibration::kKey), Popups::Options::kOffsetStep);

    struct End {
        int32_t from;
        Button* step;
        int32_t stops;
    };
    // Each case starts 5 short of an end and taps towards it twice. If the step were 10, the first
    // tap would overshoot by 5 and must land on the limit, and the second must stay there.
    for (const End& e :
         {End{Calibration::kMaxOffsetMs - 5, page->buttons.plus, Calibration::kMaxOffsetMs},
          End{Calibration::kMinOffsetMs + 5, page->buttons.minus, Calibration::kMinOffsetMs}}) {
        // Set behind the page's back, so the page gets half a second before its button is used.
        Calibration::SetAudioOffsetMs(e.from);
        game.RunSeconds(0.5);
        TapButton(e.step);
        game.RunSeconds(0.5);
        TapButton(e.step);
        game.RunSeconds(0.5);
        EXPECT_EQ(Calibration::AudioOffsetMs(), e.stops);
        // Only the plus sign has to be added; a negative number brings its own minus, as in "-5
        // MS".
        EXPECT_EQ(shown(), (e.stops > 0 ? "+" : "") + std::to_string(e.stops) + " MS");
    }

    // CALIBRATE opens the calibration over the page; what it accepts shows on the page.
    TapButton(page->buttons.calibrate);
    game.RunSeconds(0.5);
    Popups::Calibrate* calibrate = c->popups.calibrate;
    ASSERT_TRUE(calibrate->IsCreated());
    Shot("calibrate");
    // Taps 0.1 s after each beat, starting with the beat one period in. The limit of 39 taps ends
    // the loop if the calibration never finishes, and the assert after it tells the two endings
    // apart.
    for (int k = 1; !calibrate->calibration.Done() && k < 40; ++k) {
        const double at = k * Calibration::kPeriod + 0.1;
        // The small allowance keeps rounding in the clock from costing an extra frame.
        ASSERT_TRUE(game.RunUntil([&] { return calibrate->click->GetTime() >= at - 1e-6; }, 3));
        game.Tap(540, 900);
    }
    ASSERT_TRUE(calibrate->calibration.Done());
    TapButton(calibrate->buttons.accept);
    game.RunSeconds(0.5);
    EXPECT_FALSE(calibrate->IsCreated());
    // Tapping 0.1 s late each time should give 100 ms. The label is then compared with the
    // accepted value itself, which may be 99 or 101.
    EXPECT_NEAR(Calibration::AudioOffsetMs(), 100, 2);
    EXPECT_EQ(shown(), "+" + std::to_string(Calibration::AudioOffsetMs()) + " MS");
}

TEST_F(SettingsFixture, ArrowsReachEveryRowOfBothPages) {
    Press(Key::DOWN);
    Shot("menu-focus");
    TapButton(c->screens.menu->moreButton);
    ASSERT_TRUE(game.RunUntilState(State::MORE, 2));
    game.RunSeconds(1);
    std::vector<std::string> seen = WalkFocus();
    for (const char* name : {"close", "sound", "music", "services", "rate", "options"})
        EXPECT_NE(std::find(seen.begin(), seen.end(), name), seen.end()) << name;
    // The walk leaves the focus wherever its last press landed, so the search for one row starts
    // afresh.
    Input::ClearFocus();
    // Stops as soon as the wanted row has the focus. If six presses don't find it, the asserts
    // below fail before CONFIRM is sent to another button.
    for (int i = 0; i < 6 && (!Input::Focused() || Input::Focused()->name != "options"); ++i)
        Press(Key::DOWN);
    ASSERT_NE(Input::Focused(), nullptr);
    ASSERT_EQ(Input::Focused()->name, "options");
    Shot("more-focus");
    Press(Key::CONFIRM);
    game.RunSeconds(1);
    ASSERT_TRUE(page->IsCreated());

    seen = WalkFocus();
    for (const char* name :
         {"close", "reducedFlashing", "reducedMotion", "highContrast", "largeText", "calibrate"})
        EXPECT_NE(std::find(seen.begin(), seen.end(), name), seen.end()) << name;
    // The offset's steps sit side by side: left and right reach both.
    Input::ClearFocus();
    for (int i = 0; i < 8 && (!Input::Focused() || Input::Focused()->name != "calibrate"); ++i)
        Press(Key::DOWN);
    // UP from CALIBRATE leads to the row of steps. Either step may take the focus, so LEFT must
    // end on minus from both, and RIGHT then moves to plus.
    Press(Key::UP);
    ASSERT_NE(Input::Focused(), nullptr);
    Press(Key::LEFT);
    EXPECT_EQ(Input::Focused()->name, "minus");
    Press(Key::RIGHT);
    EXPECT_EQ(Input::Focused()->name, "plus");
    Shot("options-focus");
    Press(Key::CONFIRM);
    // CONFIRM on the focused plus must do what a tap does: one step up from 0.
    EXPECT_EQ(Calibration::AudioOffsetMs(), Popups::Options::kOffsetStep);
    // Escape closes the calibration, then the page; each time the keys go on from the button that
    // opened it.
    Press(Key::DOWN);
    ASSERT_EQ(Input::Focused()->name, "calibrate");
    Press(Key::CONFIRM);
    game.RunSeconds(0.5);
    ASSERT_TRUE(c->popups.calibrate->IsCreated());
    for (const char* back : {"calibrate", "options"}) {
        Press(Key::BACK);
        game.RunSeconds(1);
        ASSERT_NE(Input::Focused(), nullptr) << back;
        EXPECT_EQ(Input::Focused()->name, back);
    }
    EXPECT_FALSE(page->IsCreated());
}

TEST_F(SettingsFixture, SocialButtonsWearDrawnIcons) {
    Shot("menu");
    TapButton(c->screens.menu->moreButton);
    ASSERT_TRUE(game.RunUntilState(State::MORE, 2));
    game.RunSeconds(1.5);
    Shot("more");
    // The same three buttons exist on the settings screen and on the menu, and both sets are
    // checked.
    const Button* buttons[] = {more->buttons.facebook,         more->buttons.twitter,
                               more->buttons.instagram,        c->screens.menu->facebookButton,
                               c->screens.menu->twitterButton, c->screens.menu->instagramButton};
    for (const Button* b : buttons) {
        SCOPED_TRACE(b->gameObject->name);
        // ButtonLabel takes a non-const button, hence the cast; a null answer means the button has
        // no text label.
        EXPECT_EQ(UiKit::ButtonLabel(const_cast<Button*>(b)), nullptr) << "a letter instead of an icon";
        engine::GameObject* icon = b->gameObject->FindChild("icon");
        ASSERT_NE(icon, nullptr);
        // The picture is looked up under the button's own object name, so renaming the object
        // means renaming the texture too.
        EXPECT_TRUE(engine::Resources::TextureExists("UI/" + b->gameObject->name));
        const engine::Texture* texture = icon->GetComponent<engine::Image>()->sprite;
        EXPECT_NE(texture, nullptr);
        // A sprite that isn't null may still be the fallback texture, so that one is ruled out
        // separately.
        EXPECT_NE(texture, engine::Resources::FallbackTexture());
    }
}
