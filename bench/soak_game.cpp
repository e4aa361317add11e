// Plays many autoplay runs in one process (meant for the sanitizer build): online or offline, with
// application pause and focus changes now and then, and checks that the pools stop growing.
// Prints one JSON object: runs, results, states entered, capacities early and at the end.
//
//   soak_game [--runs 250] [--seed 1] [--skill 0.6] [--online] [--max-seconds 36000]
//             [--remote-config URL] [--max-state-seconds S] [--max-game-seconds S]
// With the two bounds, a state that lasts longer (in frame time) than its longest legitimate
// time fails the soak: a player would be trapped there.
#include <map>
#include <set>

#include "bench/BenchBoot.h"
#include "engine/Clock.h"

namespace {
std::map<std::string, int> gStates;
std::map<std::string, int> gResults;
std::map<std::string, double> gLongest;  // seconds of frame time each state lasted at most
std::string gCurrent = "NONE";
int64_t gEntered = 0;  // frame the current state was entered

void EndState(int64_t frame) {
    double& longest = gLongest[gCurrent];
    longest = std::max(longest, static_cast<double>(frame - gEntered) / 60.0);
}

void OnTrace(const std::string& line) {
    if (line.find("\"event\":\"state\"") == std::string::npos &&
        line.find("\"event\":\"run\"") == std::string::npos)
        return;
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded()) return;
    if (j.value("event", "") == "state") {
        ++gStates[j.value("to", "?")];
        const int64_t frame = j.value("frame", int64_t{0});
        EndState(frame);
        gCurrent = j.value("to", "?");
        gEntered = frame;
    } else {
        ++gResults[j.value("result", "?")];
    }
}
}  // namespace

int main(int argc, char** argv) {
    bench::Flags flags(argc, argv);
    const int runs = static_cast<int>(flags.Num("--runs", 250));
    const double maxSeconds = flags.Num("--max-seconds", 36000);
    bench::BootOptions bo;
    bo.seed = static_cast<uint32_t>(flags.Num("--seed", 1));
    bo.skill = static_cast<float>(flags.Num("--skill", 0.6));
    bo.online = flags.Has("--online");
    bo.remoteConfig = flags.Str("--remote-config", "");
    const double maxState = flags.Num("--max-state-seconds", 0);
    const double maxGame = flags.Num("--max-game-seconds", 0);
    bench::Game game;
    if (!game.Boot(bo)) return 1;
    engine::Trace::SetSink(&OnTrace);
    engine::Trace::Enable(true);

    // Capacities settle once every kind of plate and pickup has been seen; compare a snapshot a
    // tenth of the way in with the end.
    const int settleRun = std::max(3, runs / 10);
    nlohmann::json settled, last;
    int lastRuns = 0;
    int64_t frame = 0;
    uint32_t rng = bo.seed * 2654435761u + 1;
    auto trapped = [&] {
        const double now = static_cast<double>(engine::Clock::frameCount - gEntered) / 60.0;
        const double bound = gCurrent == "GAME" ? maxGame : maxState;
        return bound > 0 && now > bound;
    };
    while (game.Driver()->runsDone < runs && engine::Clock::time < maxSeconds && !trapped()) {
        game.Step();
        ++frame;
        rng = rng * 1664525u + 1013904223u;
        // Now and then the player leaves the game and comes back a few frames later.
        if (game.State() == Controller::State::GAME && (rng >> 8) % 5000 == 0) {
            game.GetScene().SendApplicationFocus(false);
            game.GetScene().SendApplicationPause(true);
            for (int i = 0; i < 30; ++i) game.Step();
            game.GetScene().SendApplicationPause(false);
            game.GetScene().SendApplicationFocus(true);
        }
        if (game.Driver()->runsDone != lastRuns) {
            lastRuns = game.Driver()->runsDone;
            last = game.Capacities();
            if (lastRuns == settleRun) settled = last;
        }
    }
    engine::Trace::Enable(false);
    engine::Trace::SetSink(nullptr);
    EndState(engine::Clock::frameCount);
    const bool wasTrapped = trapped();

    nlohmann::json grown = nlohmann::json::object();
    if (settled.is_object())
        for (auto it = last.begin(); it != last.end(); ++it)
            if (it.key() != "objects" && it.key() != "tweens" &&
                it.value() != settled.value(it.key(), nlohmann::json()))
                grown[it.key()] = {settled.value(it.key(), nlohmann::json()), it.value()};
    nlohmann::json out;
    out["seed"] = bo.seed;
    out["online"] = bo.online;
    out["remoteConfig"] = bo.remoteConfig;
    out["longestStateSeconds"] = gLongest;
    out["trappedIn"] = wasTrapped ? gCurrent : std::string();
    out["skill"] = bo.skill;
    out["runs"] = game.Driver()->runsDone;
    out["gameSeconds"] = engine::Clock::time;
    out["results"] = gResults;
    out["states"] = gStates;
    out["settleRun"] = settleRun;
    out["capacitiesSettled"] = settled;
    out["capacitiesFinal"] = last;
    out["grownAfterSettling"] = grown;  // pools only; the tween engine's slots are reported as they are
    out["tweensSettled"] = settled.is_object() ? settled.value("tweens", 0) : 0;
    out["tweensFinal"] = last.is_object() ? last.value("tweens", 0) : 0;
    bench::WriteJson(flags.Str("--json", "-"), out);
    if (wasTrapped) return 4;
    return game.Driver()->runsDone >= runs ? 0 : 3;
}
