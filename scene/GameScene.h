#pragma once
// Builds the game's scene: every object through its class's builder, the controller's registries
// and every `controller` field wired, then the creation hooks run (the controller's starts the
// start-up sequence).
#include <string>

#include "engine/Scene.h"

// Loads the scene data and the catalogues, builds and wires the scene and runs AwakeAll. False
// (with `error` naming the file and the member) when packaged data does not parse.
bool BuildGameScene(engine::Scene& scene, std::string& error);
// Detaches the services that hold pointers into the scene; call before the scene goes.
void ReleaseGameScene();
// The packaged data the scene needs: scene.json and the catalogues. Called by BuildGameScene.
bool LoadGameData(std::string& error);
// Fixed-step runs advance game time far faster than the clock on the wall, so a file read on the
// web worker would finish at a different game time on every run. Called once per frame there, it
// waits for the requests in flight (up to maxSeconds), so their answers land in the next frame.
void WaitForPendingRequests(double maxSeconds = 10);
