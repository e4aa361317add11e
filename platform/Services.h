#pragma once
// Game services: the best score posted to the leaderboard and the leaderboard view, through the
// provider's local user. An automatic connect is tried once per process; an explicit request
// (the leaderboard button) always tries again. A report for a user who is signed in already
// needs no connect.
#include <cstdint>

#include "engine/Function.h"
#include "platform/Settings.h"

class GameServicesProvider;

class Services : public ServicesSettingsTypes {
public:
    using Action = engine::Function<void(bool)>;

    static bool connections;  // a connection was attempted in this process

    static void Connect(bool automatic, Action action);
    static bool State();  // the local user is authenticated
    static void UpdateLeaderboard(int32_t index, int64_t value, Action action);
    static void ShowLeaderboards(Action action);

    // The provider (not owned). Without one nothing connects and every report completes false.
    static void SetProvider(GameServicesProvider* provider);
    static GameServicesProvider* GetProvider();
    // A new process as far as the connect rule goes (tests, a new harness boot).
    static void Reset();
};
