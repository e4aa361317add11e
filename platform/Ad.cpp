/*
 * Decides when ads are asked for, passes the requests to one AdProvider and reports the result
 * through stored callbacks. Connect has to run after SetProvider, as it registers the listener.
 * Requests go from the OnMenu, OnGame and OnFinish policy to Show, and for full-screen ads on to
 * ShowFullScreen, which may wait with a retry and a give-up timer; the success and error methods
 * then empty the callback slots. OnPause and OnResume freeze and release the game and keep flags
 * of what they changed. The state is static, one set for the program, and Reset puts it back.
 */
#include "platform/Ad.h"

#include <charconv>

#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "framework/ControllersController.h"
#include "framework/Music.h"
#include "framework/Pause.h"
#include "framework/Storage.h"
#include "platform/AdLayer.h"
#include "platform/Internet.h"
#include "platform/RemoteConfig.h"
#include "platform/TrackAttribution.h"
#include "platform/TrackCounter.h"
#include "platform/Tracker.h"
#include "platform/providers/AdProvider.h"

// actions holds the callback for the final answer of an ad kind, and proccess the one that
// brackets a wait: it gets true if a wait starts and false when the request ends. An empty slot
// means nobody is waiting.
Ad::Counters Ad::counters;
Ad::Actions Ad::actions;
Ad::Proccess Ad::proccess;
RewardType Ad::rewardType = RewardType::currency;

using AdsEvent = Tracker::AdsEvent;

namespace {
// Neither pointer is owned here; whoever sets one has to keep the object alive or set null before
// it goes.
AdProvider* gProvider = nullptr;
Controllers::Controller* gController = nullptr;
bool gConnected = false;  // provider initialised and subscribed

// What this layer has done to the game, so a resume undoes exactly that and no more.
bool gTimeFrozen = false;
bool gAudioPaused = false;
bool gControllerPaused = false;

bool LogsOn() {
    return !::Settings::IsApplicationLogsDisabled();
}

// Null marks a kind that is not traced, such as PROMOTION; Trace then returns without writing.
const char* TraceType(Ad::Type t) {
    switch (t) {
        case Ad::Type::BANNER:
            return "banner";
        case Ad::Type::INTERSTITIAL:
            return "interstitial";
        case Ad::Type::INCENTIVIZED:
            return "incentivized";
        default:
            return nullptr;
    }
}
}  // namespace

namespace AdLayer {
// Set just before a full-screen ad is shown. Retry ticks show nothing unless it is NONE, which
// keeps one request from bringing up two ads.
Ad::Type showing = Ad::Type::NONE;

void Log(std::string_view line) {
    Log(line, {});
}

void Log(std::string_view a, std::string_view b) {
    if (!LogsOn()) return;
    static std::string text;  // main thread; kept between lines
    text.assign("ADS: ").append(a).append(b);
    engine::Log::Info(text);
}

void Trace(Ad::Type t, const char* event) {
    const char* type = TraceType(t);
    if (!type || !engine::Trace::Enabled()) return;
    // The trace writer reserves "event" for the record's own name, so the step also goes out as "action".
    engine::Trace::Event("ad", {{"type", type}, {"event", event}, {"action", event}});
}

void SendAd(AdsEvent e) {
    Tracker::AdsEvents::Send(e, "");
}
// Carries the name of the reward, so rewardType has to be set before the video is requested:
// ShowFullScreen sends the enter event at once.
void SendVideo(AdsEvent e) {
    Tracker::AdsEvents::Send(e, std::string(Ad::Name(Ad::rewardType)));
}
}  // namespace AdLayer

using AdLayer::SendAd;
using AdLayer::SendVideo;
using AdLayer::Trace;

namespace {

// Covers both the vendor setting and a null provider, so code behind this test can use gProvider
// directly.
bool Iron() {
    return ::Settings::GetVendor() == ::Settings::Vendor::IRON && gProvider;
}

std::string FloatText(float v) {
    char buf[32];
    // to_chars writes the shortest text that reads back as the same float, 12.5 as "12.5",
    // independent of the locale. It adds no closing zero, hence the explicit end pointer.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Invokes and clears a pending callback; the callee may store a new one meanwhile.
void Complete(Ad::Callback& slot, bool value) {
    if (!slot) return;
    // The slot is emptied before the call, so a second outcome for the same request finds nothing
    // and the caller is answered once.
    Ad::Callback cb = std::move(slot);
    slot = nullptr;
    cb(value);
}

// The start of a wait keeps the progress callback: its end must still reach it, or the waiting
// popup would stay up for good.
void BeginWait(const Ad::Callback& slot) {
    if (!slot) return;
    // Called through a copy, because the callee may fill or clear the slot and would otherwise
    // destroy the function that is running.
    Ad::Callback cb = slot;
    cb(true);
}

// A controller given to SetController takes precedence over the one Settings knows.
Controllers::Controller* PausedController() {
    return gController ? gController : ::Settings::GetController();
}

}  // namespace

// The old provider is cut off from the handlers before it is replaced. The new one has none until
// Connect runs again.
void Ad::SetProvider(AdProvider* provider) {
    if (gProvider && gProvider != provider) gProvider->SetListener(nullptr);
    gProvider = provider;
    gConnected = false;
    AdLayer::showing = Type::NONE;
}

AdProvider* Ad::GetProvider() {
    return gProvider;
}

void Ad::SetController(Controllers::Controller* controller) {
    gController = controller;
}

void Ad::InstallHooks() {
    ::Settings::hooks.adConnect = [] { Connect(); };
    ::Settings::hooks.adPause = [](bool paused) { OnApplicationPause(paused); };
    ::Settings::hooks.promotionSuccess = [] { OnPromotionSuccess(); };
    ::Settings::hooks.promotionError = [] { OnPromotionError(); };
}

// Starts the interstitial and banner counters again and, for the IRON vendor with a provider,
// hands over the user id, initialises the three ad units and registers the handlers. In other
// cases it returns early with those counters already set.
void Ad::Connect() {
    counters.interstitial = 0;
    counters.banner = 0;
    // At -1 the time since the last ad reads as now + 1, so at 50 s on the clock it is 51.
    counters.lastInterstitialTime = -1;
    counters.lastRewardedVideoTime = -1;
    if (!Iron()) {
        if (::Settings::GetVendor() == ::Settings::Vendor::IRON)
            AdLayer::Log("vendor IRON but no ad provider, no ads");
        return;
    }
    const std::string id = gProvider->GetAdvertiserId();
    if (LogsOn()) {
        AdLayer::Log("Advertiser id : " + id);
        AdLayer::Log("Plugin version : " + gProvider->GetPluginVersion());
        gProvider->ValidateIntegration();
    }
    gProvider->SetUserId(id);
    // Asks the provider at each call instead of keeping the id, so a provider replaced or removed
    // later is taken into account.
    Tracker::advertiserId = [] { return gProvider ? gProvider->GetAdvertiserId() : std::string(); };
    gProvider->Init(::Settings::GetIronID(), {AdProvider::Unit::BANNER, AdProvider::Unit::REWARDED_VIDEO,
                                              AdProvider::Unit::INTERSTITIAL});
    gProvider->SetListener(AdLayer::Handlers());
    gConnected = true;
}

// Timers are stopped before the slots are cleared, and waiting callers are dropped without an
// answer. Time and audio are put back only if this class had stopped them. The provider stays set,
// ready for another Connect.
void Ad::Reset() {
    Pause::Stop(kTimerInterstitial);
    Pause::Stop(kTimerInterstitialGiveUp);
    Pause::Stop(kTimerIncentivized);
    Pause::Stop(kTimerIncentivizedGiveUp);
    if (gProvider) gProvider->SetListener(nullptr);
    gConnected = false;
    AdLayer::showing = Type::NONE;
    if (gTimeFrozen) engine::Clock::timeScale = 1;
    if (gAudioPaused) engine::Audio::ResumeAll();
    gTimeFrozen = gAudioPaused = gControllerPaused = false;
    counters = Counters{};
    actions = Actions{};
    proccess = Proccess{};
    rewardType = RewardType::currency;
    gController = nullptr;
}

// ---- policy -----------------------------------------------------------------------------------

void Ad::OnMenu(Callback action, Callback proccess) {
    // Show raises counters.banner once it really asks for a load. After that the policy methods
    // ask no more, while an attempt without a network leaves it at 0 and the next visit tries
    // again. When the condition fails, neither callback is called.
    if (::Settings::GetBannerDisplay() == BannerDisplaySettings::STATIC && counters.banner == 0)
        Show(Type::BANNER, std::move(action), std::move(proccess));
}

void Ad::OnGame(Callback action, Callback proccess) {
    if (::Settings::GetBannerDisplay() == BannerDisplaySettings::STATIC_GAME && counters.banner == 0)
        Show(Type::BANNER, std::move(action), std::move(proccess));
}

// The finished run counts towards the next interstitial before anything is decided. The optional
// banner gets no callbacks, since action is kept for the answer about the interstitial.
void Ad::OnFinish(Callback action, Callback proccess) {
    counters.interstitial += 1;
    counters.square += 1;
    if (::Settings::GetBannerDisplay() == BannerDisplaySettings::STATIC_FINISH && counters.banner == 0)
        Show(Type::BANNER);
    // Holds action by reference, so it must not be called once action has been moved into Show.
    auto no = [&action] {
        if (action) action(false);
    };
    if (::Settings::GetInterstitialDisplay() == InterstitialDisplaySettings::NONE) return no();
    if (!AreInterstitialConditionsMet()) return no();
    switch (::Settings::GetInterstitialFetch()) {
        case FetchSettings::FETCH_DYNAMIC:
            // The count goes back to 0 with the request and not with the ad, so it starts over
            // even if no ad appears.
            counters.interstitial = 0;
            Show(Type::INTERSTITIAL, std::move(action), std::move(proccess));
            return;
        case FetchSettings::FETCH_STATIC:
            counters.interstitial = 0;
            // Static fetching does not make the player wait: what is ready is shown, otherwise one
            // is loaded for a later run and the answer is no.
            if (Available(Type::INTERSTITIAL)) {
                Show(Type::INTERSTITIAL, std::move(action), std::move(proccess));
            } else {
                Fetch(Type::INTERSTITIAL);
                no();
            }
            return;
        default:
            return no();
    }
}

// Without the remote switch the run count decides. With it, until kFirstAppLaunchKey is stored as
// true, the clock alone decides; after that either both intervals have passed or the run count is
// reached. Take intervals of 60 s and 30 s, an interstitial at 100 and a video at 150: at 170 s a
// is 70 but b is 20, so the answer falls to the count.
bool Ad::AreInterstitialConditionsMet() {
    const float now = Now();
    if (RemoteConfig::Parameters::GetInt("ab_fs_new_logic", 0) == 1) {
        const int32_t before = ::Settings::GetInterstitialBeforeFirst();
        if (!Storage::GetBool(kFirstAppLaunchKey)) {
            if (now >= static_cast<float>(before)) {
                AdLayer::Log("Showing first interstitial after " + FloatText(now) + "s / " +
                             std::to_string(before) + "s");
                return true;
            }
            AdLayer::Log("Not showing interstitial (only played " + FloatText(now) + "s / " +
                         std::to_string(before) + "s before first interstitial).");
            return false;
        }
        const float a = now - counters.lastInterstitialTime;
        const float b = now - counters.lastRewardedVideoTime;
        const int32_t interval = ::Settings::GetInterstitialInterval();
        const int32_t lastRv = ::Settings::GetInterstitialLastRewardedVideo();
        AdLayer::Log("Time since last interstitial ad : " + FloatText(a) + "s / " + std::to_string(interval) +
                     "s");
        AdLayer::Log("Time since last rewarded video ad : " + FloatText(b) + "s / " + std::to_string(lastRv) +
                     "s");
        AdLayer::Log("Games played since last interstitial ad : " + std::to_string(counters.interstitial) +
                     " / " + std::to_string(::Settings::GetInterstitialFrequency()));
        if (a >= static_cast<float>(interval) && b >= static_cast<float>(lastRv)) return true;
    }
    return counters.interstitial >= ::Settings::GetInterstitialFrequency();
}

// Either passes the request on, to be answered later by the outcome methods, or answers false
// right here. In the switch a return means the answer will come from elsewhere, and a break leads
// to the refusal at the end. Without a network nothing is stored or counted.
void Ad::Show(Type type, Callback action, Callback proccess) {
    Trace(type, "request");
    if (Internet::Status() == Internet::Type::NONE) {
        Trace(type, "failed");
        if (action) action(false);
        return;
    }
    switch (type) {
        case Type::PROMOTION:
            if (::Settings::GetPromotionDisplay() == DisplaySettings::NONE) break;
            actions.promotion = std::move(action);
            return;
        case Type::BANNER:
            if (!Iron()) break;
            counters.banner += 1;
            // Stored before the load is asked for, so an outcome reported during that call already
            // finds it.
            actions.banner = std::move(action);
            gProvider->LoadBanner();
            return;
        case Type::INTERSTITIAL:
        case Type::INCENTIVIZED:
            ShowFullScreen(type, std::move(action), std::move(proccess));
            return;
        default:
            break;
    }
    // Nothing here can show it: the caller hears so at once instead of never.
    Trace(type, "failed");
    if (action) action(false);
}

namespace {
// What tells the two full-screen kinds apart; the show flow itself is the same for both.
struct FullScreenKind {
    Ad::Type type;
    // Pointers to members pick this kind's slot inside the static actions and proccess objects,
    // which lets one flow serve both kinds.
    Ad::Callback Ad::Actions::*action;
    Ad::Callback Ad::Proccess::*progress;
    void (*send)(AdsEvent);
    AdsEvent enter, retry;
    AdSettingsTypes::FetchSettings (*fetch)();
    bool loadOnRetry;  // only interstitials are loaded on request
    const char* retryCountKey;
    const char* giveUpKey;
    std::string_view retryTimer, giveUpTimer;
    void (*error)();
    void (AdProvider::*show)();
};

// The two records are static because the timers started by ShowFullScreen keep references to them
// after it returns. A type other than INCENTIVIZED gets the interstitial record, so callers have
// to pass one of the two full-screen types.
const FullScreenKind& KindOf(Ad::Type type) {
    static const FullScreenKind kInterstitial{Ad::Type::INTERSTITIAL,
                                              &Ad::Actions::interstitial,
                                              &Ad::Proccess::interstitial,
                                              SendAd,
                                              AdsEvent::fullads_enter,
                                              AdsEvent::fullads_retry,
                                              ::Settings::GetInterstitialFetch,
                                              true,
                                              "fs_retry_count",
                                              "fs_time_delay",
                                              Ad::kTimerInterstitial,
                                              Ad::kTimerInterstitialGiveUp,
                                              Ad::OnInterstitialError,
                                              &AdProvider::ShowInterstitial};
    static const FullScreenKind kIncentivized{Ad::Type::INCENTIVIZED,
                                              &Ad::Actions::incentivized,
                                              &Ad::Proccess::incentivized,
                                              SendVideo,
                                              AdsEvent::videoads_enter,
                                              AdsEvent::videoads_retry,
                                              ::Settings::GetIncentivizedFetch,
                                              false,
                                              "rw_retry_count",
                                              "rw_time_delay",
                                              Ad::kTimerIncentivized,
                                              Ad::kTimerIncentivizedGiveUp,
                                              Ad::OnIncentivizedError,
                                              &AdProvider::ShowRewardedVideo};
    return type == Ad::Type::INCENTIVIZED ? kIncentivized : kInterstitial;
}
}  // namespace

void Ad::ShowFullScreen(Type type, Callback action, Callback progress) {
    const FullScreenKind& kind = KindOf(type);
    Callback& pendingAction = actions.*kind.action;
    Callback& pendingProgress = proccess.*kind.progress;
    pendingAction = std::move(action);
    pendingProgress = std::move(progress);
    // Sent before the checks, so requests that cannot be served are reported too.
    kind.send(kind.enter);
    const FetchSettings fetch = kind.fetch();
    // Static requests are settled without a wait, so they do not announce one.
    if (Iron() && fetch == FetchSettings::FETCH_DYNAMIC) BeginWait(pendingProgress);
    // Every request is answered, whatever the vendor and fetch settings: a caller that waits
    // (the revive screen stops its count-down) must never wait for an answer that cannot come.
    if (!Iron()) {
        Trace(kind.type, "failed");
        kind.error();
        return;
    }
    auto show = [&kind] {
        // Set before the call, so a change made by an outcome during the call is not overwritten
        // afterwards.
        AdLayer::showing = kind.type;
        (gProvider->*kind.show)();
    };
    if (fetch == FetchSettings::FETCH_DYNAMIC) {
        // A replaced request's timers would end this one early.
        Pause::Stop(kind.retryTimer);
        Pause::Stop(kind.giveUpTimer);
        if (Available(kind.type)) {
            show();
        } else {
            kind.send(kind.retry);
            if (kind.loadOnRetry) Fetch(kind.type);
            // With 0 as the lower bound the remote value can switch retries off; the give-up timer
            // is started separately and still ends the request.
            Pause::Repeat(RemoteConfig::Parameters::GetInt(kind.retryCountKey, 9, 0, kMaxRetries),
                          kind.retryTimer, [show, &kind] {
                              // A tick after the ad went up (or after the request ended) must not
                              // show a second one.
                              if (AdLayer::showing == Type::NONE &&
                                  (actions.*kind.action || proccess.*kind.progress) && Available(kind.type))
                                  show();
                          });
        }
        // The give-up bounds the wait: a remote delay past kMaxGiveUpSeconds is clamped.
        Pause::Delay(RemoteConfig::Parameters::GetFloat(kind.giveUpKey, 10, 0, kMaxGiveUpSeconds),
                     kind.giveUpTimer, [&kind] {
                         // kind.error answers false and ends the wait. It empties both slots, so
                         // retry ticks that are still to come show nothing.
                         Trace(kind.type, "failed");
                         kind.error();
                     });
    } else if (fetch == FetchSettings::FETCH_STATIC && Available(kind.type)) {
        show();
    } else {
        // Nothing to show now and nothing fetched on request: the answer is no, at once.
        Trace(kind.type, "failed");
        kind.error();
    }
}

void Ad::Hide(Type type) {
    if (type == Type::BANNER && Iron()) gProvider->HideBanner();
}

// For a banner the result is not a success flag: it is displayed and the answer is still false.
// SQUARE shows nothing here and is true as long as no finished run has been counted.
bool Ad::Display(Type type) {
    if (type == Type::BANNER) {
        if (Iron()) gProvider->DisplayBanner();
        return false;
    }
    if (type == Type::SQUARE) return counters.square == 0;
    return false;
}

// Does nothing for other kinds or without a provider, so callers need not test for that first.
void Ad::Fetch(Type type) {
    if (type != Type::INTERSTITIAL || !Iron()) return;
    SendAd(AdsEvent::fullads_load);
    gProvider->LoadInterstitial();
}

bool Ad::Available(Type type) {
    switch (type) {
        case Type::MEDIATIONS:
            return true;
        case Type::INTERSTITIAL:
            return Iron() && gProvider->IsInterstitialReady();
        case Type::INCENTIVIZED:
            // A rewarded video can be ready at the provider and still count as unavailable when
            // its display setting is not DISPLAY.
            return ::Settings::GetIncentivizedDisplay() == DisplaySettings::DISPLAY && Iron() &&
                   gProvider->IsRewardedVideoAvailable();
        default:
            return false;
    }
}

// ---- outcomes ---------------------------------------------------------------------------------

void Ad::OnPromotionSuccess() {
    Complete(actions.promotion, true);
}
void Ad::OnPromotionError() {
    Complete(actions.promotion, false);
}
void Ad::OnBannerSuccess() {
    Complete(actions.banner, true);
}
void Ad::OnBannerError() {
    Complete(actions.banner, false);
}

void Ad::OnInterstitialSuccess() {
    // The next ad is loaded while this one is being settled, so that a later static request can
    // find it ready. Settings that rule out interstitials skip this.
    if (::Settings::GetInterstitialDisplay() != InterstitialDisplaySettings::NONE &&
        ::Settings::GetInterstitialFetch() != FetchSettings::NONE)
        Fetch(Type::INTERSTITIAL);
    // The answer goes out before the end of the wait is reported; the error path keeps the same
    // order.
    Complete(actions.interstitial, true);
    Complete(proccess.interstitial, false);
    Pause::Stop(kTimerInterstitial);
    Pause::Stop(kTimerInterstitialGiveUp);
}

// The timers are left running: with both slots empty a retry tick shows nothing and the give-up
// has no callback to call.
void Ad::OnInterstitialError() {
    Complete(actions.interstitial, false);
    Complete(proccess.interstitial, false);
}

void Ad::OnIncentivizedSuccess() {
    // Under the DYNAMIC setting a watched video also starts the run count over, which puts off an
    // interstitial that depends on it.
    if (::Settings::GetInterstitialDisplay() == InterstitialDisplaySettings::DYNAMIC)
        counters.interstitial = 0;
    Complete(actions.incentivized, true);
    Complete(proccess.incentivized, false);
    Pause::Stop(kTimerIncentivized);
    Pause::Stop(kTimerIncentivizedGiveUp);
}

void Ad::OnIncentivizedError() {
    Complete(actions.incentivized, false);
    Complete(proccess.incentivized, false);
}

// ---- freezing the game ------------------------------------------------------------------------

void Ad::OnPause(bool audio) {
    engine::Clock::timeScale = 0;
    gTimeFrozen = true;
    if (audio && !gAudioPaused) {
        engine::Audio::PauseAll();
        gAudioPaused = true;
    }
    // A controller that is paused already, by the player for instance, is not marked, so OnResume
    // leaves that pause in place.
    if (auto* c = PausedController(); c && !gControllerPaused && !c->IsPause()) {
        gControllerPaused = true;
        c->PauseFor("ad");
    }
}

// One call undoes several OnPause calls, since flags are kept and not a count. Audio comes back
// only if asked for, paused here and music is enabled; otherwise gAudioPaused stays as it is.
void Ad::OnResume(bool audio) {
    engine::Clock::timeScale = 1;
    gTimeFrozen = false;
    if (audio && gAudioPaused && Music::IsEnabled()) {
        engine::Audio::ResumeAll();
        gAudioPaused = false;
    }
    if (gControllerPaused) {
        // Cleared before Resume, so a nested OnResume does not resume the controller twice.
        gControllerPaused = false;
        if (auto* c = PausedController()) c->Resume();
    }
}

bool Ad::IsPaused() {
    return gTimeFrozen;
}
bool Ad::IsAudioPaused() {
    return gAudioPaused;
}

// Hands the state of the application itself to the provider; the freeze flags belong to ads and
// are not touched.
void Ad::OnApplicationPause(bool isPaused) {
    if (gProvider) gProvider->OnApplicationPause(isPaused);
}

// Reads the unscaled clock, because OnPause sets timeScale to 0 and the intervals between ads
// should not stand still with the game.
float Ad::Now() {
    return static_cast<float>(engine::Clock::unscaledTime);
}

// ---- names ------------------------------------------------------------------------------------

std::string_view Ad::Name(RewardType type) {
    // There is no default label, so a compiler can warn about a new enumerator without a name; a
    // value outside the enum ends at the empty text below.
    switch (type) {
        case RewardType::currency:
            return "currency";
        case RewardType::song:
            return "song";
        case RewardType::revive:
            return "revive";
        case RewardType::ball:
            return "ball";
        case RewardType::platform:
            return "platform";
        case RewardType::spin:
            return "spin";
        case RewardType::skip_mission:
            return "skip_mission";
        case RewardType::daily_reward:
            return "daily_reward";
        case RewardType::next_level:
            return "next_level";
    }
    return "";
}

std::string_view Ad::Name(Type type) {
    // The views point at string literals, so they stay valid after the return.
    switch (type) {
        case Type::NONE:
            return "NONE";
        case Type::MEDIATIONS:
            return "MEDIATIONS";
        case Type::PROMOTION:
            return "PROMOTION";
        case Type::SQUARE:
            return "SQUARE";
        case Type::BANNER:
            return "BANNER";
        case Type::INTERSTITIAL:
            return "INTERSTITIAL";
        case Type::INCENTIVIZED:
            return "INCENTIVIZED";
        case Type::VIDEO:
            return "VIDEO";
    }
    return "";
}
