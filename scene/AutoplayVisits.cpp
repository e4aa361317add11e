/*
 * Drives autoplay's detours between runs, one small action per call of Step. A tap takes two
 * calls, press then release, and pauses count down in dt between taps. Step notices changes of the
 * controller's state, lets Decide choose a plan on the finish screen, and hands the call to the
 * routine for the popup or screen that is up. Those routines share plan_, step_ and wait_, while
 * the rate popup keeps its own step, so it can interrupt a visit without losing its place.
 */
#include "scene/AutoplayVisits.h"

#include <algorithm>

#include "application/Controller.h"
#include "engine/App.h"
#include "engine/Components.h"
#include "engine/Input.h"
#include "engine/Keyboard.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/TextField.h"
#include "framework/Button.h"
#include "scene/Autoplay.h"
#include "scene/GameHarness.h"
#include "screens/Buttons.h"
#include "screens/Capture.h"
#include "screens/Finish.h"
#include "screens/Leaderboard.h"
#include "screens/Menu.h"
#include "screens/More.h"
#include "screens/Options.h"
#include "screens/Process.h"
#include "screens/RateUs.h"

namespace {
using State = Controller::State;
constexpr float kGiveUp = 30;  // seconds a visit may take before the driver moves on
// The last entry mixes accented letters, a symbol and an emoji, so multi-byte text goes through
// the keyboard path too. AnswerRate picks with Draw(0, 3), so that bound has to follow the length
// of this list.
constexpr const char* kReviews[] = {"Love the songs, more please!", "Fun but the spikes are hard :)",
                                    "Ünïcode wörks? ✓ 🎵"};

}  // namespace

// The distribution wants a closed range with its low end not above its high end, hence the early
// return and the minus one: Draw(0, 3) gives 0, 1 or 2.
int AutoplayVisits::Draw(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    return std::uniform_int_distribution<int>(min, maxExclusive - 1)(random_);
}

float AutoplayVisits::Draw(float min, float max) {
    return std::uniform_real_distribution<float>(min, max)(random_);
}

// Presses the centre of the object's rectangle and leaves the release to the next Step. False
// means nothing was injected, so callers move to their next step only after a real press.
bool AutoplayVisits::TapObject(engine::GameObject* go) {
    if (!go || !go->activeInHierarchy()) return false;
    auto* rect = go->GetComponent<engine::RectTransform>();
    if (!rect) return false;
    const auto r = rect->WorldRect();
    // The point is kept because the release must land where the press did, even if the object
    // moves or goes away in between.
    upAt_ = GameHarness::CanvasToPixels(r.x + r.w * 0.5f, r.y + r.h * 0.5f);
    engine::Input::InjectPointerDown(upAt_);
    pendingUp_ = true;
    return true;
}

// The order matters: b is dereferenced only after Tappable has accepted it.
bool AutoplayVisits::TapButton(Button* b) {
    return Autoplay::Tappable(b) && TapObject(b->gameObject);
}

bool AutoplayVisits::Step(Controller* c, float dt, bool trips) {
    if (!c) return false;
    // The release uses up a whole call before the timers run, so press and release never share one
    // call and the pause set after a tap starts counting afterwards.
    if (pendingUp_) {
        engine::Input::InjectPointerUp(upAt_);
        pendingUp_ = false;
        return true;
    }
    wait_ -= dt;
    planTime_ += dt;
    const State s = c->state;
    // Runs once per state entered, and only with trips on. The stored number is updated first,
    // with the old one kept in before to tell where we came from.
    if (trips && static_cast<int32_t>(s) != lastState_) {
        const State before = static_cast<State>(lastState_);
        lastState_ = static_cast<int32_t>(s);
        // Coming back to FINISH from a visit is not a new finish. In FINISH, MORE, FINISH only the
        // first entry counts and decides, otherwise one finish could start trip after trip.
        if (s == State::FINISH && before != State::MORE && before != State::CAPTURE) {
            ++finishes_;
            Decide(c);
        } else if (s == State::MORE || s == State::CAPTURE) {
            // However it was reached, a person looks around before leaving.
            plan_ = s == State::MORE ? Plan::MORE : Plan::CAPTURE;
            step_ = 0;
            planTime_ = 0;
        } else {
            plan_ = Plan::NONE;  // back from a visit: the run driver goes on
        }
    }

    // Negative means not in the background. This stands ahead of the popups and the trips test, so
    // nothing is tapped while away and the window returns even if trips is switched off meanwhile.
    if (background_ >= 0) {
        background_ -= dt;
        if (background_ < 0) {
            engine::Log::Info("AUTOPLAY: back from the background");
            engine::Window::SetBackground(false);
            plan_ = Plan::NONE;
        }
        return true;
    }

    // Popups answer first, wherever they come up.
    if (auto* rate = dynamic_cast<Popups::RateUs*>(c->popups.rate); rate && rate->IsCreated())
        return AnswerRate(c);
    // The scene is searched on each call until a leaderboard turns up; from then on the stored
    // pointer is used.
    if (!view_ && c->gameObject && c->gameObject->scene)
        view_ = c->gameObject->scene->FindObjectOfType<Popups::Leaderboard>();
    if (auto* view = view_; view && view->IsCreated()) {
        if (Autoplay::Tappable(view->close) && wait_ <= 0 && TapButton(view->close)) Wait(1.0f);
        return true;
    }
    if (!trips) return false;
    if (plan_ != Plan::NONE && planTime_ > kGiveUp) {
        engine::Log::Warning("AUTOPLAY: a visit took too long, going on without it");
        plan_ = Plan::NONE;
    }

    switch (s) {
        case State::MENU:
            // The first call plans the visit and sets a pause, later ones wait it out and tap.
            // menuVisited_ is set only once the press went through, so a button that is not ready
            // yet is tried again on the next call.
            if (!menuVisited_ && c->screens.more) {
                if (plan_ == Plan::NONE) {
                    plan_ = Plan::MORE;
                    step_ = 0;
                    planTime_ = 0;
                    Wait(Draw(0.5f, 1.4f));
                }
                if (wait_ > 0) return true;
                auto* menu = c->screens.menu;
                if (menu && TapButton(menu->moreButton)) {
                    menuVisited_ = true;
                    Wait(1.0f);
                }
                return true;
            }
            return false;
        case State::MORE:
            return RunMore(c);
        case State::CAPTURE:
            return RunCapture(c);
        case State::FINISH: {
            if (plan_ == Plan::NONE) return false;
            if (wait_ > 0) return true;
            auto* finish = c->screens.finish;
            if (!finish) {
                plan_ = Plan::NONE;
                return false;
            }
            if (plan_ == Plan::BACKGROUND) {
                engine::Log::Info("AUTOPLAY: sending the game to the background");
                // Counted at once, so Decide does not choose this trip again. The plan stays
                // BACKGROUND until the countdown above ends and clears it.
                ++backgroundTrips;
                engine::Window::SetBackground(true);
                background_ = 3.0f;
                return true;
            }
            // NONE and BACKGROUND have already returned, so the last arm can only be RATE_OFFER.
            Button* target = plan_ == Plan::MORE      ? finish->buttons.more
                             : plan_ == Plan::CAPTURE ? finish->capture
                                                      : finish->buttons.rate;
            if (!Autoplay::Tappable(target)) {
                if (planTime_ > 4) plan_ = Plan::NONE;  // not offered this time
                return plan_ != Plan::NONE;
            }
            if (TapButton(target)) {
                if (plan_ == Plan::RATE_OFFER) plan_ = Plan::NONE;  // the popup answers itself above
                step_ = 0;
                Wait(1.0f);
            }
            return true;
        }
        default:
            return false;
    }
}

void AutoplayVisits::Decide(Controller* c) {
    plan_ = Plan::NONE;
    step_ = 0;
    planTime_ = 0;
    Wait(Draw(0.5f, 1.4f));
    // finishes_ was raised just before this call, so the second counted finish takes the
    // background trip without a roll.
    if (finishes_ == 2 && backgroundTrips == 0) {
        plan_ = Plan::BACKGROUND;
        return;
    }
    // One roll serves all the tests, so the chances overlap. With the rate button on offer, 0 to
    // 49 takes it, 50 to 54 goes to capture and the rest does nothing. Without it, 0 to 29 opens
    // the settings, 30 to 54 capture, and from 55 up the plan stays NONE.
    const int roll = Draw(0, 100);
    auto* finish = c->screens.finish;
    if (finish && Autoplay::Tappable(finish->buttons.rate) && roll < 50)
        plan_ = Plan::RATE_OFFER;
    else if (roll < 30 && c->screens.more)
        plan_ = Plan::MORE;
    else if (roll < 55 && c->screens.capture)
        plan_ = Plan::CAPTURE;
}

// Does at most one step per call. Steps 0 to 2 repeat until their button responds; steps 3 to 6
// move on before they roll, so an optional tap that fails is skipped and cannot hold up the visit.
bool AutoplayVisits::RunMore(Controller* c) {
    auto* more = dynamic_cast<Screens::More*>(c->screens.more);
    if (!more) return false;
    if (plan_ != Plan::MORE) return true;  // on its way out
    if (wait_ > 0) return true;
    if (c->popups.process && c->popups.process->IsCreated()) return true;
    switch (step_) {
        case 0:  // the screen has come in
            if (Autoplay::Tappable(more->buttons.close)) {
                ++moreVisits;
                ++step_;
                Wait(Draw(0.5f, 1.4f));
            }
            return true;
        case 1:
        case 2: {  // a switch flipped, then flipped back
            // Drawn in step 1 only and kept for step 2, so the same switch is pressed twice and
            // the setting ends as it began.
            if (step_ == 1) switchPick_ = Draw(0, 2);
            Button* sw = switchPick_ == 0 ? static_cast<Button*>(more->buttons.music)
                                          : static_cast<Button*>(more->buttons.sound);
            if (TapButton(sw)) {
                ++switchFlips;
                ++step_;
                Wait(Draw(0.5f, 1.4f));
            }
            return true;
        }
        case 3:
            ++step_;
            // If a leaderboard comes up, Step closes it before this routine gets another call, so
            // step 4 does not tap underneath it.
            if (Draw(0, 100) < 60 && TapButton(more->buttons.services)) {
                ++leaderboardViews;
                Wait(1.5f);
            }
            return true;
        case 4: {
            ++step_;
            if (Draw(0, 100) < 40) {
                Button* socials[] = {more->buttons.facebook, more->buttons.twitter, more->buttons.instagram};
                if (TapButton(socials[Draw(0, 3)])) {
                    ++socialTaps;
                    Wait(1.2f);
                }
            }
            return true;
        }
        case 5:
            ++step_;
            if (Draw(0, 100) < 30 && TapButton(more->buttons.rate)) Wait(1.5f);
            return true;
        case 6:  // a look at the accessibility and audio page
            ++step_;
            if (more->options && Draw(0, 100) < 50 && TapButton(more->buttons.options)) {
                ++pageVisits;
                Wait(Draw(1.0f, 2.0f));
            }
            return true;
        case 7:
            // Holds here until the page is gone, tapping its close button again after each pause.
            // If step 6 did not open it, this falls straight through to leaving.
            if (more->options && more->options->IsCreated()) {
                if (TapButton(more->options->buttons.close)) Wait(1.0f);
                return true;
            }
            ++step_;
            return true;
        default:
            if (TapButton(more->buttons.close)) {
                // With the plan cleared, later calls return at the top and tap nothing while the
                // screen leaves.
                plan_ = Plan::NONE;
                Wait(1.0f);
            }
            return true;
    }
}

bool AutoplayVisits::RunCapture(Controller* c) {
    auto* capture = dynamic_cast<Screens::Capture*>(c->screens.capture);
    if (!capture) return false;
    if (plan_ != Plan::CAPTURE) return true;
    if (wait_ > 0) return true;
    if (c->popups.process && c->popups.process->IsCreated()) return true;
    if (step_ == 0) {
        if (!Autoplay::Tappable(capture->buttons.close)) return true;
        ++captureVisits;
        step_ = 1;
        Wait(Draw(0.5f, 1.4f));
        return true;
    }
    // Rolls 0 to 64 pick the action button, 65 to 99 close. It is drawn on every call, so after a
    // press that failed the other button may be tried.
    Button* choice = Draw(0, 100) < 65 ? capture->buttons.action : capture->buttons.close;
    if (step_ == 1 && TapButton(choice)) {
        step_ = 2;
        Wait(1.0f);
    } else if (step_ == 2 && TapButton(capture->buttons.close)) {
        plan_ = Plan::NONE;  // the share was refused: leave
    }
    return true;
}

// Relies on Step having just checked the cast and that the popup is created. rateStep_ runs 0 wait
// for the popup, 1 star, 2 text field, 3 typing, 4 submit.
bool AutoplayVisits::AnswerRate(Controller* c) {
    auto* rate = dynamic_cast<Popups::RateUs*>(c->popups.rate);
    if (wait_ > 0) return true;
    if (rateStep_ == 0) {
        if (!Autoplay::Tappable(rate->buttons.close)) return true;
        // An index from 0 to 4 into the stars. Both choices are drawn once here, so a star tap
        // that has to be repeated keeps its answer.
        stars_ = Draw(0, 5);
        typeReview_ = Draw(0, 100) < 50;
        rateStep_ = 1;
        Wait(Draw(0.5f, 1.4f));
        return true;
    }
    if (rateStep_ == 1) {
        if (TapButton(rate->buttons.stars[size_t(stars_)])) {
            rateStep_ = typeReview_ ? 2 : 4;
            Wait(Draw(0.5f, 1.4f));
        }
        return true;
    }
    if (rateStep_ == 2) {
        // The injected text names no field, so this one is tapped first, with a short pause before
        // the typing.
        if (rate->field && TapObject(rate->field->gameObject)) {
            rateStep_ = 3;
            Wait(0.4f);
        }
        return true;
    }
    if (rateStep_ == 3) {
        const char* text = kReviews[Draw(0, 3)];
        engine::Keyboard::InjectText(text);
        rateStep_ = 4;
        Wait(Draw(0.5f, 1.4f));
        return true;
    }
    if (TapButton(rate->buttons.submit)) {
        ++rateAnswers;
        // Back to 0 for the next time the popup comes up; the pause below keeps this routine idle
        // while the popup closes.
        rateStep_ = 0;
        Wait(1.5f);
    }
    return true;
}
