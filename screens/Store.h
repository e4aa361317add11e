#pragma once
// The store: the catalogue in three tabs (balls, plates, songs), each a recycling list of
// section headers and rows of tiles; a video button for 50 gems; closing goes back where the
// store was opened from, loading the chosen song first when it changed.
//
// Other sources can add their own rows to a tab under a header of their own (AddSection): the
// player's imported songs, for one.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "economy/Item.h"
#include "engine/Function.h"
#include "engine/ListView.h"
#include "engine/Scene.h"
#include "framework/ScreensScreen.h"

class Button;
class Text;
class DisplayStoreElement;

namespace Screens {

class Store : public Screen {
public:
    enum class RowItemType : int32_t { NONE = 0, SEPARATOR = 1, SECTION = 2, SECTION_ROW = 3 };
    struct RowItem {
        RowItemType type = RowItemType::NONE;
        std::vector<Item*> items;  // the row's tiles, at most kItemCountPerRow
        Item::Category catagory = Item::Category::NONE;
        int32_t section = -1;  // SECTION, SECTION_ROW: which added section
        int32_t row = -1;      // SECTION_ROW: the section's own row number
    };
    struct DataItem {
        std::vector<RowItem> items;
    };
    struct Tab {
        Button* button = nullptr;
        Node* section = nullptr;
        engine::ListView* listview = nullptr;
    };
    struct Buttons {
        Button* close = nullptr;
        Button* video = nullptr;
    };
    struct Texts {
        Text* title = nullptr;
    };
    // Rows from another source, listed after the catalogue's rows under their own header.
    struct Section {
        std::string header;                  // the header's text
        engine::Function<int()> count;       // rows it has now
        engine::ListView::Provider makeRow;  // row `index` of the section, made with NewRow
        float rowHeight = 220;
        // Templates its rows are made from: name and prefab, registered with the tab's list.
        std::vector<std::pair<std::string, engine::Prefab>> templates;
    };

    static constexpr int32_t kItemCountPerRow = 4;
    static constexpr int32_t kVideoReward = 50;
    static constexpr std::string_view kRowTemplate = "reference.store.row";
    static constexpr std::string_view kSeparatorTemplate = "reference.store.separator";
    static constexpr std::string_view kSectionTemplate = "reference.store.section";
    static constexpr float kRowHeight = 270, kSongRowHeight = 210, kSeparatorHeight = 130;
    static constexpr engine::Color kSelected{227 / 255.0f, 81 / 255.0f, 145 / 255.0f, 1};
    static constexpr engine::Color kIdle{124 / 255.0f, 124 / 255.0f, 124 / 255.0f, 1};

    Buttons buttons;
    Texts texts;
    Node* decoration1 = nullptr;
    Node* decoration2 = nullptr;
    Node* background = nullptr;
    Node* foreground = nullptr;
    std::array<Tab, 3> tabs;
    int32_t tabIndex = 0;
    std::array<DataItem, 3> dataItem;
    int32_t songIndexOld = 0;
    bool busy = false;  // a video or a purchase for a tile is under way

    static Store* Build(engine::Scene& scene, engine::GameObject* parent);

    // Builds the three row lists from the catalogue and gives them to the lists.
    void OnContent();
    // Rows from another source in `tab`, under their own header; the lists are rebuilt.
    void AddSection(int32_t tab, Section section);

    bool CustomShow() override;  // true
    bool CustomHide() override;  // true
    void OnCreate() override;
    void OnShow() override;
    void OnHide() override;

    void OnSelectTab(int32_t index);
    // Refreshes the rows and headers now shown in the open tab.
    void OnUpdateData(bool action = false);
    // The row of tab `tabId` that holds the item in use; 0 when none does.
    int32_t GetSelectIndex(int32_t tabId);
    engine::GameObject* OnGetItemByIndex(engine::ListView& listView, int32_t index);
    static void SetButtonColor(Node* node, bool select);
    void OnClose();
    void OnVideo();
    // Closes the store with the tile's item in use (a tap on the SELECTED tile).
    void CloseWithItem(Item& item);

    // Whether a tap may act now: the screen is up and not coming or going.
    bool AcceptsTaps() const;
    // The tile that shows `item` in the open tab, or null when it is not in view.
    DisplayStoreElement* FindTile(const Item* item) const;
    static const char* TabName(int32_t tab);
    void Trace(const char* action, const Item* item) const;

private:
    void BuildLists();
    float RowHeight(int32_t tab, int32_t index) const;
    void GoBack();
    void HoldCurrency(bool hold);
    engine::Transform* currencyParent_ = nullptr;
    void FinishSongChange(int32_t previous);
    std::vector<std::pair<int32_t, Section>> sections_;
    bool entering_ = false, leaving_ = false;
    int32_t contentBuilt_ = 0;
};

}  // namespace Screens
