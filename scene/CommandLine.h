#pragma once
// The game's command line. Tools and tests build on these flags and on the --trace stream.
#include <string>
#include <vector>

#include "engine/App.h"

struct GameOptions {
    engine::AppOptions app;
    bool demo = false;  // the engine demo scene instead of the game
    bool autoplay = false;
    float skill = 0.85f;       // autoplay skill 0..1
    int runs = -1;             // stop after this many runs (-1: no limit)
    std::string remoteConfig;  // remote settings address override
    bool calibrate = false;    // open the latency calibration once the menu is up
    // Accessibility switches on for this session (not stored).
    bool reducedFlashing = false, reducedMotion = false, highContrast = false, largeText = false;
    std::string record;      // write the session's replay here at the end
    std::string replay;      // play this replay back
    bool sizeGiven = false;  // --size overrides the remembered window size
    bool verbose = false;    // the whole log on stderr, not only warnings and notices

    // Audio files to bring in as songs.
    std::vector<std::string> imports;
    bool help = false;
    std::string error;  // set when the line does not parse
};

GameOptions ParseCommandLine(int argc, char** argv);
const char* CommandLineHelp();
