#pragma once
// The two row kinds of the store's lists: a row of up to four tiles, and a section header with
// the owned and total counts of its category.
#include <array>
#include <cstdint>
#include <string>

#include "economy/Item.h"
#include "engine/Scene.h"
#include "framework/Entity.h"

class Text;
class DisplayStoreElement;
namespace Screens {
class Store;
}

class DisplayStoreRow : public Entity {
public:
    std::array<DisplayStoreElement*, 4> mItem{};

    static engine::GameObject* Build(engine::Scene& scene, engine::GameObject* parent, Screens::Store* store);
    // Places the tiles in four equal columns of the design width.
    void OnCreate() override;
    void Clear();  // hides all four tiles
    void OnUpdateData();
};

class DisplayStoreSeparator : public Entity {
public:
    struct Texts {
        Text* name = nullptr;
        Text* count = nullptr;
    };
    Texts texts;
    Item::Category category = Item::Category::NONE;
    Item::Type type = Item::Type::NONE;

    static engine::GameObject* Build(engine::Scene& scene, engine::GameObject* parent);
    void OnCreate() override;  // to the middle of the design width
    void SetCategory(Item::Category c);
    void SetType(Item::Type t);
    void OnUpdateData();
    // "CURRENCY  BALLS" and friends; empty for category NONE.
    // Valid until the next call (a kept buffer: a header shown the first time makes no heap block).
    static const std::string& HeaderText(Item::Category c, Item::Type t);
    // A header of its own text (a section from another source): counts are left out.
    void SetCustom(const std::string& text);

private:
    bool custom_ = false;
};
