/*
 * Presents the progress of the plate textures as a heading, a line of numbers and a preview of the
 * plate. Show only stores which announcement is wanted and opens the popup; Present then works out
 * the texts and the texture from the counter and the environment. Nothing is granted or saved
 * here, so the counter has to be up to date before Show is called.
 */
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
// Used by both Build and Present, which must agree: Present puts the line back where Build placed
// it.
constexpr float kDescY = -660;  // from the top edge
}  // namespace

UnlockSkin* UnlockSkin::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* root =
        UiKit::MakeRect(scene, parent, "UnlockSkin", {0, 0}, engine::DesignResolution());
    UiKit::Stretch(root);
    auto* popup = root->AddComponent<UnlockSkin>();
    BuildFrame(scene, root, popup);
    popup->texts.title = BuildHeading(scene, root, "title", "");
    popup->texts.desc = UiKit::Anchored(
        UiKit::MakeText(scene, root, "desc", {0, kDescY}, {1000, 120}, "", 56, UiKit::Colors::kWhite),
        UiKit::kTop);
    // The size is small because EnterPlate multiplies it by the scale that Present passes: 3.2 x
    // 150 = 480.
    popup->element = BuildPlatePreview(scene, root, "element", -20, 3.2f, 0.2f);
    popup->desc_.reserve(64);
    return popup;
}

void UnlockSkin::Show(engine::Action action, UnlockType type) {
    // Stored before Open, because the heading, the description and the preview all depend on it.
    unlockType = type;
    if (engine::Trace::Enabled())
        engine::Trace::Event(
            "unlock",
            {{"popup", "skin"},
             {"type", "PLATE"},
             {"index", controller && controller->environment ? controller->environment->index.plate : 0}});
    Open(std::move(action));
}

// Starts from the counter's plate index, one further for NEXTSKIN, and wraps it into the skin's
// plate count. With index 4 and a skin of 5 plates, NEXTSKIN gives 5 % 5 = 0. Without a counter
// the result is 0.
int32_t UnlockSkin::PreviewPlate() const {
    Counter* counter = controller ? controller->counter : nullptr;
    Environment* env = controller ? controller->environment : nullptr;
    if (!counter) return 0;
    int32_t p = counter->values.plateUnlockIndex + (unlockType == UnlockType::NEXTSKIN ? 1 : 0);
    if (env && !env->settings.skins.empty()) {
        const int32_t skins = static_cast<int32_t>(env->settings.skins.size());
        // Item indices for skins begin at kFirstSkinItem; the clamp keeps any other plate index
        // within the skins array.
        const int32_t k = std::clamp(env->index.plate - Environment::kFirstSkinItem, 0, skins - 1);
        const int32_t count = env->settings.skins[k].plates;
        // A count of -1 always previews plate 0. A count of 0 leaves p as it is, which also avoids
        // a modulo by zero.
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

const std::string& UnlockSkin::DescText() const {
    Counter* counter = controller ? controller->counter : nullptr;
    Environment* env = controller ? controller->environment : nullptr;
    // With a StageMax of 10 and a stageCounter of 7, 3 stages are left.
    const int32_t left = counter ? counter->StageMax - counter->values.stageCounter : 0;
    switch (unlockType) {
        case UnlockType::UNLOCKED:
            desc_.assign(std::to_string(left)).append(" stages left to use this Skin");
            break;
        case UnlockType::NEXTSKIN:
            desc_.assign(std::to_string(left)).append(" stages left to unlock this Skin");
            break;
        // Gives for example "3/8 Skins <name> Unlocked"; the name is left out when there is no
        // environment.
        default: {
            const int32_t unlocked = counter ? counter->GetUnlockPlateCount() : 0;
            const int32_t plates = env ? env->GetCurrentSkin().plates : 0;
            desc_.assign(std::to_string(unlocked))
                .append("/")
                .append(std::to_string(plates))
                .append(" Skins ");
            if (env) desc_.append(env->GetSkinName());
            desc_.append(" Unlocked");
            break;
        }
    }
    return desc_;
}

void UnlockSkin::Present() {
    Environment* env = controller ? controller->environment : nullptr;
    EnterPlate(element, env ? env->GetPlateTexture(env->GetSkinIndex(), PreviewPlate()) : nullptr, 150);
    if (Text* t = texts.title) {
        t->SetValue(TitleText());
        EnterHeading(t);
    }
    if (Text* d = texts.desc) {
        d->SetValue(DescText());
        d->Create(true);
        // Tweens left from an earlier run are stopped before position and fade are reset, or they
        // could go on changing both.
        d->StopTweens(false);
        Node_Position::SetPosition(d, 0, kDescY);  // the last exit moved it off the top
        Node_Color::SetFade(d, 0);
        Fade(d, 0.6f, 1).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
        Sequence(d);
    }
}

void UnlockSkin::Dismiss() {
    for (Text* t : {texts.title, texts.desc}) DismissText(t);
    DismissPreview(element);
}

}  // namespace Popups
