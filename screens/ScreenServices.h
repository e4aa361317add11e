#pragma once
// What the screens ask of the rest of the game that may not be part of every build: rewarded
// videos, the square advertisement, the network status, the publisher's pages, the share flow,
// the current mission and the store's song offers. Each call degrades to "not available" when
// the part is missing, so the screens' fallback branches run.
#include <cstdint>

#include "engine/Function.h"

class Controller;

namespace ScreenServices {

// Why a rewarded video is watched (the ad policy's reward kinds).
enum class Reward : int32_t {
    CURRENCY = 0,
    SONG = 1,
    REVIVE = 2,
    BALL = 3,
    PLATFORM = 4,
    SPIN = 5,
    SKIP_MISSION = 6,
    NEXT_LEVEL = 8
};

using Result = engine::Function<void(bool)>;

// A rewarded video: `done(true)` when it was watched to the end. The waiting popup follows the
// progress reports; `progress` (optional) hears them too.
void ShowRewarded(Controller* controller, Reward reward, Result done, Result progress = nullptr);
void DisplaySquare();
void HideSquare();
bool Online();
// Gems earned outside a run (a social visit, a share): credited and saved at once.
void PayGems(Controller* controller, int32_t amount);
// The share flow with its waiting popup; done(true) on success.
void Share(Controller* controller, Result done);
void ReportShareIncome(int32_t amount);
// The current mission is complete and waits for its reward popup.
bool MissionComplete(Controller* controller);
// Songs a video unlocks / that the player's gems unlock now.
bool VideoSongsAvailable(Controller* controller);
bool CurrencySongsAvailable(Controller* controller);

// Pieces of the run that the screens reset; each is skipped when the scene lacks it.
void ReleaseBall(Controller* controller);     // lift the ball's physics pause, then destroy it
void ResetBallPlate(Controller* controller);  // the ball back on its failure plate
void ResetGenerator(Controller* controller);  // the track builder to the level's first record
void ActivateGenerator(Controller* controller);
void ResetSongs(Controller* controller);
void ResetCamera(Controller* controller);  // the camera back to its start placement

// The restart choice of a finished run: after a completed level the track builder is switched
// on again and the level advances; after a failed run the next reset zeroes the score.
void ChooseRestart(Controller* controller);
// Back to PREPARE on a fresh track: the one restart of the game, used by the finish screen, the
// pause popup and autoplay. Track builder, environment and counter are always reset; the parts
// below only where the caller's flow asks for them.
struct RestartParts {
    bool releaseBall = false;  // the run was interrupted with the ball still in play
    bool songs = false;        // the song starts again from its beginning
    bool camera = false;       // the camera goes back to its start placement
};
void RestartToPrepare(Controller* controller, RestartParts parts);

// Tests script the answers of the parts a headless build lacks. Unset: the real part decides
// (or, without it, "not available").
struct Script {
    int video = -1;   // -1: ask the ad policy; 0: not completed; 1: completed; 2: never answered
    int online = -1;  // -1: ask the network status; 0/1: forced
    int share = -1;
};
Script& Scripted();

}  // namespace ScreenServices
