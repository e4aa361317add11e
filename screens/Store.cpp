/*
 * Builds the store page with its three tabs and runs it from opening until the game takes over
 * again. BuildLists flattens the store controller's categories and any added sections into row
 * records; the list views then call RowHeight and OnGetItemByIndex, which read those records.
 * OnGetItemByIndex goes by tabIndex, so that has to name the right tab whenever a list asks for a
 * row. Opening notes the song in use; closing hides the page first, and FinishSongChange then
 * loads a newly chosen song or restores the old one before the state changes.
 */
#include "screens/Store.h"

#include <algorithm>

#include "application/Controller.h"
#include "application/Counter.h"
#include "application/Environment.h"
#include "economy/ControllerStore.h"
#include "engine/Components.h"
#include "engine/Log.h"
#include "framework/Button.h"
#include "framework/NodeAccess.h"
#include "framework/Storage.h"
#include "framework/Text.h"
#include "framework/Tweens.h"
#include "framework/Wiring.h"
#include "gameplay/ControllerSongs.h"
#include "platform/Tracker.h"
#include "screens/CurrencyPromotion.h"
#include "screens/DisplayStoreElement.h"
#include "screens/DisplayStoreRow.h"
#include "screens/Menu.h"
#include "screens/Process.h"
#include "screens/ScreenServices.h"
#include "screens/UiKit.h"

namespace Screens {

using engine::Ease;
using State = ::Controller::State;

namespace {
// Indexed by tab number. BuildLists drops items whose type differs from their tab's entry, so the
// order has to match that of the controller's GetTypes.
constexpr Item::Type kTabTypes[3] = {Item::Type::BALL, Item::Type::PLATE, Item::Type::SONG};
constexpr float kListTop = 670;  // the lists start this far below the top of the screen
constexpr float kListBottom = 30;

// The no-network warning's line, with room made at start for a long song title.
std::string gWarningLine = [] {
    std::string s;
    s.reserve(192);
    return s;
}();

// Kit buttons keep their colour on a child named "face"; a node without one is coloured through
// its own image. The result may be null.
engine::Image* FaceOf(Node* node) {
    if (!node) return nullptr;
    engine::GameObject* face = node->gameObject->FindChild("face");
    return face ? face->GetComponent<engine::Image>() : node->gameObject->GetComponent<engine::Image>();
}

void Elastic(engine::Tween t) {
    t.SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
}
}  // namespace

// Only creates objects and hooks up callbacks. The lists stay empty until BuildLists runs, since
// the controller is not needed here and may be set afterwards.
Store* Store::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* root = UiKit::MakeRect(scene, parent, "Store", {0, 0}, engine::DesignResolution());
    UiKit::Stretch(root);
    auto* store = root->AddComponent<Store>();

    store->background = UiKit::MakeNode(scene, root, "background", {0, 0}, engine::DesignResolution());
    UiKit::Stretch(store->background->gameObject);
    auto* bg = store->background->gameObject->AddComponent<engine::Image>();
    bg->color = {0.09f, 0.08f, 0.17f, 0.96f};
    // Presses between the tiles stop here instead of reaching the play area below.
    auto* swallow = store->background->gameObject->AddComponent<Button>();
    // Not interactable, so it catches the press without reacting to it.
    swallow->interactable = false;
    store->background->gameObject->AddComponent<engine::Selectable>()->interactable = false;

    store->decoration1 = UiKit::Anchored(UiKit::MakePanel(scene, root, "decoration1", {0, 0}, {1080, 620},
                                                          {0.16f, 0.14f, 0.30f, 1}, false, false),
                                         UiKit::kTop);
    if (auto* rt = store->decoration1->gameObject->GetComponent<engine::RectTransform>())
        rt->pivot = {0.5f, 1};
    store->decoration2 = UiKit::MakePanel(scene, root, "decoration2", {0, -230}, {1040, 1920 - kListTop - 10},
                                          {0.14f, 0.12f, 0.26f, 1}, true, false);
    if (auto* rt = store->decoration2->gameObject->GetComponent<engine::RectTransform>()) {
        // Anchor and pivot both sit on the bottom edge, so the panel's y is its distance from the
        // bottom of the screen; CustomShow relies on this when it slides the panel up.
        rt->anchorMin = rt->anchorMax = {0.5f, 0};
        rt->pivot = {0.5f, 0};
    }

    store->texts.title = UiKit::Anchored(
        UiKit::MakeText(scene, root, "title", {0, 90}, {600, 160}, "STORE", 110, UiKit::Colors::kWhite),
        UiKit::kTop);

    UiKit::ButtonStyle close;
    close.face = UiKit::Colors::kGrey;
    close.iconSize = 70;
    store->buttons.close = UiKit::Anchored(
        UiKit::MakeButton(scene, root, "close", {110, 90}, {130, 130}, "", "close", close), UiKit::kTopLeft);
    store->buttons.close->pointerClick.push_back([store] { store->OnClose(); });

    UiKit::ButtonStyle video;
    video.face = UiKit::Colors::kOrange;
    video.fontSize = 50;
    video.iconSize = 70;
    store->buttons.video = UiKit::Anchored(
        UiKit::MakeButton(scene, root, "video", {-290, -330}, {340, 104}, "+50", "video", video),
        UiKit::kTopRight);
    store->buttons.video->pointerClick.push_back([store] { store->OnVideo(); });

    static const char* kTabLabels[3] = {"BALLS", "PLATES", "SONGS"};
    for (int i = 0; i < 3; ++i) {
        Tab& tab = store->tabs[i];
        UiKit::ButtonStyle style;
        style.face = kIdle;
        style.fontSize = 54;
        // The tabs are centred on x -340, 0 and 340 and are 320 wide, which leaves gaps of 20.
        tab.button = UiKit::Anchored(
            UiKit::MakeButton(scene, root, std::string("tab") + std::to_string(i),
                              {-340.0f + 340.0f * float(i), -585}, {320, 110}, kTabLabels[i], "", style),
            UiKit::kTop);
        tab.button->autocreate = true;
        tab.button->pointerClick.push_back([store, i] { store->OnSelectTab(i); });

        tab.section = UiKit::MakeNode(scene, root, std::string("section") + std::to_string(i), {0, 0},
                                      engine::DesignResolution());
        UiKit::Stretch(tab.section->gameObject);
        engine::GameObject* list = scene.CreateObject("list", tab.section->gameObject);
        auto* rt = list->AddComponent<engine::RectTransform>();
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        // The anchors stretch with the section, so this takes 700 off its height. Together with
        // the shift of -320 below, that leaves 670 free at the top and 30 at the bottom on any
        // screen height.
        rt->sizeDelta = {0, -(kListTop + kListBottom)};
        rt->anchoredPosition = {0, (kListBottom - kListTop) * 0.5f};
        list->AddComponent<engine::RectMask>();
        auto* hit = list->AddComponent<engine::Image>();
        hit->color = {0, 0, 0, 0};  // takes the presses between tiles, draws nothing
        tab.listview = list->AddComponent<engine::ListView>();
        // The builder runs when the list needs a new row and reads store->controller at that
        // moment, so the controller has to be set before the lists are filled. The tiles are given
        // it explicitly as well.
        tab.listview->AddTemplate(
            std::string(kRowTemplate), [store](engine::Scene& s, engine::GameObject* p) {
                engine::GameObject* row = DisplayStoreRow::Build(s, p, store);
                WireController(row, store->controller);
                for (DisplayStoreElement* tile : row->GetComponent<DisplayStoreRow>()->mItem)
                    tile->controller = store->controller;
                return row;
            });
        tab.listview->AddTemplate(std::string(kSeparatorTemplate),
                                  [store](engine::Scene& s, engine::GameObject* p) {
                                      engine::GameObject* sep = DisplayStoreSeparator::Build(s, p);
                                      WireController(sep, store->controller);
                                      return sep;
                                  });
    }
    return store;
}

const char* Store::TabName(int32_t tab) {
    static const char* kNames[3] = {"balls", "plates", "songs"};
    // Out-of-range values get a name too, as tabIndex is briefly -1 while the store opens.
    return tab >= 0 && tab < 3 ? kNames[tab] : "none";
}

void Store::Trace(const char* action, const Item* item) const {
    // Leaves before the fields are put together, so a disabled trace costs no JSON work.
    if (!engine::Trace::Enabled()) return;
    nlohmann::json fields = {{"action", action}, {"tab", TabName(tabIndex)}};
    if (item) {
        fields["type"] = Item::TypeName(item->type);
        fields["index"] = item->index;
        fields["state"] = static_cast<int32_t>(item->state);
        fields["name"] = item->name;
    }
    engine::Trace::Event("store", fields);
}

// ---- the row lists ------------------------------------------------------------------------------

void Store::OnContent() {
    BuildLists();
}

// Adds a caller's own block of rows below a tab's items. Its templates are registered before the
// section is moved into sections_, where its position becomes the number the row records refer to;
// removing or reordering sections would therefore make existing rows point at the wrong one. A
// section that arrives after the first build triggers a full rebuild.
void Store::AddSection(int32_t tab, Section section) {
    if (tab < 0 || tab > 2) return;
    for (auto& [name, prefab] : section.templates)
        if (tabs[tab].listview) tabs[tab].listview->AddTemplate(name, prefab);
    sections_.emplace_back(tab, std::move(section));
    if (contentBuilt_) BuildLists();
}

// Rebuilds the records of the three tabs from scratch. They hold plain pointers to the store
// controller's items, so those items must stay where they are for as long as the records are in
// use. Without a controller or its store nothing changes, and contentBuilt_ stays unset.
void Store::BuildLists() {
    ControllerStore* store = controller ? controller->controllers.store : nullptr;
    if (!store) return;
    // tabIndex is borrowed as the loop goes over the tabs, so the open tab is remembered here and
    // put back at the end.
    const int32_t open = tabIndex;
    const ControllerStore::Types types = store->GetTypes();
    for (int32_t i = 0; i < 3; ++i) {
        auto& rows = dataItem[i].items;
        rows.clear();
        if (i < static_cast<int32_t>(types.size())) {
            const auto& categories = types[i];
            for (size_t j = 0; j < categories.size(); ++j) {
                // The first category has no header. The numbering starts at 1, so the second
                // category (j = 1) becomes Category 2.
                if (j >= 1) {
                    RowItem header;
                    header.type = RowItemType::SEPARATOR;
                    header.catagory = static_cast<Item::Category>(j + 1);
                    rows.push_back(header);
                }
                RowItem row;
                for (Item& item : *categories[j]) {
                    // An item the game cannot show or use is left out, said once.
                    if (item.type != kTabTypes[i]) continue;
                    // Checked here because a song item's index is a position in the song list, and
                    // one outside it could not be looked up later.
                    if (i == 2 &&
                        (!controller->controllers.songs || item.index < 0 ||
                         item.index >= static_cast<int32_t>(controller->controllers.songs->leves.size()))) {
                        engine::Log::Warning("STORE: [" + item.name + "] names song " +
                                             std::to_string(item.index) +
                                             ", which the song list lacks; left out");
                        continue;
                    }
                    // Closes the current row when it is full; songs get one row each. If a row
                    // held three, seven balls would give rows of 3, 3 and 1, the last one pushed
                    // after the loop. The empty test keeps the first song from pushing a blank
                    // row.
                    if (i == 2 || static_cast<int32_t>(row.items.size()) == kItemCountPerRow) {
                        if (!row.items.empty()) rows.push_back(row);
                        row = RowItem{};
                    }
                    row.items.push_back(&item);
                }
                if (!row.items.empty()) rows.push_back(row);
            }
        }
        // Sections follow the tab's own items in the order they were added, each with a header
        // even when it has no rows. A negative count is treated as zero.
        for (size_t k = 0; k < sections_.size(); ++k) {
            if (sections_[k].first != i) continue;
            RowItem header;
            header.type = RowItemType::SECTION;
            header.section = static_cast<int32_t>(k);
            rows.push_back(header);
            const int n = sections_[k].second.count ? std::max(0, sections_[k].second.count()) : 0;
            for (int r = 0; r < n; ++r) {
                RowItem row;
                row.type = RowItemType::SECTION_ROW;
                row.section = static_cast<int32_t>(k);
                row.row = r;
                rows.push_back(row);
            }
        }
        if (engine::ListView* list = tabs[i].listview) {
            // Init may ask for rows at once, and OnGetItemByIndex picks its records by tabIndex,
            // not by the list that calls it. Without this line a list would be filled from the
            // wrong tab.
            tabIndex = i;
            list->Init(
                static_cast<int>(rows.size()),
                [this](engine::ListView& l, int index) { return OnGetItemByIndex(l, index); },
                [this, i](int index) { return RowHeight(i, index); });
            // The rows a full list shows at once are made now, not the first time the tab is
            // opened or scrolled (a row is a few hundred allocations).
            int itemRows = 0, separators = 0;
            // Adds up comparisons as 0 or 1. Section headers count as separators because both use
            // the same template; section rows are left out, since their makers choose their own
            // templates.
            for (const RowItem& r : rows) {
                itemRows += r.type == RowItemType::NONE;
                separators += r.type == RowItemType::SEPARATOR || r.type == RowItemType::SECTION;
            }
            // The number of song rows that fit in the list's height, plus two for rows cut off at
            // the edges. At a design height of 1920 the list is 1220 high.
            const int fit =
                static_cast<int>((engine::DesignResolution().y - kListTop - kListBottom) / kSongRowHeight) +
                2;
            list->Warm(kRowTemplate, std::min(itemRows, fit));
            list->Warm(kSeparatorTemplate, std::min(separators, fit));
        }
    }
    tabIndex = open;
    contentBuilt_ = 1;
}

// Has to agree with the row OnGetItemByIndex makes for the same record, or rows would overlap or
// leave gaps. An index outside the records has no height.
float Store::RowHeight(int32_t tab, int32_t index) const {
    const auto& rows = dataItem[tab].items;
    if (index < 0 || index >= static_cast<int32_t>(rows.size())) return 0;
    const RowItem& row = rows[index];
    switch (row.type) {
        case RowItemType::SEPARATOR:
        case RowItemType::SECTION:
            return kSeparatorHeight;
        case RowItemType::SECTION_ROW:
            return sections_[row.section].second.rowHeight;
        default:
            return tab == 2 ? kSongRowHeight : kRowHeight;
    }
}

// Turns a record into a visible row. The list may ask while tabIndex is out of range, hence the
// clamp; an index outside the records gives null, as does a section without a makeRow function.
engine::GameObject* Store::OnGetItemByIndex(engine::ListView& listView, int32_t index) {
    const auto& rows = dataItem[std::clamp(tabIndex, 0, 2)].items;
    if (index < 0 || index >= static_cast<int32_t>(rows.size())) return nullptr;
    const RowItem& row = rows[index];
    switch (row.type) {
        case RowItemType::SEPARATOR: {
            engine::GameObject* go = listView.NewRow(kSeparatorTemplate);
            if (auto* sep = go ? go->GetComponent<DisplayStoreSeparator>() : nullptr) {
                sep->Create(true);
                sep->SetCategory(row.catagory);
                // Tab 0 becomes type 1 and so on, so this needs the item types numbered from 1 in
                // tab order.
                sep->SetType(static_cast<Item::Type>(tabIndex + 1));
            }
            return go;
        }
        case RowItemType::SECTION: {
            engine::GameObject* go = listView.NewRow(kSeparatorTemplate);
            if (auto* sep = go ? go->GetComponent<DisplayStoreSeparator>() : nullptr) {
                sep->Create(true);
                sep->SetCustom(sections_[row.section].second.header);
            }
            return go;
        }
        case RowItemType::SECTION_ROW: {
            auto& make = sections_[row.section].second.makeRow;
            return make ? make(listView, row.row) : nullptr;
        }
        default: {
            engine::GameObject* go = listView.NewRow(kRowTemplate);
            auto* display = go ? go->GetComponent<DisplayStoreRow>() : nullptr;
            if (!display) return go;
            display->Create(true);
            // The last row of a category may fill only some of its tiles, and a reused row could
            // still carry earlier items in the others, so the tiles are emptied first.
            display->Clear();
            for (size_t a = 0; a < row.items.size() && a < display->mItem.size(); ++a)
                display->mItem[a]->SetItem(row.items[a]);
            display->OnCreate();
            return go;
        }
    }
}

// Finds the row to scroll to. The result counts header rows too: with two item rows in the first
// category, the second category's header is row 2 and its first items are in row 3. When the item
// in use is not listed, or the environment is missing, the list goes to the top.
int32_t Store::GetSelectIndex(int32_t tabId) {
    if (tabId < 0 || tabId > 2 || !controller || !controller->environment) return 0;
    const Environment::Index& in = controller->environment->index;
    const int32_t used = tabId == 0 ? in.ball : tabId == 1 ? in.plate : in.song;
    const auto& rows = dataItem[tabId].items;
    for (size_t r = 0; r < rows.size(); ++r)
        for (const Item* item : rows[r].items)
            if (item->index == used) return static_cast<int32_t>(r);
    return 0;
}

// Refreshes just the rows on screen, as the others are filled from current data when the list asks
// for them. Section rows that carry neither component are left to their owners.
void Store::OnUpdateData(bool) {
    engine::ListView* list = tabs[std::clamp(tabIndex, 0, 2)].listview;
    if (!list) return;
    for (int i = 0; i < list->ShownCount(); ++i) {
        engine::GameObject* go = list->ShownRow(i);
        if (!go) continue;
        if (auto* row = go->GetComponent<DisplayStoreRow>())
            row->OnUpdateData();
        else if (auto* sep = go->GetComponent<DisplayStoreSeparator>())
            sep->OnUpdateData();
    }
}

// Finds an item's tile among the rows on screen, so an item scrolled out of view gives null. A row
// can be given other items later, so the result should be used at once and not stored.
DisplayStoreElement* Store::FindTile(const Item* item) const {
    engine::ListView* list = tabs[std::clamp(tabIndex, 0, 2)].listview;
    if (!list || !item || !IsCreated()) return nullptr;
    for (int i = 0; i < list->ShownCount(); ++i) {
        engine::GameObject* go = list->ShownRow(i);
        auto* row = go ? go->GetComponent<DisplayStoreRow>() : nullptr;
        if (!row) continue;
        for (DisplayStoreElement* tile : row->mItem)
            if (tile && tile->GetItem() == item && tile->IsCreated()) return tile;
    }
    return nullptr;
}

// The shadow is recoloured with the face, using the same 0.55 darkening as the kit look, so the
// two keep matching.
void Store::SetButtonColor(Node* node, bool select) {
    if (engine::Image* face = FaceOf(node)) face->color = select ? kSelected : kIdle;
    if (node)
        if (engine::GameObject* shadow = node->gameObject->FindChild("shadow"))
            if (auto* image = shadow->GetComponent<engine::Image>())
                image->color = UiKit::Darker(select ? kSelected : kIdle, 0.55f);
}

// ---- showing, tabs, closing ---------------------------------------------------------------------

void Store::OnCreate() {
    if (controller && controller->environment) {
        controller->environment->UpdateIndexes();
        // The song in use on opening. OnClose and CloseWithItem hand it to FinishSongChange, which
        // compares it with the choice and falls back to it.
        songIndexOld = controller->environment->index.song;
    }
    OnUpdateData(false);
}

// Switches tabs and also serves as the first selection while the store opens. The chosen tab's
// button stops reacting, and its section is the one that stays created.
void Store::OnSelectTab(int32_t index) {
    index = std::clamp(index, 0, 2);
    const bool changed = index != tabIndex;
    tabIndex = index;
    for (int32_t i = 0; i < 3; ++i) {
        Tab& tab = tabs[i];
        if (tab.button) {
            if (i == index)
                tab.button->DisableInteractions();
            else
                tab.button->EnableInteractions();
            SetButtonColor(tab.button, i == index);
        }
        if (tab.section) {
            if (i == index)
                tab.section->Create(true);
            else
                tab.section->Destroy(true);
        }
    }
    if (engine::ListView* list = tabs[index].listview) {
        // GetSelectIndex reads these indexes, so they are refreshed first; the list then scrolls
        // to the item in use now. The layout comes after the target is set.
        if (controller && controller->environment) controller->environment->UpdateIndexes();
        list->SetSnapTarget(GetSelectIndex(index), !entering_);
        list->Layout();
    }
    OnUpdateData(true);
    if (changed && IsCreated()) Trace("tab", nullptr);
}

// Puts each part at its starting place and queues its entrance. The fade of the background decides
// when the store counts as shown; the slides are decoration and run on after it.
bool Store::CustomShow() {
    // Set before OnSelectTab, which passes it on to the list's snap, and it keeps AcceptsTaps
    // false until the background has faded in.
    entering_ = true;
    leaving_ = false;
    // A video request that was never answered would otherwise leave the store deaf to taps after
    // it is opened again.
    busy = false;
    StopTweens(false);
    Create(true);
    int32_t stored = Storage::GetInt(Menu::kTabIndexKey);
    if (stored < 0 || stored > 2) {
        engine::Log::Warning("STORE: stored tab " + std::to_string(stored) +
                             " is not a tab; opening the balls");
        stored = 0;
    }
    // No tab has this number, so the stored tab counts as a change even if it was the last one
    // open.
    tabIndex = -1;
    OnSelectTab(stored);

    for (Node* n : {decoration1, decoration2, static_cast<Node*>(texts.title)})
        if (n) {
            n->Create(true);
            n->StopTweens(false);
            Node_Color::SetFade(n, 1);
        }
    // The header panel drops in from above and the list's panel rises from below.
    Node_Position::SetPosition(decoration1, 0, 220);
    Elastic(Move(decoration1, 0.6f, 0, 0, 0));
    Sequence(decoration1);
    // From 230 below the bottom edge up to 20 above it (kListBottom - 10), so the panel reaches a
    // little below the list.
    Node_Position::SetPosition(decoration2, 0, -230);
    Elastic(Move(decoration2, 0.6f, 0, kListBottom - 10, 0));
    Sequence(decoration2);
    if (Text* title = texts.title) {
        Node_Position::SetPosition(title, 0, 90);
        // Ends at 90 - 245 = -155, below the top edge; the close button makes the same move.
        Elastic(MoveBy(title, 0.6f, 0, -245));
        Sequence(title);
    }
    if (Button* close = buttons.close) {
        close->Create(true);
        close->StopTweens(false);
        Node_Color::SetFade(close, 1);
        // OnClose does not check entering_, so disabling the button is what prevents a press
        // before it has arrived.
        close->DisableInteractions();
        Node_Position::SetPosition(close, 110, 90);
        Elastic(MoveBy(close, 0.6f, 0, -245));
        ::Finish(close, [close] { close->EnableInteractions(); });
        Sequence(close);
    }
    if (Button* video = buttons.video) {
        video->Create(true);
        video->StopTweens(false);
        Node_Position::SetPosition(video, -290, -330);
        Node_Color::SetFade(video, 0);
        Node_Scale::SetScale(video, 1.2f);
        Node_Rotation::SetRotation(video, 0);
        video->EnableInteractions();
        // The move and the fade are two separate sequences. Each needs its own delay of 0.6, so
        // that both start once the other parts have settled. The button ends at y -430.
        Delay(video, 0.6f);
        Elastic(MoveBy(video, 0.6f, 0, -100));
        Sequence(video);
        Delay(video, 0.6f);
        Elastic(Fade(video, 0.6f, 1));
        Sequence(video);
    }
    for (Tab& tab : tabs)
        if (tab.button) tab.button->Create(true);

    if (Node* bg = background) {
        bg->Create(true);
        // A hide that was interrupted still has its fade here, and the end of that fade would
        // destroy the store just opened, so it is stopped first.
        bg->StopTweens(false);
        Node_Color::SetFade(bg, 0);
        Fade(bg, 0.2f, 1);
        ::Finish(bg, [this] {
            entering_ = false;
            OnShow();
        });
        Sequence(bg);
    } else {
        // With no background there is no fade to wait for, so the store counts as shown at once.
        entering_ = false;
        OnShow();
    }
    HoldCurrency(true);
    Trace("open", nullptr);
    return true;
}

void Store::HoldCurrency(bool hold) {
    // The gem counter belongs to the whole game; while the store is up it sits on the store.
    Node* gems = controller && controller->counter ? controller->counter->currency : nullptr;
    if (!gems) return;
    // currencyParent_ doubles as the mark that the counter is held. Holding twice therefore keeps
    // the first parent and does not record the store itself, and releasing without a hold does
    // nothing. A counter without a parent stays where it is.
    if (hold && !currencyParent_) {
        currencyParent_ = gems->gameObject->Parent() ? &gems->gameObject->Parent()->transform : nullptr;
        if (currencyParent_) Node_Misc::SetParent(gems, &gameObject->transform, false);
    } else if (!hold && currencyParent_) {
        Node_Misc::SetParent(gems, currencyParent_, false);
        currencyParent_ = nullptr;
    }
}

void Store::OnShow() {
    Storage::SetBool(Menu::kUpdateStoreKey, true);
    Storage::Save();
    Screen::OnShow();
}

// Fades out, then destroys the page and reports it hidden, in that order, so code that waits for
// the hide finds the store already gone. Without a visible background the same two steps run
// immediately.
bool Store::CustomHide() {
    // Stays set until OnHide, so a second close during the fade is ignored.
    leaving_ = true;
    if (buttons.close) buttons.close->DisableInteractions();
    if (Node* bg = background; bg && bg->IsCreated()) {
        bg->StopTweens(false);
        Fade(bg, 0.1f, 0);
        ::Finish(bg, [this] {
            Destroy(true);
            OnHide();
        });
        Sequence(bg);
    } else {
        Destroy(true);
        OnHide();
    }
    return true;
}

void Store::OnHide() {
    leaving_ = false;
    // Gives the gem counter back to its old parent before the base class goes on, so that it does
    // not stay under a hidden page.
    HoldCurrency(false);
    // The next CustomShow opens this tab.
    Storage::SetInt(Menu::kTabIndexKey, tabIndex);
    Storage::Save();
    Screen::OnHide();
}

// `busy` covers the time between a video request and its answer; the other two flags cover the
// fades.
bool Store::AcceptsTaps() const {
    return IsCreated() && !entering_ && !leaving_ && !busy;
}

// Each path through FinishSongChange ends here, so the state changes once the song is settled.
void Store::GoBack() {
    if (controller) controller->ChangeState(State::NONE);
}

// Runs after the page is hidden and settles which song the game goes on with. An unchanged choice
// returns directly. A new one is loaded first, and if it cannot be fetched or loaded, the previous
// song is selected again.
void Store::FinishSongChange(int32_t previous) {
    Controller* c = controller;
    ControllerSongs* songs = c ? c->controllers.songs : nullptr;
    Environment* env = c ? c->environment : nullptr;
    if (!songs || !env) {
        GoBack();
        return;
    }
    env->UpdateIndexes();
    const int32_t chosen = env->index.song;
    if (chosen == previous) {
        GoBack();
        return;
    }
    // Small captures, so the download's callback below fits the inline buffer.
    auto revert = [this, previous] {
        Controller* owner = controller;
        // Selecting the old item comes first, so the index refresh after it points the environment
        // back at that song.
        ControllerStore* store = owner ? owner->controllers.store : nullptr;
        if (Item* old = store ? store->GetItemByIndex(Item::Type::SONG, previous) : nullptr)
            old->ChangeState(owner, Item::State::SELECTED, false);
        if (owner && owner->environment) owner->environment->UpdateIndexes();
    };
    Popups::Process* process = c->popups.process;
    // Both conditions are needed: a song already on the device loads without a network, and one
    // that is not can still be fetched when online.
    if (!songs->IsAvailableOffline(chosen) && !ScreenServices::Online()) {
        // It cannot be fetched now: the previous song stays in use and keeps playing.
        std::string& line = gWarningLine;
        // Writes into the buffer reserved at start. The fixed words take 76 of its 192 bytes, so
        // titles up to 116 bytes need no new allocation.
        line.assign("STORE: [")
            .append(songs->GetCurrentLevel().title)
            .append("] is not downloaded and there is no network; keeping the song in use");
        engine::Log::Warning(line);
        revert();
        if (process) {
            // Shows the popup for a moment as a sign of the refusal; the return waits for its
            // delayed hide.
            process->Show();
            process->Hide(0.6f, [this] { GoBack(); });
        } else {
            GoBack();
        }
        return;
    }
    songs->DownloadSong([this, songs, revert, process] {
        // A source without a clip is how a failed load is recognised, as the callback carries no
        // result of its own.
        if (!songs->source || !songs->source->clip) {
            // The download failed: back to the song that was playing, loaded again.
            engine::Log::Warning("STORE: the chosen song could not be loaded; going back to the song in use");
            revert();
            // Goes back whatever this second load brings, so two failures in a row do not start
            // another round.
            songs->DownloadSong([this, process] {
                if (process) process->Hide();
                GoBack();
            });
            return;
        }
        if (process) process->Hide();
        GoBack();
    });
}

void Store::OnClose() {
    // A repeated press during the fade would queue a second hide.
    if (!IsCreated() || leaving_) return;
    Trace("close", nullptr);
    // Copied before hiding, because the callback runs later and songIndexOld is rewritten whenever
    // OnCreate runs.
    const int32_t previous = songIndexOld;
    const int32_t plateBefore =
        controller && controller->environment ? controller->environment->index.plate : 0;
    Hide([this, previous, plateBefore] {
        if (controller && controller->environment) {
            controller->environment->UpdateIndexes();
            // A new plate skin shows on the track at once.
            if (controller->environment->index.plate != plateBefore) {
                // The track builder is reset before the environment, the same order as in
                // RestartToPrepare.
                ScreenServices::ResetGenerator(controller);
                controller->environment->Reset();
            }
        }
        FinishSongChange(previous);
    });
}

// Closes the store because an item was put to use. The item is read before the hide, and the
// callback keeps a flag instead of the reference, so it does not depend on the item living that
// long.
void Store::CloseWithItem(Item& item) {
    if (!IsCreated() || leaving_) return;
    if (controller && controller->environment) controller->environment->UpdateIndexes();
    Tracker::ItemEvents::ItemUsage(item.name, Item::TypeName(item.type), std::to_string(item.index));
    Trace("close", &item);
    const int32_t previous = songIndexOld;
    const bool plate = item.type == Item::Type::PLATE;
    Hide([this, previous, plate] {
        // Choosing a plate resets the track here without comparing indexes, since the item's type
        // already tells that the skin matters.
        if (plate && controller) {
            ScreenServices::ResetGenerator(controller);
            if (controller->environment) controller->environment->Reset();
        }
        FinishSongChange(previous);
    });
}

void Store::OnVideo() {
    if (!AcceptsTaps()) return;
    Trace("video", nullptr);
    // Set before the request, because a scripted answer comes back inside the call; set
    // afterwards, it would undo the reset in the callback and block further taps.
    busy = true;
    ScreenServices::ShowRewarded(controller, ScreenServices::Reward::CURRENCY, [this](bool completed) {
        busy = false;
        // An unfinished video pays nothing and is answered with a refusal on the button.
        if (!completed) {
            UiKit::Refuse(buttons.video);
            return;
        }
        Tracker::CurrencyIncome::Send(Tracker::CurrencyIncomeType::ad, kVideoReward);
        // Credited and saved at once, so a watched video is never lost for want of the popup.
        if (controller && controller->counter) {
            // PayGems does not fit here: when the popup exists it leaves the crediting to it, and
            // the reward would then be paid twice.
            controller->counter->OnCurrency(kVideoReward);
            controller->counter->Save();
        }
        // The gem popup celebrates what is already credited.
        if (auto* gems = controller
                             ? dynamic_cast<Popups::CurrencyPromotion*>(controller->popups.currency.promotion)
                             : nullptr)
            gems->Show(kVideoReward, true);
        // The new balance can change what the visible tiles offer, so they are refreshed.
        OnUpdateData(true);
    });
}

}  // namespace Screens
