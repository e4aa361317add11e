#pragma once
// What the game asks of a game-services provider: a signed-in local user, score reports and the
// leaderboard view. `Services` is the only caller.
#include <cstdint>
#include <string>

#include "engine/Function.h"

class GameServicesProvider {
public:
    using Done = engine::Function<void(bool)>;
    virtual ~GameServicesProvider() = default;
    // The client configuration with its defaults; the provider becomes the active one.
    virtual void Initialise() {}
    virtual bool IsAuthenticated() = 0;
    // May show a sign-in; done(result) once.
    virtual void Authenticate(Done done) = 0;
    virtual void ReportScore(const std::string& board, int64_t value, Done done) = 0;
    virtual void ShowLeaderboardUI(const std::string& board) = 0;
};
