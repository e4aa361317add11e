#pragma once
// A store tile: one catalogue item in its current state (badges for how a locked item unlocks,
// a frame for owned and selected items, a preview of the ball, plate or song), and the tap that
// selects, buys, watches a video for it, visits a social page or closes the store with it.
// Tiles are recycled by the store's lists; they always show the live catalogue item.
#include <array>
#include <cstdint>
#include <string>

#include "economy/Item.h"
#include "engine/Scene.h"
#include "framework/Button.h"
#include "framework/Entity.h"

class Text;
namespace engine {
class AudioSource;
class Image;
}  // namespace engine
namespace Screens {
class Store;
}

// A badge: a pill or mark with at most one number.
class DisplayStoreElementState : public Entity {
public:
    Text* text = nullptr;
    // Shows the badge with its number: missions still to complete (else the price) for a
    // MISSION item, videos left for a VIDEO item, the price for a CURRENCY item, none otherwise.
    void Create(const Item& item, int32_t completedMissions);
    using Node::Create;
    // The number Create shows, or -1 for none.
    static int32_t Number(const Item& item, int32_t completedMissions);
};

// A song's title with a note (hidden while the song is locked).
class DisplaySongElement : public Entity {
public:
    Text* title = nullptr;
    Node* icon = nullptr;
    void Create(const Item& item);
    using Node::Create;
};

class DisplayStoreElement : public Button {
public:
    struct States {
        DisplayStoreElementState *random = nullptr, *facebook = nullptr, *instagram = nullptr,
                                 *twitter = nullptr, *youtube = nullptr, *currency = nullptr,
                                 *video = nullptr, *flag = nullptr, *mission = nullptr, *normal = nullptr,
                                 *select = nullptr, *update = nullptr;
    };
    struct Elements {
        Node* random = nullptr;
        Node* ball = nullptr;
        Node* plate = nullptr;
        DisplaySongElement* song = nullptr;
    };
    struct Audio {
        engine::AudioSource* cancel = nullptr;
        engine::AudioSource* error = nullptr;
        engine::AudioSource* selected = nullptr;
    };

    static constexpr float kSize = 240;                  // a ball or plate tile
    static constexpr engine::Vec2 kSongSize{1000, 180};  // a song tile

    Controller* controller = nullptr;
    Screens::Store* store = nullptr;
    States states;
    Elements elements;
    Audio audio;
    Item* item = nullptr;

    // A tile under `parent` (a row), wired to the store.
    static DisplayStoreElement* Build(engine::Scene& scene, engine::GameObject* parent,
                                      Screens::Store* store);

    void SetItem(Item* item);
    Item* GetItem() const { return item; }
    // The item's own state change (saved), then the store refreshes what it shows.
    void ChangeState(Item::State state);
    void OnUpdateData();
    void OnTap();
    void OnPointerClickAudio() override;
    // The refusal: the tile shakes, then the gem counter, then the store's video button pulses.
    void Refuse();

private:
    void Layout(bool song);
    void PopIn(Node* badge, engine::Vec2 at);
    void ShowPreview(bool selected);
    bool UserSongInUse() const;  // an imported song plays instead of the store's selected one
    bool song_ = false;          // laid out as a song tile
};
