/*
 * Runs the accessibility and audio page that lies over the settings screen. Build fills the list
 * from a small table of switches and adds the offset row, whose value lives in Calibration and not
 * here. shownOffset_ remembers the value last drawn: taps redraw it directly, while Update
 * compares it with Calibration each frame to catch changes made elsewhere. CustomShow and
 * CustomHide pair up through closing_ and focus_, which is remembered on entry and restored after
 * removal.
 */
#include "screens/Options.h"

#include "application/Controller.h"
#include "engine/Log.h"
#include "framework/Button.h"
#include "framework/NodeAccess.h"
#include "framework/Text.h"
#include "framework/Tweens.h"
#include "gameplay/Calibration.h"
#include "screens/Buttons.h"
#include "screens/Calibrate.h"

namespace Popups {

using A = ::Accessibility::Switch;

namespace {
constexpr float kListTop = 600, kListBottom = -300;
// The buttons are 150 wide, so a centre 95 in from the row's edge leaves 95 - 75 = 20 free beside
// them.
constexpr float kStepX = SettingsRows::kWidth * 0.5f - 95;  // the - and + buttons' centres
constexpr engine::Vec2 kStepSize{150, 120};
constexpr float kHintY = -470;

// Used both as the row's name and in the trace event. LARGE_TEXT falls to the default, so a new
// switch needs its own case or it would share that name.
const char* SwitchName(A s) {
    switch (s) {
        case A::REDUCED_FLASHING:
            return "reducedFlashing";
        case A::REDUCED_MOTION:
            return "reducedMotion";
        case A::HIGH_CONTRAST:
            return "highContrast";
        default:
            return "largeText";
    }
}

// to_string already writes the minus, so only positives get a sign added: 10 gives "+10", 0 gives
// "0", -10 gives "-10".
std::string Signed(int v) {
    return (v > 0 ? "+" : "") + std::to_string(v);
}
}  // namespace

Options* Options::Build(engine::Scene& scene, engine::GameObject* parent) {
    auto* self = UiKit::MakeFullScreen<Options>(scene, parent, "Options");
    engine::GameObject* root = self->gameObject;
    self->background =
        UiKit::MakeBackdrop(scene, root, {0.07f, 0.05f, 0.16f, 1});  // the settings rows stay hidden
    self->bar_ = UiKit::MakeTitleBar(
        scene, root, "ACCESSIBILITY", [self] { self->OnClose(); }, false, 78);
    self->texts.title = self->bar_.title;
    self->buttons.close = self->bar_.close;

    self->list.Attach(UiKit::MakeRect(scene, root, "rows", {0, 0}, engine::DesignResolution()), kListTop,
                      kListBottom);
    // Ties a setting to its label and to the address of the Buttons field that receives the
    // finished switch, so the loop below can fill all four.
    struct Entry {
        A s;
        const char* label;
        ::Buttons::Switch** into;
    };
    const Entry entries[] = {{A::REDUCED_FLASHING, "REDUCED FLASHING", &self->buttons.flashing},
                             {A::REDUCED_MOTION, "REDUCED MOTION", &self->buttons.motion},
                             {A::HIGH_CONTRAST, "HIGH CONTRAST", &self->buttons.contrast},
                             {A::LARGE_TEXT, "LARGE TEXT", &self->buttons.largeText}};
    for (const Entry& e : entries) {
        // A copy for the lambdas to hold: they outlive the local table, so a reference into it
        // would dangle.
        const A s = e.s;
        *e.into = self->list.AddSwitch(
            scene, SwitchName(s), e.label, [s] { return ::Accessibility::Get(s); },
            [self, s] { self->OnSwitch(s); }, nullptr, 48);
    }

    // The audio offset: its value between a step down and a step up.
    Node* offset = self->list.AddPanel(scene, "offset.row");
    engine::GameObject* o = offset->gameObject;
    UiKit::MakeText(scene, o, "offset.label", {0, 38}, {440, 56}, "AUDIO OFFSET", 40, {1, 1, 1, 0.7f})
        ->autocreate = true;
    // ShowOffset puts the signed number in place of ^1, so an offset of 10 reads "+10 MS".
    self->texts.offset = UiKit::MakeText(scene, o, "offset", {0, -22}, {440, 84}, "^1 MS", 64);
    self->texts.offset->autocreate = true;
    UiKit::ButtonStyle step;
    step.face = UiKit::Colors::kBlue;
    step.fontSize = 54;
    // Label and step size both come from kOffsetStep, so the text can't drift from what a tap
    // does.
    self->buttons.minus = UiKit::MakeButton(scene, o, "minus", {-kStepX, 0}, kStepSize,
                                            "-" + std::to_string(kOffsetStep), "", step);
    self->buttons.plus = UiKit::MakeButton(scene, o, "plus", {kStepX, 0}, kStepSize,
                                           "+" + std::to_string(kOffsetStep), "", step);
    for (Button* b : {self->buttons.minus, self->buttons.plus}) b->autocreate = true;
    self->buttons.minus->pointerClick.push_back([self] { self->OnOffset(-kOffsetStep); });
    self->buttons.plus->pointerClick.push_back([self] { self->OnOffset(kOffsetStep); });

    self->buttons.calibrate = self->list.AddButton(scene, "calibrate", "CALIBRATE", "music",
                                                   UiKit::Colors::kOrange, [self] { self->OnCalibrate(); });
    self->texts.hint =
        UiKit::MakeText(scene, root, "hint", {0, kHintY}, {900, 120},
                        "HEARING THE MUSIC LATE?\nCALIBRATE: TAP ON EVERY CLICK", 40, {1, 1, 1, 0.6f});
    return self;
}

bool Options::CustomShow() {
    closing_ = false;
    // Remembers the focus before the page comes up, for CustomHide to give back.
    focus_.Remember();
    Create(true);
    OnShow();
    if (background) {
        background->Create(true);
        background->StopTweens(false);
        Node_Color::SetFade(background, 0);
        Fade(background, 0.2f, 1);
        Sequence(background);
    }
    UiKit::EnterTitleBar(bar_);
    list.Enter();
    UiKit::Entrance(texts.hint, {0, kHintY}, 0.3f, {0, 0});
    // Also sets shownOffset_, so the first Update finds no difference and the value doesn't pulse
    // on opening.
    UpdateButtons();
    return true;
}

// Repeated calls during the exit stop at the guard, so the exit and the focus restore are set up
// once per showing.
bool Options::CustomHide() {
    if (closing_) return true;
    closing_ = true;
    UiKit::ExitTitleBar(bar_);
    list.Exit();
    UiKit::Exit(texts.hint, 0, {0, -100});
    if (background) {
        background->StopTweens(false);
        Fade(background, 0.2f, 0);
        Sequence(background);
    }
    StopTweens(false);
    RemoveAfter(0.25f, [this] { focus_.Restore(); });  // keys go on from the row that opened the page
    return true;
}

// Checks by polling, and only while the page is up and not leaving. If 0 is shown and a
// calibration stores 40, the next frame draws "+40 MS" with a pulse; shownOffset_ is then 40, so
// it pulses once.
void Options::Update() {
    Popup::Update();
    // A calibration accepted over this page comes back as a new value.
    if (IsCreated() && !closing_ && ::Calibration::AudioOffsetMs() != shownOffset_) ShowOffset(true);
}

void Options::UpdateButtons() {
    list.UpdateSwitches();
    ShowOffset(false);
}

void Options::ShowOffset(bool pulse) {
    // Stored even when there is no text to draw; otherwise Update would see a difference on every
    // frame.
    shownOffset_ = ::Calibration::AudioOffsetMs();
    if (texts.offset) texts.offset->SetData(Signed(shownOffset_));
    if (pulse && texts.offset) {
        // Ends a pulse still running, so the new one starts cleanly from 1.25. OutBack dips a
        // little past 1 before settling there.
        texts.offset->StopTweens(false);
        Node_Scale::SetScale(texts.offset, 1.25f);
        Scale(texts.offset, 0.3f, 1).SetEase(engine::Ease::OutBack);
        Sequence(texts.offset);
    }
}

void Options::OnSwitch(A s) {
    // The new value is worked out before Set, so the trace reports the state after the tap.
    const bool on = !::Accessibility::Get(s);
    ::Accessibility::Set(s, on);
    if (engine::Trace::Enabled()) engine::Trace::Event("switch", {{"name", SwitchName(s)}, {"on", on}});
}

void Options::OnOffset(int stepMs) {
    const int before = ::Calibration::AudioOffsetMs();
    ::Calibration::SetAudioOffsetMs(before + stepMs);
    // The range is kept by Calibration, so the end is found by reading the value back: unchanged
    // means the step was refused, and the button on that side shows it.
    if (::Calibration::AudioOffsetMs() == before) {
        UiKit::Refuse(stepMs < 0 ? buttons.minus : buttons.plus);  // at the end of the range
        return;
    }
    // Brings shownOffset_ up to date at once, so Update doesn't take the tap for an outside change
    // and pulse.
    ShowOffset(false);
}

void Options::OnCalibrate() {
    auto* calibrate = controller ? controller->popups.calibrate : nullptr;
    if (!calibrate) {
        UiKit::Refuse(buttons.calibrate);
        return;
    }
    // No result is passed back here; Update picks up the new offset.
    calibrate->Show();
}

// Only hides the page, with no state change, since the settings screen is still there beneath it.
void Options::OnClose() {
    if (closing_) return;
    Hide();
}

}  // namespace Popups
