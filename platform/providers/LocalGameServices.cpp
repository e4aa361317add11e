/*
 * Answers sign-in and score reports before the call returns, running the callback, if there is
 * one, on the caller's thread. A score is stamped with the current time. Without an installed view
 * a leaderboard request only leaves a log line.
 */
#include "platform/providers/LocalGameServices.h"

#include "engine/Log.h"
#include "engine/Scores.h"
#include "framework/Times.h"

void LocalGameServices::Initialise() {}

void LocalGameServices::Authenticate(Done done) {
    signedIn_ = true;
    if (done) done(true);
}

void LocalGameServices::ReportScore(const std::string& board, int64_t value, Done done) {
    const bool ok = engine::Scores::Report(board, value, Times::Now());
    if (done) done(ok);
}

void LocalGameServices::ShowLeaderboardUI(const std::string& board) {
    if (view_)
        view_(board);
    else
        engine::Log::Info("SERVICES: [" + board + "] no leaderboard view in this build");
}
