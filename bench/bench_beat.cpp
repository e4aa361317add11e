// Landing times against the song's beat grid, read from the audio clock (the music's play
// position) at the moment each landing is seen, over a long autoplay run. Fixed step by default;
// --realtime runs the frame loop on the wall clock with offscreen rendering and the audio device.
//
//   bench_beat [--seconds 600] [--realtime] [--seed 1] [--skill 0.95] [--json FILE]
#include <thread>

#include "bench/BenchBoot.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Renderer.h"

namespace {

struct Landing {
    double music;       // audio clock when the landing is seen (read here)
    double contact;     // offset of the contact moment the game reports on the music clock
    double frameClock;  // game time at the landing
    double offset;      // from the nearest beat of the grid, seconds
    double handled;     // the game's "handled" after the beat it landed on, seconds
    double frame;       // the length of the frame it was handled in, seconds
    bool continued;     // the music was playing at the landing before too
};
std::vector<Landing> gLandings;
bool gPreviousHadMusic = false;
double gPreviousLanding = -1;
int gLandingsWithoutMusic = 0;

void OnTrace(const std::string& line) {
    if (line.find("\"event\":\"landing\"") == std::string::npos) return;
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded()) return;
    engine::AudioSource* music = engine::Audio::CurrentMusic();
    if (!j.contains("music") || !music || !music->IsPlaying()) {
        gPreviousHadMusic = false;
        ++gLandingsWithoutMusic;
        return;
    }
    const double beat = j.value("beat", 0.0);
    const double start = j.value("songStart", 0.0);
    // Our own read of the audio clock, not the value the game logged.
    const double now = engine::Audio::MusicTime();
    if (beat <= 0) return;
    const double phase = (now - start) / beat;
    const double offset = (phase - std::round(phase)) * beat;
    // The game's own reading: the contact moment on the music clock (between physics steps).
    const double reported = j.value("music", now);
    const double cphase = (reported - start) / beat;
    const double contact = (cphase - std::round(cphase)) * beat;
    // When the game reacted, on its music clock, after the beat the contact was on.
    const double handled = j.value("handled", now) - (start + std::round(cphase) * beat);
    // A stretch ends where the music stopped or a run ended between two landings.
    // (A song that ends inside a level starts again from the top: that is a new stretch too.)
    const bool continued = gPreviousHadMusic && engine::Clock::time - gPreviousLanding < 1.5 * beat &&
                           (gLandings.empty() || now > gLandings.back().music);
    gLandings.push_back(
        {now, contact, engine::Clock::time, offset, handled, engine::Clock::unscaledDeltaTime, continued});
    gPreviousHadMusic = true;
    gPreviousLanding = engine::Clock::time;
}

}  // namespace

int main(int argc, char** argv) {
    bench::Flags flags(argc, argv);
    const double seconds = flags.Num("--seconds", 600);
    const bool realtime = flags.Has("--realtime");
    bench::BootOptions bo;
    bo.seed = static_cast<uint32_t>(flags.Num("--seed", 1));
    bo.skill = static_cast<float>(flags.Num("--skill", 0.95));
    bo.fixedStep = !realtime;
    bo.render = realtime;
    gLandings.reserve(1 << 16);

    bench::Game game;
    if (!game.Boot(bo)) return 1;
    engine::Trace::SetSink(&OnTrace);
    engine::Trace::Enable(true);

    const bool rendering = engine::App::Rendering();
    auto wallStart = bench::SteadyClock::now();
    auto last = wallStart;
    while (engine::Clock::time < seconds) {
        if (!realtime) {
            game.Step();
            continue;
        }
        auto frameStart = bench::SteadyClock::now();
        float dt = static_cast<float>(bench::Seconds(last, frameStart));
        dt = std::clamp(dt, 1e-4f, 0.1f);
        last = frameStart;
        game.Step(dt);
        if (rendering) {
            engine::Renderer::Render(game.GetScene(), bo.width, bo.height);
            engine::Renderer::Finish();
            engine::Window::Swap();
        }
        std::this_thread::sleep_until(frameStart + std::chrono::microseconds(16667));
    }
    const double wall = bench::Seconds(wallStart, bench::SteadyClock::now());
    engine::Trace::Enable(false);
    engine::Trace::SetSink(nullptr);

    // Offsets of the landings that continue a played stretch (the first landing of a stretch
    // starts the music on the beat by construction).
    std::vector<double> absOffsets, offsets, absContact;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    double clockDrift = 0, clockSpan = 0;
    for (size_t i = 0; i < gLandings.size(); ++i) {
        const Landing& l = gLandings[i];
        if (!l.continued) continue;
        offsets.push_back(l.offset);
        absOffsets.push_back(std::abs(l.offset));
        absContact.push_back(std::abs(l.contact));
        sx += l.frameClock;
        sy += l.offset;
        sxx += l.frameClock * l.frameClock;
        sxy += l.frameClock * l.offset;
        if (i > 0 && gLandings[i].continued) {
            // How far the audio clock moved against the frame clock between two landings.
            if (std::getenv("BEAT_DEBUG"))
                std::fprintf(stderr, "%zu music %.4f -> %.4f frame %.4f -> %.4f\n", i, gLandings[i - 1].music,
                             l.music, gLandings[i - 1].frameClock, l.frameClock);
            clockDrift += (l.music - gLandings[i - 1].music) - (l.frameClock - gLandings[i - 1].frameClock);
            clockSpan += l.frameClock - gLandings[i - 1].frameClock;
        }
    }
    const double n = static_cast<double>(offsets.size());
    const double slope = n > 1 && (n * sxx - sx * sx) != 0 ? (n * sxy - sx * sy) / (n * sxx - sx * sx) : 0;
    // Offsets of the first and last tenth of the run: drift shows as a difference.
    auto meanOf = [&](size_t from, size_t to) {
        double s = 0;
        for (size_t i = from; i < to; ++i) s += offsets[i];
        return to > from ? s / (to - from) : 0.0;
    };
    const size_t tenth = offsets.size() / 10;

    nlohmann::json out;
    out["mode"] = realtime ? "realtime" : "fixed";
    out["audioDriver"] = engine::Audio::DriverName() ? engine::Audio::DriverName() : "";
    out["virtualClock"] = engine::Audio::VirtualClock();
    out["seconds"] = seconds;
    out["wall"] = wall;
    out["runs"] = game.Driver()->runsDone;
    out["landings"] = gLandings.size();
    out["landingsWithoutMusic"] = gLandingsWithoutMusic;
    out["measured"] = offsets.size();
    out["absOffset_ms"] = bench::ToJson(bench::Summarise(absOffsets), 1e3);
    out["absContactOffset_ms"] = bench::ToJson(bench::Summarise(absContact), 1e3);
    // The landing is handled a physics step after the contact: a latency, and its spread.
    const double latency = bench::Summarise(offsets).median;
    std::vector<double> spread;
    spread.reserve(offsets.size());
    for (double o : offsets) spread.push_back(std::abs(o - latency));
    out["seenLatency_ms"] = latency * 1e3;
    out["seenJitter_ms"] = bench::ToJson(bench::Summarise(spread), 1e3);
    // The game's own record of when it handled each landing, after the beat (goal: within a frame).
    std::vector<double> handled, late;
    handled.reserve(gLandings.size());
    late.reserve(gLandings.size());
    for (const Landing& l : gLandings)
        if (l.continued) {
            handled.push_back(l.handled);
            // In frames: the landing's frame is the one whose music time crosses the beat.
            late.push_back(l.frame > 0 ? l.handled / l.frame : 0);
        }
    out["handledAfterBeat_ms"] = bench::ToJson(bench::Summarise(handled), 1e3);
    out["handledAfterBeat_frames"] = bench::ToJson(bench::Summarise(late), 1);
    out["signedMean_ms"] = n ? sy / n * 1e3 : 0.0;
    out["driftSlope_msPerMinute"] = slope * 1e3 * 60;
    out["firstTenthMean_ms"] = meanOf(0, tenth) * 1e3;
    out["lastTenthMean_ms"] = meanOf(offsets.size() - tenth, offsets.size()) * 1e3;
    out["audioMinusFrameClock_msPerMinute"] = clockSpan > 0 ? clockDrift / clockSpan * 1e3 * 60 : 0.0;
    bench::WriteJson(flags.Str("--json", "-"), out);
    return 0;
}
