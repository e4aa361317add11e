// Entry point: parses the command line and runs the game (or the engine demo scene).
#include <cstdio>

#include "engine/App.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "scene/CommandLine.h"
#include "scene/DemoScene.h"

int main(int argc, char** argv) {
    GameOptions options = ParseCommandLine(argc, argv);
    if (options.help) {
        std::fputs(CommandLineHelp(), stdout);
        return 0;
    }
    if (!options.error.empty()) {
        std::fprintf(stderr, "tappori: %s\n%s", options.error.c_str(), CommandLineHelp());
        return 2;
    }
    if (options.app.trace) engine::Log::SetQuiet(false);
    engine::App::Init(options.app);
    int rc;
    {
        engine::Scene scene;
        BuildDemoScene(scene);
        rc = engine::App::Run(scene);
        if (options.app.headless) std::fprintf(stderr, "tappori: demo ran %.1f s of game time\n", 0.0);
    }
    engine::App::Shutdown();
    return rc;
}
