#include "scene/Autoplay.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "application/Controller.h"
#include "application/Counter.h"
#include "application/Environment.h"
#include "engine/App.h"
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
#include "scene/GameHarness.h"
#if __has_include("screens/Finish.h")
#include "screens/Finish.h"
#define TAPPORI_AUTOPLAY_FINISH 1
#endif
#if __has_include("screens/Revive.h")
#include "screens/Revive.h"
#define TAPPORI_AUTOPLAY_REVIVE 1
#endif

namespace {
using State = Controller::State;
constexpr float kPlateHalf = 1.25f;  // half the width of an ordinary plate
constexpr float kDesignWidth = 1080;

float Width() { return static_cast<float>(engine::Input::ScreenWidth()); }
// The finger's height: the open band between the menu's title and its play button.
float TouchY() { return GameHarness::CanvasToPixels(540, 1150).y; }

Plate* PlateWithIndex(Controller* c, int32_t index) {
    if (!c->elements || !c->elements->plate) return nullptr;
    for (Node* n : c->elements->plate->GetElements()) {
        auto* p = dynamic_cast<Plate*>(n);
        if (p && p->IsCreated() && p->index == index) return p;
    }
    return nullptr;
}

}  // namespace

Autoplay* Autoplay::Create(engine::Scene& scene, const Options& options) {
    Autoplay* made = nullptr;
    scene.Instantiate([&made, &options](engine::Scene& s, engine::GameObject* parent) {
        engine::GameObject* go = s.CreateObject("Autoplay", parent);
        made = go->AddComponent<Autoplay>();
        made->options = options;
        made->options.skill = std::clamp(options.skill, 0.0f, 1.0f);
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
    Controller* c = Controller::Instance;
    if (!c || !c->character || !c->control) return;
    const float dt = engine::Clock::unscaledDeltaTime;
    timer_ -= dt;
    const State s = c->state;

    if (tapUp_) {  // the second half of a tap
        engine::Input::InjectPointerUp(tapAt_);
        tapUp_ = false;
        return;
    }

    switch (s) {
        case State::MENU:
        case State::PREPARE:
            if (phase_ != Phase::START) {
                phase_ = Phase::START;
                timer_ = 0.4f + (1 - options.skill) * 0.6f;
            }
            if (timer_ <= 0 && !held_) StartRun();
            break;
        case State::GAME:
            if (phase_ != Phase::PLAY) {
                // Entered GAME without our tap (a revive, or a test): count it as a run all the same.
                StartRun();
            }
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
                if (options.runs > 0 && runsDone >= options.runs) {
                    engine::Log::Info("AUTOPLAY: " + std::to_string(runsDone) + " runs played, quitting");
                    engine::App::Quit();
                    return;
                }
            }
            if (s == State::REVIVE) {
                AnswerRevive();
            } else if (s == State::FINISH && timer_ <= 0) {
                Restart();
            }
            break;
        default:
            break;
    }
}

void Autoplay::Press(engine::Vec2 pixels) {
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
    Controller* c = Controller::Instance;
    phase_ = Phase::PLAY;
    lastPlateIndex_ = -2;
    reaction_ = 0;
    landingsAtStart_ = c->character->landings;
    gemsAtStart_ = c->counter ? c->counter->values.currency : 0;
    // A touch on the play area (below the menu's title, above its buttons) starts the run.
    if (!held_) Press({Width() * 0.5f, TouchY()});
}

float Autoplay::AimX() {
    Controller* c = Controller::Instance;
    Character* ball = c->character;
    // Until the run's first landing the ball drops straight onto its plate: hold still.
    if (ball->landings == landingsAtStart_ || !ball->currentPlate) return ball->gameObject->transform.Position().x;
    const int32_t next = ball->currentPlate->index + 1;
    Plate* plate = PlateWithIndex(c, next);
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
        std::string tag = go->tag;
        if (auto* col = go->GetComponentInChildren<engine::Collider>(); col && tag == "Untagged") tag = col->gameObject->tag;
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
        aim = p.x + lead + (right > left ? (spike + 0.5f + kPlateHalf) * 0.5f : (spike - 0.5f - kPlateHalf) * 0.5f);
    }
    return aim;
}

void Autoplay::Steer() {
    Controller* c = Controller::Instance;
    Control* control = c->control;
    Character* ball = c->character;
    const bool landed = ball->landings != landingsAtStart_ && ball->currentPlate;
    const int32_t next = landed ? ball->currentPlate->index + 1 : -1;
    if (next != lastPlateIndex_) {
        // A new target: the eye needs a moment, and the hand is not exact.
        lastPlateIndex_ = next;
        reaction_ = 0.05f + (1 - options.skill) * 0.3f;
        noise_ = engine::Random::Range(-1.0f, 1.0f) * (1 - options.skill) * 1.6f;
        if (Plate* p = PlateWithIndex(c, next)) lastPlateX_ = p->gameObject->transform.Position().x;
    }
    reaction_ -= engine::Clock::deltaTime;
    const float aim = AimX() + (landed ? noise_ : 0);
    if (reaction_ <= 0 || !landed) aimX_ = aim;
    if (!held_) {
        Press({Width() * 0.5f, TouchY()});
        return;
    }
    const float w = Width();
    const float ppu = control->scale * (w > 0 ? w / kDesignWidth : 1);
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
    Controller* c = Controller::Instance;
    ReleasePointer();
    ++runsDone;
    last.level = c->counter ? c->counter->values.level + 1 : 1;
    last.plates = c->character->landings - landingsAtStart_;
    last.score = c->counter ? c->counter->values.score.current : 0;
    last.gems = (c->counter ? c->counter->values.currency : 0) - gemsAtStart_;
    last.result = result;
    std::fprintf(stderr, "AUTOPLAY: run %d level %d plates %d score %d gems %d %s\n", runsDone, last.level,
                 last.plates, last.score, last.gems, result.c_str());
    // Built only when someone reads the trace: the fields would be the only allocations of a run's end.
    if (engine::Trace::Enabled())
        engine::Trace::Event("run", {{"level", last.level},
                                     {"plates", last.plates},
                                     {"score", last.score},
                                     {"gems", last.gems},
                                     {"result", result}});
}

bool Autoplay::Tap(Button* button) {
    if (!button || !button->gameObject->activeInHierarchy() || !button->interactable) return false;
    auto* rect = button->gameObject->GetComponent<engine::RectTransform>();
    if (!rect) return false;
    const auto r = rect->WorldRect();
    tapAt_ = GameHarness::CanvasToPixels(r.x + r.w * 0.5f, r.y + r.h * 0.5f);
    engine::Input::InjectPointerDown(tapAt_);
    tapUp_ = true;
    return true;
}

void Autoplay::AnswerRevive() {
    if (timer_ > -1.0f) return;  // read the offer first
    Controller* c = Controller::Instance;
#ifdef TAPPORI_AUTOPLAY_REVIVE
    // Declined: a revive needs a rewarded video, which the driver does not watch.
    if (auto* revive = c->screens.revive; revive && Tap(revive->buttons.close)) {
        timer_ = 1.0f;
        return;
    }
#endif
    if (timer_ <= -6.0f) {
        c->ChangeState(State::FINISH);  // what the close button leads to
        timer_ = 1.0f;
    }
}

void Autoplay::Restart() {
    Controller* c = Controller::Instance;
#ifdef TAPPORI_AUTOPLAY_FINISH
    if (auto* finish = c->screens.finish; finish && finish->IsCreated() && Tap(finish->buttons.restart)) {
        timer_ = 2.0f;  // give the screen its exit before trying again
        return;
    }
    if (c->screens.finish && timer_ > -5.0f) return;  // the screen may still be coming in
#endif
    // No finish screen: what its restart button does, through the controller.
    if (Counter* counter = c->counter) {
        if (counter->values.levelProgress.complete) {
            if (c->generator && c->generator->components.plate) c->generator->components.plate->active = true;
            counter->OnLevel();
        } else {
            counter->nextLevel = false;
        }
    }
    if (c->generator) c->generator->Reset();
    if (c->environment) c->environment->Reset();
    if (c->counter) c->counter->Reset();
    if (c->cameras.main) c->cameras.main->ResetToZero();
    c->ChangeState(State::PREPARE);
    timer_ = 1.0f;
}
