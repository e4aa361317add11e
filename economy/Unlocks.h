#pragma once
// The unlock rules of the store catalogue, in one place for every caller: the gem purchase (one
// save holds the lower balance and the owned item together), the per-video count-down, the
// social visit and the analytics each path sends. The popups announce; these decide and grant.
#include <cstdint>

#include "economy/Item.h"
#include "platform/Tracker.h"
#include "screens/ScreenServices.h"

class Controller;

namespace Unlocks {

enum class Purchase : int32_t {
    BOUGHT,        // paid and selected
    TOO_FEW_GEMS,  // refused; nothing changed
    MISSIONS,      // fewer completed missions than the item asks; ignored without feedback
    NOT_FOR_SALE,  // not a locked gem item (owned, social, video, NONE)
};

// What a tap on the locked item may do with gems now, without doing it.
Purchase CanBuy(Controller* controller, const Item& item);
// The gem purchase: the price comes off the balance, the item becomes SELECTED, and both reach
// the disk in one save; then "item_buy" (currency) and, for a song, one step of "song_buy".
Purchase BuyWithGems(Controller* controller, Item& item);
// A watched video for a VIDEO item: one video less, saved; "item_buy" (rad, -1) and "song_buy".
void CountVideo(Controller* controller, Item& item);
// The reward kind of a video watched for an item of the type.
ScreenServices::Reward RewardFor(Item::Type type);
// "item_buy" with the item's name, type name and index, and for a song one step of "song_buy".
void ReportBuy(Tracker::ItemEvent reason, const Item& item, int32_t price);
// The publisher's page that a SOCIAL item names; false when it names none or it cannot open.
bool OpenPublisherPage(Item::Action action);
// The address of that page for the current publisher, empty when there is none.
std::string PublisherPageUrl(Item::Action action);

}  // namespace Unlocks
