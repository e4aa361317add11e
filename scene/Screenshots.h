#pragma once
// --screenshots DIR: a PNG of the frame one second after each state change and one second after
// each popup reported itself shown (if it is still up), named <frame>-<STATE or popup>.png. It is how a whole
// session's screens are looked at in one run. PNGs are encoded on a writer thread so a windowed
// session does not stall; fixed-step runs write them in place, in order.
#include <string>

class Controller;
namespace engine {
class Scene;
}

class Screenshots {
public:
    // Makes the folder and starts watching; false (with a log line) when it cannot be made.
    static bool Start(const std::string& dir, Controller* controller, bool writeInPlace);
    // Writes what is still waiting to be encoded and stops watching.
    static void Stop();
    static bool Active();
    // Once per frame after the frame's logic: notes state changes and takes the shots due.
    static void Step(engine::Scene& scene);
    // PNGs written so far in this session.
    static int Written();
};
