// Autoplay's answers to the unlock popups and its visits to the store, through the same pointer
// events a player makes.
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "application/Controller.h"
#include "economy/ControllerStore.h"
#include "economy/UnlockIndex.h"
#include "economy/UnlockRandom.h"
#include "economy/UnlockSkin.h"
#include "economy/Unlocks.h"
#include "engine/Components.h"
#include "engine/Input.h"
#include "engine/ListView.h"
#include "framework/Button.h"
#include "scene/Autoplay.h"
#include "scene/GameHarness.h"
#include "screens/DisplayStoreElement.h"
#include "screens/Finish.h"
#include "screens/Store.h"

bool Autoplay::AnswerUnlockPopup(float dt) {
    Controller* c = controller;
    Popups::UnlockPopup* shown = nullptr;
    for (Popups::UnlockPopup* p : {static_cast<Popups::UnlockPopup*>(c->popups.unlock.index),
                                   static_cast<Popups::UnlockPopup*>(c->popups.unlock.random),
                                   static_cast<Popups::UnlockPopup*>(c->popups.unlock.skin)})
        if (p && p->IsCreated()) shown = p;
    if (!shown) {
        popupWait_ = -1;
        return false;
    }
    ReleasePointer();
    // A person looks at what was unlocked, then closes it once the button has come in.
    if (!Tappable(shown->buttons.close)) return true;
    if (popupWait_ < 0) popupWait_ = HumanDelay();
    popupWait_ -= dt;
    if (popupWait_ <= 0 && Tap(shown->buttons.close)) popupWait_ = 2.0f;
    return true;
}

namespace {
using State = Controller::State;

// Whether the tile lies wholly inside its list's view, so a tap at its centre reaches it.
bool InView(DisplayStoreElement* tile, engine::ListView* list) {
    if (!tile || !list) return false;
    auto* t = tile->gameObject->GetComponent<engine::RectTransform>();
    auto* l = list->gameObject->GetComponent<engine::RectTransform>();
    if (!t || !l) return false;
    const auto a = t->WorldRect(), b = l->WorldRect();
    return a.y >= b.y && a.y + a.h <= b.y + b.h;
}

// The owned songs a visit draws from, kept from visit to visit.
std::vector<Item*> gOwned;

// A number appended to the line in place, without a text of its own.
void AppendNumber(std::string& line, int32_t value) {
    char digits[16];
    line.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// The row of the open tab that holds the item, -1 when none does.
int RowOf(Screens::Store* store, const Item* item) {
    const auto& rows = store->dataItem[store->tabIndex].items;
    for (size_t r = 0; r < rows.size(); ++r)
        for (const Item* it : rows[r].items)
            if (it == item) return static_cast<int>(r);
    return -1;
}
}  // namespace

void Autoplay::ReserveStoreVisit() {
    // Made when the driver first sees a state (the menu, at start), so no visit makes them.
    if (storeLine_.capacity() < 512) storeLine_.reserve(512);
    if (gOwned.capacity() < 128) gOwned.reserve(128);
}

bool Autoplay::MaybeVisitStore() {
    Controller* c = controller;
    if (storeDecided_) return false;
    storeDecided_ = true;
    auto* finish = c->screens.finish;
    ControllerStore* catalogue = c->controllers.store;
    if (!finish || !catalogue || !c->screens.store || !Tappable(finish->buttons.store)) return false;
    // A person goes shopping when the gems buy something.
    if (catalogue->GetCurrencyItemsCount(Item::Type::NONE, true) <= 0) return false;
    if (!Tap(finish->buttons.store)) return false;
    ++storeVisits;
    storeStep_ = StoreStep::TAB;
    storeWait_ = -1;
    storeScrolls_ = 0;
    songWanted_ = Draw(0, 100) < 60;
    storeLine_.assign("AUTOPLAY: store visit ");
    AppendNumber(storeLine_, storeVisits);
    storeLine_ += ':';
    return true;
}

void Autoplay::AnswerStore(float dt) {
    Controller* c = controller;
    auto* store = dynamic_cast<Screens::Store*>(c->screens.store);
    if (!store || storeStep_ == StoreStep::DONE) {
        // In the store without a plan (a test put it there): just leave.
        if (store && store->AcceptsTaps() && Tappable(store->buttons.close) && stateTime_ > 3 &&
            Tap(store->buttons.close))
            stateTime_ = 0;
        return;
    }
    if (!store->AcceptsTaps()) return;
    if (storeWait_ < 0) storeWait_ = HumanDelay();
    storeWait_ -= dt;
    if (storeWait_ > 0) return;
    storeWait_ = -1;
    engine::ListView* list = store->tabs[store->tabIndex].listview;

    // Taps the tile of `item`, scrolling the list to it with the wheel first; true once tapped.
    auto reach = [&](Item* item) {
        DisplayStoreElement* tile = store->FindTile(item);
        if (tile && InView(tile, list)) {
            storeScrolls_ = 0;
            return Tap(tile);
        }
        const int row = RowOf(store, item);
        if (row < 0 || ++storeScrolls_ > 40) return false;
        auto* rt = list->gameObject->GetComponent<engine::RectTransform>();
        const auto r = rt->WorldRect();
        engine::Input::InjectPointerMove(GameHarness::CanvasToPixels(r.x + r.w * 0.5f, r.y + r.h * 0.5f));
        engine::Input::InjectScroll(list->RowTop(row) > list->ScrollOffset() ? -1.0f : 1.0f);
        storeWait_ = 0.15f;
        return false;
    };
    auto affordable = [&](Item::Type type) -> Item* {
        for (const auto& row : store->dataItem[store->tabIndex].items)
            for (Item* it : row.items)
                if (it->type == type && Unlocks::CanBuy(c, *it) == Unlocks::Purchase::BOUGHT) return it;
        return nullptr;
    };

    switch (storeStep_) {
        case StoreStep::TAB: {
            storeStep_ = StoreStep::BUY;
            if (Draw(0, 100) < 50) {
                const int tab = Draw(0, 3);
                if (tab != store->tabIndex && Tap(store->tabs[tab].button))
                    storeLine_.append(" tab ").append(Screens::Store::TabName(tab)).append(",");
            }
            return;
        }
        case StoreStep::BUY: {
            const Item::Type type = static_cast<Item::Type>(store->tabIndex + 1);
            Item* target = affordable(type);
            if (!target) {
                storeStep_ = StoreStep::SONG;
                return;
            }
            if (reach(target)) {
                ++storePurchases;
                storeLine_.append(" bought ").append(Item::TypeName(type)).append(" ");
                AppendNumber(storeLine_, target->index);
                storeLine_.append(" (").append(target->name).append(") for ");
                AppendNumber(storeLine_, target->price);
                storeLine_ += ',';
                storeStep_ = StoreStep::SONG;
            } else if (storeScrolls_ > 40) {
                storeStep_ = StoreStep::SONG;
            }
            return;
        }
        case StoreStep::SONG: {
            if (!songWanted_) {
                storeStep_ = StoreStep::CLOSE;
                return;
            }
            if (store->tabIndex != 2) {
                Tap(store->tabs[2].button);
                return;
            }
            // Another song: one already owned, else one the gems buy.
            Item* target = nullptr;
            std::vector<Item*>& owned = gOwned;
            owned.clear();
            for (const auto& row : store->dataItem[2].items)
                for (Item* it : row.items)
                    if (it->state == Item::State::NORMAL) owned.push_back(it);
            if (!owned.empty()) target = owned[static_cast<size_t>(Draw(0, static_cast<int>(owned.size())))];
            if (!target) target = affordable(Item::Type::SONG);
            if (!target) {
                storeStep_ = StoreStep::CLOSE;
                return;
            }
            const bool buying = target->state == Item::State::LOCKED;
            if (reach(target)) {
                if (buying) ++storePurchases;
                storeLine_.append(buying ? " bought song " : " song ").append(target->name).append(",");
                storeStep_ = StoreStep::CLOSE;
            } else if (storeScrolls_ > 40) {
                storeStep_ = StoreStep::CLOSE;
            }
            return;
        }
        case StoreStep::CLOSE:
            if (Tap(store->buttons.close)) {
                storeStep_ = StoreStep::DONE;
                std::fprintf(stderr, "%s closed\n", storeLine_.c_str());
            }
            return;
        default:
            return;
    }
}
