/*
 * Assembles the settings screen and runs its life from entrance to exit. Build creates the nodes
 * once and ties each press to a handler through a lambda holding the raw screen pointer, so the
 * screen must outlive its buttons. CustomShow resets closing_ and queues the entrance tweens;
 * CustomHide sets it and queues the exits, and OnClose checks it too. The handlers pass the work
 * on to the sound, music, vibration and media calls or to popups reached through the controller,
 * and three of them shake the pressed button when there is nothing to open.
 */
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
#include "screens/Options.h"
#include "screens/Process.h"
#include "screens/RateUs.h"
#include "screens/UiKit.h"

namespace Screens {

using State = ::Controller::State;

namespace {
constexpr const char* kOptionsLabel = "ACCESSIBILITY & AUDIO";
constexpr float kListTop = 600;      // centre of the first row, from the screen's centre
constexpr float kListBottom = -480;  // the lowest a row may sit, above the social buttons
constexpr float kSocialY = -640;
constexpr float kSocialX[] = {-190, 0, 190};

// The event's name and value are put together only while tracing is on. Callers pass the state
// after the toggle, not the one before it.
void TraceSwitch(const char* name, bool on) {
    if (engine::Trace::Enabled()) engine::Trace::Event("switch", {{"name", name}, {"on", on}});
}
}  // namespace

More* More::Build(engine::Scene& scene, engine::GameObject* parent) {
    auto* more = UiKit::MakeFullScreen<More>(scene, parent, "More");
    engine::GameObject* root = more->gameObject;
    // Its own dim, which also keeps presses from the scene below.
    more->background = UiKit::MakeBackdrop(scene, root, {0.07f, 0.05f, 0.16f, 0.98f});

    // Soft shapes in the free corners: beside the title, and either side of the gap between the
    // rows and the social buttons (clear of a sixth row), none under a row or off the screen.
    more->decoration1 = UiKit::MakeNode(scene, root, "decoration1", {-425, 805}, {190, 190});
    more->decoration2 = UiKit::MakeNode(scene, root, "decoration2", {430, -445}, {150, 150});
    more->decoration3 = UiKit::MakeNode(scene, root, "decoration3", {-430, -445}, {150, 150});
    const engine::Color tints[] = {
        {0.55f, 0.36f, 0.95f, 0.25f}, {1, 0.58f, 0.16f, 0.2f}, {0.22f, 0.56f, 0.98f, 0.22f}};
    // Walks tints in step with the three nodes below, so another decoration needs another tint or
    // the index runs past the array.
    int k = 0;
    for (Node* d : {more->decoration1, more->decoration2, more->decoration3}) {
        auto* img = d->gameObject->AddComponent<engine::Image>();
        img->color = tints[k++];
        img->rounded = true;
        img->raycastTarget = false;
    }

    // The whole bar is kept in bar_ because EnterTitleBar and ExitTitleBar take it; the title and
    // close button are also copied out for access by name.
    more->bar_ = UiKit::MakeTitleBar(scene, root, "SETTINGS", [more] { more->OnClose(); });
    more->texts.title = more->bar_.title;
    more->buttons.close = more->bar_.close;

    more->list.Attach(UiKit::MakeRect(scene, root, "rows", {0, 0}, engine::DesignResolution()), kListTop,
                      kListBottom);
    more->buttons.sound = more->AddSwitchRow(
        scene, "sound", "SOUND", [] { return Sound::IsEnabled(); }, [more] { more->OnSound(); });
    // rows.back() is the row just added, so this must directly follow its AddSwitchRow call; a row
    // added in between would hand over the wrong label.
    more->texts.sound = more->list.rows.back().label;
    more->buttons.music = more->AddSwitchRow(
        scene, "music", "MUSIC", [] { return Music::IsEnabled(); }, [more] { more->OnMusic(); });
    more->texts.music = more->list.rows.back().label;
    // The one switch here with an availability test, Vibration::Support; sound and music leave
    // that argument at its null default.
    more->buttons.vibration = more->AddSwitchRow(
        scene, "vibration", "VIBRATION", [] { return Vibration::GetState() == Vibration::State::ENABLE; },
        [more] { more->OnVibration(); }, [] { return Vibration::Support(); });
    more->texts.vibration = more->list.rows.back().label;
    more->buttons.services = more->AddButtonRow(scene, "services", "LEADERBOARD", "crown",
                                                UiKit::Colors::kBlue, [more] { more->OnServices(); });
    more->buttons.rate = more->AddButtonRow(scene, "rate", "RATE US", "star", UiKit::Colors::kPink,
                                            [more] { more->OnRate(); });
    // Goes to the list directly because AddButtonRow has no parameter for the trailing 48.
    more->buttons.options = more->list.AddButton(
        scene, "options", kOptionsLabel, "access", UiKit::Colors::kPurple, [more] { more->OnOptions(); }, 48);

    more->follow = UiKit::MakeText(scene, root, "follow", {0, kSocialY + 175}, {800, 70}, "FOLLOW US", 46,
                                   {1, 1, 1, 0.7f});
    // Social::Build gets the key for this network, while opening the page is left to the click
    // handler added after it. The x comes from kSocialX, which CustomShow indexes in the same
    // order: facebook, twitter, instagram.
    more->buttons.facebook = ::Buttons::Social::Build(scene, root, "facebook", {kSocialX[0], kSocialY},
                                                      "facebook", UiKit::Colors::kFacebook, kFacebookKey);
    more->buttons.facebook->pointerClick.push_back([more] { more->OnFacebook(); });
    more->buttons.twitter = ::Buttons::Social::Build(scene, root, "twitter", {kSocialX[1], kSocialY},
                                                     "twitter", UiKit::Colors::kTwitter, kTwitterKey);
    more->buttons.twitter->pointerClick.push_back([more] { more->OnTwitter(); });
    more->buttons.instagram = ::Buttons::Social::Build(scene, root, "instagram", {kSocialX[2], kSocialY},
                                                       "instagram", UiKit::Colors::kInstagram, kInstagramKey);
    more->buttons.instagram->pointerClick.push_back([more] { more->OnInstagram(); });

    UiKit::ButtonStyle link;
    link.face = {1, 1, 1, 0.12f};
    link.fontSize = 40;
    link.shadow = false;
    // Anchored to the bottom edge, so its 130 counts from there and not from the screen's centre
    // like the social row. CustomShow repeats the same position for the entrance, so change both
    // together.
    more->buttons.privacy = UiKit::Anchored(
        UiKit::MakeButton(scene, root, "privacy", {0, 130}, {520, 90}, "PRIVACY POLICY", "", link),
        UiKit::kBottom);
    more->buttons.privacy->pointerClick.push_back([more] { more->OnPrivacyPolicy(); });

    // The second page lies over this screen, under the popups it may open (rating, calibration).
    more->options = Popups::Options::Build(scene, parent);
    return more;
}

::Buttons::Switch* More::AddSwitchRow(engine::Scene& scene, const std::string& name, const std::string& label,
                                      std::function<bool()> isOn, engine::Action onToggle,
                                      std::function<bool()> available) {
    // The functions arrive by value and are moved on, which saves a second copy of whatever they
    // capture. A null available is passed through as an empty function.
    return list.AddSwitch(scene, name, label, std::move(isOn), std::move(onToggle), std::move(available));
}

Button* More::AddButtonRow(engine::Scene& scene, const std::string& name, const std::string& label,
                           const std::string& icon, engine::Color face, engine::Action onClick) {
    return list.AddButton(scene, name, label, icon, face, std::move(onClick));
}

// Clearing closing_ comes first: it is still true from the last hide, and would make both OnClose
// and CustomHide return early on this showing.
bool More::CustomShow() {
    closing_ = false;
    Create(true);
    OnShow();
    if (background) {
        background->Create(true);
        // Drops a fade-out that a quick reopening may have left running, so it can't pull against
        // the new fade from 0 to 1.
        background->StopTweens(false);
        Node_Color::SetFade(background, 0);
        Fade(background, 0.2f, 1);
        Sequence(background);
    }
    // Each shape enters at the position it already has with no travel, so repeated showings don't
    // shift it.
    for (Node* d : {decoration1, decoration2, decoration3})
        if (d)
            UiKit::Entrance(d, {Node_Position::GetPositionX(d), Node_Position::GetPositionY(d)}, 0.2f,
                            {0, 0});
    UiKit::EnterTitleBar(bar_);
    list.Enter();
    const float delays[] = {0, 0.1f, 0.2f};
    int k = 0;
    for (::Buttons::Social* s : {buttons.facebook, buttons.twitter, buttons.instagram}) {
        if (s) {
            // The controller isn't known in Build, so the social buttons receive it at each
            // showing.
            s->controller = controller;
            // Starts 100 below the resting place and travels up by 100: -640 - 100 = -740, then
            // back to the -640 used in Build. Changing one of the two 100s alone would leave the
            // button off its built position.
            UiKit::Entrance(s, {kSocialX[k], kSocialY - 100}, delays[k], {0, 100});
        }
        // Counts up even for a null button, so the others keep their own x and delay.
        ++k;
    }
    // Without an address (the default) the privacy policy leads nowhere, so it stays hidden.
    if (!RemoteConfig::Parameters::GetString(kPrivacyKey, "").empty())
        UiKit::Entrance(buttons.privacy, {0, 130}, 0.3f, {0, 0});
    UiKit::Entrance(follow, {0, kSocialY + 175}, 0.2f, {0, 0});
    if (application) application->Create(true);
    UpdateButtons();
    return true;
}

// Makes the switches match the current settings. The rate button is created only if it isn't
// already, so a repeated call doesn't create it again.
void More::UpdateButtons() {
    list.UpdateSwitches();
    if (buttons.rate && !buttons.rate->IsCreated()) buttons.rate->Create(true);
}

// A second call during the exit returns true at once, so the exit tweens and the removal timer
// aren't started again.
bool More::CustomHide() {
    if (closing_) return true;
    closing_ = true;
    UiKit::ExitTitleBar(bar_);
    list.Exit();
    // The options page was built under this screen's parent, not under its root, so it has to be
    // hidden separately.
    if (options) options->Hide();
    // The casts give the list one element type, which a braced list in a range-for needs.
    for (Node* s : {static_cast<Node*>(buttons.facebook), static_cast<Node*>(buttons.twitter),
                    static_cast<Node*>(buttons.instagram), static_cast<Node*>(buttons.privacy),
                    static_cast<Node*>(follow)})
        UiKit::Exit(s, 0, {0, -100});
    if (background) {
        background->StopTweens(false);
        Fade(background, 0.2f, 0);
        Sequence(background);
    }
    // Also cancels the heavy buzz if OnVibration still has it waiting on this screen.
    StopTweens(false);
    // Slightly longer than the 0.2 second background fade, so the fade can finish before the
    // removal.
    RemoveAfter(0.25f);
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
    // ChangeState flips the setting and returns the new state, so on tells what the player has
    // just chosen. OnMusic and OnVibration work the same way.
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
    // Switching vibration off ends here, without a buzz.
    if (!on) return;
    // A light buzz at once and a heavy one right after, so the player feels what it does.
    Vibration::Vibrate(Vibration::Style::LIGHT);
    // The wait and the second buzz are queued on the screen itself, and Sequence closes the queue.
    // That ties them to the StopTweens call in CustomHide.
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

// The button is refused in two cases: at once when there is no controller or process popup, and
// later from the callback when the process reports failure.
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
    // The cast gives null for a missing popup and for one of another type; either way the press
    // does nothing.
    if (auto* rate = controller ? dynamic_cast<Popups::RateUs*>(controller->popups.rate) : nullptr)
        rate->Show(nullptr, nullptr);
}

void More::OnPrivacyPolicy() {
    // The address is read again at the press under the same key that CustomShow tested, so a value
    // changed since then is the one opened.
    Media::OpenAddress(RemoteConfig::Parameters::GetString(kPrivacyKey, ""));
}

void More::OnOptions() {
    if (!options) {
        UiKit::Refuse(buttons.options);
        return;
    }
    options->Show();
}

// A press during the exit is ignored, so the state change isn't requested twice. ChangeState sits
// in the callback given to Hide rather than running straight from the press.
void More::OnClose() {
    if (closing_) return;
    Hide([this] {
        if (controller) controller->ChangeState(State::NONE);
    });
}

}  // namespace Screens
