#include "economy/ControllerMissions.h"

#include "application/Controller.h"
#include "application/Counter.h"
#include "economy/RewardTrace.h"
#include "framework/Math.h"
#include "framework/SoundEffects.h"
#include "framework/Storage.h"
#include "platform/Tracker.h"

ControllerMissions* ControllerMissions::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* go = scene.CreateObject("ControllerMissions", parent);
    return go->AddComponent<ControllerMissions>();
}

Controller* ControllerMissions::GetController() const {
    return controller;
}

bool ControllerMissions::InGame() const {
    const Controller* c = GetController();
    return c && c->state == Controller::State::GAME;
}

void ControllerMissions::OnStart() {
    skipped = Storage::GetInt(kSkippedKey);
    // The stored index counts passed missions: never below 0, never past the last int.
    mission = std::make_shared<Mission>(GetController(),
                                        Math::AddSaturated(Math::Max(0, Storage::GetInt(kIndexKey)), 1));
    mission->ReserveDescription();
    // Room for the next mission while a step still holds this one, made now rather than then.
    spare_ = std::make_shared<Mission>();
    spare_->ReserveDescription();
}

void ControllerMissions::OnMenu() {
    if (mission) mission->OnMenu();
}
void ControllerMissions::OnGame() {
    if (mission) mission->OnGame();
}
void ControllerMissions::OnRevive() {
    if (mission) mission->OnRevive();
}
void ControllerMissions::OnStore() {
    if (mission) mission->OnStore();
}
void ControllerMissions::OnRent() {
    if (mission) mission->OnRent();
}
void ControllerMissions::OnMore() {
    if (mission) mission->OnMore();
}
void ControllerMissions::OnWheel() {
    if (mission) mission->OnWheel();
}
void ControllerMissions::OnCapture() {
    if (mission) mission->OnCapture();
}
void ControllerMissions::OnPromotion() {
    if (mission) mission->OnPromotion();
}

void ControllerMissions::OnFinish() {
    if (!mission) return;
    mission->OnFinish();
    if (mission->state != Mission::State::COMPLETE) return;
    // The reward popup pays a completed mission; a finish reached without it (or a game killed
    // before its payment) would lose the reward when the next mission replaces this one.
    PayReward();
    NextMission();
}

bool ControllerMissions::IsRewardPaid() const {
    return mission && Storage::GetInt(kIndexKey) >= mission->GetIndex();
}

void ControllerMissions::PayReward() {
    Controller* c = GetController();
    if (!mission || !c || !c->counter || IsRewardPaid()) return;
    const int32_t reward = mission->values.currency;
    if (reward > 0) {
        c->counter->OnCurrency(reward);
        SoundEffects::Play(SoundEffects::Effect::REWARD);
        Tracker::CurrencyIncome::Send(Tracker::CurrencyIncomeType::mission, reward);
        RewardTrace::Amount("mission", reward);
    }
    // Passed in the same save as the gems: a kill after it starts on the next mission.
    Storage::SetInt(kIndexKey, mission->GetIndex());
    c->counter->Save();
}

void ControllerMissions::OnCurrency(int32_t value) {
    if (mission && InGame()) mission->OnCurrency(value);
}
void ControllerMissions::OnScore(int32_t value) {
    if (mission && InGame()) mission->OnScore(value);
}
void ControllerMissions::OnJump(int32_t value) {
    if (mission && InGame()) mission->OnJump(value);
}
void ControllerMissions::OnBoost(int32_t value) {
    if (mission && InGame()) mission->OnBoost(value);
}

void ControllerMissions::NextMission() {
    const int32_t next = Math::AddSaturated(GetCurrentMissionIndex(), 1);
    // The mission object is made again in place unless something else still holds it (a step
    // the old mission has delayed): a new mission then makes no heap block.
    if (mission && mission.use_count() == 1) {
        mission->Remake(GetController(), next);
    } else if (spare_ && spare_.use_count() == 1) {
        // The one before the held one has been let go since: it becomes the next.
        spare_->Remake(GetController(), next);
        std::swap(mission, spare_);
    } else {
        spare_ = std::move(mission);
        mission = std::make_shared<Mission>(GetController(), next);
        mission->ReserveDescription();
    }
    Save();
}

void ControllerMissions::SkipMission() {
    skipped = Math::AddSaturated(skipped, 1);
    NextMission();
}

void ControllerMissions::Save() {
    Storage::SetInt(kIndexKey, GetCurrentMissionIndex() - 1);
    Storage::SetInt(kSkippedKey, skipped);
    Storage::Save();
}

bool ControllerMissions::CanSkip() const {
    const Controller* c = GetController();
    return mission && c && c->state == Controller::State::FINISH && mission->values.attempts >= kSkipAttempts;
}
