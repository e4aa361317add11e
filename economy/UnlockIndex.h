#pragma once
// Announces a store item that the player just unlocked by name (a gem purchase, a social visit,
// the last video of a VIDEO item): selects it, then shows it.
#include <cstdint>

#include "economy/UnlockPopup.h"

namespace Popups {

class UnlockIndex : public UnlockItemPopup {
public:
    static UnlockIndex* Build(engine::Scene& scene, engine::GameObject* parent);

    // Selects the catalogue item (saved at once) and shows it; `action` runs once the popup has
    // closed. An index the catalogue lacks selects nothing and shows nothing; `action` runs.
    void Show(int32_t index, Item::Type type, engine::Action action);
    using UnlockItemPopup::Show;
};

}  // namespace Popups
