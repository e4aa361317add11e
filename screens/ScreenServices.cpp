/*
 * Turns the screens' requests into calls on the ad layer, the network status, the popups and the
 * controller's parts, with those parts checked for null before use. Outcomes come back through a
 * Result, which may run inside the call itself or later. The video, network and share paths look
 * at the shared Script first and bypass the real part when its value is 0 or more.
 * RestartToPrepare chains the small reset steps and changes the state last; ChooseRestart has to
 * run before it, since its choice is meant for that counter reset.
 */
#include "screens/ScreenServices.h"

#include <array>

#include "application/Controller.h"
#include "application/Counter.h"
#include "application/Environment.h"
#include "economy/ControllerMissions.h"
#include "economy/ControllerStore.h"
#include "engine/Log.h"
#include "framework/NodeAccess.h"
#include "framework/Popup.h"
#include "gameplay/Character.h"
#include "gameplay/ControllerSongs.h"
#include "gameplay/Generator.h"
#include "gameplay/MainCamera.h"
#include "platform/Ad.h"
#include "platform/Internet.h"
#include "platform/Tracker.h"
#include "screens/CurrencyPromotion.h"
#include "screens/Process.h"

namespace ScreenServices {

// One script serves the whole process, so a forced answer stays in force until the field is set
// back to -1.
Script& Scripted() {
    static Script script;
    return script;
}

namespace {
void ShowProcess(Controller* controller, bool on) {
    if (!controller) return;
    ::Popup* process = controller->popups.process;
    if (!process) return;
    if (on)
        process->Show();
    else
        process->Hide();
}

// A rewarded ad's answers wait in these slots, so what the ad layer keeps captures only a slot
// and fits its callbacks' own storage. The ad layer keeps one rewarded ad's answers at a time (a
// new ad's replace them), so a few slots taken in turn are never reused while still awaited.
struct RewardedSlot {
    Controller* controller = nullptr;
    Result done, progress;
};
std::array<RewardedSlot, 4> gRewarded;
size_t gNextRewarded = 0;
}  // namespace

void ShowRewarded(Controller* controller, Reward reward, Result done, Result progress) {
    // A scripted answer arrives before this call returns, so the caller must already be in its
    // waiting state. The value 2 drops `done` and leaves the caller waiting; `progress` and the
    // waiting popup are not touched on this path.
    if (Scripted().video >= 0) {
        if (done && Scripted().video != 2) done(Scripted().video == 1);
        return;
    }
    // The reward crosses over by number, so both enums have to keep the same values; note the gap
    // between 6 and 8.
    Ad::rewardType = static_cast<RewardType>(static_cast<int32_t>(reward));
    // The counter wraps over the four slots: requests 0 to 3 take slots 0 to 3, and request 4
    // overwrites slot 0.
    RewardedSlot* slot = &gRewarded[gNextRewarded++ % gRewarded.size()];
    slot->controller = controller;
    slot->done = std::move(done);
    slot->progress = std::move(progress);
    Ad::Show(
        Ad::Type::INCENTIVIZED,
        [slot](bool ok) {
            if (slot->done) slot->done(ok);
        },
        [slot](bool waiting) {
            ShowProcess(slot->controller, waiting);
            if (slot->progress) slot->progress(waiting);
        });
}

void DisplaySquare() {
    Ad::Display(Ad::Type::SQUARE);
}

void HideSquare() {
    Ad::Hide(Ad::Type::SQUARE);
}

bool Online() {
    if (Scripted().online >= 0) return Scripted().online == 1;
    return Internet::Status() != Internet::Type::NONE;
}

void PayGems(Controller* controller, int32_t amount) {
    // Zero and negative amounts are dropped, so this cannot be used to take gems away.
    if (!controller || amount <= 0) return;
    // The gem popup shows, credits and saves them; without it they are credited and saved at once.
    if (auto* popup = dynamic_cast<Popups::CurrencyPromotion*>(controller->popups.currency.promotion)) {
        // The return matters: the popup credits the gems itself, and falling through would pay
        // them twice.
        popup->Show(amount);
        return;
    }
    if (!controller->counter) return;
    controller->counter->OnCurrency(amount);
    controller->counter->Save();
}

void Share(Controller* controller, Result done) {
    // Sent before the outcome is known, so it counts share attempts, scripted ones included.
    Tracker::ShareEvents::Send();
    if (Scripted().share >= 0) {
        if (done) done(Scripted().share == 1);
        return;
    }
    if (controller && controller->popups.process) {
        controller->popups.process->Show(
            Popups::Process::Type::SHARE,
            [done](bool ok) {
                if (done) done(ok);
            },
            0);
        return;
    }
    // With no popup to run the flow the caller still gets an answer, so it is not left waiting.
    if (done) done(false);
}

void ReportShareIncome(int32_t amount) {
    Tracker::CurrencyIncome::Send(Tracker::CurrencyIncomeType::share, amount);
}

bool MissionComplete(Controller* controller) {
    if (controller && controller->controllers.mission) {
        auto* mission = controller->controllers.mission->GetCurrentMission();
        // Having no current mission counts as not complete.
        return mission && mission->state == Mission::State::COMPLETE;
    }
    return false;
}

bool VideoSongsAvailable(Controller* controller) {
    if (controller && controller->controllers.store)
        return controller->controllers.store->GetVideoItemsCount(Item::Type::SONG, true) > 0;
    return false;
}

bool CurrencySongsAvailable(Controller* controller) {
    if (controller && controller->controllers.store)
        return controller->controllers.store->GetCurrencyItemsCount(Item::Type::SONG, true) > 0;
    return false;
}

void ReleaseBall(Controller* controller) {
    if (controller && controller->character) {
        Node_Pause::Resume(controller->character);
        controller->character->Destroy(true);
    }
}

void ResetBallPlate(Controller* controller) {
    if (controller && controller->character) controller->character->ResetCurrentPlate();
}

void ResetGenerator(Controller* controller) {
    if (controller && controller->generator) controller->generator->Reset();
}

void ActivateGenerator(Controller* controller) {
    if (controller && controller->generator) controller->generator->Create(true);
}

void ResetSongs(Controller* controller) {
    if (controller && controller->controllers.songs) controller->controllers.songs->Reset();
}

void ResetCamera(Controller* controller) {
    if (controller && controller->cameras.main) controller->cameras.main->ResetToZero();
}

void ChooseRestart(Controller* controller) {
    Counter* counter = controller ? controller->counter : nullptr;
    if (!counter) return;
    // Reads the finished run's progress, so it has to be called before the counter is reset.
    if (counter->values.levelProgress.complete) {
        ActivateGenerator(controller);
        counter->OnLevel();
    } else {
        counter->nextLevel = false;
    }
}

void RestartToPrepare(Controller* controller, RestartParts parts) {
    if (!controller) return;
    if (parts.releaseBall) ReleaseBall(controller);
    ResetGenerator(controller);
    if (controller->environment) controller->environment->Reset();
    if (controller->counter) controller->counter->Reset();
    if (parts.songs) ResetSongs(controller);
    if (parts.camera) ResetCamera(controller);
    // Comes last so that whatever reacts to PREPARE finds the track, environment and counter
    // already reset.
    controller->ChangeState(Controller::State::PREPARE);
}

}  // namespace ScreenServices
