/*
 * Builds the ownable items from two catalogues, lays the stored states over them and answers
 * counts and picks. LoadData has to run first: it fills the structure, swaps in new song items and
 * only then merges storage. The queries keep no totals; they go through the items again with Walk,
 * where a callback returning false continues and true stops, so a changed state shows in the next
 * answer. Both GetRandomIndex overloads share the scratch list pick_ and return an item's index,
 * not the item.
 */
#include "economy/ControllerStore.h"

#include <algorithm>
#include <exception>
#include <string>

#include "application/Controller.h"
#include "application/Counter.h"
#include "economy/ControllerMissions.h"
#include "engine/Log.h"
#include "framework/Extensions.h"
#include "gameplay/ControllerSongs.h"
#include "gameplay/SongInfo.h"
#include "platform/RemoteConfig.h"
#include "platform/Settings.h"
#include "platform/TrackCounter.h"

ControllerStore* ControllerStore::Build(engine::Scene& scene, engine::GameObject* parent) {
    (void)ReadCatalogue();
    engine::GameObject* go = scene.CreateObject("ControllerStore", parent);
    return go->AddComponent<ControllerStore>();
}

ControllerStore::Structure ControllerStore::ReadCatalogue() {
    return Json::Get<Structure>(std::string(kCatalogue));
}

ControllerStore::Items ControllerStore::BuildSongItems(const SongList& list) {
    Items items;
    items.reserve(list.data.size());
    for (size_t i = 0; i < list.data.size(); ++i) {
        const SongInfo& row = list.data[i];
        Item item;
        // The row's position is the song's identity, also in its storage keys, so reordering the
        // catalogue moves saved states to other songs.
        item.index = static_cast<int32_t>(i);
        item.type = Item::Type::SONG;
        item.name = row.Name;
        item.price = row.Value;
        // A row with any other unlock type keeps the category and state a new Item starts with.
        if (row.UnlockType == "CURRENCY") {
            item.category = Item::Category::CURRENCY;
            item.state = Item::State::LOCKED;
        } else if (row.UnlockType == "VIDEO") {
            item.category = Item::Category::VIDEO;
            // The row's value lands in both price and video: a VIDEO row with 3 gets price 3 and
            // video 3, and ResetData may later replace the video number by the stored one.
            item.video = row.Value;
            item.state = Item::State::LOCKED;
        }
        // Overrides what the unlock type set, so one song is selected before anything is stored. A
        // stored state still wins later, in ResetData.
        if (i == 0) item.state = Item::State::SELECTED;
        items.push_back(std::move(item));
    }
    return items;
}

SongList ControllerStore::LoadSongCatalogue() {
    // The songs controller keeps the rows its song list was made from; the store's slots must
    // name the same rows, so take them from there when it has them.
    if (controller && controller->controllers.songs && !controller->controllers.songs->songList.data.empty())
        return controller->controllers.songs->songList;
    const Settings* settings = Settings::GetInstance();
    const std::string key = settings ? settings->configSongKey : std::string();
    // Without settings, a key or a remote value the text stays empty, and the packaged catalogue
    // at the end is used.
    const std::string text = key.empty() ? std::string() : RemoteConfig::Parameters::GetString(key, "");
    if (!text.empty()) {
        // A remote text that throws is logged and falls through to the packaged catalogue, so it
        // does not stop the store from loading.
        try {
            return ControllerSongs::LoadSongFromText(text);
        } catch (const std::exception& e) {
            engine::Log::Warning(std::string("STORE: [") + key + "] remote song catalogue unusable, using [" +
                                 std::string(kSongCatalogue) + "]: " + e.what());
        }
    }
    return Json::Get<SongList>(std::string(kSongCatalogue));
}

void ControllerStore::LoadData() {
    structure = ReadCatalogue();
    // Must come before ResetData: items built after it would carry their catalogue states and not
    // the stored ones.
    structure.songs.currency = BuildSongItems(LoadSongCatalogue());
    ResetData();
    // Room for every item in the picks' list, so a draw (a wheel prize) makes no heap block.
    size_t items = 0;
    Walk([&items](Item&) {
        ++items;
        return false;
    });
    pick_.reserve(items);
    // Counts owned songs, so it needs the stored states merged above.
    TrackCounter::UpdateCounter(TrackCounter::CountType::song_buy, GetItemsCount(Item::Type::SONG, true));
    engine::Log::Info("STORE: [" + std::string(kCatalogue) + "] " +
                      std::to_string(GetItemsCount(Item::Type::BALL, true)) + " balls, " +
                      std::to_string(GetItemsCount(Item::Type::PLATE, true)) + " plates, " +
                      std::to_string(GetItemsCount(Item::Type::SONG, true)) + " songs owned");
}

void ControllerStore::ResetData() {
    Walk([](Item& item) {
        item.Reset();
        return false;
    });
}

ControllerStore::Types ControllerStore::GetTypes() {
    return {structure.balls.GetCategories(), structure.plates.GetCategories(),
            structure.songs.GetCategories()};
}

// Compares the index member, not the position in an array; with duplicates the first in walking
// order wins. The pointer leads into the structure's vectors, so LoadData, which replaces them,
// leaves it dangling.
Item* ControllerStore::GetItemByIndex(Item::Type t, int32_t i) {
    Item* found = nullptr;
    Walk([&](Item& item) {
        if (item.type != t || item.index != i) return false;
        found = &item;
        return true;
    });
    return found;
}

int32_t ControllerStore::GetCurrentIndex(Item::Type t) {
    // 0 is also a real index, so the result alone does not prove that an item is selected.
    int32_t index = 0;
    Walk([&](Item& item) {
        if (item.type != t || item.state != Item::State::SELECTED) return false;
        index = item.index;
        return true;
    });
    return index;
}

int32_t ControllerStore::GetItemsCount(Item::Type t, bool state) {
    int32_t count = 0;
    Walk([&](Item& item) {
        if (item.type == t && (state ? item.IsOwned() : item.state == Item::State::LOCKED)) ++count;
        return false;
    });
    return count;
}

int32_t ControllerStore::GetItemsCount(Item::Type t, Item::Category c) {
    int32_t count = 0;
    Walk([&](Item& item) {
        if (item.type == t && item.category == c) ++count;
        return false;
    });
    return count;
}

int32_t ControllerStore::GetItemsCount(Item::Type t, Item::Category c, bool state) {
    int32_t count = 0;
    Walk([&](Item& item) {
        if (item.type == t && item.category == c &&
            (state ? item.IsOwned() : item.state == Item::State::LOCKED))
            ++count;
        return false;
    });
    return count;
}

int32_t ControllerStore::GetCurrentMissionIndex() {
    Controller* c = controller;
    ControllerMissions* missions = c ? c->controllers.mission : nullptr;
    // Without a missions controller the first mission counts as current, which makes the number of
    // passed missions 0.
    return missions ? missions->GetCurrentMissionIndex() : 1;
}

int32_t ControllerStore::GetCurrency() {
    Controller* c = controller;
    return c && c->counter ? c->counter->values.currency : 0;
}

int32_t ControllerStore::GetCurrencyItemsCount(Item::Type t, bool currency) {
    // The current mission is not passed yet: with mission 4 current, passed is 3, and MISSION
    // items asking for 3 or fewer qualify.
    const int32_t passed = GetCurrentMissionIndex() - 1;
    const int32_t gems = GetCurrency();
    int32_t count = 0;
    Walk([&](Item& item) {
        if (t != Item::Type::NONE && item.type != t) return false;
        // An item that carries an action is left out whatever its category, as in
        // GetVideoItemsCount and Buyable.
        if (item.action != Item::Action::NONE || item.state != Item::State::LOCKED) return false;
        const bool qualifies = item.category == Item::Category::CURRENCY ||
                               (item.category == Item::Category::MISSION && item.missions <= passed);
        // The price test covers MISSION items too. With 500 gems and `currency` set, a price of
        // 500 counts and 501 does not.
        if (qualifies && (!currency || item.price <= gems)) ++count;
        return false;
    });
    return count;
}

int32_t ControllerStore::GetVideoItemsCount(Item::Type t, bool currency) {
    int32_t count = 0;
    Walk([&](Item& item) {
        if (t != Item::Type::NONE && item.type != t) return false;
        if (item.action == Item::Action::NONE && item.state == Item::State::LOCKED &&
            item.category == Item::Category::VIDEO && (!currency || item.video > 0))
            ++count;
        return false;
    });
    return count;
}

namespace {
// The test for locked candidates, shared by both GetRandomIndex overloads; their owned branch does
// not use it.
bool Buyable(const Item& item) {
    return item.state == Item::State::LOCKED && item.action == Item::Action::NONE;
}
}  // namespace

// Collects the matching indexes, then takes the lowest or draws one. Its locked candidates differ
// from those of GetCurrencyItemsCount: FLAG items are in and MISSION items are out, so a count of
// 0 there does not mean there is nothing to pick here.
int32_t ControllerStore::GetRandomIndex(Item::Type type, bool state, bool order) {
    // Clearing keeps the capacity reserved in LoadData, and drops what the previous pick left
    // behind.
    pick_.clear();
    Walk([&](Item& item) {
        if (item.type != type || item.action == Item::Action::RANDOM) return false;
        const bool take = state ? item.IsOwned()
                                : Buyable(item) && (item.category == Item::Category::CURRENCY ||
                                                    item.category == Item::Category::FLAG);
        if (take) pick_.push_back(item.index);
        return false;
    });
    // Needed before both returns: min_element of an empty list gives end(), which must not be
    // dereferenced. The 0 looks the same as a pick of item 0.
    if (pick_.empty()) return 0;
    if (order) return *std::min_element(pick_.begin(), pick_.end());
    return Random(pick_);
}

// The category narrows only the locked candidates; with `state` true it is ignored and owned items
// of every category take part.
int32_t ControllerStore::GetRandomIndex(Item::Type type, Item::Category categoryType, bool state,
                                        bool order) {
    pick_.clear();
    Walk([&](Item& item) {
        if (item.type != type || item.action == Item::Action::RANDOM) return false;
        const bool take = state ? item.IsOwned() : Buyable(item) && item.category == categoryType;
        if (take) pick_.push_back(item.index);
        return false;
    });
    if (pick_.empty()) return 0;
    // The list is in walking order, which need not be ascending across categories, hence the
    // search: 4, 2, 7 gives 2.
    if (order) return *std::min_element(pick_.begin(), pick_.end());
    return Random(pick_);
}
