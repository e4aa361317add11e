/*
 * Lays out the two kinds of row a store list shows: up to four tiles, or a section header with
 * owned and total counts. Each Build makes the object tree with its parts set to autocreate, and
 * the rows are then given items, or a category and type, and refreshed. Tiles need their items
 * before the row's OnCreate runs, because the number and type of those items decide the positions.
 * A header is either in catalogue mode or in custom mode, and in custom mode a refresh leaves its
 * text alone.
 */
#include "screens/DisplayStoreRow.h"

#include "application/Controller.h"
#include "economy/ControllerStore.h"
#include "engine/Components.h"
#include "framework/NodeAccess.h"
#include "framework/Text.h"
#include "platform/Settings.h"
#include "screens/DisplayStoreElement.h"
#include "screens/UiKit.h"

engine::GameObject* DisplayStoreRow::Build(engine::Scene& scene, engine::GameObject* parent,
                                           Screens::Store* store) {
    engine::GameObject* go = scene.CreateObject("row", parent);
    go->AddComponent<engine::RectTransform>();
    auto* row = go->AddComponent<DisplayStoreRow>();
    row->autocreate = true;
    for (auto& tile : row->mItem) tile = DisplayStoreElement::Build(scene, go, store);
    return go;
}

void DisplayStoreRow::OnCreate() {
    // The centres of four equal columns across the design width, from the row's left edge.
    const float w = Settings::GetDesignResolutionWidth();
    int shown = 0;
    for (DisplayStoreElement* tile : mItem)
        if (tile && tile->GetItem()) ++shown;
    // Column centres sit at 1/8, 3/8, 5/8 and 7/8 of the width, so a width of 1000 gives 125, 375,
    // 625 and 875. A lone song in the first slot goes to 500 instead, because a song tile is far
    // wider than a column.
    for (size_t a = 0; a < mItem.size(); ++a) {
        DisplayStoreElement* tile = mItem[a];
        if (!tile) continue;
        auto* rt = tile->gameObject->GetComponent<engine::RectTransform>();
        if (!rt) continue;
        rt->anchorMin = rt->anchorMax = {0, 0.5f};
        if (shown >= 2 || a > 0 || !tile->GetItem() || tile->GetItem()->type != Item::Type::SONG)
            rt->anchoredPosition = {w * 0.25f * 0.5f + w * 0.25f * static_cast<float>(a), 0};
        else
            rt->anchoredPosition = {w * 0.5f, 0};
    }
}

// The item is dropped before the tile is hidden, so a cleared tile is skipped by OnUpdateData and
// not counted by OnCreate until SetItem gives it a new one.
void DisplayStoreRow::Clear() {
    for (DisplayStoreElement* tile : mItem)
        if (tile) {
            tile->SetItem(nullptr);
            tile->Destroy(true);
        }
}

void DisplayStoreRow::OnUpdateData() {
    for (DisplayStoreElement* tile : mItem)
        if (tile && tile->GetItem()) tile->OnUpdateData();
}

// ---- headers ----------------------------------------------------------------------------------

engine::GameObject* DisplayStoreSeparator::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* go = scene.CreateObject("separator", parent);
    go->AddComponent<engine::RectTransform>();
    auto* sep = go->AddComponent<DisplayStoreSeparator>();
    sep->autocreate = true;
    engine::GameObject* body = UiKit::MakeRect(scene, go, "body", {0, 0}, {1000, 100});
    auto* bodyRect = body->GetComponent<engine::RectTransform>();
    bodyRect->anchorMin = bodyRect->anchorMax = {0, 0.5f};
    UiKit::MakeImage(scene, body, "line", {0, -44}, {1000, 6}, {1, 1, 1, 0.18f});
    sep->texts.name = UiKit::MakeText(scene, body, "name", {-120, 0}, {760, 90}, "", 50,
                                      UiKit::Colors::kWhite, engine::TextAlign::LEFT);
    sep->texts.name->autocreate = true;
    sep->texts.count = UiKit::MakeText(scene, body, "count", {380, 0}, {240, 90}, "^1/^2", 46,
                                       UiKit::Colors::kGold, engine::TextAlign::RIGHT);
    sep->texts.count->autocreate = true;
    return go;
}

void DisplayStoreSeparator::OnCreate() {
    // Relies on Build adding the body as the first child; an object put in front of it would be
    // moved in its place.
    if (gameObject->transform.children.empty()) return;
    auto* rt = gameObject->transform.children[0]->gameObject->GetComponent<engine::RectTransform>();
    if (rt) rt->anchoredPosition = {Settings::GetDesignResolutionWidth() * 0.5f, 0};
}

const std::string& DisplayStoreSeparator::HeaderText(Item::Category c, Item::Type t) {
    static std::string text = [] {
        std::string s;
        s.reserve(64);
        return s;
    }();
    const char* word = nullptr;
    switch (c) {
        case Item::Category::SOCIAL:
            word = "SOCIAL  ";
            break;
        case Item::Category::CURRENCY:
            word = "CURRENCY  ";
            break;
        case Item::Category::FLAG:
            word = "FLAG  ";
            break;
        case Item::Category::VIDEO:
            word = "VIDEO  ";
            break;
        case Item::Category::MISSION:
            word = "CHALLENGE  ";
            break;
        default:
            text.clear();
            return text;
    }
    text.assign(word).append(Item::TypeName(t)).append("S");
    return text;
}

// Leaves custom mode, as SetType does. Both refresh at once, so between the two calls the header
// combines one new value with one old one, and the second call puts it right.
void DisplayStoreSeparator::SetCategory(Item::Category c) {
    category = c;
    custom_ = false;
    OnUpdateData();
}

void DisplayStoreSeparator::SetType(Item::Type t) {
    type = t;
    custom_ = false;
    OnUpdateData();
}

void DisplayStoreSeparator::SetCustom(const std::string& text) {
    custom_ = true;
    if (texts.name) texts.name->SetValue(text);
    if (texts.count) texts.count->SetValue("");
}

// A category of NONE leaves the old name standing, while the counts are still refreshed if a store
// is reachable.
void DisplayStoreSeparator::OnUpdateData() {
    if (custom_) return;
    if (category != Item::Category::NONE && texts.name) texts.name->SetValue(HeaderText(category, type));
    ControllerStore* store = controller ? controller->controllers.store : nullptr;
    if (texts.count && store)
        texts.count->SetData(store->GetItemsCount(type, category, true),
                             store->GetItemsCount(type, category));
}
