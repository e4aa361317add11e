#include "screens/More.h"

#include <algorithm>

#include "application/Controller.h"
#include "application/Environment.h"
#include "engine/Components.h"
#include "engine/Log.h"
#include "framework/Button.h"
#include "framework/Music.h"
#include "framework/NodeAccess.h"
#include "framework/Sound.h"
#include "framework/Text.h"
#include "framework/Tweens.h"
#include "framework/Vibration.h"
#include "platform/Media.h"
#include "platform/RemoteConfig.h"
#include "screens/Buttons.h"
#include "screens/Process.h"
#include "screens/RateUs.h"
#include "screens/UiKit.h"

namespace Screens {

using State = ::Controller::State;
using engine::Ease;
using UiKit::Colors::kWhite;

namespace {
constexpr float kRowWidth = 860;
constexpr float kListTop = 600;      // centre of the first row, from the screen's centre
constexpr float kListBottom = -480;  // the lowest a row may sit, above the social buttons
constexpr float kRowStep = 175;
constexpr float kSocialY = -640;
constexpr float kSocialX[] = {-190, 0, 190};

void TraceSwitch(const char* name, bool on) {
    if (engine::Trace::Enabled()) engine::Trace::Event("switch", {{"name", name}, {"on", on}});
}
}  // namespace

More* More::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* root = UiKit::MakeRect(scene, parent, "More", {0, 0}, engine::DesignResolution());
    UiKit::Stretch(root);
    auto* more = root->AddComponent<More>();

    // Its own dim, which also keeps presses from the scene below.
    Node* bg = UiKit::MakeNode(scene, root, "background", {0, 0}, engine::DesignResolution());
    UiKit::Stretch(bg->gameObject);
    auto* dim = bg->gameObject->AddComponent<engine::Image>();
    dim->color = {0.07f, 0.05f, 0.16f, 0.98f};
    dim->raycastTarget = true;
    more->background = bg;

    // Soft shapes behind the list.
    more->decoration1 = UiKit::MakeNode(scene, root, "decoration1", {-420, 700}, {260, 260});
    more->decoration2 = UiKit::MakeNode(scene, root, "decoration2", {450, 150}, {200, 200});
    more->decoration3 = UiKit::MakeNode(scene, root, "decoration3", {-380, -420}, {160, 160});
    const engine::Color tints[] = {
        {0.55f, 0.36f, 0.95f, 0.25f}, {1, 0.58f, 0.16f, 0.2f}, {0.22f, 0.56f, 0.98f, 0.22f}};
    int k = 0;
    for (Node* d : {more->decoration1, more->decoration2, more->decoration3}) {
        auto* img = d->gameObject->AddComponent<engine::Image>();
        img->color = tints[k++];
        img->rounded = true;
        img->raycastTarget = false;
    }

    more->texts.title = UiKit::Anchored(
        UiKit::MakeText(scene, root, "title", {0, -170}, {800, 160}, "SETTINGS", 110, kWhite), UiKit::kTop);
    UiKit::ButtonStyle close;
    close.face = UiKit::Colors::kGrey;
    close.iconSize = 70;
    more->buttons.close =
        UiKit::Anchored(UiKit::MakeButton(scene, root, "close", {-110, -170}, {120, 120}, "", "close", close),
                        UiKit::kTopRight);
    more->buttons.close->pointerClick.push_back([more] { more->OnClose(); });

    more->list_ = UiKit::MakeRect(scene, root, "rows", {0, 0}, engine::DesignResolution());
    more->buttons.sound = more->AddSwitchRow(
        scene, "sound", "SOUND", [] { return Sound::IsEnabled(); }, [more] { more->OnSound(); });
    more->texts.sound = more->rows.back().label;
    more->buttons.music = more->AddSwitchRow(
        scene, "music", "MUSIC", [] { return Music::IsEnabled(); }, [more] { more->OnMusic(); });
    more->texts.music = more->rows.back().label;
    more->buttons.vibration = more->AddSwitchRow(
        scene, "vibration", "VIBRATION", [] { return Vibration::GetState() == Vibration::State::ENABLE; },
        [more] { more->OnVibration(); }, [] { return Vibration::Support(); });
    more->texts.vibration = more->rows.back().label;
    more->buttons.services = more->AddButtonRow(scene, "services", "LEADERBOARD", "crown",
                                                UiKit::Colors::kBlue, [more] { more->OnServices(); });
    more->buttons.rate = more->AddButtonRow(scene, "rate", "RATE US", "star", UiKit::Colors::kPink,
                                            [more] { more->OnRate(); });

    more->follow = UiKit::MakeText(scene, root, "follow", {0, kSocialY + 175}, {800, 70}, "FOLLOW US", 46,
                                   {1, 1, 1, 0.7f});
    more->buttons.facebook = ::Buttons::Social::Build(scene, root, "facebook", {kSocialX[0], kSocialY}, "f",
                                                      UiKit::Colors::kFacebook, kFacebookKey);
    more->buttons.facebook->pointerClick.push_back([more] { more->OnFacebook(); });
    more->buttons.twitter = ::Buttons::Social::Build(scene, root, "twitter", {kSocialX[1], kSocialY}, "t",
                                                     UiKit::Colors::kTwitter, kTwitterKey);
    more->buttons.twitter->pointerClick.push_back([more] { more->OnTwitter(); });
    more->buttons.instagram = ::Buttons::Social::Build(scene, root, "instagram", {kSocialX[2], kSocialY},
                                                       "ig", UiKit::Colors::kInstagram, kInstagramKey);
    more->buttons.instagram->pointerClick.push_back([more] { more->OnInstagram(); });

    UiKit::ButtonStyle link;
    link.face = {1, 1, 1, 0.12f};
    link.fontSize = 40;
    link.shadow = false;
    more->buttons.privacy = UiKit::Anchored(
        UiKit::MakeButton(scene, root, "privacy", {0, 130}, {520, 90}, "PRIVACY POLICY", "", link),
        UiKit::kBottom);
    more->buttons.privacy->pointerClick.push_back([more] { more->OnPrivacyPolicy(); });
    return more;
}

::Buttons::Switch* More::AddSwitchRow(engine::Scene& scene, const std::string& name, const std::string& label,
                                      std::function<bool()> isOn, engine::Action onToggle,
                                      std::function<bool()> available) {
    Row row;
    row.node =
        UiKit::MakePanel(scene, list_, name + ".row", {0, 0}, {kRowWidth, 150}, {1, 1, 1, 0.1f}, true, false);
    row.label = UiKit::MakeText(scene, row.node->gameObject, name + ".label", {-150, 0}, {500, 110}, label,
                                64, kWhite, engine::TextAlign::LEFT);
    row.label->autocreate = true;
    row.toggle = ::Buttons::Switch::Build(scene, row.node->gameObject, name, {kRowWidth * 0.5f - 150, 0});
    row.toggle->autocreate = true;
    row.toggle->pointerClick.push_back(std::move(onToggle));
    row.isOn = std::move(isOn);
    row.available = std::move(available);
    rows.push_back(std::move(row));
    return rows.back().toggle;
}

Button* More::AddButtonRow(engine::Scene& scene, const std::string& name, const std::string& label,
                           const std::string& icon, engine::Color face, engine::Action onClick) {
    Row row;
    UiKit::ButtonStyle style;
    style.face = face;
    style.fontSize = 60;
    style.iconSize = 84;
    row.button = UiKit::MakeButton(scene, list_, name, {0, 0}, {kRowWidth, 150}, label, icon, style);
    row.button->pointerClick.push_back(std::move(onClick));
    row.node = row.button;
    rows.push_back(std::move(row));
    return rows.back().button;
}

void More::Layout() {
    int shown = 0;
    for (const Row& r : rows)
        if (!r.available || r.available()) ++shown;
    const float step = shown > 1 ? std::min(kRowStep, (kListTop - kListBottom) / float(shown - 1)) : kRowStep;
    int i = 0;
    for (Row& r : rows) {
        if (r.available && !r.available()) {
            r.node->Destroy(true);
            continue;
        }
        const float y = kListTop - step * float(i);
        UiKit::Entrance(r.node, {0, y - 100}, 0.05f * float(i), {0, 100});
        ++i;
    }
}

bool More::CustomShow() {
    closing_ = false;
    Create(true);
    OnShow();
    if (background) {
        background->Create(true);
        background->StopTweens(false);
        Node_Color::SetFade(background, 0);
        Fade(background, 0.2f, 1);
        Sequence(background);
    }
    for (Node* d : {decoration1, decoration2, decoration3})
        if (d)
            UiKit::Entrance(d, {Node_Position::GetPositionX(d), Node_Position::GetPositionY(d)}, 0.2f,
                            {0, 0});
    UiKit::Entrance(texts.title, {0, -70}, 0, {0, -100});
    UiKit::Entrance(buttons.close, {-110, -70}, 0, {0, -100});
    Layout();
    const float delays[] = {0, 0.1f, 0.2f};
    int k = 0;
    for (::Buttons::Social* s : {buttons.facebook, buttons.twitter, buttons.instagram}) {
        if (s) {
            s->controller = controller;
            UiKit::Entrance(s, {kSocialX[k], kSocialY - 100}, delays[k], {0, 100});
        }
        ++k;
    }
    UiKit::Entrance(buttons.privacy, {0, 130}, 0.3f, {0, 0});
    UiKit::Entrance(follow, {0, kSocialY + 175}, 0.2f, {0, 0});
    if (application) application->Create(true);
    UpdateButtons();
    return true;
}

void More::UpdateButtons() {
    for (Row& r : rows) {
        if (!r.toggle) continue;
        if (r.available && !r.available()) continue;
        r.toggle->SetState(r.isOn && r.isOn() ? ::Buttons::Switch::State::ENABLE
                                              : ::Buttons::Switch::State::DISABLE);
    }
    if (buttons.rate && !buttons.rate->IsCreated()) buttons.rate->Create(true);
}

bool More::CustomHide() {
    if (closing_) return true;
    closing_ = true;
    UiKit::Exit(texts.title, 0, {0, 100});
    UiKit::Exit(buttons.close, 0, {0, 100});
    for (Row& r : rows) UiKit::Exit(r.node, 0, {0, -100});
    for (Node* s : {static_cast<Node*>(buttons.facebook), static_cast<Node*>(buttons.twitter),
                    static_cast<Node*>(buttons.instagram), static_cast<Node*>(buttons.privacy),
                    static_cast<Node*>(follow)})
        UiKit::Exit(s, 0, {0, -100});
    if (background) {
        background->StopTweens(false);
        Fade(background, 0.2f, 0);
        Sequence(background);
    }
    StopTweens(false);
    Delay(this, 0.25f);
    ::Finish(this, [this] {
        OnHide();
        Destroy(true);
    });
    Sequence(this);
    return true;
}

void More::OnHide() {
    Screen::OnHide();
    for (Button* s : {static_cast<Button*>(buttons.facebook), static_cast<Button*>(buttons.twitter),
                      static_cast<Button*>(buttons.instagram)})
        if (s) s->Destroy(true);
    if (application) application->Destroy(true);
}

void More::OnSound() {
    const bool on = Sound::ChangeState() == Sound::State::ENABLE;
    TraceSwitch("sound", on);
}

void More::OnMusic() {
    const bool on = Music::ChangeState() == Music::State::ENABLE;
    TraceSwitch("music", on);
}

void More::OnVibration() {
    const bool on = Vibration::ChangeState() == Vibration::State::ENABLE;
    TraceSwitch("vibration", on);
    if (!on) return;
    // A light buzz at once and a heavy one right after, so the player feels what it does.
    Vibration::Vibrate(Vibration::Style::LIGHT);
    Delay(this, 0.1f);
    ::Finish(this, [] { Vibration::Vibrate(Vibration::Style::HEAVY); });
    Sequence(this);
}

void More::OnFacebook() {
    Media::OpenFacebook();
}
void More::OnTwitter() {
    Media::OpenTwitter();
}
void More::OnInstagram() {
    Media::OpenInstagram();
}

void More::OnServices() {
    auto* process = controller ? controller->popups.process : nullptr;
    if (!process) {
        UiKit::Refuse(buttons.services);
        return;
    }
    process->Show(
        Popups::Process::Type::SERVICES,
        [this](bool ok) {
            if (!ok) UiKit::Refuse(buttons.services);
        },
        0);
}

void More::OnRate() {
    if (auto* rate = controller ? dynamic_cast<Popups::RateUs*>(controller->popups.rate) : nullptr)
        rate->Show(nullptr, nullptr);
}

void More::OnPrivacyPolicy() {
    Media::OpenAddress(RemoteConfig::Parameters::GetString(kPrivacyKey, ""));
}

void More::OnClose() {
    if (closing_) return;
    Hide([this] {
        if (controller) controller->ChangeState(State::NONE);
    });
}

}  // namespace Screens
