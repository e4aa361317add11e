/*
 * Stands in for an ad network with made-up promos, using timers and random fill in place of real
 * requests. Load calls start a countdown that Step runs down; when it ends, connectivity and the
 * fill rate decide the result. Show calls open a card, which can close only after its own
 * countdown. Outcomes are queued rather than reported at once, and Deliver hands them to the
 * listener at the end of a Step. Init must come before interstitial and banner loads, which
 * otherwise fail.
 */
#include "platform/providers/HouseAdProvider.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>

#include "engine/App.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "framework/Json.h"
#include "framework/Math.h"
#include "framework/Storage.h"
#include "platform/Internet.h"
#include "platform/Settings.h"

namespace {

constexpr const char* kNoFill = "No fill";
constexpr const char* kOffline = "No internet connection";
constexpr const char* kNotReady = "No ads to show";
constexpr const char* kBusy = "An ad is already showing";
constexpr const char* kNotInitialised = "Not initialised";
constexpr std::string_view kAdvertiserKey = "ads.house.advertiser";

// The texts are literals, so the pointers stay valid for the whole run.
struct Promo {
    const char* title;
    const char* tagline;
    const char* action;
};
// Made-up games of our own "studio".
constexpr Promo kPromos[] = {
    {"Pixel Orchard", "Grow the juiciest fruit in town!", "PLAY FREE"},
    {"Sky Ferry", "Carry travellers between floating islands", "INSTALL"},
    {"Gem Mason", "Match, stack and build a crystal castle", "PLAY NOW"},
    {"Turbo Snail", "The slowest racer is finally fast", "GET IT"},
    {"Moon Bakery", "Bake cosmic cakes for hungry aliens", "PLAY FREE"},
};
// Taken from the table, so a new row joins the rotation by itself. The index also goes to the view
// as the palette, which must then cope with the larger range.
constexpr int kPromoCount = static_cast<int>(sizeof kPromos / sizeof kPromos[0]);

// The line's parts are joined in kept storage (main thread).
void HouseLog(std::initializer_list<std::string_view> parts) {
    // Tested before joining, so disabled logs cost no string work here. The static line keeps its
    // capacity between calls, which also means that two threads must not log at once.
    if (::Settings::IsApplicationLogsDisabled()) return;
    static std::string line;
    line.assign("ADS: [house] ");
    for (std::string_view part : parts) line.append(part);
    engine::Log::Info(line);
}
void HouseLog(std::string_view line) {
    HouseLog({line});
}

// Whether a load gets an ad: 100 always does, 0 never.
bool Fill(int32_t rate) {
    if (rate >= 100) return true;
    if (rate <= 0) return false;
    // With a rate of 30, rolls from 0 to 29 fill and higher ones do not.
    return Math::Random(0, 99) < rate;
}

// Leaves out untouched when the key is missing, null or not a number, so the default already in
// the config survives. A fraction read into an integer field loses its decimals: 49.9 becomes 49.
template <class T>
void Read(const nlohmann::json& o, const char* name, T& out) {
    auto it = o.find(name);
    if (it == o.end() || it->is_null()) return;
    if (!it->is_number()) {
        engine::Log::Warning(std::string("ADS: [houseAds] \"") + name +
                             "\" should be a number, keeping its default");
        return;
    }
    out = it->get<T>();
}

}  // namespace

// ---- config -----------------------------------------------------------------------------------

HouseAdProvider::Config HouseAdProvider::Config::FromJson(const nlohmann::json& section) {
    // Starts from the defaults and overwrites only what the section supplies, so a partial section
    // is fine.
    Config c;
    if (!section.is_object()) return c;
    Read(section, "interstitialLoadDelay", c.interstitialLoadDelay);
    Read(section, "rewardedLoadDelay", c.rewardedLoadDelay);
    Read(section, "bannerLoadDelay", c.bannerLoadDelay);
    Read(section, "interstitialFillRate", c.interstitialFillRate);
    Read(section, "rewardedFillRate", c.rewardedFillRate);
    Read(section, "bannerFillRate", c.bannerFillRate);
    Read(section, "rewardedRetryDelay", c.rewardedRetryDelay);
    Read(section, "interstitialDuration", c.interstitialDuration);
    Read(section, "rewardedDuration", c.rewardedDuration);
    Read(section, "autoCloseAfter", c.autoCloseAfter);
    // Out-of-range settings are pulled in rather than refused: a fill rate of 150 becomes 100 and
    // a delay of -2 becomes 0. autoCloseAfter is left out because a negative value there has a
    // meaning: the card does not close by itself while it can be seen.
    for (int32_t* rate : {&c.interstitialFillRate, &c.rewardedFillRate, &c.bannerFillRate})
        *rate = std::clamp(*rate, 0, 100);
    for (float* t : {&c.interstitialLoadDelay, &c.rewardedLoadDelay, &c.bannerLoadDelay,
                     &c.rewardedRetryDelay, &c.interstitialDuration, &c.rewardedDuration})
        *t = std::max(*t, 0.0f);
    return c;
}

// A missing file, a root that is not an object and an absent "houseAds" entry all lead to the
// defaults.
HouseAdProvider::Config HouseAdProvider::Config::Load() {
    const std::filesystem::path path = std::filesystem::path(engine::Resources::DataPath()) / "scene.json";
    std::ifstream in(path, std::ios::binary);
    if (!in) return Config{};
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json j = Json::ParseBounded(text.str());
    if (!j.is_object()) return Config{};
    auto it = j.find("houseAds");
    return it == j.end() ? Config{} : FromJson(*it);
}

// ---- set-up -----------------------------------------------------------------------------------

HouseAdProvider* HouseAdProvider::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* go = scene.CreateObject("HouseAds", parent);
    auto* provider = go->AddComponent<HouseAdProvider>();
    provider->config = Config::Load();
    // Room is set aside here so that ordinary frames need no allocation. queue_ and delivering_
    // get the same capacity because Deliver swaps them.
    provider->queue_.reserve(16);
    provider->description_.reserve(64);
    for (std::string* text : {&provider->card_.title, &provider->card_.tagline, &provider->card_.action})
        text->reserve(64);
    provider->delivering_.reserve(16);
    return provider;
}

void HouseAdProvider::SetView(AdView* view) {
    // The outgoing view loses its callbacks, so it can no longer call into this provider. Passing
    // null detaches the view, and ads then run without one.
    if (view_ && view_ != view) view_->events = {};
    view_ = view;
    if (!view_) return;
    // The callbacks capture nothing; the provider reaches them as the user pointer, so it must
    // outlive the view's use of them.
    view_->events.user = this;
    view_->events.close = [](void* u) { static_cast<HouseAdProvider*>(u)->Close(); };
    view_->events.click = [](void* u) { static_cast<HouseAdProvider*>(u)->Click(); };
    view_->events.bannerClick = [](void* u) { static_cast<HouseAdProvider*>(u)->ClickBanner(); };
}

// Only the rewarded video starts loading by itself; the other kinds wait for their load calls. A
// repeated Init does not restart a load that is running or discard a video that is ready.
void HouseAdProvider::Init(const std::string& appKey, const std::vector<Unit>& units) {
    initialised_ = true;
    rewardedUnit_ = std::find(units.begin(), units.end(), Unit::REWARDED_VIDEO) != units.end();
    HouseLog("initialised with key \"" + appKey + "\"");
    if (rewardedUnit_ && !rewardedReady_ && !rewardedLoad_.active)
        StartRewardedLoad(config.rewardedLoadDelay);
}

std::string HouseAdProvider::GetAdvertiserId() {
    // Stable per installation, like a device's advertising id.
    int32_t id = Storage::GetInt(kAdvertiserKey);
    // Zero marks an id not made yet, which is why the random range starts at 1. The new id is
    // saved at once so that the next run finds it. An id of 255 reads "house-000000ff".
    if (id == 0) {
        id = Math::Random(1, 0x7fffffff);
        Storage::SetInt(kAdvertiserKey, id);
        Storage::Save();
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "house-%08x", static_cast<unsigned>(id));
    return buf;
}

void HouseAdProvider::ValidateIntegration() {
    HouseLog(std::string("integration: ") + (view_ ? "card view present" : "no card view, ads run unseen") +
             (listener_ ? ", events subscribed" : ", no event handler yet"));
}

bool HouseAdProvider::Online() {
    return Internet::Status() != Internet::Type::NONE;
}

// ---- loading ----------------------------------------------------------------------------------

void HouseAdProvider::LoadInterstitial() {
    if (!initialised_) {
        Queue(Event::INTERSTITIAL_LOAD_FAILED, kNotInitialised);
        return;
    }
    // A repeated request queues no event of its own; the load already running will report once,
    // and an ad already waiting has reported before.
    if (interstitialReady_ || interstitialLoad_.active) return;
    interstitialLoad_ = {true, config.interstitialLoadDelay};
}

void HouseAdProvider::StartRewardedLoad(float delay) {
    rewardedLoad_ = {true, delay};
}

bool HouseAdProvider::IsRewardedVideoAvailable() {
    // The ready flag survives a lost connection, so the video becomes available again without a
    // new load once the game is back online.
    return rewardedReady_ && Online();
}

void HouseAdProvider::LoadBanner() {
    if (!initialised_) {
        Queue(Event::BANNER_LOAD_FAILED, kNotInitialised);
        return;
    }
    // Asking for a banner also undoes an earlier HideBanner, even when a load is already running
    // and no new one starts.
    bannerHidden_ = false;
    // A banner loaded earlier is shown again at once, with no delay or fill roll, but the caller
    // still gets its loaded event.
    if (bannerLoaded_) {
        if (view_) view_->ShowBanner(kPromos[promo_ % kPromoCount].title, promo_ % kPromoCount);
        Queue(Event::BANNER_LOADED);
        return;
    }
    if (!bannerLoad_.active) bannerLoad_ = {true, config.bannerLoadDelay};
}

void HouseAdProvider::FinishLoads(float dt) {
    // Counts one load down and returns true exactly once, in the step where its time runs out. A
    // delay of 1.0 with steps of 0.4 leaves 0.6, 0.2 and then -0.2, so the third step finishes it.
    // A zero delay finishes on the next step, even one with dt of 0.
    auto due = [dt](Load& l) {
        if (!l.active) return false;
        l.left -= dt;
        if (l.left > 0) return false;
        l.active = false;
        return true;
    };
    if (due(interstitialLoad_)) {
        // The connection is judged when the wait ends, not when the load was requested.
        if (!Online()) {
            Queue(Event::INTERSTITIAL_LOAD_FAILED, kOffline);
        } else if (!Fill(config.interstitialFillRate)) {
            Queue(Event::INTERSTITIAL_LOAD_FAILED, kNoFill);
        } else {
            interstitialReady_ = true;
            Queue(Event::INTERSTITIAL_READY);
        }
    }
    if (due(rewardedLoad_)) {
        if (Online() && Fill(config.rewardedFillRate)) {
            rewardedReady_ = true;
            HouseLog("rewarded video available");
        } else {
            // A failed rewarded load sends no event; it tries again after the retry delay until
            // one succeeds.
            StartRewardedLoad(config.rewardedRetryDelay);
        }
    }
    if (due(bannerLoad_)) {
        if (!Online()) {
            Queue(Event::BANNER_LOAD_FAILED, kOffline);
        } else if (!Fill(config.bannerFillRate)) {
            Queue(Event::BANNER_LOAD_FAILED, kNoFill);
        } else {
            bannerLoaded_ = true;
            // A banner hidden while it was loading still counts as loaded and reports so, but
            // stays off screen until DisplayBanner or another LoadBanner.
            if (view_ && !bannerHidden_)
                view_->ShowBanner(kPromos[promo_ % kPromoCount].title, promo_ % kPromoCount);
            Queue(Event::BANNER_LOADED);
        }
    }
}

// ---- showing ----------------------------------------------------------------------------------

const AdView::Card& HouseAdProvider::NextCard(bool rewarded) {
    // Advances before reading and wraps at the end, so index 4 is followed by 0. Banners read the
    // same index, so a banner shown later carries the promo of the latest card.
    promo_ = (promo_ + 1) % kPromoCount;
    const Promo& p = kPromos[promo_];
    // The card is refilled in place to reuse its string storage; the returned reference therefore
    // changes with the next call.
    AdView::Card& card = card_;
    card.rewarded = rewarded;
    card.title.assign(p.title);
    card.tagline.assign(p.tagline);
    card.action.assign(p.action);
    card.palette = promo_;
    card.duration = rewarded ? config.rewardedDuration : config.interstitialDuration;
    return card;
}

// Resets the countdown state for the new card. Callers have checked that nothing is showing and
// have used up the ready flag. Without a view the countdown still runs, so the events follow the
// same course.
void HouseAdProvider::OpenCard(bool rewarded) {
    const AdView::Card& card = NextCard(rewarded);
    showing_ = rewarded ? Showing::REWARDED : Showing::INTERSTITIAL;
    remaining_ = card.duration;
    sinceCountdownEnd_ = 0;
    countdownDone_ = false;
    if (view_) {
        view_->ShowCard(card);
        // Gives the view its starting number now, before the first Step counts down.
        view_->SetRemaining(remaining_);
    }
    HouseLog({rewarded ? "rewarded video" : "interstitial", " \"", card.title, "\" on screen"});
}

void HouseAdProvider::CloseCard() {
    showing_ = Showing::NONE;
    if (view_) view_->HideCard();
}

void HouseAdProvider::ShowInterstitial() {
    // Tested before the ready flag is touched, so an ad that is loaded stays available after a
    // refused show.
    if (showing_ != Showing::NONE) return Queue(Event::INTERSTITIAL_SHOW_FAILED, kBusy);
    if (!interstitialReady_) return Queue(Event::INTERSTITIAL_SHOW_FAILED, kNotReady);
    interstitialReady_ = false;
    OpenCard(false);
    Queue(Event::INTERSTITIAL_OPENED);
    Queue(Event::INTERSTITIAL_SHOW_SUCCEEDED);
}

void HouseAdProvider::ShowRewardedVideo() {
    if (showing_ != Showing::NONE) return Queue(Event::REWARDED_SHOW_FAILED, kBusy);
    // Covers being offline as well as having nothing loaded. When offline, the loaded video is
    // kept for later.
    if (!IsRewardedVideoAvailable()) return Queue(Event::REWARDED_SHOW_FAILED, kNotReady);
    rewardedReady_ = false;
    OpenCard(true);
    Queue(Event::REWARDED_OPENED);
    Queue(Event::REWARDED_STARTED);
}

void HouseAdProvider::Close() {
    if (showing_ == Showing::NONE || !countdownDone_) return;  // no close button before the count-down ends
    // Read before CloseCard, which resets showing_.
    const bool rewarded = showing_ == Showing::REWARDED;
    CloseCard();
    if (rewarded) {
        // The reward comes between the end and the close, so a listener knows of it by the time
        // the ad closes. Closing is refused until the countdown ends, so a rewarded card that
        // closes here has run its full time.
        Queue(Event::REWARDED_ENDED);
        Queue(Event::REWARDED_REWARDED);
        Queue(Event::REWARDED_CLOSED);
        // The next video starts loading straight away. Interstitials have no such step and need a
        // new LoadInterstitial.
        if (rewardedUnit_) StartRewardedLoad(config.rewardedLoadDelay);
    } else {
        Queue(Event::INTERSTITIAL_CLOSED);
    }
}

void HouseAdProvider::Click() {
    if (showing_ == Showing::NONE) return;
    // The index still matches the card on screen, because it moves only when a card opens and no
    // second card can open over this one. A click leaves the card open.
    HouseLog(std::string("\"") + kPromos[promo_].title + "\" clicked");
    Queue(showing_ == Showing::REWARDED ? Event::REWARDED_CLICKED : Event::INTERSTITIAL_CLICKED);
}

void HouseAdProvider::ClickBanner() {
    if (!IsBannerVisible()) return;
    Queue(Event::BANNER_CLICKED);
}

void HouseAdProvider::HideBanner() {
    // The banner stays loaded, so DisplayBanner can bring it back without another load.
    bannerHidden_ = true;
    if (view_) view_->HideBanner();
}

void HouseAdProvider::DisplayBanner() {
    // With nothing loaded yet this only clears the flag, which lets a load in progress show its
    // banner when it finishes.
    bannerHidden_ = false;
    if (bannerLoaded_ && view_) view_->ShowBanner(kPromos[promo_ % kPromoCount].title, promo_ % kPromoCount);
}

// ---- frame ------------------------------------------------------------------------------------

void HouseAdProvider::Update() {
    Step(engine::Clock::unscaledDeltaTime);
}

// The order matters: loads, countdown and closing may all queue events, and delivering last sends
// them out in the same step.
void HouseAdProvider::Step(float dt) {
    // A pause freezes the timers, but events already queued are still delivered.
    if (appPaused_) dt = 0;
    FinishLoads(dt);
    if (showing_ != Showing::NONE) {
        if (!countdownDone_) {
            remaining_ = std::max(0.0f, remaining_ - dt);
            if (view_) view_->SetRemaining(remaining_);
            if (remaining_ <= 0) countdownDone_ = true;
        } else {
            // The wait for closing starts on the step after the countdown ends. With a duration of
            // 5, autoCloseAfter of 2 and steps of 0.5, the countdown ends on step 10 and the card
            // closes on step 14.
            sinceCountdownEnd_ += dt;
        }
        // Nobody can see or tap a card without a view or a window: it closes itself.
        const bool unseen = !view_ || engine::App::Options().headless;
        if (countdownDone_ &&
            (unseen || (config.autoCloseAfter >= 0 && sinceCountdownEnd_ >= config.autoCloseAfter)))
            Close();
    }
    Deliver();
}

// Only the pointer is kept until delivery, so the description must be text that lives on, such as
// the constants at the top.
void HouseAdProvider::Queue(Event e, const char* description) {
    queue_.push_back({e, description});
}

void HouseAdProvider::Deliver() {
    if (queue_.empty()) return;
    // Handlers may call back into the provider and queue more events. The swap sends those to the
    // other vector, so the loop is not disturbed and they go out on the next step.
    delivering_.swap(queue_);
    for (const Pending& p : delivering_) {
        // Read again for each event, so a handler that unsubscribes stops the rest. Events met
        // without a listener are dropped, not held back.
        Listener* l = listener_;
        if (!l) continue;
        // One string is reused for each event, so a listener that needs the text after its call
        // must copy it.
        description_.assign(p.description ? p.description : "");
        const std::string& d = description_;
        switch (p.event) {
            case Event::BANNER_CLICKED:
                l->OnBannerAdClicked();
                break;
            case Event::BANNER_LOADED:
                l->OnBannerAdLoaded();
                break;
            case Event::BANNER_LOAD_FAILED:
                l->OnBannerAdLoadFailed(d);
                break;
            case Event::INTERSTITIAL_READY:
                l->OnInterstitialAdReady();
                break;
            case Event::INTERSTITIAL_LOAD_FAILED:
                l->OnInterstitialAdLoadFailed(d);
                break;
            case Event::INTERSTITIAL_SHOW_SUCCEEDED:
                l->OnInterstitialAdShowSucceeded();
                break;
            case Event::INTERSTITIAL_SHOW_FAILED:
                l->OnInterstitialAdShowFailed(d);
                break;
            case Event::INTERSTITIAL_CLICKED:
                l->OnInterstitialAdClicked();
                break;
            case Event::INTERSTITIAL_OPENED:
                l->OnInterstitialAdOpened();
                break;
            case Event::INTERSTITIAL_CLOSED:
                l->OnInterstitialAdClosed();
                break;
            case Event::REWARDED_OPENED:
                l->OnRewardedVideoAdOpened();
                break;
            case Event::REWARDED_CLOSED:
                l->OnRewardedVideoAdClosed();
                break;
            case Event::REWARDED_CLICKED:
                l->OnRewardedVideoAdClicked();
                break;
            case Event::REWARDED_STARTED:
                l->OnRewardedVideoAdStarted();
                break;
            case Event::REWARDED_ENDED:
                l->OnRewardedVideoAdEnded();
                break;
            case Event::REWARDED_REWARDED:
                l->OnRewardedVideoAdRewarded();
                break;
            case Event::REWARDED_SHOW_FAILED:
                l->OnRewardedVideoAdShowFailed(d);
                break;
        }
    }
    // Emptied so that the next swap gives queue_ a clean vector; its capacity is kept.
    delivering_.clear();
}
