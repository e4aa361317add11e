/*
 * Decides whether a locked item can be bought with gems, carries out that purchase, counts watched
 * videos and builds the addresses of the publisher's social pages. BuyWithGems relies on CanBuy
 * for the verdict and then charges, selects, saves and reports, in that order. Purchases and
 * videos both report through ReportBuy, so their analytics stay alike. A missing controller or
 * counter leads to a refusal, not a purchase.
 */
#include "economy/Unlocks.h"

#include <string>

#include "application/Controller.h"
#include "application/Counter.h"
#include "economy/ControllerMissions.h"
#include "engine/Log.h"
#include "platform/Settings.h"
#include "platform/TrackCounter.h"
#include "platform/UrlOpener.h"

namespace Unlocks {

namespace {
// Without a missions controller the count is 0, so only items that ask for no missions pass the
// check in CanBuy.
int32_t CompletedMissions(Controller* c) {
    ControllerMissions* missions = c ? c->controllers.mission : nullptr;
    return missions ? missions->GetCompleteMissions() : 0;
}

// An account name from the settings file goes into the page address as text, never as more
// path, query or scheme: everything but the unreserved characters is percent-encoded.
std::string Encode(const std::string& text, bool keepSlashes) {
    // Works byte by byte on unsigned values, so c >> 4 stays within 0..15 for non-ASCII bytes as
    // well: a space becomes %20 and the UTF-8 bytes C3 A9 become %C3%A9. A '%' is encoded too, so
    // the settings must hold the raw name, not an already encoded one.
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.' || c == '~' || (keepSlashes && c == '/');
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    // A ".." segment would climb out of the site's account pages.
    if (out == ".." || out.rfind("../", 0) == 0 || out.find("/../") != std::string::npos ||
        (out.size() >= 3 && out.compare(out.size() - 3, 3, "/..") == 0))
        return "";
    return out;
}
}  // namespace

// BOUGHT here means that a purchase would go through. The order of the checks decides the answer:
// an item that lacks both missions and gems reports MISSIONS. A balance equal to the price is
// enough, and without a counter the balance counts as 0.
Purchase CanBuy(Controller* controller, const Item& item) {
    if (item.state != Item::State::LOCKED) return Purchase::NOT_FOR_SALE;
    switch (item.category) {
        case Item::Category::CURRENCY:
        case Item::Category::FLAG:
        case Item::Category::MISSION:
            break;
        default:
            return Purchase::NOT_FOR_SALE;
    }
    // An item with videos left to watch can't be paid for with gems, even in a gem category.
    if (item.video > 0) return Purchase::NOT_FOR_SALE;
    if (CompletedMissions(controller) < item.missions) return Purchase::MISSIONS;
    const int32_t gems = controller && controller->counter ? controller->counter->values.currency : 0;
    return gems >= item.price ? Purchase::BOUGHT : Purchase::TOO_FEW_GEMS;
}

Purchase BuyWithGems(Controller* controller, Item& item) {
    const Purchase verdict = CanBuy(controller, item);
    if (verdict != Purchase::BOUGHT) return verdict;
    Counter* counter = controller ? controller->counter : nullptr;
    // An item with price 0 passes CanBuy even without a counter, but there would be nothing to
    // save the purchase with.
    if (!counter) return Purchase::TOO_FEW_GEMS;
    counter->OnCurrency(-item.price);
    // Selected without its own flush: the counter's save writes the balance and the item in one
    // transaction, so a kill leaves either both changes or neither.
    item.ChangeState(controller, Item::State::SELECTED, true);
    counter->Save();
    ReportBuy(Tracker::ItemEvent::currency, item, item.price);
    return Purchase::BOUGHT;
}

void CountVideo(Controller* controller, Item& item) {
    // The count isn't stopped at 0 and the state isn't touched; selecting the item is left to the
    // caller.
    item.video -= 1;
    item.Save(false);
    ReportBuy(Tracker::ItemEvent::rad, item, -1);
}

ScreenServices::Reward RewardFor(Item::Type type) {
    switch (type) {
        case Item::Type::SONG:
            return ScreenServices::Reward::SONG;
        case Item::Type::PLATE:
            return ScreenServices::Reward::PLATFORM;
        default:
            return ScreenServices::Reward::BALL;
    }
}

void ReportBuy(Tracker::ItemEvent reason, const Item& item, int32_t price) {
    Tracker::ItemEvents::ItemBuy(reason, item.name, Item::TypeName(item.type), std::to_string(item.index),
                                 price);
    // CountVideo comes through here as well, so a song adds a step for each counted video.
    if (item.type == Item::Type::SONG) TrackCounter::OnCounter(TrackCounter::CountType::song_buy);
}

std::string PublisherPageUrl(Item::Action action) {
    const int32_t publisher = static_cast<int32_t>(Settings::GetPublisher());
    std::string account;
    std::string base;
    bool slashes = false;
    switch (action) {
        case Item::Action::FACEBOOK:
            account = Settings::GetFacebookID(publisher);
            base = "https://www.facebook.com/";
            break;
        case Item::Action::INSTAGRAM:
            account = Settings::GetInstagramID(publisher);
            base = "https://www.instagram.com/";
            break;
        case Item::Action::TWITTER:
            account = Settings::GetTwitterName(publisher);
            base = "https://twitter.com/";
            break;
        case Item::Action::YOUTUBE:
            account = Settings::GetYoutubeID(publisher);
            base = "https://www.youtube.com/";
            slashes = true;  // a channel path such as "channel/<id>"
            break;
        default:
            return "";
    }
    // Only the YouTube path keeps its slashes; in the other accounts '/' becomes %2F. An empty
    // account, or one that Encode rejects, gives an empty address instead of the bare site.
    const std::string path = Encode(account, slashes);
    return path.empty() ? std::string() : base + path;
}

bool OpenPublisherPage(Item::Action action) {
    const std::string url = PublisherPageUrl(action);
    if (url.empty()) {
        engine::Log::Info("STORE: the publisher has no page for this social item");
        return false;
    }
    return UrlOpener::OpenURL(url);
}

}  // namespace Unlocks
