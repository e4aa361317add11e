#include "application/Controller.h"

#include "application/Counter.h"
#include "application/Environment.h"
#include "economy/ControllerStore.h"
#include "engine/Components.h"
#include "engine/Log.h"
#include "framework/NodeAccess.h"
#include "framework/PopupsPopup.h"
#include "framework/Storage.h"
#include "framework/Times.h"
#include "framework/Tweens.h"
#include "gameplay/ControllerSongs.h"
#include "gameplay/Elements.h"
#include "gameplay/MainCamera.h"
#include "platform/Ad.h"
#include "screens/Process.h"

Controller* Controller::Instance = nullptr;

namespace {
constexpr const char* kPromotionTime = "promotion.time";
constexpr const char* kTabIndex = "tab.index";

engine::GradientBackground* Gradient(Controller* c) {
    if (c->cameras.main && c->cameras.main->gameObject)
        return c->cameras.main->gameObject->GetComponent<engine::GradientBackground>();
    return nullptr;
}
}  // namespace

Controller::~Controller() {
    if (Instance == this) Instance = nullptr;
}

const char* Controller::StateName(State s) {
    switch (s) {
        case State::NONE:
            return "NONE";
        case State::LOSE:
            return "LOSE";
        case State::MENU:
            return "MENU";
        case State::PREPARE:
            return "PREPARE";
        case State::GAME:
            return "GAME";
        case State::FINISH:
            return "FINISH";
        case State::REVIVE:
            return "REVIVE";
        case State::STORE:
            return "STORE";
        case State::SONG:
            return "SONG";
        case State::RENT:
            return "RENT";
        case State::MORE:
            return "MORE";
        case State::WHEEL:
            return "WHEEL";
        case State::CAPTURE:
            return "CAPTURE";
        case State::PROMOTION:
            return "PROMOTION";
        case State::PAUSE:
            return "PAUSE";
        case State::COMPLETE:
            return "COMPLETE";
    }
    return "UNKNOWN";
}

void Controller::OnStart() {
    Node::OnStart();
    Instance = this;

    // First launch: the promotion falls due one minute from now.
    if (Storage::GetInt(kPromotionTime) == 0) {
        Storage::SetInt(kPromotionTime, Times::Now() + 60 - 86400);
        Storage::Save();
    }
    if (auto* songs = controllers.songs) songs->LoadListSong();
    if (auto* g = Gradient(this)) g->enabled = false;
    if (environment && environment->background) Node_Color::SetFade(environment->background, 0.1f);

    engine::Log::Info("APP: start-up");
    Delay(this, 0.5f);
    Finish(this, [this] { OnStartLoad(); });
    Sequence(this);
}

void Controller::OnStartLoad() {
    if (auto* g = Gradient(this)) g->enabled = true;
    if (auto* songs = controllers.songs) {
        songs->Swap();
        songs->action = [this] { OnStartFinish(); };
        songs->action2 = [this] { OnStartBuild(); };
        songs->LoadSong();
        return;
    }
    // No song controller: the same two steps on the song loader's clock.
    OnStartBuild();
    Delay(this, 2.0f);
    Finish(this, [this] { OnStartFinish(); });
    Sequence(this);
}

void Controller::OnStartFinish() {
    auto enterMenu = [this] {
        if (counter) counter->Reset();
        ChangeState(State::MENU);
        startupDone = true;
        Ad::Fetch(Ad::Type::INTERSTITIAL);
    };
    if (auto* process = popups.process) {
        process->Hide(1.0f, enterMenu);
        return;
    }
    Delay(this, 1.0f);
    Finish(this, enterMenu);
    Sequence(this);
}

void Controller::OnStartBuild() {
    if (counter && counter->currency) counter->currency->Create(true);
    if (elements) {
        for (Pool* pool :
             {elements->characterDecoration1, elements->characterDecoration2, elements->plateDecoration})
            if (pool) pool->Create();
    }
    if (auto* store = controllers.store) store->LoadData();
    if (environment && environment->background) environment->background->Create(true);
}

// ---- state machine -------------------------------------------------------------------------

void Controller::ChangeState(State newState, int32_t parameter) {
    if (newState == State::NONE) newState = p;
    if (newState == state) return;
    const State from = state;
    p = state;
    state = newState;
    if (engine::Trace::Enabled())
        engine::Trace::Event("state", {{"from", StateName(from)}, {"to", StateName(newState)}});
    switch (newState) {
        case State::LOSE:
            OnLose(parameter);
            break;
        case State::MENU:
            OnMenu(parameter);
            break;
        case State::PREPARE:
            OnPrepare(parameter);
            break;
        case State::GAME:
            OnGame(parameter);
            break;
        case State::FINISH:
            OnFinish(parameter);
            break;
        case State::REVIVE:
            OnRevive(parameter);
            break;
        case State::STORE:
            OnStore(parameter);
            break;
        case State::SONG:
            OnSong(parameter);
            break;
        case State::RENT:
            OnRent(parameter);
            break;
        case State::MORE:
            OnMore(parameter);
            break;
        case State::WHEEL:
            OnWheel(parameter);
            break;
        case State::CAPTURE:
            OnCapture(parameter);
            break;
        case State::PROMOTION:
            OnPromotion(parameter);
            break;
        case State::COMPLETE:
            OnComplete(parameter);
            break;
        default:
            break;  // NONE, PAUSE and values outside the table: stored, no hook
    }
}

void Controller::OnLose(int32_t) {
    if (environment) environment->OnLose();
}
void Controller::OnComplete(int32_t) {
    if (environment) environment->OnComplete();
}
void Controller::OnMenu(int32_t) {
    if (environment) environment->OnMenu(true);
}
void Controller::OnPrepare(int32_t) {
    if (environment) environment->OnPrepare();
}
void Controller::OnGame(int32_t) {
    if (environment) environment->OnGame();
}
void Controller::OnFinish(int32_t) {
    if (environment) environment->OnFinish();
}
void Controller::OnRevive(int32_t) {
    if (environment) environment->OnRevive();
}
void Controller::OnStore(int32_t) {
    if (environment) environment->OnStore();
}
void Controller::OnSong(int32_t) {
    if (environment) environment->OnSong();
}
void Controller::OnRent(int32_t) {
    if (environment) environment->OnRent();
}
void Controller::OnMore(int32_t) {
    if (environment) environment->OnMore();
}
void Controller::OnWheel(int32_t) {
    if (environment) environment->OnWheel();
}
void Controller::OnCapture(int32_t) {
    if (environment) environment->OnCapture();
}
void Controller::OnPromotion(int32_t) {
    if (environment) environment->OnPromotion();
}

void Controller::Reset() {
    if (elements) elements->Clear();
}

void Controller::UpdateMenu() {
    if (environment) environment->UpdateMenu();
}
void Controller::UpdatePrepare() {
    if (environment) environment->UpdatePrepare();
}
void Controller::UpdateGame() {
    if (environment) environment->UpdateGame();
}
void Controller::UpdateFinish() {
    if (environment) environment->UpdateFinish();
}
void Controller::UpdateRevive() {
    if (environment) environment->UpdateRevive();
}
void Controller::UpdateStore() {
    if (environment) environment->UpdateStore();
}
void Controller::UpdateSong() {
    if (environment) environment->UpdateSong();
}
void Controller::UpdateRent() {
    if (environment) environment->UpdateRent();
}
void Controller::UpdateMore() {
    if (environment) environment->UpdateMore();
}
void Controller::UpdateWheel() {
    if (environment) environment->UpdateWheel();
}
void Controller::UpdateCapture() {
    if (environment) environment->UpdateCapture();
}
void Controller::UpdatePromotion() {
    if (environment) environment->UpdatePromotion();
}

void Controller::UpdateStates() {
    switch (state) {
        case State::MENU:
            UpdateMenu();
            break;
        case State::PREPARE:
            UpdatePrepare();
            break;
        case State::GAME:
            UpdateGame();
            break;
        case State::FINISH:
            UpdateFinish();
            break;
        case State::REVIVE:
            UpdateRevive();
            break;
        case State::STORE:
            UpdateStore();
            break;
        case State::SONG:
            UpdateSong();
            break;
        case State::RENT:
            UpdateRent();
            break;
        case State::MORE:
            UpdateMore();
            break;
        case State::WHEEL:
            UpdateWheel();
            break;
        case State::CAPTURE:
            UpdateCapture();
            break;
        case State::PROMOTION:
            UpdatePromotion();
            break;
        default:
            break;  // NONE, LOSE, PAUSE, COMPLETE have no frame step
    }
}

void Controller::Update() {
    UpdateStates();
}

// ---- generic controller ---------------------------------------------------------------------

engine::Camera* Controller::GetCamera() {
    if (cameras.main && cameras.main->gameObject)
        return cameras.main->gameObject->GetComponent<engine::Camera>();
    return nullptr;
}

void Controller::OnApplicationPause(bool isPaused) {
    Ad::OnApplicationPause(isPaused);
}

void Controller::OnPause() {
    if (environment) environment->OnPause(true);
}
void Controller::OnResume() {
    if (environment) environment->OnResume();
}

int32_t Controller::GetStoreTabIndex() {
    return Storage::GetInt(kTabIndex);
}

std::string Controller::GetScreenName() {
    if (auto* present = popups.currency.present; present && present->IsCreated()) return "gift";
    switch (state) {
        case State::NONE:
            return "loading";
        case State::MENU:
            return "menu";
        case State::GAME:
            return "action_phase";
        case State::FINISH:
            return "retry";
        case State::STORE:
            switch (GetStoreTabIndex()) {
                case 0:
                    return "shop_ball";
                case 1:
                    return "shop_platform";
                case 2:
                    return "shop_song";
                default:
                    return "shop";
            }
        case State::MORE:
            return "settings";
        case State::WHEEL:
            return "spin";
        case State::PROMOTION:
            return "daily_reward";
        default:
            break;
    }
    std::string name = StateName(state);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

std::string Controller::GetTheme() {
    return environment ? std::to_string(environment->index.plate) : std::string();
}
int32_t Controller::GetSessionCount() {
    return counter ? counter->values.games : 0;
}
int32_t Controller::GetPlayTime() {
    return counter ? counter->values.playTime : 0;
}
int32_t Controller::GetBeginCurrency() {
    return counter ? counter->values.beginCurrency : 0;
}
float Controller::GetLevelProgress() {
    return counter ? counter->GetLevelProgress() : 0;
}
int32_t Controller::GetCurrency() {
    return counter ? counter->values.currency : 0;
}
