/*
 * Turns the argument list into a GameOptions value and holds the help text. ParseCommandLine walks
 * the arguments once from left to right, and flags that take a value fetch it through the need
 * helper. Numbers pass through strict parsers that accept only whole text, then through a range
 * test for that flag. The first mistake fills error and ends the walk. Flags read before it are
 * already stored, so a caller has to look at error before using the rest.
 */
#include "scene/CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
// Whole text, finite: "nan", "inf" and "1e999" are no numbers a flag can use.
bool ParseDouble(const char* s, double& out) {
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so a value left by an
    // earlier call would refuse a good number.
    errno = 0;
    out = std::strtod(s, &end);
    // end == s catches empty text and text with no number, and the *end test catches a tail, as in
    // "12s". The finite test is needed because "nan" and "inf" parse without an error. out is
    // written even on failure, so it counts only after true.
    return end && *end == '\0' && end != s && errno == 0 && std::isfinite(out);
}
// Whole text, no overflow (strtoll saturates silently and sets errno).
bool ParseLong(const char* s, long long& out) {
    char* end = nullptr;
    errno = 0;
    // Base 10 is fixed: "010" is ten, and "0x10" stops at the x and is refused.
    out = std::strtoll(s, &end, 10);
    return end && *end == '\0' && end != s && errno == 0;
}
// "WxH" with both sides kSizeMin..kSizeMax: the largest window or offscreen target we make.
constexpr long long kSizeMin = 64, kSizeMax = 8192;
// Splits at the first lower-case x. "540x960" gives "540" and "960"; in "540x960x2" the right side
// is "960x2", which ParseLong refuses, and "x960" fails on its empty left side. w and h are
// written only on success.
bool ParseSize(const char* s, int& w, int& h) {
    const char* x = std::strchr(s, 'x');
    if (!x) return false;
    long long a = 0, b = 0;
    const std::string left(s, x);
    if (!ParseLong(left.c_str(), a) || !ParseLong(x + 1, b)) return false;
    // Tested while still 64 bits wide, so the casts to int below cannot lose anything.
    if (a < kSizeMin || a > kSizeMax || b < kSizeMin || b > kSizeMax) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}
constexpr double kMaxSeconds = 1e9;         // about 30 years of frame time
constexpr long long kMaxRuns = 1000000000;  // fits an int
}  // namespace

// The text is a string literal: it lasts as long as the program and must not be freed. Nothing
// ties it to the parser, so a new flag or a changed default, such as the skill of 0.85, has to be
// entered here by hand.
const char* CommandLineHelp() {
    return "Usage: tappori [options]\n"
           "  --help              this text\n"
           "  --headless          no window (renders offscreen only for screenshots)\n"
           "  --fixed-step        every frame is exactly 1/60 s, no sleeping\n"
           "  --seconds S         stop after S seconds of frame time\n"
           "  --frames N          stop after N frames\n"
           "  --seed N            seed of the random generator\n"
           "  --data DIR          packaged data folder (default: the build's data folder)\n"
           "  --profile DIR       where saves, cache and logs go (default: XDG folders)\n"
           "  --screenshot FILE   write the last frame as PNG\n"
           "  --screenshots DIR   a PNG a second after each state change and of each popup shown\n"
           "  --trace             one JSON object per line on stdout for each notable event\n"
           "  --verbose           every log line on the terminal too (normally only in the log file)\n"
           "  --autoplay[=SKILL]  play by itself through pointer events, skill 0..1 (default 0.85)\n"
           "  --runs N            stop after N runs\n"
           "  --offline           behave as if there were no network\n"
           "  --remote-config URL where remote settings are fetched from\n"
           "  --import FILE...    bring audio files in as songs (OGG, Opus, FLAC, WAV, MP3) and play\n"
           "                      the last one; the music folder is also read at every start\n"
           "  --size WxH          window size (default 540x960)\n"
           "  --time-offset S     shift the wall clock the game reads by S seconds (QA: timed rewards)\n"
           "  --render            render every frame even when headless (offscreen)\n"
           "  --demo              the engine demo scene instead of the game\n"
           "  --calibrate         open the audio latency calibration once the menu is up\n"
           "  --reduced-flashing, --reduced-motion, --high-contrast, --large-text\n"
           "                      accessibility switches on for this session\n"
           "  --record FILE       write the session as a replay to FILE when it ends\n"
           "  --swap-log FILE     write the time of every window swap to FILE at the end (frame timing)\n"
           "  --replay FILE       play a replay back in fixed step (its seed, store and input)\n";
}

// Neither prints nor exits: help and error come back as fields for the caller to act on. After
// --help the rest of the line is still parsed, so both can be set at once.
GameOptions ParseCommandLine(int argc, char** argv) {
    GameOptions o;
    // Takes i by reference and moves it onto the value, so the loop goes on after it. The next
    // argument is taken even if it starts with a dash, which lets "--time-offset -60" through. At
    // the end of the line it sets error and returns null, and the caller's if then skips the flag.
    auto need = [&](int& i, const char* flag) -> const char* {
        if (i + 1 >= argc) {
            o.error = std::string(flag) + " needs a value";
            return nullptr;
        }
        return argv[++i];
    };
    // Starts at 1 to pass over the program name. The test on error stops at the first mistake, so
    // its message is not overwritten by a later one.
    for (int i = 1; i < argc && o.error.empty(); ++i) {
        std::string a = argv[i];
        // Scratch for the parsers, which write them before the range tests further along each ||
        // read them.
        double d;
        long long n;
        if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--headless")
            o.app.headless = true;
        else if (a == "--fixed-step")
            o.app.fixedStep = true;
        else if (a == "--trace")
            o.app.trace = true;
        else if (a == "--verbose")
            o.verbose = true;
        else if (a == "--offline")
            o.app.offline = true;
        else if (a == "--demo")
            o.demo = true;
        else if (a == "--render")
            o.app.renderHeadless = true;
        else if (a == "--autoplay")
            o.autoplay = true;
        else if (a.rfind("--autoplay=", 0) == 0) {
            o.autoplay = true;
            // 11 is the length of "--autoplay=", so "--autoplay=0.5" hands over "0.5". Nothing
            // after the equals sign is empty text and is refused, while plain --autoplay keeps the
            // default skill.
            if (!ParseDouble(a.c_str() + 11, d) || d < 0 || d > 1)
                o.error = "--autoplay takes a skill from 0 to 1";
            else
                o.skill = static_cast<float>(d);
        } else if (a == "--seconds") {
            if (const char* v = need(i, "--seconds")) {
                if (!ParseDouble(v, d) || d < 0 || d > kMaxSeconds)
                    o.error = "--seconds takes a positive number";
                else
                    o.app.seconds = d;
            }
        } else if (a == "--frames") {
            if (const char* v = need(i, "--frames")) {
                if (!ParseLong(v, n) || n < 0)
                    o.error = "--frames takes a whole number";
                else
                    o.app.frames = n;
            }
        } else if (a == "--runs") {
            if (const char* v = need(i, "--runs")) {
                // The upper bound keeps the cast to int exact. The lower one means the -1 that
                // stands for no limit cannot be typed in.
                if (!ParseLong(v, n) || n < 1 || n > kMaxRuns)
                    o.error = "--runs takes a whole number from 1";
                else
                    o.runs = static_cast<int>(n);
            }
        } else if (a == "--seed") {
            if (const char* v = need(i, "--seed")) {
                // Checked before the cast to 32 bits, so 4294967296 is refused rather than
                // wrapping round to 0.
                if (!ParseLong(v, n) || n < 0 || n > 0xFFFFFFFFll)
                    o.error = "--seed takes a whole number";
                else {
                    o.app.seed = static_cast<uint32_t>(n);
                    // Tells a seed of 0 that was asked for from no seed at all.
                    o.app.seedGiven = true;
                }
            }
        } else if (a == "--data") {
            // An empty value would quietly mean the default folder: refused, never guessed.
            if (const char* v = need(i, "--data")) {
                if (!*v)
                    o.error = "--data takes a folder";
                else
                    o.app.dataDir = v;
            }
        } else if (a == "--profile") {
            if (const char* v = need(i, "--profile")) {
                if (!*v)
                    o.error = "--profile takes a folder";
                else
                    o.app.profileDir = v;
            }
        } else if (a == "--screenshot") {
            if (const char* v = need(i, "--screenshot")) {
                if (!*v)
                    o.error = "--screenshot takes a file name";
                else
                    o.app.screenshot = v;
            }
        } else if (a == "--screenshots") {
            if (const char* v = need(i, "--screenshots")) {
                if (!*v)
                    o.error = "--screenshots takes a folder";
                else
                    o.app.screenshotDir = v;
            }
        } else if (a == "--calibrate") {
            o.calibrate = true;
        } else if (a == "--reduced-flashing") {
            o.reducedFlashing = true;
        } else if (a == "--reduced-motion") {
            o.reducedMotion = true;
        } else if (a == "--high-contrast") {
            o.highContrast = true;
        } else if (a == "--large-text") {
            o.largeText = true;
        } else if (a == "--swap-log") {
            if (const char* v = need(i, "--swap-log")) o.app.swapLog = v;
        } else if (a == "--record") {
            // An empty name leaves record empty, which the check after the loop reads as no
            // recording; replay works the same way.
            if (const char* v = need(i, "--record")) o.record = v;
        } else if (a == "--replay") {
            if (const char* v = need(i, "--replay")) o.replay = v;
        } else if (a == "--import") {
            // Every following argument up to the next option is a file.
            while (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) o.imports.emplace_back(argv[++i]);
            // The loop above leaves the next option for the main loop, so "--import a.ogg b.ogg
            // --trace" collects two files and still turns tracing on. A name with a single leading
            // dash counts as a file.
            if (o.imports.empty()) o.error = "--import needs at least one file";
        } else if (a == "--remote-config") {
            if (const char* v = need(i, "--remote-config")) {
                if (!*v)
                    o.error = "--remote-config takes an address";
                else
                    o.remoteConfig = v;
            }
        } else if (a == "--time-offset") {
            // Ten years either way keeps every stamp inside 32 bits.
            if (const char* v = need(i, "--time-offset")) {
                // The bound is 3650 days of 86400 seconds. Negative values are allowed and move
                // the clock back.
                if (!ParseLong(v, n) || n < -315360000ll || n > 315360000ll)
                    o.error = "--time-offset takes whole seconds within ten years";
                else
                    o.app.timeOffset = static_cast<double>(n);
            }
        } else if (a == "--size") {
            if (const char* v = need(i, "--size")) {
                // Parsed into locals, so the size in the options changes only when both sides are
                // good.
                int w = 0, h = 0;
                if (!ParseSize(v, w, h))
                    o.error = "--size takes WxH, each from 64 to 8192";
                else {
                    o.app.width = w;
                    o.app.height = h;
                    o.sizeGiven = true;
                }
            }
        } else {
            // Stray words end here too, since no argument stands on its own outside --import. So
            // does "--headless=1": only --autoplay has a form with an equals sign.
            o.error = "unknown option " + a;
        }
    }
    // Has to wait for the end of the loop because the flags may come in either order. It is
    // skipped after an earlier error, so that message stands.
    if (o.error.empty() && !o.replay.empty() && (o.autoplay || !o.record.empty()))
        o.error = "--replay plays the recorded input; it takes neither --autoplay nor --record";
    return o;
}
