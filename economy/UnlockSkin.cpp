#include "economy/UnlockSkin.h"

#include <algorithm>

#include "application/Controller.h"
#include "application/Counter.h"
#include "application/Environment.h"
#include "engine/Components.h"
#include "engine/Log.h"
#include "framework/NodeAccess.h"
#include "framework/Text.h"
#include "framework/Tweens.h"
#include "screens/UiKit.h"

namespace Popups {

using engine::Ease;

namespace {
constexpr float kDescY = -660;  // from the top edge
}  // namespace

UnlockSkin* UnlockSkin::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* root =
        UiKit::MakeRect(scene, parent, "UnlockSkin", {0, 0}, engine::DesignResolution());
    UiKit::Stretch(root);
    auto* popup = root->AddComponent<UnlockSkin>();
    BuildFrame(scene, root, popup);
    popup->texts.title = UiKit::Anchored(
        UiKit::MakeText(scene, root, "title", {0, -300}, {1000, 200}, "", 110, UiKit::Colors::kWhite),
        UiKit::kTop);
    popup->texts.desc = UiKit::Anchored(
        UiKit::MakeText(scene, root, "desc", {0, kDescY}, {1000, 120}, "", 56, UiKit::Colors::kWhite),
        UiKit::kTop);
    popup->element = UiKit::MakeNode(scene, root, "element", {0, -20}, {3.2f, 3.2f});
    UiKit::MakeImage(scene, popup->element->gameObject, "shadow", {0, -0.2f}, {3.2f, 3.2f}, {0, 0, 0, 0.35f},
                     "", true);
    UiKit::MakeImage(scene, popup->element->gameObject, "plate", {0, 0}, {3.2f, 3.2f}, engine::Color::White(),
                     "", true);
    return popup;
}

void UnlockSkin::Show(engine::Action action, UnlockType type) {
    unlockType = type;
    if (engine::Trace::Enabled())
        engine::Trace::Event(
            "unlock",
            {{"popup", "skin"},
             {"type", "PLATE"},
             {"index", controller && controller->environment ? controller->environment->index.plate : 0}});
    Open(std::move(action));
}

int32_t UnlockSkin::PreviewPlate() const {
    Counter* counter = controller ? controller->counter : nullptr;
    Environment* env = controller ? controller->environment : nullptr;
    if (!counter) return 0;
    int32_t p = counter->values.plateUnlockIndex + (unlockType == UnlockType::NEXTSKIN ? 1 : 0);
    if (env && !env->settings.skins.empty()) {
        const int32_t skins = static_cast<int32_t>(env->settings.skins.size());
        const int32_t k = std::clamp(env->index.plate - Environment::kFirstSkinItem, 0, skins - 1);
        const int32_t count = env->settings.skins[k].plates;
        if (count == -1)
            p = 0;
        else if (count > 0)
            p %= count;
    }
    return p;
}

std::string UnlockSkin::TitleText() const {
    switch (unlockType) {
        case UnlockType::UNLOCKED:
            return "NEXT SKIN";
        case UnlockType::NEXTSKIN:
            return "NEW SKIN";
        default:
            return "UNLOCK SKIN";
    }
}

std::string UnlockSkin::DescText() const {
    Counter* counter = controller ? controller->counter : nullptr;
    Environment* env = controller ? controller->environment : nullptr;
    const int32_t left = counter ? counter->StageMax - counter->values.stageCounter : 0;
    switch (unlockType) {
        case UnlockType::UNLOCKED:
            return std::to_string(left) + " stages left to use this Skin";
        case UnlockType::NEXTSKIN:
            return std::to_string(left) + " stages left to unlock this Skin";
        default: {
            const int32_t unlocked = counter ? counter->GetUnlockPlateCount() : 0;
            const int32_t plates = env ? env->GetCurrentSkin().plates : 0;
            return std::to_string(unlocked) + "/" + std::to_string(plates) + " Skins " +
                   (env ? env->GetSkinName() : std::string()) + " Unlocked";
        }
    }
}

void UnlockSkin::Present() {
    Environment* env = controller ? controller->environment : nullptr;
    if (Node* plate = element) {
        plate->Create(true);
        plate->StopTweens(false);
        auto& children = plate->gameObject->transform.children;
        if (children.size() > 1 && env) {
            if (auto* face = children[1]->gameObject->GetComponent<engine::Image>()) {
                face->sprite = env->GetPlateTexture(env->GetSkinIndex(), PreviewPlate());
                face->color = engine::Color::White();
            }
        }
        Node_Scale::SetScale(plate, 0);
        Node_Rotation::SetRotation(plate, 15);
        Node_Color::SetFade(plate, 1);
        Delay(plate, 0.2f);
        Scale(plate, 0.6f, 150).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
        Sequence(plate);
        Rotate(plate, 3, -15).SetEase(Ease::InOutSine);
        Rotate(plate, 3, 15).SetEase(Ease::InOutSine);
        Loops(plate);
        Sequence(plate);
    }
    if (Text* t = texts.title) {
        t->SetValue(TitleText());
        t->Create(true);
        t->StopTweens(false);
        Node_Color::SetFade(t, 0);
        Node_Position::SetPosition(t, 0, -300);
        MoveBy(t, 0.6f, 0, -200).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
        Sequence(t);
        Fade(t, 0.6f, 1).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
        Sequence(t);
    }
    if (Text* d = texts.desc) {
        d->SetValue(DescText());
        d->Create(true);
        d->StopTweens(false);
        Node_Position::SetPosition(d, 0, kDescY);  // the last exit moved it off the top
        Node_Color::SetFade(d, 0);
        Fade(d, 0.6f, 1).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
        Sequence(d);
    }
}

void UnlockSkin::Dismiss() {
    for (Text* t : {texts.title, texts.desc}) {
        if (!t || !t->IsCreated()) continue;
        t->StopTweens(false);
        MoveBy(t, 0.2f, 0, 800);
        Sequence(t);
        Fade(t, 0.2f, 0);
        Sequence(t);
    }
    if (Node* n = element; n && n->IsCreated()) {
        n->StopTweens(false);
        Delay(n, 0.2f);
        Fade(n, 0.2f, 0);
        Sequence(n);
        Delay(n, 0.2f);
        Scale(n, 0.2f, 0);
        Sequence(n);
    }
}

}  // namespace Popups
