#pragma once
// Owns the one current mission: forwards the state hooks and (only during a run) the game
// events to it, moves on to the next mission when the finish screen opens on a completed one,
// skips missions, and counts the missions actually completed (which gate MISSION store items).
#include <cstdint>
#include <memory>
#include <string>

#include "economy/Mission.h"
#include "engine/Scene.h"
#include "framework/Entity.h"

class ControllerMissions : public Entity {
public:
    static constexpr const char* kIndexKey = "missions.index";  // missions passed
    static constexpr const char* kSkippedKey = "missions.skipped";
    static constexpr int32_t kSkipAttempts = 5;  // tries before a mission may be skipped

    std::shared_ptr<Mission> mission;
    int32_t skipped = 0;

    // An object "ControllerMissions" with the missions controller.
    static ControllerMissions* Build(engine::Scene& scene, engine::GameObject* parent);

    // Reads "missions.skipped" and makes mission "missions.index" + 1.
    void OnStart() override;

    void OnMenu();
    void OnGame();
    // Then NextMission() when the mission is COMPLETE, paying its reward first unless the
    // mission reward popup already has.
    void OnFinish();
    void OnRevive();
    void OnStore();
    void OnRent();
    void OnMore();
    void OnWheel();
    void OnCapture();
    void OnPromotion();

    // Game events; counted only while the application is in GAME.
    void OnCurrency(int32_t value);
    void OnScore(int32_t value);
    void OnJump(int32_t value);
    void OnBoost(int32_t value);

    void NextMission();
    void SkipMission();
    // Adds the current mission's gem reward to the counter, reports the income and marks the
    // mission as passed, in one save; does nothing once it is paid.
    void PayReward();
    bool IsRewardPaid() const;
    void Save();

    Mission* GetCurrentMission() { return mission.get(); }
    int32_t GetCurrentMissionIndex() const { return mission ? mission->GetIndex() : 1; }
    std::string GetCurrentMissionDescription() const {
        return mission ? mission->GetDescription() : std::string();
    }
    // The same without a new string: the mission's kept text, or an empty one.
    const std::string& CurrentMissionDescription() const {
        static const std::string none;
        return mission ? mission->Description() : none;
    }
    int32_t GetCompleteMissions() const { return GetCurrentMissionIndex() - skipped - 1; }
    // The skip offer's rule: in FINISH, after kSkipAttempts finished games of the mission.
    bool CanSkip() const;

private:
    Controller* GetController() const;
    bool InGame() const;
    // The mission before, still held by a step it delayed when the current one was made; made
    // again in place as a later mission once it is let go.
    std::shared_ptr<Mission> spare_;
};
