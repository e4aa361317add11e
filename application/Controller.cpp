/*
 * Runs the application as a table-driven state machine and brings it from launch to the menu.
 * Start-up is a chain of callbacks: a short delay, then song loading, pool and store building, and
 * entry into MENU. From then on ChangeState keeps the state just left in `p`, stores the new one
 * and calls its entry hook, while Update runs the current state's frame step. Hooks and steps only
 * forward to the environment, so game behaviour lives there. The getters at the end answer from
 * the counter, environment and Storage, with zero or an empty string when that object is absent.
 */
#include "application/Controller.h"

#include <cctype>
#include <iterator>

#include "application/Counter.h"
#include "application/Environment.h"
#include "economy/ControllerStore.h"
#include "engine/Check.h"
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
#include "screens/Store.h"

Controller* Controller::Instance = nullptr;

namespace {
// Holds a time in the same unit as Times::Now; zero is read as "not set yet".
constexpr const char* kPromotionTime = "promotion.time";
constexpr const char* kTabIndex = "tab.index";

// Looked up on each call instead of being cached, so a camera without the component, or no camera
// at all, simply gives null and callers skip the gradient.
engine::GradientBackground* Gradient(Controller* c) {
    if (c->cameras.main && c->cameras.main->gameObject)
        return c->cameras.main->gameObject->GetComponent<engine::GradientBackground>();
    return nullptr;
}
}  // namespace

// The check keeps a controller that is destroyed late from clearing the pointer of a newer one
// that has already registered itself in OnStart.
Controller::~Controller() {
    if (Instance == this) Instance = nullptr;
}

// The returned pointer refers to a static table and stays valid for the whole run. Lookup is by
// position and the row's own `state` field is not compared, so a row inserted out of order would
// give a state another state's hooks.
const Controller::StateRow* Controller::Row(State s) {
    // One row per state, in the enumeration's order: name, analytics screen name, entry hook,
    // frame step. A state with no hook or step has null there; STORE's screen name depends on the
    // store tab and is chosen in GetScreenName.
    static const StateRow kRows[] = {
        {State::NONE, "NONE", "loading", nullptr, nullptr},
        {State::LOSE, "LOSE", "lose", &Controller::OnLose, nullptr},
        {State::MENU, "MENU", "menu", &Controller::OnMenu, &Controller::UpdateMenu},
        {State::PREPARE, "PREPARE", "prepare", &Controller::OnPrepare, &Controller::UpdatePrepare},
        {State::GAME, "GAME", "action_phase", &Controller::OnGame, &Controller::UpdateGame},
        {State::FINISH, "FINISH", "retry", &Controller::OnFinish, &Controller::UpdateFinish},
        {State::REVIVE, "REVIVE", "revive", &Controller::OnRevive, &Controller::UpdateRevive},
        {State::STORE, "STORE", "shop", &Controller::OnStore, &Controller::UpdateStore},
        {State::SONG, "SONG", "song", &Controller::OnSong, &Controller::UpdateSong},
        {State::RENT, "RENT", "rent", &Controller::OnRent, &Controller::UpdateRent},
        {State::MORE, "MORE", "settings", &Controller::OnMore, &Controller::UpdateMore},
        {State::WHEEL, "WHEEL", "spin", &Controller::OnWheel, &Controller::UpdateWheel},
        {State::CAPTURE, "CAPTURE", "capture", &Controller::OnCapture, &Controller::UpdateCapture},
        {State::PROMOTION, "PROMOTION", "daily_reward", &Controller::OnPromotion,
         &Controller::UpdatePromotion},
        {State::PAUSE, "PAUSE", "pause", nullptr, nullptr},
        {State::COMPLETE, "COMPLETE", "complete", &Controller::OnComplete, nullptr},
    };
    // A negative value turns into a huge size_t here, so the single upper-bound test below rejects
    // both ends of the range.
    const auto i = static_cast<size_t>(s);
    return i < std::size(kRows) ? &kRows[i] : nullptr;
}

const char* Controller::StateName(State s) {
    const StateRow* row = Row(s);
    return row ? row->name : "UNKNOWN";
}

void Controller::OnStart() {
    Node::OnStart();
    Instance = this;

    // First launch: the promotion falls due one minute from now.
    if (Storage::GetInt(kPromotionTime) == 0) {
        // The stored time lies almost a day back, so that adding 86400 gives the due time: with
        // Now at 1000000 it stores 913660, and 913660 + 86400 is 1000060, one minute ahead.
        Storage::SetInt(kPromotionTime, Times::Now() + 60 - 86400);
        Storage::Save();
    }
    if (auto* songs = controllers.songs) songs->LoadListSong();
    // The gradient stays off during the first delay; OnStartLoad turns it on again.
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
        // Swap and both callbacks come before LoadSong, so the load finds them in place whenever
        // it reports back. OnStartBuild and OnStartFinish then run at moments the song controller
        // picks.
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

// The last start-up step. With a process popup the menu is entered from the callback given to
// Hide; without one a one-second delay takes its place, so both paths share the same closure.
void Controller::OnStartFinish() {
    auto enterMenu = [this] {
        // The counter is reset before the state changes, so the MENU hook already works with
        // reloaded values. startupDone is set last, which means code running inside that hook
        // still sees it as false.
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
        // Each pool may be missing on its own, hence the test per entry rather than one for the
        // group.
        for (Pool* decorations :
             {elements->characterDecoration1, elements->characterDecoration2, elements->plateDecoration})
            if (decorations) decorations->Create();
    }
    if (auto* store = controllers.store) store->LoadData();
    // The registry holds the store as a plain Screen, so the cast finds out whether it is the type
    // with OnContent. It comes after LoadData so that the content is built from loaded store data.
    if (auto* store = dynamic_cast<::Screens::Store*>(screens.store)) store->OnContent();
    if (environment && environment->background) environment->background->Create(true);
}

// ---- state machine -------------------------------------------------------------------------

void Controller::ChangeState(State newState, int32_t parameter) {
    // NONE as an argument means "go back". From PAUSE entered out of GAME, `p` is GAME, so the
    // call returns to GAME and leaves PAUSE in `p`; a second such call would go to PAUSE again.
    if (newState == State::NONE) newState = p;
    // Asking for the current state is a no-op: the hook does not run twice and `p` keeps its
    // value.
    if (newState == state) return;
    const State from = state;
    // Both fields are written before the hook runs, because code reached from it reads them; the
    // counter, for instance, decides by `p` whether a new run begins.
    p = state;
    state = newState;
    if (engine::Trace::Enabled())
        engine::Trace::Event("state", {{"from", StateName(from)}, {"to", StateName(newState)}});
    // A state outside the table is stored and calls no hook.
    const StateRow* row = Row(newState);
    if (!engine::Check(row != nullptr, "APP: a state outside the state table")) return;
    // Kept as the last statement so that a hook may itself call ChangeState without this call
    // overwriting the result afterwards.
    if (row->enter) (this->*row->enter)(parameter);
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

// States with a null step, such as PAUSE and LOSE, do nothing per frame, so the GAME step stops as
// soon as the state leaves GAME.
void Controller::UpdateStates() {
    if (const StateRow* row = Row(state); row && row->step) (this->*row->step)();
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

// Tells the environment only; `state` is not moved to PAUSE here.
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
    // The present popup lies over whatever state is active, so it is tested first and wins over
    // the state's own name.
    if (auto* present = popups.currency.present; present && present->IsCreated()) return "gift";
    if (state == State::STORE) {
        switch (GetStoreTabIndex()) {
            case 0:
                return "shop_ball";
            case 1:
                return "shop_platform";
            case 2:
                return "shop_song";
            // A stored tab outside 0 to 2 falls through to the table, which gives the plain
            // "shop".
            default:
                break;
        }
    }
    if (const StateRow* row = Row(state)) return row->screen;
    // Reached only for a state without a row, where StateName gives "UNKNOWN" and the result is
    // "unknown". The cast to unsigned char is needed because tolower is undefined for negative
    // char values.
    std::string name = StateName(state);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// The theme is the environment's plate index written as text, so index 4 gives "4".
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
