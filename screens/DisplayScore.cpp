/*
 * Lays out the best-score row once and brings it up to date whenever it is created. Build makes
 * the pill, crown and text; OnCreate resets scale and colour, reads the best score from the
 * controller's counter and, when the counter marks the best as updated in this run, starts looping
 * pulse and flash tweens.
 */
#include "screens/DisplayScore.h"

#include "application/Controller.h"
#include "application/Counter.h"
#include "engine/Resources.h"
#include "framework/NodeAccess.h"
#include "framework/Text.h"
#include "framework/Tweens.h"
#include "screens/UiKit.h"

DisplayScore* DisplayScore::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* go = UiKit::MakeRect(scene, parent, "DisplayScore", {0, 0}, {580, 120});
    auto* display = go->AddComponent<DisplayScore>();
    UiKit::MakeImage(scene, go, "pill", {0, 0}, {580, 120}, {0, 0, 0, 0.28f}, "", true);

    Node* icon = UiKit::MakeNode(scene, go, "icon", {-205, 4}, {92, 92});
    auto* img = icon->gameObject->AddComponent<engine::Image>();
    img->sprite = engine::Resources::LoadTexture("UI/crown");
    img->color = kGold;
    img->raycastTarget = false;
    icon->autocreate = true;
    display->icon = icon;

    display->text = UiKit::MakeText(scene, go, "text", {50, 0}, {420, 110}, "BEST ^1", 70, kGold);
    display->text->autocreate = true;
    return display;
}

void DisplayScore::OnCreate() {
    Controller* c = controller;
    Node_Scale::SetScale(this, 1);
    if (icon) {
        // A flash from an earlier showing may have left the crown partly white, so its tweens stop
        // before the gold is put back.
        icon->StopTweens(false);
        Node_Color::SetColor(icon, kGold);
    }
    if (text) {
        text->StopTweens(false);
        Node_Color::SetColor(text, kGold);
        text->SetData(c && c->counter ? c->counter->values.score.best : 0);
        // The crown keeps clear of "BEST" however many digits follow.
        if (icon) UiKit::FitIconRow(icon->gameObject, text->gameObject, gameObject->FindChild("pill"));
    }
    if (!c || !c->counter || !c->counter->values.score.update) return;

    // A new best in this run: pulse and flash for as long as the display is up.
    Scale(this, kPulse, 1.1f).SetEase(engine::Ease::InOutSine);
    Scale(this, kPulse, 1.0f).SetEase(engine::Ease::InOutSine);
    Loops(this);
    Sequence(this);
    // The cast gives both entries the type Node*, without which the braced list would not compile.
    // Each part goes to white and back to gold in 0.3 s steps, in time with the 0.6 s pulse.
    for (Node* part : {icon, static_cast<Node*>(text)}) {
        if (!part) continue;
        Color(part, kPulse, engine::Color::White()).SetEase(engine::Ease::InOutSine);
        Color(part, kPulse, kGold).SetEase(engine::Ease::InOutSine);
        Loops(part);
        Sequence(part);
    }
}
