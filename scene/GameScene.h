#pragma once
// Builds the game's scene: every object through its class's builder, the controller's registries
// and every `controller` field wired, then the creation hooks run (the controller's starts the
// start-up sequence).
#include <string>

#include "engine/Scene.h"

// Loads the scene data and the catalogues, builds and wires the scene and runs AwakeAll. False
// (with `error` naming the file and the member) when packaged data does not parse.
bool BuildGameScene(engine::Scene& scene, std::string& error);
// The packaged data the scene needs: scene.json and the catalogues. Called by BuildGameScene.
bool LoadGameData(std::string& error);
