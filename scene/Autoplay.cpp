#include "scene/Autoplay.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "application/Controller.h"
#include "application/Counter.h"
#include "application/Environment.h"
#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "framework/Button.h"
#include "framework/Pool.h"
#include "gameplay/Character.h"
#include "gameplay/Control.h"
#include "gameplay/Elements.h"
#include "gameplay/Generator.h"
#include "gameplay/Generators/Plate.h"
#include "gameplay/MainCamera.h"
#include "gameplay/Plate.h"
#include "platform/Ad.h"
#include "platform/providers/HouseAdProvider.h"
#include "scene/GameHarness.h"
#include "screens/AdCard.h"
#include "screens/ButtonsPresent.h"
#include "screens/ButtonsWheel.h"
#include "screens/CurrencyMission.h"
#include "screens/CurrencyPresent.h"
#include "screens/Finish.h"
#include "screens/Game.h"
#include "screens/Menu.h"
#include "screens/Pause.h"
#include "screens/Process.h"
#include "screens/Promotion.h"
#include "screens/Revive.h"
#include "screens/ScreenServices.h"
#include "screens/Wheel.h"

namespace {
using State = Controller::State;
constexpr float kPlateHalf = 1.25f;  // half the width of an ordinary plate

float Width() {
    return static_cast<float>(engine::Input::ScreenWidth());
}
// The finger's height: the open band between the menu's title and its play button.
float TouchY() {
    return GameHarness::CanvasToPixels(540, 1150).y;
}

Plate* PlateWithIndex(Controller* c, int32_t index) {
    if (!c->elements || !c->elements->plate) return nullptr;
    for (Node* n : c->elements->plate->GetElements()) {
        auto* p = dynamic_cast<Plate*>(n);
        if (p && p->IsCreated() && p->index == index) return p;
    }
    return nullptr;
}

// The driver asks for the next plate every frame; plate indices are unique among the live plates,
// so the last answer holds while it is still one of the plates, created, with the same index (a
// pooled plate reused for another index fails the check). A pointer scan, no casts.
Plate* CachedPlateWithIndex(Controller* c, int32_t index, Plate*& cache) {
    if (cache && c->elements && c->elements->plate) {
        for (Node* n : c->elements->plate->GetElements())
            if (n == cache) {
                if (cache->IsCreated() && cache->index == index) return cache;
                break;
            }
    }
    cache = PlateWithIndex(c, index);
    return cache;
}

}  // namespace

Autoplay* Autoplay::Create(engine::Scene& scene, const Options& options) {
    Autoplay* made = nullptr;
    scene.Instantiate([&made, &options](engine::Scene& s, engine::GameObject* parent) {
        engine::GameObject* go = s.CreateObject("Autoplay", parent);
        made = go->AddComponent<Autoplay>();
        made->options = options;
        made->options.skill = std::clamp(options.skill, 0.0f, 1.0f);
        made->random_.seed(options.seed ^ 0x9E3779B9u);
        made->visits.Seed(options.seed);
        made->controller = s.FindObjectOfType<Controller>();
        return go;
    });
    engine::Log::Info("AUTOPLAY: playing with skill " + std::to_string(made->options.skill) +
                      (options.runs > 0 ? ", " + std::to_string(options.runs) + " runs" : std::string()));
    return made;
}

float Autoplay::ParseSkill(const std::string& value, float fallback) {
    if (value.empty()) return fallback;
    char* end = nullptr;
    const float v = std::strtof(value.c_str(), &end);
    if (end == value.c_str() || *end != '\0' || !std::isfinite(v)) return fallback;
    return std::clamp(v, 0.0f, 1.0f);
}

void Autoplay::Update() {
    if (!selfTime.on) {
        Drive();
        return;
    }
    const auto t0 = std::chrono::steady_clock::now();
    Drive();
    selfTime.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void Autoplay::Drive() {
    Controller* c = controller;
    if (!c || !c->character || !c->control) return;
    const float dt = engine::Clock::unscaledDeltaTime;
    timer_ -= dt;
    stateTime_ += dt;
    const State s = c->state;
    if (static_cast<int32_t>(s) != state_) EnterState(static_cast<int32_t>(s));

    if (tapUp_) {  // the second half of a tap
        engine::Input::InjectPointerUp(tapAt_);
        tapUp_ = false;
        return;
    }
    if (AnswerAdCard(dt)) return;
    if (AnswerUnlockPopup(dt)) return;
    if (AnswerRewards(dt)) return;

    // The run line waits for the revive's answer: it says whether the video was watched.
    if (reportPending_ && s != State::LOSE && s != State::REVIVE && s != State::COMPLETE) {
        if (reviveOffered_) last.revive = s == State::PREPARE || s == State::GAME ? "watched" : "declined";
        Report();
        if (options.runs > 0 && runsDone >= options.runs) {
            engine::Log::Info("AUTOPLAY: " + std::to_string(runsDone) + " runs played, quitting");
            engine::App::Quit();
            return;
        }
    }

    if (options.drive && phase_ != Phase::PLAY && visits.Step(c, dt, options.visits)) return;

    switch (s) {
        case State::MENU:
        case State::PREPARE:
            if (phase_ != Phase::START) {
                phase_ = Phase::START;
                timer_ = 0.4f + (1 - options.skill) * 0.6f;
            }
            if (timer_ <= 0 && !held_ && options.drive) {
                // A free spin waiting on the menu is taken before the run.
                auto* wheel =
                    c->screens.menu ? dynamic_cast<Buttons::Wheel*>(c->screens.menu->wheelButton) : nullptr;
                if (options.spinFromMenu && s == State::MENU && wheel &&
                    wheel->state == Buttons::Wheel::State::ENABLE && Tappable(wheel) && Tap(wheel)) {
                    engine::Log::Info("AUTOPLAY: taking the free spin from the menu");
                    phase_ = Phase::WAIT;
                    break;
                }
                StartRun();
            }
            break;
        case State::GAME:
            if (phase_ != Phase::PLAY) {
                // Entered GAME without our tap (a test): count it as a run all the same.
                StartRun();
            }
            if (AnswerPause(dt)) break;
            Steer();
            break;
        case State::LOSE:
        case State::COMPLETE:
        case State::REVIVE:
        case State::FINISH:
            if (phase_ == Phase::PLAY) {
                const char* r = c->character->result;
                EndRun(r && *r ? r : "fall");
                phase_ = Phase::END;
                timer_ = 1.0f + (1 - options.skill) * 0.5f;
            }
            if (s == State::REVIVE) {
                AnswerRevive(dt);
            } else if (s == State::FINISH) {
                AnswerFinish(dt);
            }
            break;
        case State::STORE:
            AnswerStore(dt);
            break;
        default:
            break;
    }
}

void Autoplay::EnterState(int32_t state) {
    ReserveStoreVisit();
    state_ = state;
    stateTime_ = 0;
    answerWait_ = -1;
    if (state == static_cast<int32_t>(State::REVIVE)) {
        reviveOffered_ = true;
        // Drawn from the driver's seed, so a seeded run replays its answers.
        if (Draw(0, 100) < options.watchRevive)
            reviveAnswer_ = ReviveAnswer::WATCH;
        else
            reviveAnswer_ = Draw(0, 4) == 0 ? ReviveAnswer::WAIT_OUT : ReviveAnswer::CLOSE;
    } else if (state == static_cast<int32_t>(State::FINISH)) {
        offerDecided_ = false;
    }
}

void Autoplay::Press(engine::Vec2 pixels) {
    if (!options.drive) return;
    engine::Input::InjectPointerDown(pixels);
    held_ = true;
    heldX_ = pixels.x;
}

void Autoplay::ReleasePointer() {
    if (!held_) return;
    engine::Input::InjectPointerUp({heldX_, TouchY()});
    held_ = false;
}

void Autoplay::StartRun() {
    Controller* c = controller;
    phase_ = Phase::PLAY;
    storeDecided_ = false;  // one store visit per run at most
    lastPlateIndex_ = -2;
    reaction_ = 0;
    landingsAtStart_ = c->character->landings;
    pauseAt_ = -1;
    if (options.pauses > 0 && Draw(0, 100) < options.pauses) pauseAt_ = landingsAtStart_ + Draw(4, 16);
    gemsAtStart_ = c->counter ? c->counter->values.currency : 0;
    // A touch on the play area (below the menu's title, above its buttons) starts the run.
    if (!held_) Press({Width() * 0.5f, TouchY()});
}

float Autoplay::AimX() {
    Controller* c = controller;
    Character* ball = c->character;
    // Until the run's first landing the ball drops straight onto its plate: hold still.
    if (ball->landings == landingsAtStart_ || !ball->currentPlate)
        return ball->gameObject->transform.Position().x;
    const int32_t next = ball->currentPlate->index + 1;
    Plate* plate = CachedPlateWithIndex(c, next, nextPlate_);
    if (!plate) return aimX_;
    const engine::Vec3 p = plate->gameObject->transform.Position();
    // A person leads a sliding plate a little, more so with practice.
    const float vx = (p.x - lastPlateX_) / std::max(engine::Clock::deltaTime, 1e-4f);
    lastPlateX_ = p.x;
    const float lead = next == lastPlateIndex_ ? std::clamp(vx, -20.0f, 20.0f) * 0.15f * options.skill : 0;
    float aim = p.x + lead;
    float spike = 0;
    bool hasSpike = false;
    for (engine::Transform* child : plate->gameObject->transform.children) {
        engine::GameObject* go = child->gameObject;
        if (!go->activeInHierarchy()) continue;
        const std::string* tagOf = &go->tag;
        if (*tagOf == "Untagged")
            if (auto* col = go->GetComponentInChildren<engine::Collider>()) tagOf = &col->gameObject->tag;
        const std::string& tag = *tagOf;
        if (tag == Character::kTagSpike) {
            hasSpike = true;
            spike = child->localPosition.x;
        } else if (tag == Character::kTagCoin || tag == Character::kTagPoint || tag == Character::kTagColor) {
            aim = p.x + child->localPosition.x + lead;
        }
    }
    if (hasSpike) {
        // The middle of the wider free side of the plate.
        const float left = (spike - 0.5f) - (-kPlateHalf), right = kPlateHalf - (spike + 0.5f);
        aim = p.x + lead +
              (right > left ? (spike + 0.5f + kPlateHalf) * 0.5f : (spike - 0.5f - kPlateHalf) * 0.5f);
    }
    return aim;
}

void Autoplay::Steer() {
    if (!options.drive) return;
    Controller* c = controller;
    Control* control = c->control;
    Character* ball = c->character;
    const bool landed = ball->landings != landingsAtStart_ && ball->currentPlate;
    const int32_t next = landed ? ball->currentPlate->index + 1 : -1;
    if (next != lastPlateIndex_) {
        // A new target: the eye needs a moment, and the hand is not exact.
        lastPlateIndex_ = next;
        reaction_ = 0.05f + (1 - options.skill) * 0.3f;
        noise_ = Draw(-1.0f, 1.0f) * (1 - options.skill) * 1.6f;
        if (Plate* p = CachedPlateWithIndex(c, next, nextPlate_))
            lastPlateX_ = p->gameObject->transform.Position().x;
    }
    reaction_ -= engine::Clock::deltaTime;
    const float aim = AimX() + (landed ? noise_ : 0);
    if (reaction_ <= 0 || !landed) aimX_ = aim;
    if (!held_) {
        Press({Width() * 0.5f, TouchY()});
        return;
    }
    const float w = Width();
    const float ppu = control->scale * (w > 0 ? w / engine::DesignResolution().x : 1);
    const float px = w * 0.5f + (aimX_ - control->position) * ppu;
    if (px < 0 || px > w) {
        // Out of room on the glass: lift the finger and take hold again in the middle.
        ReleasePointer();
        return;
    }
    heldX_ = px;
    engine::Input::InjectPointerMove({px, TouchY()});
}

void Autoplay::EndRun(const std::string& result) {
    Controller* c = controller;
    ReleasePointer();
    last.level = c->counter ? c->counter->values.level + 1 : 1;
    last.plates = c->character->landings - landingsAtStart_;
    last.score = c->counter ? c->counter->values.score.current : 0;
    last.gems = (c->counter ? c->counter->values.currency : 0) - gemsAtStart_;
    last.result = result;
    last.revive.clear();
    reportPending_ = true;
    reviveOffered_ = false;
}

void Autoplay::Report() {
    reportPending_ = false;
    ++runsDone;
    std::fprintf(stderr, "AUTOPLAY: run %d level %d plates %d score %d gems %d %s%s%s\n", runsDone,
                 last.level, last.plates, last.score, last.gems, last.result.c_str(),
                 last.revive.empty() ? "" : " revive ", last.revive.c_str());
    // Built only when someone reads the trace: the fields would be the only allocations of a run's end.
    if (engine::Trace::Enabled()) {
        nlohmann::json fields = {{"level", last.level},
                                 {"plates", last.plates},
                                 {"score", last.score},
                                 {"gems", last.gems},
                                 {"result", last.result}};
        if (!last.revive.empty()) fields["revive"] = last.revive;
        engine::Trace::Event("run", fields);
    }
}

bool Autoplay::Tap(Button* button) {
    if (!options.drive) return false;
    if (!button || !button->gameObject->activeInHierarchy() || !button->interactable) return false;
    auto* rect = button->gameObject->GetComponent<engine::RectTransform>();
    if (!rect) return false;
    const auto r = rect->WorldRect();
    tapAt_ = GameHarness::CanvasToPixels(r.x + r.w * 0.5f, r.y + r.h * 0.5f);
    engine::Input::InjectPointerDown(tapAt_);
    tapUp_ = true;
    return true;
}

int Autoplay::Draw(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    return std::uniform_int_distribution<int>(min, maxExclusive - 1)(random_);
}

float Autoplay::Draw(float min, float max) {
    return std::uniform_real_distribution<float>(min, max)(random_);
}

float Autoplay::HumanDelay() {
    return Draw(0.4f, 1.5f);
}

bool Autoplay::Tappable(const Button* button) {
    if (!button || !button->gameObject || !button->IsCreated() || !button->interactable) return false;
    const engine::GameObject* go = button->gameObject;
    if (!go->activeInHierarchy() || !go->GetComponent<engine::RectTransform>()) return false;
    float alpha = 1;
    for (const engine::GameObject* p = go; p; p = p->Parent())
        if (auto* group = p->GetComponent<engine::CanvasGroup>(); group && group->enabled) {
            if (!group->blocksRaycasts) return false;
            alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
        }
    return alpha >= 0.9f;  // a person waits for a button to come in before pressing it
}

bool Autoplay::AnswerAdCard(float dt) {
    if (!options.drive) return false;
    auto* house = dynamic_cast<HouseAdProvider*>(Ad::GetProvider());
    auto* card = house ? dynamic_cast<AdCard*>(house->GetView()) : nullptr;
    if (!card || !card->IsCardShown()) {
        cardWait_ = -1;
        return false;
    }
    ReleasePointer();
    // The seconds run down first; the close button takes their place at zero.
    if (!card->IsCloseShown() || !Tappable(card->close)) {
        cardWait_ = -1;
        return true;
    }
    if (cardWait_ < 0) cardWait_ = HumanDelay();
    cardWait_ -= dt;
    if (cardWait_ <= 0 && Tap(card->close)) {
        ++adCardsClosed;
        cardWait_ = 2.0f;  // still up after this: tap again
    }
    return true;
}

bool Autoplay::AnswerPause(float dt) {
    if (!options.drive) return false;
    Controller* c = controller;
    Popups::Pause* popup = c->popups.pause;
    if (c->IsPause()) {
        ReleasePointer();
        if (songAtPause_ < 0) songAtPause_ = engine::Audio::MusicTime();
        if (!popup || !popup->IsCreated()) return true;  // an ad holds the run: it ends by itself
        if (!Tappable(popup->buttons.resume)) {
            pauseWait_ = -1;
            return true;
        }
        if (pauseWait_ < 0) pauseWait_ = options.pauseSeconds > 0 ? options.pauseSeconds : Draw(2.0f, 4.0f);
        pauseWait_ -= dt;
        if (pauseWait_ <= 0 && Tap(popup->buttons.resume)) pauseWait_ = 2.0f;  // still open then: again
        return true;
    }
    if (songAtPause_ >= 0) {
        // The song must go on from where the pause found it, or the next landing is off the beat.
        const double moved = engine::Audio::MusicTime() - songAtPause_;
        songAtPause_ = -1;
        ++pausesTaken;
        if (std::fabs(moved) > 2.0 / 60)
            engine::Log::Warning("AUTOPLAY: the pause moved the song by " +
                                 std::to_string(static_cast<int>(std::lround(moved * 1000))) + " ms");
    }
    pauseWait_ = -1;
    Character* ball = c->character;
    Button* control = c->screens.game ? c->screens.game->buttons.pause : nullptr;
    if (pauseAt_ < 0 || ball->landings < pauseAt_ || ball->gameOver || !Tappable(control)) return false;
    pauseAt_ = -1;
    ReleasePointer();
    Tap(control);
    return true;
}

void Autoplay::AnswerRevive(float dt) {
    if (!options.drive) return;
    Controller* c = controller;
    Screens::Revive* revive = c->screens.revive;
    if (!revive) {
        if (stateTime_ >= 6.0f) c->ChangeState(State::FINISH);  // what declining leads to
        return;
    }
    if (reviveAnswer_ == ReviveAnswer::WAIT_OUT) return;  // the ring closes the offer by itself
    Button* button = reviveAnswer_ == ReviveAnswer::WATCH ? revive->buttons.action : revive->buttons.close;
    if (!Tappable(button)) {
        answerWait_ = -1;
        return;
    }
    if (answerWait_ < 0) answerWait_ = HumanDelay();
    answerWait_ -= dt;
    // A tap that changed nothing (the offer still open, the button still live) is tried again.
    if (answerWait_ <= 0 && Tap(button)) answerWait_ = 3.0f;
}

void Autoplay::AnswerFinish(float dt) {
    if (!options.drive) return;
    Controller* c = controller;
    Screens::Finish* finish = c->screens.finish;
    if (!finish) {
        if (timer_ <= 0) RestartWithoutScreen();
        return;
    }
    // While a video is asked for or on, the screen waits for its answer.
    auto* house = dynamic_cast<HouseAdProvider*>(Ad::GetProvider());
    const bool adBusy = Ad::IsPaused() || (house && house->IsShowing()) ||
                        (c->popups.process && c->popups.process->IsCreated());
    Button* restart = finish->buttons.restart;
    if (adBusy || !Tappable(restart)) {
        answerWait_ = -1;
        // A finish screen that never offers its restart would stall the driver.
        if (!adBusy && stateTime_ > 20.0f) {
            engine::Log::Warning(
                "AUTOPLAY: the finish screen shows no restart button, restarting without it");
            RestartWithoutScreen();
        }
        return;
    }
    if (answerWait_ < 0) answerWait_ = HumanDelay();
    answerWait_ -= dt;
    if (answerWait_ > 0) return;
    // What the finish screen gives away: the present when it is ready, the free spin on offer.
    if (auto* gift = dynamic_cast<Buttons::Present*>(finish->buttons.present);
        gift && gift->state == Buttons::Present::State::ACTIVE && Tappable(gift) && Tap(gift)) {
        engine::Log::Info("AUTOPLAY: opening the present");
        answerWait_ = 1.0f;
        return;
    }
    if (auto* wheel = dynamic_cast<Buttons::Wheel*>(finish->buttons.wheel);
        wheel && wheel->state == Buttons::Wheel::State::ENABLE && Tappable(wheel) && Tap(wheel)) {
        engine::Log::Info("AUTOPLAY: taking the free spin");
        answerWait_ = 2.0f;
        return;
    }
    if (!offerDecided_) {
        offerDecided_ = true;
        // The video offers; the others lead to screens and popups a run does not need.
        for (Button* offer : {finish->buttons.nextlevel, finish->buttons.video}) {
            if (!Tappable(offer)) continue;
            if (Draw(0, 100) < options.takeOffer && Tap(offer)) {
                ++offersTaken;
                engine::Log::Info(std::string("AUTOPLAY: taking the finish screen's ") +
                                  (offer == finish->buttons.nextlevel ? "next-level" : "gems") + " video");
                answerWait_ = 2.0f;  // the video's request comes up before the next look
                return;
            }
            break;
        }
    }
    // Restart, or "NEXT LEVEL" after a completed level: the same button.
    if (MaybeVisitStore()) {
        answerWait_ = 3.0f;
        return;
    }
    if (Tap(restart)) answerWait_ = 3.0f;
}

bool Autoplay::AnswerRewards(float dt) {
    Controller* c = controller;
    auto* present = dynamic_cast<Popups::CurrencyPresent*>(c->popups.currency.present);
    auto* mission = dynamic_cast<Popups::CurrencyMission*>(c->popups.currency.mission);
    Button* target = nullptr;
    bool busy = false;  // a reward is on screen: nothing else is answered meanwhile
    if (mission && mission->IsCreated()) {
        busy = true;
        target = mission->buttons.close;
    } else if (present && present->IsCreated()) {
        busy = true;
        // Now and then the video for the second gift, else the close button.
        if (present->type == Popups::CurrencyPresent::Type::FIRST && Tappable(present->buttons.action) &&
            !videoAsked_ && rewardChoice_ < options.takeOffer)
            target = present->buttons.action;
        else
            target = present->buttons.close;
    } else if (c->state == State::PROMOTION) {
        busy = true;
        if (auto* board = dynamic_cast<Screens::Promotion*>(c->screens.promotion)) {
            for (DisplayPromotionElement* day : board->elements)
                if (day && day->state == DisplayPromotionElement::State::CURRENT && Tappable(day))
                    target = day;
            if (!target) target = board->close;
        }
    } else if (c->state == State::WHEEL) {
        busy = true;
        if (auto* wheel = dynamic_cast<Screens::Wheel*>(c->screens.wheel)) {
            if (Tappable(wheel->action1))
                target = wheel->action1;
            else if (Tappable(wheel->action2) && !videoAsked_ && rewardChoice_ < options.takeOffer)
                target = wheel->action2;
            else if (!wheel->Spinning())
                target = wheel->close;
        }
    }
    if (!busy) {
        rewardWait_ = -1;
        rewardUp_ = false;
        videoAsked_ = false;
        return false;
    }
    if (!rewardUp_) {
        rewardUp_ = true;
        rewardChoice_ = Draw(0, 100);
    }
    ReleasePointer();
    if (!Tappable(target)) {
        rewardWait_ = -1;
        return true;
    }
    // A board or a wheel is read before it is answered.
    if (rewardWait_ < 0)
        rewardWait_ = HumanDelay() + (c->state == State::PROMOTION || c->state == State::WHEEL ? 1.0f : 0.0f);
    rewardWait_ -= dt;
    if (rewardWait_ > 0) return true;
    auto* wheel = dynamic_cast<Screens::Wheel*>(c->screens.wheel);
    const bool video = (wheel && target == wheel->action2) || (present && target == present->buttons.action);
    if (video) videoAsked_ = true;
    if (Tap(target)) {
        rewardWait_ = 1.5f;        // still there after this: tap again
        if (video) ++offersTaken;  // a video asked for, like the finish screen's offers
    }
    return true;
}

void Autoplay::RestartWithoutScreen() {
    // The finish screen's restart choice, without its screen.
    Controller* c = controller;
    ScreenServices::ChooseRestart(c);
    ScreenServices::RestartToPrepare(c, {.camera = true});
    timer_ = 1.0f;
    stateTime_ = 0;
}
