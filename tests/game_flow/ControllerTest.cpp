// The controller's state machine: the switching rule with its one level of history, the entry
// hooks and frame steps it dispatches, and the screen names analytics reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/Controller.h"
#include "engine/Check.h"
#include "engine/Prefs.h"
#include "framework/PopupsPopup.h"
#include "framework/Storage.h"

using State = Controller::State;

namespace {

// Records every entry hook and frame step instead of passing it on.
class RecordingController : public Controller {
public:
    // Names in the order the calls arrive. Comparing the whole vector with a single name proves
    // both that the right hook ran and that nothing else did.
    std::vector<std::string> calls;
    void OnLose(int32_t) override { calls.push_back("OnLose"); }
    void OnComplete(int32_t) override { calls.push_back("OnComplete"); }
    void OnMenu(int32_t) override { calls.push_back("OnMenu"); }
    void OnPrepare(int32_t) override { calls.push_back("OnPrepare"); }
    void OnGame(int32_t) override { calls.push_back("OnGame"); }
    void OnFinish(int32_t) override { calls.push_back("OnFinish"); }
    void OnRevive(int32_t) override { calls.push_back("OnRevive"); }
    void OnStore(int32_t) override { calls.push_back("OnStore"); }
    void OnSong(int32_t) override { calls.push_back("OnSong"); }
    void OnRent(int32_t) override { calls.push_back("OnRent"); }
    void OnMore(int32_t) override { calls.push_back("OnMore"); }
    void OnWheel(int32_t) override { calls.push_back("OnWheel"); }
    void OnCapture(int32_t) override { calls.push_back("OnCapture"); }
    void OnPromotion(int32_t) override { calls.push_back("OnPromotion"); }
    // NONE, LOSE, PAUSE and COMPLETE have no frame step to record here; the UpdateStates table
    // expects an empty list for them.
    void UpdateMenu() override { calls.push_back("UpdateMenu"); }
    void UpdatePrepare() override { calls.push_back("UpdatePrepare"); }
    void UpdateGame() override { calls.push_back("UpdateGame"); }
    void UpdateFinish() override { calls.push_back("UpdateFinish"); }
    void UpdateRevive() override { calls.push_back("UpdateRevive"); }
    void UpdateStore() override { calls.push_back("UpdateStore"); }
    void UpdateSong() override { calls.push_back("UpdateSong"); }
    void UpdateRent() override { calls.push_back("UpdateRent"); }
    void UpdateMore() override { calls.push_back("UpdateMore"); }
    void UpdateWheel() override { calls.push_back("UpdateWheel"); }
    void UpdateCapture() override { calls.push_back("UpdateCapture"); }
    void UpdatePromotion() override { calls.push_back("UpdatePromotion"); }
};

// One call of ChangeState and what must hold after it. A target of NONE asks to go back, so the
// expected state then differs from the target unless there is nowhere to return to.
struct Step {
    State target;
    State state;  // after the call
    State p;
    const char* hook;  // "" when none runs
};

// Plays all steps on one controller, so the history left by a step is the starting point of the
// next and the order of the rows matters.
void RunSteps(const std::vector<Step>& steps) {
    // A named object, so it lives until the function returns and covers each ChangeState call in
    // the loop, including the one with state 42.
    engine::ChecksNonFatal outOfTable;  // the tables include a state outside the table
    RecordingController c;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        // Without this the hooks of earlier steps would pile up, and neither the single-name nor
        // the empty comparison would hold.
        c.calls.clear();
        c.ChangeState(s.target);
        SCOPED_TRACE("step " + std::to_string(i) + " to " + Controller::StateName(s.target));
        EXPECT_EQ(c.state, s.state);
        EXPECT_EQ(c.p, s.p);
        // Tests the first character: an empty literal means that no hook may have run.
        if (*s.hook)
            EXPECT_EQ(c.calls, std::vector<std::string>{s.hook});
        else
            EXPECT_TRUE(c.calls.empty());
    }
}

}  // namespace

// On a new controller p is NONE, so going back has no target: state and p both stay NONE and no
// hook runs.
TEST(ControllerChangeState, BackRightAfterLaunchDoesNothing) {
    RunSteps({{State::NONE, State::NONE, State::NONE, ""}});
}

// Going back swaps state and p and runs the hook of the state returned to. From STORE with p MENU
// it gives MENU with p STORE, and a second back gives STORE again; it never digs deeper than one
// level.
TEST(ControllerChangeState, HistoryIsOneLevelDeep) {
    // MENU -> STORE -> back -> back: the second back returns to where the first started.
    RunSteps({{State::MENU, State::MENU, State::NONE, "OnMenu"},
              {State::STORE, State::STORE, State::MENU, "OnStore"},
              {State::NONE, State::MENU, State::STORE, "OnMenu"},
              {State::NONE, State::STORE, State::MENU, "OnStore"}});
}

// If the repeated GAME were stored as history, p would become GAME and a later back would lead
// nowhere. It has to stay MENU.
TEST(ControllerChangeState, SameStateKeepsHistoryAndCallsNothing) {
    RunSteps({{State::MENU, State::MENU, State::NONE, "OnMenu"},
              {State::GAME, State::GAME, State::MENU, "OnGame"},
              {State::GAME, State::GAME, State::MENU, ""}});
}

// States without a hook still take part in the history: PAUSE becomes p when 42 is entered, and
// going back from 42 restores PAUSE with 42 as p.
TEST(ControllerChangeState, PauseAndOutOfRangeAreStoredWithoutHook) {
    RunSteps({{State::GAME, State::GAME, State::NONE, "OnGame"},
              {State::PAUSE, State::PAUSE, State::GAME, ""},
              {static_cast<State>(42), static_cast<State>(42), State::PAUSE, ""},
              {State::NONE, State::PAUSE, static_cast<State>(42), ""}});
}

TEST(ControllerChangeState, EveryStateEntersWithItsOwnHook) {
    const std::vector<std::pair<State, const char*>> table = {
        {State::LOSE, "OnLose"},           {State::MENU, "OnMenu"},        {State::PREPARE, "OnPrepare"},
        {State::GAME, "OnGame"},           {State::FINISH, "OnFinish"},    {State::REVIVE, "OnRevive"},
        {State::STORE, "OnStore"},         {State::SONG, "OnSong"},        {State::RENT, "OnRent"},
        {State::MORE, "OnMore"},           {State::WHEEL, "OnWheel"},      {State::CAPTURE, "OnCapture"},
        {State::PROMOTION, "OnPromotion"}, {State::COMPLETE, "OnComplete"}};
    for (const auto& [state, hook] : table) {
        // A new controller for each row, so the switch starts from NONE and is never skipped as a
        // change to the same state.
        RecordingController c;
        c.ChangeState(state);
        EXPECT_EQ(c.calls, std::vector<std::string>{hook}) << Controller::StateName(state);
    }
}

// Both fields must be set before the hook is called, because hooks decide by them:
// Counter::OnMenu, for one, looks at the controller's p to choose whether to save.
TEST(ControllerChangeState, HookSeesNewStateAndWhereItCameFrom) {
    struct Probe : Controller {
        State seenState = State::NONE, seenP = State::NONE;
        void OnGame(int32_t) override {
            seenState = state;
            seenP = p;
        }
    } c;
    // Probe overrides only OnGame, so this step runs the controller's own OnMenu with no scene
    // parts attached, which it has to tolerate.
    c.ChangeState(State::MENU);
    c.ChangeState(State::GAME);
    EXPECT_EQ(c.seenState, State::GAME);
    EXPECT_EQ(c.seenP, State::MENU);
}

TEST(ControllerUpdateStates, RunsTheCurrentStatesStepOnly) {
    const std::vector<std::pair<State, const char*>> table = {{State::NONE, ""},
                                                              {State::LOSE, ""},
                                                              {State::MENU, "UpdateMenu"},
                                                              {State::PREPARE, "UpdatePrepare"},
                                                              {State::GAME, "UpdateGame"},
                                                              {State::FINISH, "UpdateFinish"},
                                                              {State::REVIVE, "UpdateRevive"},
                                                              {State::STORE, "UpdateStore"},
                                                              {State::SONG, "UpdateSong"},
                                                              {State::RENT, "UpdateRent"},
                                                              {State::MORE, "UpdateMore"},
                                                              {State::WHEEL, "UpdateWheel"},
                                                              {State::CAPTURE, "UpdateCapture"},
                                                              {State::PROMOTION, "UpdatePromotion"},
                                                              {State::PAUSE, ""},
                                                              {State::COMPLETE, ""}};
    for (const auto& [state, step] : table) {
        RecordingController c;
        // Assigned directly rather than through ChangeState, so no entry hook lands in the list
        // and only the frame step is recorded.
        c.state = state;
        c.UpdateStates();
        if (*step)
            EXPECT_EQ(c.calls, std::vector<std::string>{step}) << Controller::StateName(state);
        else
            EXPECT_TRUE(c.calls.empty()) << Controller::StateName(state);
    }
}

TEST(ControllerPause, HooksRunOnlyOnARealChange) {
    struct Probe : Controller {
        int pauses = 0, resumes = 0;
        void OnPause() override { ++pauses; }
        void OnResume() override { ++resumes; }
    } c;
    // Resuming while not paused counts nothing. Of the two Pause calls only the first changes
    // anything, and SwitchPause then makes the one real resume, hence 1 and 1 at the end.
    c.Resume();
    c.Pause();
    c.Pause();
    EXPECT_TRUE(c.IsPause());
    c.SwitchPause();
    EXPECT_FALSE(c.IsPause());
    // Sets the flag silently: the state changes from running to paused, yet pauses stays at 1.
    c.SetPause(true);  // no hook
    EXPECT_EQ(c.pauses, 1);
    EXPECT_EQ(c.resumes, 1);
}

TEST(ControllerScreenName, ByStateStoreTabAndPresent) {
    // The screen name in STORE depends on tab.index in Storage, so a store must be open. No
    // fixture does it here, and the test closes it itself at the end.
    engine::Prefs::Open("");
    struct Case {
        State state;
        int tab;
        const char* name;
    };
    // Only STORE looks at the tab: 0, 1 and 2 have names of their own, and another value, such as
    // 5, falls back to the plain shop name.
    const std::vector<Case> table = {{State::NONE, 0, "loading"},
                                     {State::MENU, 0, "menu"},
                                     {State::GAME, 0, "action_phase"},
                                     {State::FINISH, 0, "retry"},
                                     {State::STORE, 0, "shop_ball"},
                                     {State::STORE, 1, "shop_platform"},
                                     {State::STORE, 2, "shop_song"},
                                     {State::STORE, 5, "shop"},
                                     {State::MORE, 0, "settings"},
                                     {State::WHEEL, 0, "spin"},
                                     {State::PROMOTION, 0, "daily_reward"},
                                     {State::LOSE, 0, "lose"},
                                     {State::PREPARE, 0, "prepare"},
                                     {State::REVIVE, 0, "revive"},
                                     {State::SONG, 0, "song"},
                                     {State::RENT, 0, "rent"},
                                     {State::CAPTURE, 0, "capture"},
                                     {State::PAUSE, 0, "pause"},
                                     {State::COMPLETE, 0, "complete"}};
    Controller c;
    for (const auto& k : table) {
        c.state = k.state;
        // Written for each row, so that the tab of the row before, such as the 5 of the last STORE
        // row, does not carry over.
        Storage::SetInt("tab.index", k.tab);
        EXPECT_EQ(c.GetScreenName(), k.name) << Controller::StateName(k.state) << " tab " << k.tab;
    }

    // The present popup, while live, names the screen in any state.
    Popups::Popup present;
    // The controller only borrows this pointer; the popup is a local of the test and has to stay
    // alive for as long as GetScreenName is called.
    c.popups.currency.present = &present;
    present.states.create = true;
    for (State s : {State::MENU, State::STORE, State::GAME}) {
        c.state = s;
        EXPECT_EQ(c.GetScreenName(), "gift");
    }
    // The popup is still attached but no longer live, so the state decides again. The loop above
    // ended on GAME, which gives action_phase.
    present.states.create = false;
    EXPECT_EQ(c.GetScreenName(), "action_phase");
    engine::Prefs::Close();
}

// Covers a controller that has not been given its environment, counter or cameras: each getter
// answers with an empty or zero value, or null for the camera, instead of following a null
// pointer.
TEST(ControllerGetters, EmptyWithoutTheSceneParts) {
    Controller c;
    EXPECT_EQ(c.GetTheme(), "");
    EXPECT_EQ(c.GetSessionCount(), 0);
    EXPECT_EQ(c.GetCurrency(), 0);
    EXPECT_EQ(c.GetLevelProgress(), 0.0f);
    EXPECT_EQ(c.GetCamera(), nullptr);
}
