#pragma once
// Analytics: typed senders build named events with ordered text parameters and send each to the
// enabled sinks (mobile analytics first, then the engine's), the mobile one together with a
// fresh snapshot of the user properties.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class MobileAnalyticsSink;
class EngineAnalyticsSink;

class Tracker {
public:
    enum class TrackType : int32_t { APP_ANALYTICS = 0, ENGINE_ANALYTICS = 1 };
    struct Settings {
        bool appAnalytics = true;
        bool engineAnalytics = true;
    };

    enum class UserKey : int32_t {
        uid = 0,
        session,
        screen,
        play_time,
        ab,
        bannerads_show,
        bannerads_click,
        fullads_show,
        fullads_click,
        fullads_finish,
        videoads_show,
        videoads_click,
        videoads_finish,
        song_start,
        song_end,
        cown,
        ccol,
        session_duration,
        song_buy,
        lvl,
        theme
    };
    enum class AdsEvent : int32_t {
        bannerads_show = 0,
        bannerads_click,
        bannerads_load_failed,
        fullads_show,
        fullads_click,
        fullads_finish,
        fullads_load,
        fullads_retry,
        fullads_load_failed,
        fullads_enter,
        videoads_show,
        videoads_click,
        videoads_finish,
        videoads_retry,
        videoads_show_failed,
        videoads_enter
    };
    enum class FireEvent : int32_t { tutorial = 0, tutorial_start, tutorial_finish };
    enum class SongFireEvent : int32_t { song_start = 0, song_end };
    enum class CurrencyIncomeType : int32_t { ad = 0, daily, hourly, play, share, wheel, mission, social };
    enum class ItemEvent : int32_t { currency = 0, rad, mission, spin, media };

    // Parameters in insertion order.
    using Parameters = std::vector<std::pair<std::string, std::string>>;

    struct AdsEvents {
        static void Send(AdsEvent adsEvent, const std::string& reward);
    };
    struct CurrencyIncome {
        static void Send(CurrencyIncomeType type, int32_t value);
    };
    struct ItemEvents {
        static void ItemBuy(ItemEvent itemEvent, const std::string& itemName, const std::string& itemType,
                            const std::string& itemid, int32_t price);
        static void ItemUsage(const std::string& itemName, const std::string& itemType,
                              const std::string& itemid);
    };
    struct LevelEvents {
        static void Send(int32_t level);
    };
    struct ShareEvents {
        static void Send();
    };
    struct SongEvents {
        static void Send(SongFireEvent evt, int32_t songId, const std::string& songname,
                         const std::string& unlock_type, const std::string& time);
        static void SongResult(int32_t songId, const std::string& songname, const std::string& unlock_type,
                               int32_t song_playtime, int32_t score, int32_t currency);
        static void SongFail(int32_t songId, const std::string& songname, const std::string& unlock_type,
                             int32_t song_time, const std::string& song_obstacle,
                             const std::string& challenge, int32_t score);
    };
    struct Events {
        static void Send(FireEvent fe, const std::string& val);
        static void Send(const std::string& name, const std::string& value);
        static void Send(const std::string& name, const Parameters& parameters);
        // One sink.
        static void Send(TrackType type, const std::string& name, const Parameters& parameters);
    };

    // The user properties as they stand now, in their fixed order.
    static Parameters BuildUserProperties();
    // The same into `p`, reusing the strings it holds from the last fill.
    static void FillUserProperties(Parameters& p);
    // The debug line of an event.
    static std::string DebugLine(const std::string& name, const Parameters& parameters,
                                 const Parameters& userProperties);
    static void AppendDebugLine(std::string& out, const std::string& name, const Parameters& parameters,
                                const Parameters& userProperties);

    // The ad provider's advertiser id (the ad layer installs it; empty text without one).
    static std::function<std::string()> advertiserId;

    // Sinks; until set, the file sinks in the profile folder are made on first use.
    static void SetSinks(std::unique_ptr<MobileAnalyticsSink> mobile,
                         std::unique_ptr<EngineAnalyticsSink> engine);
    static void ResetSinks();  // drops them; the next event makes the file sinks again

    static std::string_view Name(UserKey v);
    static std::string_view Name(AdsEvent v);
    static std::string_view Name(FireEvent v);
    static std::string_view Name(SongFireEvent v);
    static std::string_view Name(CurrencyIncomeType v);
    static std::string_view Name(ItemEvent v);
};
