#pragma once
// Picks a locked store item itself and grants it: for gems or free (the finish screen's gem
// song, the wheel's ball and plate prizes), or for one rewarded video (the finish screen's video
// song). With no candidate it grants nothing and shows nothing.
#include "economy/UnlockPopup.h"

namespace Popups {

class UnlockRandom : public UnlockItemPopup {
public:
    static UnlockRandom* Build(engine::Scene& scene, engine::GameObject* parent);

    // The lowest-index (order) or a random locked CURRENCY or FLAG item of the type becomes
    // SELECTED; with `currency` its price comes off the balance (saved with it), else "item_buy"
    // (spin) is sent. Returns false, and runs `action` at once, when there is no candidate.
    bool Show(Item::Type type, engine::Action action, bool currency, bool order);
    // One rewarded video for the lowest-index locked VIDEO item of the type: when watched it
    // counts one video, selects the item whatever is left to watch and shows it. A failed video
    // (or no candidate) grants nothing and runs `action2` when given.
    void ShowVideo(Item::Type type, engine::Action action, engine::Action action2 = nullptr);
    using UnlockItemPopup::Show;

    bool waiting = false;  // a video for it is being shown
};

}  // namespace Popups
