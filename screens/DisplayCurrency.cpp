/*
 * Builds the gem counter from two rounded images, an icon node and a right-aligned text, and
 * writes amounts into that text.
 */
#include "screens/DisplayCurrency.h"

#include "engine/Resources.h"
#include "framework/Text.h"
#include "screens/UiKit.h"

DisplayCurrency* DisplayCurrency::Build(engine::Scene& scene, engine::GameObject* parent, engine::Vec2 anchor,
                                        engine::Vec2 position) {
    engine::GameObject* go = UiKit::MakeRect(scene, parent, "DisplayCurrency", position, {300, 110});
    // With the default anchor {1, 1} the centre lies 190 left of and 90 below the corner; half of
    // 300x110 leaves margins of 40 and 35.
    UiKit::Anchor(go, anchor);
    UiKit::MakeImage(scene, go, "shadow", {0, -8}, {300, 110}, {0, 0, 0, 0.25f}, "", true);
    UiKit::MakeImage(scene, go, "pill", {0, 0}, {300, 110}, {0.12f, 0.1f, 0.22f, 0.7f}, "", true);
    auto* display = go->AddComponent<DisplayCurrency>();

    Node* icon = UiKit::MakeNode(scene, go, "icon", {-88, 0}, {80, 80});
    auto* img = icon->gameObject->AddComponent<engine::Image>();
    img->sprite = engine::Resources::LoadTexture("UI/gem");
    img->raycastTarget = false;
    icon->autocreate = true;
    display->icon = icon;

    display->text = UiKit::MakeText(scene, go, "text", {40, 0}, {190, 100}, "^1", 64, UiKit::Colors::kWhite,
                                    engine::TextAlign::RIGHT);
    display->text->autocreate = true;
    // Fills the template at once, so "^1" does not show before the first amount arrives.
    display->text->SetData(0);
    return display;
}

void DisplayCurrency::SetAmount(int32_t amount) {
    if (text) text->SetData(amount);
}
