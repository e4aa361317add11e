#pragma once
// The engine demo: a camera with a gradient over a short track of tiles, a ball that bounces on
// one of them under gravity, and a small UI (title, pulsing button, count-down ring).
#include "engine/Scene.h"

void BuildDemoScene(engine::Scene& scene);
