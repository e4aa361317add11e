/*
 * Shows the current mission on the finish screen with its progress, and offers to skip it for a
 * video. Creating the panel refreshes everything: it resets the size, rewrites the texts and
 * recreates the progress bar, whose own OnCreate animates from the old progress to the new. If the
 * mission can be skipped, a delayed chain moves the finish screen's buttons, grows the panel and
 * shows the skip button. OnSkip undoes this, lowers the panel, changes the mission and creates the
 * panel again, so the next mission takes the same path.
 */
#include "screens/DisplayMissions.h"

#include <cmath>

#include "application/Controller.h"
#include "economy/ControllerMissions.h"
#include "engine/Components.h"
#include "framework/Button.h"
#include "framework/NodeAccess.h"
#include "framework/Text.h"
#include "framework/Tweens.h"
#include "screens/Finish.h"
#include "screens/ScreenServices.h"
#include "screens/UiKit.h"

using engine::Ease;

namespace {
constexpr float kWidth = 1000;
constexpr float kHeight = 250;
constexpr float kSkipHeight = 380;
constexpr float kBarWidth = 760;
constexpr const char* kCount = "missions.count";

engine::Tween Elastic(engine::Tween t) {
    return t.SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
}
}  // namespace

// ---- progress bar -----------------------------------------------------------------------

void DisplayMissionsProgress::OnCreate() {
    ControllerMissions* missions = controller ? controller->controllers.mission : nullptr;
    Mission* m = missions ? missions->GetCurrentMission() : nullptr;
    const float start = m ? static_cast<float>(m->values.start) : 0;
    const float current = m ? static_cast<float>(m->values.start + m->values.current) : 0;
    // Falls back to 1 without a mission or with a goal of 0, because it is the divisor for the
    // bar.
    complete_ = m && m->values.complete > 0 ? static_cast<float>(m->values.complete) : 1;
    const bool reset = m && m->reset;
    // With start 3, current 2 and complete 10 the bar goes from 0.3 to 0.5. If the mission is
    // marked reset, it runs from 0.3 back to 0 instead.
    const float to = reset ? 0 : current;
    shown_ = start;
    if (foreground) {
        foreground->StopTweens(false);
        // Clamped because progress may exceed the goal: 12 of 10 fills the bar and no more, while
        // the text still says 12.
        Node_Progress::SetProgress(foreground, std::clamp(start / complete_, 0.0f, 1.0f));
        Delay(foreground, 0.5f);
        Progress(foreground, 1, std::clamp(to / complete_, 0.0f, 1.0f)).SetEase(Ease::InOutSine);
        Sequence(foreground);
    }
    if (text) {
        text->SetData(static_cast<int32_t>(start), static_cast<int32_t>(complete_));
        // Ends a count left from an earlier creation; two of them would write different numbers
        // into the same text.
        engine::Tweens::KillById(engine::HashId(kCount));
        engine::Tween count = engine::Tweens::Sequence();
        // The same 0.5 s wait, 1 s length and easing as the bar, so number and fill move in step.
        count.AppendInterval(0.5f);
        count.Append(engine::Tweens::Virtual(1, [this, start, to](float t) {
                         const float v = start + (to - start) * t;
                         // Rounded down, so a number appears only once it is reached: halfway from
                         // 3 to 6 is 4.5 and shows as 4.
                         if (text)
                             text->SetData(static_cast<int32_t>(std::floor(v)),
                                           static_cast<int32_t>(complete_));
                     }).SetEase(Ease::InOutSine));
        count.SetTarget(this).SetId(kCount);
    }
}

// ---- panel ------------------------------------------------------------------------------

DisplayMissions* DisplayMissions::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* go = UiKit::MakeRect(scene, parent, "missions", {0, -550}, {kWidth, kHeight});
    // The look follows the panel's size when it grows for the skip offer.
    for (const char* part : {"shadow", "face"}) {
        // Told apart by the first letter, so renaming either part affects its colour and offset.
        // The shadow comes first in the list so that the face is made after it.
        const bool shadow = part[0] == 's';
        engine::Image* image =
            UiKit::MakeImage(scene, go, part, {0, 0}, {kWidth, kHeight},
                             shadow ? engine::Color{0, 0, 0, 0.26f} : UiKit::Colors::kPanel, "", true);
        UiKit::Stretch(image->gameObject);
        // Set after Stretch, so that the offset of 14 downwards applies to the stretched rectangle
        // and the shadow shows below the face.
        if (shadow) image->gameObject->GetComponent<engine::RectTransform>()->anchoredPosition = {0, -14};
    }
    auto* display = go->AddComponent<DisplayMissions>();
    display->texts.title = UiKit::MakeText(scene, go, "title", {0, 80}, {kWidth - 60, 70}, "MISSION ^1", 50,
                                           UiKit::Colors::kGold);
    display->texts.title->autocreate = true;
    display->texts.description =
        UiKit::MakeText(scene, go, "description", {0, 15}, {kWidth - 60, 60}, "", 42, UiKit::Colors::kWhite);
    display->texts.description->autocreate = true;

    engine::GameObject* barGo = UiKit::MakeRect(scene, go, "progress", {0, -65}, {kBarWidth, 56});
    auto* bar = barGo->AddComponent<DisplayMissionsProgress>();
    display->progress = bar;
    bar->background = UiKit::MakeNode(scene, barGo, "background", {0, 0}, {kBarWidth, 56});
    bar->background->autocreate = true;
    auto* track = bar->background->gameObject->AddComponent<engine::Image>();
    track->color = {0, 0, 0, 0.4f};
    track->rounded = true;
    track->raycastTarget = false;
    bar->foreground = UiKit::MakeNode(scene, barGo, "foreground", {0, 0}, {kBarWidth, 56});
    bar->foreground->autocreate = true;
    auto* fill = bar->foreground->gameObject->AddComponent<engine::Image>();
    fill->color = UiKit::Colors::kGreen;
    fill->rounded = true;
    fill->filled = true;
    fill->fillMethod = engine::FillMethod::HORIZONTAL;
    fill->raycastTarget = false;
    bar->text =
        UiKit::MakeText(scene, barGo, "text", {0, 0}, {kBarWidth, 56}, "^1 / ^2", 38, UiKit::Colors::kWhite);
    bar->text->autocreate = true;

    UiKit::ButtonStyle skip;
    skip.face = UiKit::Colors::kOrange;
    skip.fontSize = 48;
    display->buttons.skip =
        UiKit::MakeButton(scene, go, "skip", {0, -125}, {420, 110}, "SKIP", "video", skip);
    display->buttons.skip->pointerClick.push_back([display] { display->OnSkip(); });
    return display;
}

void DisplayMissions::OnCreate() {
    Controller* c = controller;
    ControllerMissions* missions = c ? c->controllers.mission : nullptr;
    shifted_ = false;
    // The panel may still have the taller size of an earlier skip offer.
    Node_Size::SetSize(this, kWidth, kHeight);
    static const std::string kNone;
    if (texts.description)
        texts.description->SetValue(missions ? missions->CurrentMissionDescription() : kNone);
    if (texts.title) texts.title->SetData(missions ? missions->GetCurrentMissionIndex() : 1, 100);
    if (progress) {
        // The bar reads the mission through this pointer in its OnCreate, so it must be set before
        // Create. Destroying first makes OnCreate run again when the bar already exists.
        progress->controller = c;
        progress->Destroy(true);
        progress->Create(true);
    }
    // Kept away until the panel has grown to make room for it.
    if (buttons.skip) buttons.skip->Destroy(true);
    if (!missions || !missions->CanSkip()) return;
    // The offer: the finish screen's buttons make room, the panel grows, the button pops in.
    Delay(this, 1.0f);
    Finish(this, [this] {
        MoveFinishButtons(kSkipShift);
        Elastic(Size(this, 0.6f, kWidth, kSkipHeight));
        // Runs when the 0.6 s growth has ended, about 1.6 s after creation; the button then waits
        // another 0.2 s and scales and fades in together.
        Finish(this, [this] {
            Button* b = buttons.skip;
            if (!b) return;
            b->Create(true);
            b->EnableInteractions();
            Node_Position::SetPosition(b, 0, -125);
            Node_Color::SetFade(b, 0);
            Node_Scale::SetScale(b, 0);
            Delay(b, 0.2f);
            Elastic(Scale(b, 0.6f, 1));
            Sequence(b);
            Delay(b, 0.2f);
            Elastic(Fade(b, 0.6f, 1));
            Sequence(b);
        });
        Sequence(this);
    });
    Sequence(this);
}

// Moves the finish screen's buttons down for a positive dy and back up for a negative one: 100
// moves them by -100. shifted_ remembers whether they are down, so that OnSkip raises them only if
// they were lowered.
void DisplayMissions::MoveFinishButtons(float dy) {
    if (!finish) return;
    shifted_ = dy > 0;
    auto& f = finish->buttons;
    for (Button* b : {f.restart, f.store, f.more, f.facebook, f.twitter, f.instagram, f.rate, f.video,
                      f.share, f.unlock1, f.unlock2, f.wheel, f.nextlevel}) {
        // Only buttons on screen are moved; one created later appears at its own position, without
        // the shift.
        if (!b || !b->IsCreated()) continue;
        Elastic(MoveBy(b, 0.6f, 0, -dy));
        Sequence(b);
    }
}

void DisplayMissions::OnSkip() {
    Button* skip = buttons.skip;
    ScreenServices::ShowRewarded(controller, ScreenServices::Reward::SKIP_MISSION,
                                 [this, skip](bool completed) {
                                     if (!completed) {
                                         UiKit::Refuse(skip);
                                         return;
                                     }
                                     // The skip is granted from here on, so a second tap must not
                                     // request another video during the closing animation.
                                     if (skip) skip->DisableInteractions();
                                     Delay(skip, 0.5f);
                                     Scale(skip, 0.2f, 0).SetEase(Ease::InElastic, 0, UiKit::kElasticPeriod);
                                     Finish(skip, [this, skip] {
                                         skip->Destroy(true);
                                         if (shifted_) MoveFinishButtons(-kSkipShift);
                                         // Stops chains of the panel that are still running before
                                         // the shrinking and lowering below, which are two chains
                                         // and run together.
                                         StopTweens(false);
                                         Elastic(Size(this, 0.6f, kWidth, kHeight));
                                         Sequence(this);
                                         Elastic(Move(this, 0.6f, 0, -550, 0));
                                         // The order matters: the panel is destroyed while it is
                                         // lowered, the mission is changed, and only then does
                                         // Create run OnCreate, which reads the new mission.
                                         Finish(this, [this] {
                                             Destroy(true);
                                             if (controller && controller->controllers.mission)
                                                 controller->controllers.mission->SkipMission();
                                             Create(true);  // now showing the next mission
                                             // This 0.6 s rise is over before the 1 s wait in
                                             // OnCreate ends, so a new skip offer starts on a
                                             // panel at rest.
                                             Elastic(Move(this, 0.6f, 0, -60, 0));
                                             Sequence(this);
                                         });
                                         Sequence(this);
                                     });
                                     Sequence(skip);
                                 });
}
