/*
 * Turns game happenings into named events with text parameters and passes them to two analytics
 * sinks. The typed senders build their parameters in kept lists and end in Events::Send, which
 * checks the tracker settings, writes a trace entry and dispatches once per enabled sink. The
 * mobile path also rebuilds the user properties from the counters and the game controller, and can
 * write a debug line. Names, lists and the debug line live in static storage that the next event
 * overwrites, so the code relies on one event at a time on the main thread.
 */
#include "platform/Tracker.h"

#include <array>
#include <charconv>
#include <initializer_list>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "framework/ControllersController.h"
#include "framework/Extensions.h"
#include "platform/RemoteConfig.h"
#include "platform/Settings.h"
#include "platform/TrackCounter.h"
#include "platform/providers/AnalyticsSinks.h"

std::function<std::string()> Tracker::advertiserId;

namespace {

using Count = TrackCounter::CountType;

// The position of each text is the value of its UserKey, both when a name is looked up and when
// FillUserProperties stores a value. Adding or moving a key means changing the enum and this table
// together, or values are reported under the wrong key.
constexpr std::array<std::string_view, 21> kUserKeys = {"uid",
                                                        "session",
                                                        "screen",
                                                        "play_time",
                                                        "ab",
                                                        "bannerads_show",
                                                        "bannerads_click",
                                                        "fullads_show",
                                                        "fullads_click",
                                                        "fullads_finish",
                                                        "videoads_show",
                                                        "videoads_click",
                                                        "videoads_finish",
                                                        "song_start",
                                                        "song_end",
                                                        "cown",
                                                        "ccol",
                                                        "session_duration",
                                                        "song_buy",
                                                        "lvl",
                                                        "theme"};
constexpr std::array<std::string_view, 16> kAdsEvents = {
    "bannerads_show",      "bannerads_click", "bannerads_load_failed", "fullads_show",
    "fullads_click",       "fullads_finish",  "fullads_load",          "fullads_retry",
    "fullads_load_failed", "fullads_enter",   "videoads_show",         "videoads_click",
    "videoads_finish",     "videoads_retry",  "videoads_show_failed",  "videoads_enter"};
constexpr std::array<std::string_view, 3> kFireEvents = {"tutorial", "tutorial_start", "tutorial_finish"};
constexpr std::array<std::string_view, 2> kSongEvents = {"song_start", "song_end"};
constexpr std::array<std::string_view, 8> kIncome = {"ad",    "daily", "hourly",  "play",
                                                     "share", "wheel", "mission", "social"};
constexpr std::array<std::string_view, 5> kItemEvents = {"currency", "rad", "mission", "spin", "media"};

template <class E, size_t N>
std::string_view NameIn(const std::array<std::string_view, N>& names, E v) {
    // A negative enumerator becomes a very large size_t, so the single comparison rejects both
    // ends of the range and yields an empty name.
    auto i = static_cast<size_t>(v);
    return i < N ? names[i] : std::string_view{};
}

struct Sinks {
    std::unique_ptr<MobileAnalyticsSink> mobile;
    std::unique_ptr<EngineAnalyticsSink> engine;
};

// The function-local static is built on first use, so an event or a SetSinks call does not depend
// on the initialisation order of other globals.
Sinks& S() {
    static Sinks sinks;
    return sinks;
}

void EnsureSinks() {
    auto& s = S();
    // Each sink is checked on its own: one supplied through SetSinks stays, and only an empty slot
    // gets the file sink. After ResetSinks the next event therefore creates the file sinks again,
    // using the collector address in the settings at that time.
    if (s.mobile && s.engine) return;
    const Settings* settings = Settings::GetInstance();
    std::string collector = settings ? settings->analyticsCollectorUrl : "";
    const std::string& dir = engine::Resources::PersistentDataPath();
    if (!s.mobile)
        s.mobile = std::make_unique<FileMobileAnalyticsSink>(dir + "/analytics.mobile.jsonl", collector);
    if (!s.engine)
        s.engine = std::make_unique<FileEngineAnalyticsSink>(dir + "/analytics.engine.jsonl", collector);
}

// Changes ASCII capitals only. Bytes of multi-byte UTF-8 characters lie outside A to Z and stay as
// they are, so the text remains valid.
void Lower(std::string& s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

// An integer's text on the stack, for a parameter copied into kept storage.
class Number {
public:
    // The longest value, -2147483648, takes 11 characters and fits the buffer. No terminator is
    // written, so the length is kept with it.
    explicit Number(int32_t v) {
        size_ = static_cast<size_t>(std::to_chars(buf_, buf_ + sizeof buf_, v).ptr - buf_);
    }
    // The view points into this object and must not outlive it. A temporary Number in a Fill call
    // lasts until the full expression ends, by which time Fill has copied the text.
    operator std::string_view() const { return {buf_, size_}; }

private:
    char buf_[16];
    size_t size_ = 0;
};

// Events are made on the main thread one at a time, so each list size has one kept list whose
// strings keep their storage from event to event; an event fills every entry of its list. All
// lists are made at the first event, with room for the usual keys and values, so the first event
// of a size in the middle of play makes no heap block.
constexpr size_t kMaxParameters = 8;
// Longer texts still work: the string grows once and then keeps the larger storage.
constexpr size_t kKeptText = 48;

// The caller gets a reference to the one list of that size, so a second event with as many
// parameters overwrites the first. The index is not checked here; Fill does that at compile time.
Tracker::Parameters& KeptList(size_t n) {
    static std::array<Tracker::Parameters, kMaxParameters + 1>* lists = [] {
        auto* made = new std::array<Tracker::Parameters, kMaxParameters + 1>();  // never destroyed
        for (size_t size = 0; size <= kMaxParameters; ++size) {
            (*made)[size].resize(size);
            for (auto& [key, value] : (*made)[size]) {
                key.reserve(kKeptText);
                value.reserve(kKeptText);
            }
        }
        return made;
    }();
    return (*lists)[n];
}

// N must equal the number of pairs given. Extra pairs are dropped by the break, while missing ones
// would leave the entries of an earlier event of the same size in place. Raising the count past
// kMaxParameters fails to compile.
template <size_t N>
Tracker::Parameters& Fill(std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
    static_assert(N <= kMaxParameters);
    Tracker::Parameters& kept = KeptList(N);
    size_t i = 0;
    for (const auto& [key, value] : values) {
        if (i == N) break;
        kept[i].first.assign(key);
        kept[i].second.assign(value);
        ++i;
    }
    return kept;
}

// The event's name, in kept storage (names past the short-string size would be a heap block each).
const std::string& KeptName(std::string_view name) {
    static std::string kept;
    kept.assign(name);
    return kept;
}

std::string Str(int32_t v) {
    return std::to_string(v);
}

// Gives the shortest text that reads back as the same float, with a point whatever the locale:
// 12.5 becomes "12.5".
std::string FloatText(float v) {
    char buf[32];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, ptr) : std::string("0");
}

Controllers::Controller* Game() {
    return Settings::GetController();
}

// The fraction becomes a whole percentage, cut and not rounded: 0.756 gives 75. Without a
// controller it is 0.
Number Progress() {
    auto* c = Game();
    return Number(c ? static_cast<int32_t>(c->GetLevelProgress() * 100.0f) : 0);
}

std::string Counter(Count type) {
    return Str(TrackCounter::GetCounter(type));
}

}  // namespace

Tracker::Parameters Tracker::BuildUserProperties() {
    Parameters p;
    FillUserProperties(p);
    return p;
}

void Tracker::FillUserProperties(Parameters& p) {
    auto* c = Game();
    int32_t currency = c ? c->GetCurrency() : 0;
    // Only the size is compared. A list that already has the full count is taken to hold these
    // keys in this order, so a caller should pass either an empty list or one filled here before.
    if (p.size() != kUserKeys.size()) {
        p.clear();
        p.reserve(kUserKeys.size());
        for (std::string_view key : kUserKeys) p.emplace_back(std::string(key), std::string());
    }
    // Values are assigned into the strings already there, which keep their storage.
    auto add = [&](UserKey key, const std::string& value) {
        p[static_cast<size_t>(key)].second.assign(value);
    };
    add(UserKey::uid, advertiserId ? advertiserId() : "");
    add(UserKey::session, Counter(Count::session));
    add(UserKey::screen, c ? c->GetScreenName() : "");
    add(UserKey::play_time, Str(c ? c->GetPlayTime() : 0));
    add(UserKey::ab, "n/a");
    add(UserKey::bannerads_show, Counter(Count::pro_bad_imp));
    add(UserKey::bannerads_click, Counter(Count::pro_bad_click));
    add(UserKey::fullads_show, Counter(Count::pro_fad_imp));
    add(UserKey::fullads_click, Counter(Count::pro_fad_click));
    add(UserKey::fullads_finish, Counter(Count::pro_fad_finish));
    add(UserKey::videoads_show, Counter(Count::pro_rad_imp));
    add(UserKey::videoads_click, Counter(Count::pro_rad_click));
    add(UserKey::videoads_finish, Counter(Count::pro_rad_finish));
    add(UserKey::song_start, Counter(Count::pro_song_start));
    add(UserKey::song_end, Counter(Count::pro_song_end));
    add(UserKey::cown, Str(currency));
    // Currency gained since the starting amount: 150 now and 100 at the start gives 50, and
    // spending can make it negative. Without a controller both parts are 0.
    add(UserKey::ccol, Str(currency - (c ? c->GetBeginCurrency() : 0)));
    add(UserKey::session_duration, FloatText(static_cast<float>(engine::Clock::unscaledTime)));
    // Sent one above the stored count, so a player with 0 stored purchases is reported as "1".
    add(UserKey::song_buy, Str(TrackCounter::GetCounter(Count::song_buy) + 1));
    add(UserKey::lvl, Counter(Count::lvl));
    add(UserKey::theme, c ? c->GetTheme() : "");
}

std::string Tracker::DebugLine(const std::string& name, const Parameters& parameters,
                               const Parameters& userProperties) {
    std::string line;
    AppendDebugLine(line, name, parameters, userProperties);
    return line;
}

// Appends without clearing, so a caller that reuses a string must empty it first. With one
// parameter and two user properties the result looks like Event:level_up =>
// {value=3},UserProperty: => {uid=x,session=4}. Commas and equals signs inside values are not
// escaped.
void Tracker::AppendDebugLine(std::string& out, const std::string& name, const Parameters& parameters,
                              const Parameters& userProperties) {
    auto flatten = [&out](const Parameters& p) {
        for (size_t i = 0; i < p.size(); ++i) {
            if (i) out += ',';
            out += p[i].first;
            out += '=';
            out += p[i].second;
        }
    };
    out += "Event:";
    out += name;
    out += " => {";
    flatten(parameters);
    out += "},UserProperty: => {";
    flatten(userProperties);
    out += '}';
}

void Tracker::Events::Send(TrackType type, const std::string& name, const Parameters& parameters) {
    EnsureSinks();
    // This path returns early: it carries no user properties, does not wait for the remote
    // settings and writes no debug line.
    if (type == TrackType::ENGINE_ANALYTICS) {
        S().engine->CustomEvent(name, parameters);
        return;
    }
    // Kept between events (main thread only), so an event reuses their storage.
    static Parameters user;
    static std::string line;
    FillUserProperties(user);
    // The mobile service hears nothing until the remote settings are in.
    if (RemoteConfig::IsLoaded()) {
        // The properties go in before the event so that the sink already has the current values
        // when it logs it. Events from before the remote settings load are not queued, though the
        // debug line below is still written for them.
        for (const auto& [k, v] : user) S().mobile->SetUserProperty(k, v);
        S().mobile->LogEvent(name, parameters);
    }
    // The leading colons are needed, since inside Tracker a plain Settings means
    // Tracker::Settings.
    if (!::Settings::IsApplicationLogsDisabled()) {
        line.clear();
        AppendDebugLine(line, name, parameters, user);
        engine::Log::Info(line);
    }
}

void Tracker::Events::Send(const std::string& name, const Parameters& parameters) {
    Tracker::Settings on = ::Settings::GetTrackerSettings();
    // With both switches off nothing happens at all: no trace entry, no counters read and no sinks
    // created.
    if (!on.appAnalytics && !on.engineAnalytics) return;
    if (engine::Trace::Enabled()) {
        // The trace is written once per event, ahead of the dispatch, even when both sinks are on.
        // As a JSON object it holds one value per key, so a repeated key would keep the last.
        nlohmann::json params = nlohmann::json::object();
        for (const auto& [k, v] : parameters) params[k] = v;
        engine::Trace::Event("analytics", {{"name", name}, {"params", std::move(params)}});
    }
    if (on.appAnalytics) Send(TrackType::APP_ANALYTICS, name, parameters);
    if (on.engineAnalytics) Send(TrackType::ENGINE_ANALYTICS, name, parameters);
}

void Tracker::Events::Send(const std::string& name, const std::string& value) {
    Send(name, Fill<1>({{name, value}}));
}

void Tracker::Events::Send(FireEvent fe, const std::string& val) {
    const std::string& name = KeptName(Name(fe));
    // The event name doubles as the parameter key, so tutorial with value 3 is sent as tutorial
    // with tutorial=3. Fill copies the kept name, and the reference stays valid through the send.
    Send(name, Fill<1>({{name, val}}));
}

void Tracker::AdsEvents::Send(AdsEvent adsEvent, const std::string& reward) {
    const std::string& name = KeptName(Name(adsEvent));
    const Number progress = Progress();
    // An empty reward leaves the parameter out instead of sending it blank, which also selects the
    // list of size one.
    if (reward.empty())
        Events::Send(name, Fill<1>({{"progress", progress}}));
    else
        Events::Send(name, Fill<2>({{"reward", reward}, {"progress", progress}}));
}

void Tracker::CurrencyIncome::Send(CurrencyIncomeType type, int32_t value) {
    Events::Send(KeptName("currency_income"),
                 Fill<2>({{"item_source", Name(type)}, {"item_value", Number(value)}}));
}

void Tracker::ItemEvents::ItemBuy(ItemEvent itemEvent, const std::string& itemName,
                                  const std::string& itemType, const std::string& itemid, int32_t price) {
    // The item id stands in for a missing name, so item_name is blank only when both are empty.
    // The reason is the text of the event, or empty for a value outside its table.
    Events::Send(KeptName("item_buy"), Fill<5>({{"item_name", itemName.empty() ? itemid : itemName},
                                                {"item_type", itemType},
                                                {"item_id", itemid},
                                                {"item_value", Number(price)},
                                                {"item_reason", Name(itemEvent)}}));
}

void Tracker::ItemEvents::ItemUsage(const std::string& itemName, const std::string& itemType,
                                    const std::string& itemid) {
    Events::Send(KeptName("item_usage"),
                 Fill<2>({{"name", itemName.empty() ? itemid : itemName}, {"type", itemType}}));
}

void Tracker::LevelEvents::Send(int32_t level) {
    Events::Send(KeptName("level_up"), Fill<1>({{"value", Number(level)}}));
}

void Tracker::ShareEvents::Send() {
    Events::Send(KeptName("share"),
                 Fill<4>({{"app", "n/a"}, {"song_name", "n/a"}, {"song_id", "n/a"}, {"song_type", "n/a"}}));
}

void Tracker::SongEvents::Send(SongFireEvent evt, int32_t songId, const std::string& songname,
                               const std::string& unlock_type, const std::string& time) {
    const std::string& name = KeptName(Name(evt));
    const Number level(songId);
    // Both branches yield a reference to a kept list, so p is that list and not a copy. An empty
    // time drops the parameter and uses the list of three.
    Parameters& p =
        time.empty()
            ? Fill<3>({{"level", level}, {"name", songname}, {"unlock", unlock_type}})
            : Fill<4>({{"level", level}, {"name", songname}, {"unlock", unlock_type}, {"time", time}});
    // Positions 1 and 2 are the name and the unlock type, so reordering the list above means
    // changing these indexes. Lowering happens on the copies, leaving the caller's strings
    // untouched.
    Lower(p[1].second);
    Lower(p[2].second);
    Events::Send(name, p);
}

void Tracker::SongEvents::SongResult(int32_t songId, const std::string& songname,
                                     const std::string& unlock_type, int32_t song_playtime, int32_t score,
                                     int32_t currency) {
    Parameters& p = Fill<7>({{"level", Number(songId)},
                             {"name", songname},
                             {"unlock", unlock_type},
                             {"playtime", Number(song_playtime)},
                             {"score", Number(score)},
                             {"progress", Progress()},
                             {"currency", Number(currency)}});
    Lower(p[1].second);
    Lower(p[2].second);
    Events::Send(KeptName("song_result"), p);
}

void Tracker::SongEvents::SongFail(int32_t songId, const std::string& songname,
                                   const std::string& unlock_type, int32_t song_time,
                                   const std::string& song_obstacle, const std::string& challenge,
                                   int32_t score) {
    // Eight parameters is the present maximum; a ninth needs a larger kMaxParameters. Here too,
    // positions 1 and 2 must remain the name and the unlock type for the lowering below.
    Parameters& p = Fill<8>({{"level", Number(songId)},
                             {"name", songname},
                             {"unlock", unlock_type},
                             {"playtime", Number(song_time)},
                             {"challenge", challenge},
                             {"song_obstacle", song_obstacle},
                             {"score", Number(score)},
                             {"progress", Progress()}});
    Lower(p[1].second);
    Lower(p[2].second);
    Events::Send(KeptName("song_fail"), p);
}

// Takes ownership and destroys the previous sinks, so pointers to those must not be used
// afterwards. A null argument leaves its slot empty, and the next event fills it with the file
// sink.
void Tracker::SetSinks(std::unique_ptr<MobileAnalyticsSink> mobile,
                       std::unique_ptr<EngineAnalyticsSink> engine) {
    S().mobile = std::move(mobile);
    S().engine = std::move(engine);
}

void Tracker::ResetSinks() {
    S().mobile.reset();
    S().engine.reset();
}

std::string_view Tracker::Name(UserKey v) {
    return NameIn(kUserKeys, v);
}
std::string_view Tracker::Name(AdsEvent v) {
    return NameIn(kAdsEvents, v);
}
std::string_view Tracker::Name(FireEvent v) {
    return NameIn(kFireEvents, v);
}
std::string_view Tracker::Name(SongFireEvent v) {
    return NameIn(kSongEvents, v);
}
std::string_view Tracker::Name(CurrencyIncomeType v) {
    return NameIn(kIncome, v);
}
std::string_view Tracker::Name(ItemEvent v) {
    return NameIn(kItemEvents, v);
}
