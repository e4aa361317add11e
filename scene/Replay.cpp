/*
 * Captures what goes into a session, turns it into text and back, and plays it again while
 * comparing the running game with it. Two function-local singletons hold the state, R() for the
 * recording and P() for the playback. While recording, the input listener and OnFrame append to
 * one list that stays in frame order, which both the writer and the playback rely on. For
 * playback, BeginPlayback takes parsed data and sets the clocks, InstallPlayback fills the
 * preferences and queues the first frame, and OnPlaybackFrame checks the frame just finished
 * before it queues the next. Nothing here takes a lock, so the calls belong on one thread.
 */
#include "scene/Replay.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "application/Controller.h"
#include "application/Counter.h"
#include "engine/App.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "gameplay/Character.h"
#include "platform/Internet.h"

#ifndef TAPPORI_VERSION
// Parse compares the whole version string, so builds that set no version all count as the same one
// and accept each other's replays.
#define TAPPORI_VERSION "dev"
#endif

namespace {
using engine::InputEvent;
using engine::Key;
using Type = InputEvent::Type;
using Entry = Replay::Entry;
// 128 MiB. Load tests it on the file's size before reading anything in; Parse tests it again for
// text that came another way.
constexpr size_t kMaxFileBytes = 128u << 20;
constexpr float kMaxPixels = 65536;

// Indexed by the numeric value of Key, so the order has to follow the enum; the assertion below
// catches only a differing count. These are also the words in the file, so renaming one makes
// recordings that use it unreadable.
const char* const kKeyNames[] = {"NONE",    "LEFT",  "RIGHT", "UP",        "DOWN",
                                 "CONFIRM", "PAUSE", "BACK",  "FULLSCREEN"};
static_assert(std::size(kKeyNames) == static_cast<size_t>(Key::COUNT));

struct Recorder {
    bool on = false;
    // Once set, it holds until the next StartRecording or Reset. Entries, frame lengths and the
    // end frame then stop growing together, which keeps the end equal to the number of frame
    // lengths, as Parse demands of a real-time replay.
    bool full = false;
    Replay::Data data;
    // Below zero until the first OnFrame, which then only takes the count as its starting point
    // and adds no check.
    int32_t landings = -1;
    int32_t net = -1;
    int32_t state = -1;
    std::string lastBest;
};
Recorder& R() {
    static Recorder r;
    return r;
}

struct Player {
    bool on = false;
    Replay::Data data;
    size_t next = 0;  // the first entry not yet queued
    int32_t landings = -1;
    std::string desync;
};
Player& P() {
    static Player p;
    return p;
}

// Gives 0 while there is no controller or character. OnFrame and OnPlaybackFrame both read the
// count through here, so they agree on that case too.
int32_t Landings() {
    Controller* c = Controller::Instance;
    return c && c->character ? c->character->landings : 0;
}
int32_t Score() {
    Controller* c = Controller::Instance;
    return c && c->counter ? c->counter->values.score.current : 0;
}

// Two lowercase digits a byte keep a text with spaces or line breaks in one word of its line: "a
// b" becomes 612062. The unsigned char matters, since a negative char would index outside the
// digits.
std::string Hex(const std::string& s) {
    static const char* d = "0123456789abcdef";
    std::string out;
    out.reserve(s.size() * 2);
    for (unsigned char ch : s) {
        out += d[ch >> 4];
        out += d[ch & 15];
    }
    return out;
}
// Takes only what Hex writes: an odd length or an uppercase digit is refused. On false, out may
// hold the bytes decoded so far.
bool Unhex(const std::string& s, std::string& out) {
    if (s.size() % 2) return false;
    out.clear();
    auto nib = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (size_t i = 0; i < s.size(); i += 2) {
        const int hi = nib(s[i]), lo = nib(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

// A key of the store goes in a line as it is: dotted words, nothing that would split a line.
bool PlainKey(const std::string& k) {
    // A key that fails here is left out of the recording by StartRecording, so the playback starts
    // without it.
    if (k.empty() || k.size() > 200) return false;
    for (unsigned char ch : k)
        if (ch <= ' ' || ch >= 127) return false;
    return true;
}

std::string Num(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}
// Nine digits do the same for a float, so 0.1f becomes 0.100000001. Without this overload a float
// would go through the double version and make the file longer for nothing.
std::string Num(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.9g", static_cast<double>(v));
    return b;
}

// The whole word must be a number, so 12x fails at the x. Overflow shows only in errno, which is
// why it is cleared first. On false, out may already have been overwritten.
bool ReadInt(const std::string& s, long long min, long long max, long long& out) {
    if (s.empty() || s.size() > 20) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(s.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0' && out >= min && out <= max;
}
// strtod also accepts the words nan and inf and turns an overflow into infinity; isfinite refuses
// all of these.
bool ReadFloat(const std::string& s, double min, double max, double& out) {
    if (s.empty() || s.size() > 40) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out) && out >= min && out <= max;
}

// The way into the entry list once recording has begun. The first entry that does not fit sets
// full and logs once; later ones return at the top, so the warning is not repeated.
void Push(const Entry& e) {
    Recorder& r = R();
    if (!r.on || r.full) return;
    if (r.data.entries.size() >= Replay::kMaxEntries) {
        r.full = true;
        engine::Log::Warning("REPLAY: the session's recording is full; it keeps what it has");
        return;
    }
    r.data.entries.push_back(e);
}

void Listen(const InputEvent& e) {
    // The fullscreen key is the window's own business and is never queued.
    Entry entry;
    // The frame that is handling the event. Playback injects it after the frame before has ended,
    // so the same frame handles it again.
    entry.frame = engine::Clock::frameCount;
    entry.kind = Entry::Kind::INPUT;
    entry.input = e;
    Push(entry);
}

// Works while the recording goes on: Save writes the data as it stands, with the current frame as
// its end. A full recording is skipped because it no longer reaches this moment.
void SaveBest() {
    Recorder& r = R();
    if (r.full) return;
    namespace fs = std::filesystem;
    const std::string folder = Replay::BestFolder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    char name[64];
    // The zero padding makes the order of the names the order in time, which the sort further down
    // needs: without it, frame 1000 would sort before frame 999.
    std::snprintf(name, sizeof name, "best-%010lld-%08lld.replay",
                  static_cast<long long>(engine::Clock::LocalWallSeconds()),
                  static_cast<long long>(engine::Clock::frameCount));
    const std::string path = folder + "/" + name;
    std::string error;
    if (!Replay::Save(path, error)) {
        engine::Log::Error("REPLAY: [" + path + "] best score's replay not written: " + error);
        return;
    }
    r.lastBest = path;
    engine::Log::Info("REPLAY: best score's replay written to " + path);
    // Only the last ten stay.
    std::vector<std::string> all;
    for (const auto& f : fs::directory_iterator(folder, ec)) {
        const std::string n = f.path().filename().string();
        // The extension test passes over a temporary file of Save, whose name ends in .part.
        if (n.rfind("best-", 0) == 0 && f.path().extension() == ".replay") all.push_back(f.path().string());
    }
    std::sort(all.begin(), all.end());
    // The oldest names come first. With 12 files, i = 0 and 1 satisfy i + 10 < 12 and are removed;
    // with ten or fewer nothing is.
    for (size_t i = 0; i + Replay::kKeepBest < all.size(); ++i) fs::remove(all[i], ec);
}

}  // namespace

const char* Replay::Version() {
    return TAPPORI_VERSION;
}

// The inverse of Parse, so a change to a line's form has to be made in both. The output depends on
// the data alone.
std::string Replay::Write(const Data& d) {
    std::string out;
    out.reserve(64 + d.entries.size() * 24 + d.frameTimes.size() * 20);
    out += kMagic;
    out += "\nversion " + d.version + "\nseed " + std::to_string(d.seed) + "\nwall " + Num(d.wallStart) +
           "\nstep " + (d.fixedStep ? "fixed" : "real") + "\n";
    for (const auto& [k, v] : d.ints) out += "int " + k + " " + std::to_string(v) + "\n";
    for (const auto& [k, v] : d.texts) out += "text " + k + " " + Hex(v) + "\n";
    size_t e = 0;
    // Writes the entries up to and including the given frame and remembers in e where it stopped.
    // It halts at the first later entry, so an entry out of frame order would come out in the
    // wrong place.
    auto entriesUpTo = [&](int64_t frame) {
        for (; e < d.entries.size() && d.entries[e].frame <= frame; ++e) {
            const Entry& x = d.entries[e];
            out += std::to_string(x.frame);
            switch (x.kind) {
                case Entry::Kind::NET:
                    out += " net " + std::to_string(x.a);
                    break;
                case Entry::Kind::CHECK:
                    out += " check " + std::to_string(x.a) + " " + std::to_string(x.b);
                    break;
                case Entry::Kind::INPUT: {
                    const InputEvent& i = x.input;
                    switch (i.type) {
                        case Type::POINTER_DOWN:
                            out += " down " + Num(i.pixels.x) + " " + Num(i.pixels.y);
                            break;
                        case Type::POINTER_MOVE:
                            out += " move " + Num(i.pixels.x) + " " + Num(i.pixels.y);
                            break;
                        case Type::POINTER_UP:
                            out += " up " + Num(i.pixels.x) + " " + Num(i.pixels.y);
                            break;
                        case Type::KEY_DOWN:
                        case Type::KEY_UP:
                            out += std::string(" key ") + kKeyNames[static_cast<int>(i.key)] +
                                   (i.type == Type::KEY_DOWN ? " 1" : " 0");
                            break;
                        case Type::AXIS:
                            out += " axis " + Num(i.value);
                            break;
                        case Type::PAD_LOST:
                            out += " padlost";
                            break;
                        case Type::SCROLL:
                            out += " scroll " + Num(i.value);
                            break;
                        case Type::FOCUS_LOST:
                            out += " focuslost";
                            break;
                        case Type::RESIZE:
                            // Whole pixels, because Parse reads a size with ReadInt and would
                            // refuse a fraction.
                            out += " size " + std::to_string(static_cast<int>(i.pixels.x)) + " " +
                                   std::to_string(static_cast<int>(i.pixels.y));
                            break;
                    }
                    break;
                }
            }
            out += "\n";
        }
    };
    // Runs only for a real-time session, as a fixed-step one has no frame lengths. With two frames
    // the lines come as 1 dt, events of 1, 2 dt, events of 2, end 2.
    for (size_t f = 0; f < d.frameTimes.size() && static_cast<int64_t>(f) < d.end; ++f) {
        // A frame's length leads its events, as the frame's clock step came before them.
        out += std::to_string(f + 1) + " dt " + Num(d.frameTimes[f]) + "\n";
        entriesUpTo(static_cast<int64_t>(f + 1));
    }
    // What is queued for a frame after the last one stays out.
    entriesUpTo(d.end);
    out += "end " + std::to_string(d.end) + "\n";
    return out;
}

// Stops at the first line it refuses. out is cleared at the start and may hold part of the data
// after a false, so use it only on true. The setup lines may come in any order after the first
// line, but all before the first event.
bool Replay::Parse(const std::string& text, Data& out, std::string& error) {
    out = Data{};
    error.clear();
    if (text.size() > kMaxFileBytes) {
        error = "line 1: larger than any replay (" + std::to_string(text.size()) + " bytes)";
        return false;
    }
    std::istringstream in(text);
    std::string line;
    int n = 0;
    // Returns false so that a refusal is a single return statement; n is the line being read,
    // counted from 1.
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(n) + ": " + why;
        return false;
    };
    bool haveVersion = false, haveSeed = false, haveEnd = false, inEvents = false;
    bool held = false;
    bool keys[static_cast<int>(Key::COUNT)] = {};
    int64_t lastFrame = 0, lastDt = 0;
    int32_t lastLandings = 0;
    while (std::getline(in, line)) {
        ++n;
        // getline cuts only at the line feed, so a file saved with Windows line ends would
        // otherwise fail at its first line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 4096) return fail("line too long");
        if (n == 1) {
            if (line != kMagic)
                return fail("not a replay (it should start with \"" + std::string(kMagic) + "\")");
            continue;
        }
        if (line.empty()) continue;
        if (haveEnd) return fail("text after the end line");
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string x; words >> x;) w.push_back(x);
        if (w.empty()) continue;
        // Events begin with their frame number and setup lines with a word, so the first character
        // is enough to tell them apart.
        const bool event = std::isdigit(static_cast<unsigned char>(w[0][0])) != 0;
        if (!event) {
            long long v = 0;
            double f = 0;
            if (w[0] == "end") {
                if (w.size() != 2 || !ReadInt(w[1], 0, kMaxFrames, v))
                    return fail("the end line needs a frame");
                if (v < lastFrame) return fail("ends at frame " + w[1] + " before its last event");
                // The playback takes its clock steps from these lengths, so each frame needs one:
                // end 120 goes with exactly 120 dt lines.
                if (!out.fixedStep && static_cast<int64_t>(out.frameTimes.size()) != v)
                    return fail("holds " + std::to_string(out.frameTimes.size()) + " frame lengths for " +
                                w[1] + " frames");
                out.end = v;
                haveEnd = true;
                continue;
            }
            // Once an event has been read the setup is settled. A later step line, for instance,
            // would change the rules the earlier events were checked by.
            if (inEvents) return fail("\"" + w[0] + "\" among the events");
            if (w[0] == "version" && w.size() == 2) {
                if (w[1] != Version())
                    return fail("recorded by version " + w[1] + ", this build is " + Version() +
                                "; a replay only plays on the version that made it");
                out.version = w[1];
                haveVersion = true;
            } else if (w[0] == "seed" && w.size() == 2) {
                if (!ReadInt(w[1], 0, 0xFFFFFFFFll, v)) return fail("the seed is not a whole number");
                out.seed = static_cast<uint32_t>(v);
                haveSeed = true;
            } else if (w[0] == "wall" && w.size() == 2) {
                if (!ReadFloat(w[1], 0, 1e11, f)) return fail("the wall clock is not a time");
                out.wallStart = f;
            } else if (w[0] == "step" && w.size() == 2 && (w[1] == "fixed" || w[1] == "real")) {
                out.fixedStep = w[1] == "fixed";
            } else if (w[0] == "int" && w.size() == 3) {
                if (!ReadInt(w[2], INT32_MIN, INT32_MAX, v))
                    return fail("stored value " + w[1] + " is not a 32-bit number");
                out.ints.emplace_back(w[1], static_cast<int32_t>(v));
            } else if (w[0] == "text" && (w.size() == 3 || w.size() == 2)) {
                // An empty text is written with nothing after its key, so the line has two words
                // and the value stays empty.
                std::string value;
                if (w.size() == 3 && !Unhex(w[2], value)) return fail("stored text " + w[1] + " is not hex");
                out.texts.emplace_back(w[1], value);
            } else {
                return fail("\"" + w[0] + "\" is not a replay line");
            }
            continue;
        }
        // An event: "<frame> <what> ...".
        if (!haveVersion || !haveSeed) return fail("events before the version and the seed");
        inEvents = true;
        long long frame = 0;
        if (!ReadInt(w[0], 1, kMaxFrames, frame)) return fail("frame " + w[0] + " is out of range");
        if (frame < lastFrame)
            return fail("frame " + w[0] + " comes after frame " + std::to_string(lastFrame));
        lastFrame = frame;
        if (w.size() < 2) return fail("an event without its kind");
        const std::string& what = w[1];
        Entry e;
        e.frame = frame;
        // Fills in the event only when both coordinates are good. Negative positions are allowed.
        auto point = [&](Type type) {
            double x = 0, y = 0;
            if (w.size() != 4 || !ReadFloat(w[2], -kMaxPixels, kMaxPixels, x) ||
                !ReadFloat(w[3], -kMaxPixels, kMaxPixels, y))
                return false;
            e.input.type = type;
            e.input.pixels = {static_cast<float>(x), static_cast<float>(y)};
            return true;
        };
        if (what == "dt") {
            double f = 0;
            if (out.fixedStep) return fail("a frame length in a fixed-step replay");
            if (w.size() != 3 || !ReadFloat(w[2], 1e-5, 0.1, f))
                return fail("the frame length is not 0..0.1 s");
            // Frame lengths must run 1, 2, 3 without a gap, since the playback finds them by
            // position in the vector and not by a stored frame number.
            if (frame != lastDt + 1)
                return fail("frame lengths skip from " + std::to_string(lastDt) + " to " + w[0]);
            lastDt = frame;
            out.frameTimes.push_back(static_cast<float>(f));
            continue;
        }
        if (!out.fixedStep && frame > lastDt)
            return fail("an event of frame " + w[0] + " before that frame's length");
        if (out.entries.size() >= kMaxEntries) return fail("more events than a replay holds");
        if (what == "down" || what == "move" || what == "up") {
            const Type t = what == "down"   ? Type::POINTER_DOWN
                           : what == "move" ? Type::POINTER_MOVE
                                            : Type::POINTER_UP;
            if (!point(t)) return fail("a pointer " + what + " needs a position on the screen");
            // Downs and ups must alternate. A move is accepted in either state and leaves held as
            // it is.
            if (t == Type::POINTER_DOWN && held) return fail("a second pointer down without an up");
            if (t == Type::POINTER_UP && !held) return fail("a pointer up without a down");
            if (t != Type::POINTER_MOVE) held = t == Type::POINTER_DOWN;
        } else if (what == "key") {
            if (w.size() != 4 || (w[3] != "1" && w[3] != "0")) return fail("a key needs its name and 1 or 0");
            int k = 0;
            // Starts at 1 because 0 is NONE, which also serves as the result when no name matches.
            for (int i = 1; i < static_cast<int>(Key::COUNT); ++i)
                if (w[2] == kKeyNames[i]) k = i;
            if (k == 0) return fail("no key is called " + w[2]);
            const bool down = w[3] == "1";
            // Each key has its own held flag, all starting as let go. An event that would leave
            // the flag unchanged is refused.
            if (down == keys[k])
                return fail(down ? w[2] + " pressed again while held" : w[2] + " let go while not held");
            keys[k] = down;
            e.input.type = down ? Type::KEY_DOWN : Type::KEY_UP;
            e.input.key = static_cast<Key>(k);
        } else if (what == "axis") {
            double v = 0;
            if (w.size() != 3 || !ReadFloat(w[2], -1, 1, v)) return fail("the stick's axis is not -1..1");
            e.input.type = Type::AXIS;
            e.input.value = static_cast<float>(v);
        } else if (what == "scroll") {
            double v = 0;
            if (w.size() != 3 || !ReadFloat(w[2], -100, 100, v))
                return fail("a scroll is not -100..100 notches");
            e.input.type = Type::SCROLL;
            e.input.value = static_cast<float>(v);
        } else if (what == "padlost" && w.size() == 2) {
            e.input.type = Type::PAD_LOST;
        } else if (what == "focuslost" && w.size() == 2) {
            e.input.type = Type::FOCUS_LOST;
        } else if (what == "size") {
            long long sw = 0, sh = 0;
            if (w.size() != 4 || !ReadInt(w[2], 1, 16384, sw) || !ReadInt(w[3], 1, 16384, sh))
                return fail("the screen size is not 1..16384 pixels a side");
            e.input.type = Type::RESIZE;
            e.input.pixels = {static_cast<float>(sw), static_cast<float>(sh)};
        } else if (what == "net") {
            long long v = 0;
            if (w.size() != 3 || !ReadInt(w[2], 0, 2, v)) return fail("the network status is not 0, 1 or 2");
            e.kind = Entry::Kind::NET;
            e.a = static_cast<int32_t>(v);
        } else if (what == "check") {
            long long l = 0, s = 0;
            if (w.size() != 4 || !ReadInt(w[2], 0, INT32_MAX, l) || !ReadInt(w[3], INT32_MIN, INT32_MAX, s))
                return fail("a check needs the landings and the score");
            if (l < lastLandings) return fail("landings go back from " + std::to_string(lastLandings));
            lastLandings = static_cast<int32_t>(l);
            e.kind = Entry::Kind::CHECK;
            e.a = static_cast<int32_t>(l);
            e.b = static_cast<int32_t>(s);
        } else {
            return fail("\"" + what + "\" is not an event");
        }
        out.entries.push_back(e);
    }
    if (n == 0) {
        n = 1;
        return fail("empty");
    }
    if (!haveEnd) {
        // Points one past the last line read, where the end line was expected.
        ++n;
        return fail("the replay stops before its end line (cut short?)");
    }
    if (!haveVersion) return fail("no version line");
    return true;
}

// Its own errors carry no line number; those passed on from Parse do.
bool Replay::Load(const std::string& path, Data& out, std::string& error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = "cannot be read";
        return false;
    }
    if (size > kMaxFileBytes) {
        error = "is larger than any replay";
        return false;
    }
    std::ifstream f(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // A file that did not open has only its fail bit set, so good() and eof() are both false. An
    // empty file gets past this and is refused by Parse.
    if (!f.good() && !f.eof()) {
        error = "cannot be read";
        return false;
    }
    return Parse(text, out, error);
}

// Drops whatever was recorded before. The listener is set last, when the data is ready to take
// entries.
void Replay::StartRecording() {
    Recorder& r = R();
    r = Recorder{};
    r.on = true;
    Data& d = r.data;
    d.version = Version();
    d.seed = engine::App::Options().seed;
    // Game time that has already passed is taken off, so that adding it again gives the wall
    // clock. At wall 1000 and time 2 the start is 998, and the playback reads 998 + 2 at the same
    // point.
    d.wallStart = engine::Clock::LocalWallSeconds() - engine::Clock::time;
    d.fixedStep = engine::App::Options().fixedStep;
    // The store as it is now, in a fixed order so the same start writes the same file.
    std::map<std::string, int32_t> ints(engine::Prefs::All().begin(), engine::Prefs::All().end());
    for (const auto& [k, v] : ints)
        if (PlainKey(k)) d.ints.emplace_back(k, v);
    std::map<std::string, std::string> texts(engine::Prefs::AllTexts().begin(),
                                             engine::Prefs::AllTexts().end());
    for (const auto& [k, v] : texts)
        if (PlainKey(k)) d.texts.emplace_back(k, v);
    r.data.entries.reserve(4096);
    r.net = static_cast<int32_t>(Internet::Status());
    Entry net;
    // The starting status is stored as if it had changed before the next frame, so InstallPlayback
    // can set it together with that frame's events.
    net.frame = engine::Clock::frameCount + 1;
    net.kind = Entry::Kind::NET;
    net.a = r.net;
    r.data.entries.push_back(net);
    engine::Input::SetListener(&Listen);
}

// The data is kept, so Recorded and Save still work afterwards; Reset is what discards it.
void Replay::StopRecording() {
    R().on = false;
    engine::Input::SetListener(nullptr);
}

bool Replay::Recording() {
    return R().on;
}

const Replay::Data& Replay::Recorded() {
    return R().data;
}

// The order inside matters: the check belongs to this frame and goes in before a network entry for
// the next, which keeps the list in frame order. A best score is saved last so that its file
// includes this frame's check.
void Replay::OnFrame() {
    Recorder& r = R();
    if (!r.on) return;
    const int64_t frame = engine::Clock::frameCount;
    // The length and the end move on together, once for each call, so a skipped or doubled call
    // would break their match.
    if (!r.data.fixedStep && !r.full) r.data.frameTimes.push_back(engine::Clock::unscaledDeltaTime);
    if (!r.full) r.data.end = frame;
    const int32_t landings = Landings();
    if (r.landings >= 0 && landings != r.landings) {
        Entry check;
        check.frame = frame;
        check.kind = Entry::Kind::CHECK;
        check.a = landings;
        check.b = Score();
        Push(check);
    }
    r.landings = landings;
    const int32_t net = static_cast<int32_t>(Internet::Status());
    // Only changes are stored. If the session ends on this frame, Write leaves the entry out, as
    // it lies past the end.
    if (net != r.net) {
        Entry e;
        e.frame = frame + 1;  // what the next frame sees
        e.kind = Entry::Kind::NET;
        e.a = net;
        Push(e);
        r.net = net;
    }
    Controller* c = Controller::Instance;
    const int32_t state = c ? static_cast<int32_t>(c->state) : -1;
    // Compares with the state of the frame before, so the replay is saved on entering FINISH.
    // Without that, every frame spent there would write another file.
    if (state != r.state && state == static_cast<int32_t>(Controller::State::FINISH) && c->counter &&
        c->counter->values.score.update)
        SaveBest();
    r.state = state;
}

// Writes beside the target and renames at the end, so a failed write leaves an earlier file at
// this path as it was.
bool Replay::Save(const std::string& path, std::string& error) {
    const std::string text = Write(R().data);
    const std::string tmp = path + ".part";
    {
        // The inner block closes the stream before the rename; Windows does not normally let an
        // open file be renamed.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) {
            error = "cannot be created";
            return false;
        }
        f << text;
        f.flush();
        if (!f) {
            error = "could not be written";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        error = "could not be put in place";
        return false;
    }
    return true;
}

std::string Replay::BestFolder() {
    return engine::Resources::PersistentDataPath() + "/replays";
}

const std::string& Replay::LastBest() {
    return R().lastBest;
}

// Replaces any playback before it. The start time is copied into the clock functions, while the
// frame lengths stay in P() and are looked up there on every call.
void Replay::BeginPlayback(Data data) {
    Player& p = P();
    p = Player{};
    p.on = true;
    p.data = std::move(data);
    const double start = p.data.wallStart;
    // The wall clock of the recording: game time in fixed step, frame time in a real-time session.
    if (p.data.fixedStep)
        engine::Clock::SetWallClock([start] { return start + engine::Clock::time; });
    else
        engine::Clock::SetWallClock([start] { return start + engine::Clock::unscaledTime; });
    if (!p.data.fixedStep)
        engine::App::SetFrameTime([] {
            const auto& times = P().data.frameTimes;
            // times[i] is the length of frame i + 1, so with frameCount at 4 this gives times[4],
            // the length of frame 5. Past the last recorded length it falls back to a sixtieth of
            // a second.
            const auto next = static_cast<size_t>(engine::Clock::frameCount);
            return next < times.size() ? times[next] : 1.0f / 60.0f;
        });
}

namespace {
// Advances next past everything up to the given frame. Checks are stepped over without action
// here; OnPlaybackFrame looks back for them once the frame has run.
void QueueFrame(int64_t frame) {
    Player& p = P();
    for (; p.next < p.data.entries.size() && p.data.entries[p.next].frame <= frame; ++p.next) {
        const Entry& e = p.data.entries[p.next];
        if (e.kind == Entry::Kind::INPUT)
            engine::Input::Inject(e.input);
        else if (e.kind == Entry::Kind::NET)
            Internet::ForceStatus(static_cast<Internet::Type>(e.a));
    }
}
}  // namespace

void Replay::InstallPlayback() {
    Player& p = P();
    if (!p.on) return;
    // The old contents go first, because a key the recording lacks would otherwise stay and could
    // steer the game differently.
    engine::Prefs::DeleteAll();
    for (const auto& [k, v] : p.data.ints) engine::Prefs::SetInt(k, v);
    for (const auto& [k, v] : p.data.texts) engine::Prefs::SetString(k, v);
    // No OnPlaybackFrame has run yet to queue the first frame's events, so it is done here.
    QueueFrame(engine::Clock::frameCount + 1);
}

bool Replay::Playing() {
    return P().on;
}

void Replay::OnPlaybackFrame() {
    Player& p = P();
    // After a mismatch nothing more is compared or queued, so the first one is the one reported.
    if (!p.on || !p.desync.empty()) return;
    const int64_t frame = engine::Clock::frameCount;
    const int32_t landings = Landings();
    // The checks of this frame (already passed by the queue) against the game as it stands.
    bool checked = false;
    // QueueFrame has moved next past this frame's entries, so the walk goes backwards from there
    // and ends at the first entry of an earlier frame. The entry at next itself is not looked at,
    // and an empty list ends at once.
    for (size_t i = p.next; i-- > 0 && p.data.entries[i].frame >= frame;) {
        const Entry& e = p.data.entries[i];
        if (e.frame != frame || e.kind != Entry::Kind::CHECK) continue;
        checked = true;
        if (e.a != landings || e.b != Score()) {
            p.desync = "frame " + std::to_string(frame) + ": landings " + std::to_string(landings) +
                       " score " + std::to_string(Score()) + ", the recording has " + std::to_string(e.a) +
                       " and " + std::to_string(e.b);
        }
        break;
    }
    // The opposite case: the count changed but the recording has no check here. On the first frame
    // p.landings is still -1, so there is nothing to compare.
    if (p.desync.empty() && !checked && p.landings >= 0 && landings != p.landings)
        p.desync = "frame " + std::to_string(frame) + ": a landing the recording does not have";
    p.landings = landings;
    if (!p.desync.empty()) {
        engine::Log::Error("REPLAY: playback no longer matches its recording at " + p.desync);
        engine::Trace::Event("replay", {{"result", "desync"}, {"at", p.desync}});
        engine::App::Quit();
        return;
    }
    // With an end of 300, frame 300 is still compared above, and nothing is queued for 301.
    if (frame >= p.data.end) {
        engine::Trace::Event("replay", {{"result", "done"}, {"frames", frame}});
        engine::App::Quit();
        return;
    }
    QueueFrame(frame + 1);
}

const std::string& Replay::Desync() {
    return P().desync;
}

void Replay::Reset() {
    StopRecording();
    R() = Recorder{};
    // Has to come before P() is cleared, which would lose the flag. The clocks are touched only if
    // a playback had taken them over.
    if (P().on) {
        engine::App::SetFrameTime({});
        engine::Clock::SetWallClock({});
    }
    P() = Player{};
}
