#pragma once
// The store catalogue: every ball skin, plate skin and song the player can own, with the state
// stored by earlier runs merged in. Answers which item of a type is current, how many are owned,
// which locked ones can be bought, and random or lowest-index picks; keeps one SELECTED item per
// type. Shows nothing itself.
#include <cstdint>
#include <string_view>
#include <vector>

#include "economy/Item.h"
#include "engine/Scene.h"
#include "framework/Entity.h"
#include "framework/Json.h"

struct SongList;

class ControllerStore : public Entity {
public:
    static constexpr std::string_view kCatalogue = "structure.store";
    static constexpr std::string_view kSongCatalogue = "structure.songs";

    using Items = std::vector<Item>;
    // Type -> category arrays -> items, in walking order (balls, plates, songs).
    using Types = std::vector<std::vector<Items*>>;

    struct Structure {
        struct Balls {
            Items social, currency, flag, video, mission;
            // Position (1-based) of each array equals its Item::Category value.
            std::vector<Items*> GetCategories() { return {&social, &currency, &flag, &video, &mission}; }
        };
        struct Plates {
            Items social;  // loaded, never listed, counted, searched or saved
            Items currency;
            std::vector<Items*> GetCategories() { return {&currency}; }
        };
        struct Songs {
            Items currency;  // rebuilt from the song catalogue at load
            std::vector<Items*> GetCategories() { return {&currency}; }
        };
        Balls balls;
        Plates plates;
        Songs songs;
    };

    Structure structure;

    // An object "ControllerStore" with the store. Reads the packaged catalogue once to check it
    // maps, so a broken catalogue stops the scene assembly with the file and member named.
    static ControllerStore* Build(engine::Scene& scene, engine::GameObject* parent);
    // Throws std::runtime_error naming the catalogue and the member when it does not map.
    static Structure ReadCatalogue();

    // Loads the catalogue, rebuilds the song items, merges stored states, sets "song_buy".
    void LoadData();
    // Re-reads every listed item's stored state.
    void ResetData();
    // Same as ResetData (the name the environment calls after writing a default selection).
    void LoadStates() { ResetData(); }

    Types GetTypes();
    Item* GetItemByIndex(Item::Type t, int32_t i);
    // Index of the first SELECTED item of the type; 0 when none.
    int32_t GetCurrentIndex(Item::Type t);
    // state true: owned (NORMAL or SELECTED); false: LOCKED. NONE items count in neither.
    int32_t GetItemsCount(Item::Type t, bool state);
    int32_t GetItemsCount(Item::Type t, Item::Category c);
    int32_t GetItemsCount(Item::Type t, Item::Category c, bool state);
    // Locked items that gems unlock now (CURRENCY, and MISSION with its missions met); with
    // `currency` only those the gem balance pays for. Type NONE counts every type.
    int32_t GetCurrencyItemsCount(Item::Type t, bool currency);
    // Locked VIDEO items; with `currency` only those with videos left.
    int32_t GetVideoItemsCount(Item::Type t, bool currency);
    // state true: among owned items, else among locked CURRENCY or FLAG items (or of
    // `categoryType`), never the random entry; order true: the lowest index, else a uniform
    // draw; 0 when there is none.
    int32_t GetRandomIndex(Item::Type type, bool state = true, bool order = false);
    int32_t GetRandomIndex(Item::Type type, Item::Category categoryType, bool state, bool order);

    // The song items for catalogue rows, in row order (row 0 SELECTED).
    static Items BuildSongItems(const SongList& list);

    // Walks the type table in its order without building it; f(Item&) returns true to stop.
    template <class F>
    bool Walk(F&& f) {
        for (Items* items : {&structure.balls.social, &structure.balls.currency, &structure.balls.flag,
                             &structure.balls.video, &structure.balls.mission, &structure.plates.currency,
                             &structure.songs.currency})
            for (Item& item : *items)
                if (f(item)) return true;
        return false;
    }

private:
    SongList LoadSongCatalogue();
    int32_t GetCurrentMissionIndex();
    int32_t GetCurrency();
    std::vector<int32_t> pick_;  // scratch list of the picks
};

TAPPORI_JSON(ControllerStore::Structure::Balls, social, currency, flag, video, mission)
TAPPORI_JSON(ControllerStore::Structure::Plates, social, currency)
TAPPORI_JSON(ControllerStore::Structure::Songs, currency)
TAPPORI_JSON(ControllerStore::Structure, balls, plates, songs)
