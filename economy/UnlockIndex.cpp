/*
 * Turns an item's type and index into a selected store item and an announcement on screen. Show
 * looks the item up, selects and saves it, then hands over to Open, which presents it and keeps
 * the action for later.
 */
#include "economy/UnlockIndex.h"

#include "application/Controller.h"
#include "economy/ControllerStore.h"
#include "engine/Log.h"
#include "screens/UiKit.h"

namespace Popups {

UnlockIndex* UnlockIndex::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* root =
        UiKit::MakeRect(scene, parent, "UnlockIndex", {0, 0}, engine::DesignResolution());
    UiKit::Stretch(root);
    auto* popup = root->AddComponent<UnlockIndex>();
    BuildFrame(scene, root, popup);
    BuildBody(scene, root, popup);
    popup->scaleSongCard_ = true;
    return popup;
}

void UnlockIndex::Show(int32_t itemIndex, Item::Type itemType, engine::Action action) {
    ControllerStore* store = controller ? controller->controllers.store : nullptr;
    Item* item = store ? store->GetItemByIndex(itemType, itemIndex) : nullptr;
    // A missing controller or store ends here too; the action still runs, so the caller's flow
    // goes on.
    if (!item) {
        engine::Log::Warning("UNLOCK: [" + std::string(Item::TypeName(itemType)) + " " +
                             std::to_string(itemIndex) + "] is not in the store; nothing to unlock");
        if (action) action();
        return;
    }
    // Set before Open, because Present picks the heading, preview and picture from these two.
    index = itemIndex;
    type = itemType;
    item->ChangeState(controller, Item::State::SELECTED, false);
    TraceUnlock("index", type, index);
    Open(std::move(action));
}

}  // namespace Popups
