#include "screens/ScreenServices.h"

#include "application/SceneParts.h"
#include "engine/Log.h"
#include "framework/Popup.h"
#include "platform/Tracker.h"
#include "screens/Process.h"

#include "framework/NodeAccess.h"
#if TAPPORI_HAS_CHARACTER
#include "gameplay/Character.h"
#endif
#if TAPPORI_HAS_GENERATOR
#include "gameplay/Generator.h"
#endif
#if TAPPORI_HAS_CAMERA
#include "gameplay/MainCamera.h"
#endif
#if TAPPORI_HAS_SONGS
#include "gameplay/ControllerSongs.h"
#endif
#if TAPPORI_HAS_AD
#include "platform/Ad.h"
#endif
#if TAPPORI_HAS_INTERNET
#include "platform/Internet.h"
#endif
#if TAPPORI_HAS_SERVICES
#include "platform/Media.h"
#endif
#if TAPPORI_HAS_MISSIONS
#include "economy/ControllerMissions.h"
#endif
#if TAPPORI_HAS_STORE
#include "economy/ControllerStore.h"
#endif

namespace ScreenServices {

Script& Scripted() {
    static Script script;
    return script;
}

namespace {
[[maybe_unused]] void ShowProcess(Controller* controller, bool on) {
    if (!controller) return;
    ::Popup* process = controller->popups.process;
    if (!process) return;
    if (on)
        process->Show();
    else
        process->Hide();
}
}  // namespace

void ShowRewarded(Controller* controller, Reward reward, Result done, Result progress) {
    if (Scripted().video >= 0) {
        if (done) done(Scripted().video == 1);
        return;
    }
#if TAPPORI_HAS_AD
    Ad::rewardType = static_cast<RewardType>(static_cast<int32_t>(reward));
    Ad::Show(
        Ad::Type::INCENTIVIZED, [done](bool ok) { if (done) done(ok); },
        [controller, progress](bool waiting) {
            ShowProcess(controller, waiting);
            if (progress) progress(waiting);
        });
#else
    (void)controller;
    (void)reward;
    (void)progress;
    engine::Log::Info("SCREENS: [rewarded video] no ad policy in this build");
    if (done) done(false);
#endif
}

void DisplaySquare() {
#if TAPPORI_HAS_AD
    Ad::Display(Ad::Type::SQUARE);
#endif
}

void HideSquare() {
#if TAPPORI_HAS_AD
    Ad::Hide(Ad::Type::SQUARE);
#endif
}

bool Online() {
    if (Scripted().online >= 0) return Scripted().online == 1;
#if TAPPORI_HAS_INTERNET
    return Internet::Status() != Internet::Type::NONE;
#else
    return false;
#endif
}

void OpenPage(Network network) {
#if TAPPORI_HAS_SERVICES
    switch (network) {
        case Network::FACEBOOK: Media::OpenFacebook(); break;
        case Network::TWITTER: Media::OpenTwitter(); break;
        case Network::INSTAGRAM: Media::OpenInstagram(); break;
        case Network::REVIEW: Media::OpenReview(); break;
    }
#else
    static const char* kNames[] = {"facebook", "twitter", "instagram", "review"};
    engine::Log::Info(std::string("SCREENS: [") + kNames[static_cast<int>(network)] +
                      "] no page opener in this build");
#endif
}

void Share(Controller* controller, Result done) {
    Tracker::ShareEvents::Send();
    if (Scripted().share >= 0) {
        if (done) done(Scripted().share == 1);
        return;
    }
#if TAPPORI_HAS_PROCESS
    if (controller && controller->popups.process) {
        controller->popups.process->Show(Popups::Process::Type::SHARE, [done](bool ok) { if (done) done(ok); }, 0);
        return;
    }
#else
    (void)controller;
#endif
    if (done) done(false);
}

void ReportShareIncome(int32_t amount) { Tracker::CurrencyIncome::Send(Tracker::CurrencyIncomeType::share, amount); }

bool MissionComplete(Controller* controller) {
#if TAPPORI_HAS_MISSIONS
    if (controller && controller->controllers.mission) {
        auto* mission = controller->controllers.mission->GetCurrentMission();
        return mission && mission->state == Mission::State::COMPLETE;
    }
#else
    (void)controller;
#endif
    return false;
}

bool VideoSongsAvailable(Controller* controller) {
#if TAPPORI_HAS_STORE
    if (controller && controller->controllers.store)
        return controller->controllers.store->GetVideoItemsCount(Item::Type::SONG, true) > 0;
#else
    (void)controller;
#endif
    return false;
}

bool CurrencySongsAvailable(Controller* controller) {
#if TAPPORI_HAS_STORE
    if (controller && controller->controllers.store)
        return controller->controllers.store->GetCurrencyItemsCount(Item::Type::SONG, true) > 0;
#else
    (void)controller;
#endif
    return false;
}

void ReleaseBall(Controller* controller) {
#if TAPPORI_HAS_CHARACTER
    if (controller && controller->character) {
        Node_Pause::Resume(controller->character);
        controller->character->Destroy(true);
    }
#else
    (void)controller;
#endif
}

void ResetBallPlate(Controller* controller) {
#if TAPPORI_HAS_CHARACTER
    if (controller && controller->character) controller->character->ResetCurrentPlate();
#else
    (void)controller;
#endif
}

void ResetGenerator(Controller* controller) {
#if TAPPORI_HAS_GENERATOR
    if (controller && controller->generator) controller->generator->Reset();
#else
    (void)controller;
#endif
}

void ActivateGenerator(Controller* controller) {
#if TAPPORI_HAS_GENERATOR
    if (controller && controller->generator) controller->generator->Create(true);
#else
    (void)controller;
#endif
}

void ResetSongs(Controller* controller) {
#if TAPPORI_HAS_SONGS
    if (controller && controller->controllers.songs) controller->controllers.songs->Reset();
#else
    (void)controller;
#endif
}

void ResetCamera(Controller* controller) {
#if TAPPORI_HAS_CAMERA
    if (controller && controller->cameras.main) controller->cameras.main->ResetToZero();
#else
    (void)controller;
#endif
}

}  // namespace ScreenServices
