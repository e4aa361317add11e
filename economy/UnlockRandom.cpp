/*
 * Picks a locked store item on the player's behalf and makes it the selected one, at once for gems
 * or free, or after one rewarded video. Both paths set index and type and change the item's state
 * before they call Open, so the shared body presents what was just granted. Without a candidate no
 * popup opens and only the caller's callback runs.
 */
#include "economy/UnlockRandom.h"

#include "application/Controller.h"
#include "application/Counter.h"
#include "economy/ControllerStore.h"
#include "economy/Unlocks.h"
#include "engine/Log.h"
#include "screens/UiKit.h"

namespace Popups {

UnlockRandom* UnlockRandom::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* root =
        UiKit::MakeRect(scene, parent, "UnlockRandom", {0, 0}, engine::DesignResolution());
    UiKit::Stretch(root);
    auto* popup = root->AddComponent<UnlockRandom>();
    BuildFrame(scene, root, popup);
    BuildBody(scene, root, popup);
    popup->fadeBall_ = true;
    return popup;
}

bool UnlockRandom::Show(Item::Type itemType, engine::Action action, bool currency, bool order) {
    ControllerStore* store = controller ? controller->controllers.store : nullptr;
    const int32_t pick = store ? store->GetRandomIndex(itemType, false, order) : 0;
    // Pick 0 means nothing was found, whether the store is missing or has no candidate, so index 0
    // is never granted.
    Item* item = pick != 0 && store ? store->GetItemByIndex(itemType, pick) : nullptr;
    if (!item) {
        engine::Log::Info(std::string("UNLOCK: no locked ") + Item::TypeName(itemType) + " left to grant");
        if (action) action();
        return false;
    }
    index = pick;
    type = itemType;
    Counter* counter = controller->counter;
    if (currency && counter) {
        counter->OnCurrency(-item->price);
        // The balance and the item reach the disk in the counter's one save.
        item->ChangeState(controller, Item::State::SELECTED, true);
        counter->Save();
        Unlocks::ReportBuy(Tracker::ItemEvent::currency, *item, item->price);
    } else {
        item->ChangeState(controller, Item::State::SELECTED, false);
        // No gems were paid, so the price is reported as -1.
        if (!currency) Unlocks::ReportBuy(Tracker::ItemEvent::spin, *item, -1);
    }
    TraceUnlock("random", type, index);
    Open(std::move(action));
    return true;
}

void UnlockRandom::ShowVideo(Item::Type itemType, engine::Action action, engine::Action action2) {
    ControllerStore* store = controller ? controller->controllers.store : nullptr;
    const int32_t pick = store ? store->GetRandomIndex(itemType, Item::Category::VIDEO, false, true) : 0;
    Item* item = pick != 0 && store ? store->GetItemByIndex(itemType, pick) : nullptr;
    // A request made while a video is running ends here too; its action2 still runs, and waiting
    // stays set for the first request.
    if (!item || waiting) {
        if (!item)
            engine::Log::Info(std::string("UNLOCK: no ") + Item::TypeName(itemType) + " for a video left");
        if (action2) action2();
        return;
    }
    // Set before the request: if the callback came at once, setting it afterwards would leave it
    // stuck on true.
    waiting = true;
    ScreenServices::ShowRewarded(controller, ScreenServices::Reward::SONG,
                                 [this, itemType, pick, action = std::move(action),
                                  action2 = std::move(action2)](bool completed) mutable {
                                     waiting = false;
                                     ControllerStore* s =
                                         controller ? controller->controllers.store : nullptr;
                                     // Time has passed since the pick, so the item is fetched
                                     // again by index and must still be LOCKED. One unlocked
                                     // meanwhile is neither counted nor selected, and action2 runs
                                     // instead of action.
                                     Item* it = s ? s->GetItemByIndex(itemType, pick) : nullptr;
                                     if (!completed || !it || it->state != Item::State::LOCKED) {
                                         if (action2) action2();
                                         return;
                                     }
                                     index = pick;
                                     type = itemType;
                                     // An item asking for 3 videos drops to 2 here and is selected
                                     // all the same.
                                     Unlocks::CountVideo(controller, *it);
                                     it->ChangeState(controller, Item::State::SELECTED, false);
                                     TraceUnlock("random", type, index);
                                     Open(std::move(action));
                                 });
}

}  // namespace Popups
