#pragma once
// The desktop game services: the player of this profile is the signed-in user, and the
// leaderboard is local, kept in the preference store's database (engine::Scores).
// Implements: authenticate (always the local player), report a score (one transaction), show the
// leaderboard through the view the scene installs.
// Leaves out: online boards, friends, other players' scores.
#include <functional>
#include <string>

#include "platform/providers/GameServicesProvider.h"

class LocalGameServices : public GameServicesProvider {
public:
    using View = std::function<void(const std::string& board)>;

    void Initialise() override;
    bool IsAuthenticated() override { return signedIn_; }
    void Authenticate(Done done) override;
    void ReportScore(const std::string& board, int64_t value, Done done) override;
    void ShowLeaderboardUI(const std::string& board) override;

    void SetView(View view) { view_ = std::move(view); }

private:
    bool signedIn_ = false;
    View view_;
};
