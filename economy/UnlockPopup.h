#pragma once
// What the unlock popups share: an opaque backdrop that blocks the screens below, a turning ray
// burst, a close button that comes up after a second, the exit animation, and the on-hide step
// (the caller's continuation first, then the finish screen's refresh). Each popup grants when it
// is asked to show, before any animation: a popup that is never closed still leaves the item
// unlocked. Subclasses fill the middle of the screen.
//
// UnlockItemPopup is the body that UnlockIndex and UnlockRandom share: one heading per item
// type and a preview of the granted ball, plate or song.
#include <cstdint>
#include <string>

#include "economy/Item.h"
#include "engine/Function.h"
#include "engine/Scene.h"
#include "framework/PopupsPopup.h"

class Button;
class Text;
namespace engine {
class AudioSource;
class Image;
struct Texture;
}  // namespace engine

namespace Popups {

class UnlockPopup : public Popup {
public:
    struct Buttons {
        Button* close = nullptr;
    };
    struct Audio {
        engine::AudioSource* action = nullptr;  // the unlock sound; none until one is set
    };

    Buttons buttons;
    Node* background = nullptr;
    Node* decoration = nullptr;
    Audio audio;

    bool CustomShow() override;  // true
    bool CustomHide() override;  // true
    void OnHide() override;
    // Bound to the close button: hides, then the stored continuation runs.
    void OnClose();

    static constexpr float kRemoveDelay = 0.25f;  // close -> removed and continued

protected:
    // Fills the popup root with the backdrop, the ray burst and the close button.
    static engine::GameObject* BuildFrame(engine::Scene& scene, engine::GameObject* root, UnlockPopup* popup);
    // Shows the popup with `action` as its continuation and plays the unlock sound; a popup
    // already on screen presents its new content in place.
    void Open(engine::Action action);
    virtual void Present() = 0;  // the content's entrance
    virtual void Dismiss() = 0;  // the content's exit
    virtual float BackgroundAlpha() const { return 1.0f; }
    // Trace of a granted unlock.
    void TraceUnlock(const char* popup, Item::Type type, int32_t index) const;

    // The pieces every popup's content is made of. A heading across the top; a plate preview
    // (a shadow and the plate's face, drawn at `size` and grown by its scale as it comes in).
    static Text* BuildHeading(engine::Scene& scene, engine::GameObject* root, const char* name,
                              const char* text);
    static Node* BuildPlatePreview(engine::Scene& scene, engine::GameObject* root, const char* name, float y,
                                   float size, float shadowDrop);
    // The heading drops in from above as it fades in; the plate grows to `scale` showing `face`
    // (unchanged when null) and then swings on its stand.
    static void EnterHeading(Text* heading);
    static void EnterPlate(Node* plate, engine::Texture* face, float scale);
    // The content's exit: texts fly up and out, previews fade and shrink.
    static void DismissText(Text* text);
    static void DismissPreview(Node* preview);

    engine::Action continuation_;
    bool closing_ = false;
};

class UnlockItemPopup : public UnlockPopup {
public:
    struct Texts {
        Text* title1 = nullptr;  // ball
        Text* title2 = nullptr;  // plate
        Text* title3 = nullptr;  // song
    };

    Texts texts;
    Node* element1 = nullptr;      // ball preview
    Node* element2 = nullptr;      // plate preview
    Node* element3 = nullptr;      // song card
    Text* element3Text = nullptr;  // the song card's title
    Item::Type type = Item::Type::NONE;
    int32_t index = 0;

protected:
    static void BuildBody(engine::Scene& scene, engine::GameObject* root, UnlockItemPopup* popup);
    void Present() override;
    void Dismiss() override;
    // UnlockIndex grows the song card as it fades in; UnlockRandom fades the ball in as it grows.
    bool scaleSongCard_ = false;
    bool fadeBall_ = false;
};

}  // namespace Popups
