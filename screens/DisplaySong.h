#pragma once
// The current song's title with a note before it, as the menu, the finish screen and the
// loading popup show it. Each refresh asks the environment for the song in use.
#include "engine/Function.h"
#include "engine/Scene.h"
#include "framework/Entity.h"

class Text;
namespace engine {
class Image;
}

class DisplaySong : public Entity {
public:
    Text* text = nullptr;
    engine::Image* icon = nullptr;
    int fontSize = 56;
    // Whether a refresh first brings the environment's item indexes up to date. The waiting
    // overlay comes up in the middle of flows that compare those indexes (the store closing with
    // another song), so there it only reads the title.
    bool updateIndexes = true;

    // A display at `position` under `parent` (anchored at its centre).
    // With `onTap`, the whole display is a button (the menu's way to the songs tab); with
    // `back`, it sits on a rounded plate of that colour (over a dimmed screen).
    static DisplaySong* Build(engine::Scene& scene, engine::GameObject* parent, engine::Vec2 position,
                              int fontSize = 56, engine::Action onTap = nullptr,
                              const engine::Color* back = nullptr);

    void OnCreate() override;  // scale 1, then refresh
    void OnUpdateData();
};
