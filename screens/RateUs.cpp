/*
 * Shows a star rating dialog, takes a star and an optional text, and sends the player on once the
 * dialog has gone. CustomShow clears the last answer and records the showing in Storage before
 * anything is tapped. OnSubmitButton stores its follow-up in afterHide_, and OnHide runs that
 * after the exit animation and before the caller's closeAction. hiding_ is true during the exit,
 * so taps in that time are ignored. IsCooledDown decides from the level and the stored values
 * whether the dialog may be offered.
 */
#include "screens/RateUs.h"

#include "application/Controller.h"
#include "application/Counter.h"
#include "engine/Components.h"
#include "engine/Log.h"
#include "engine/TextField.h"
#include "framework/Button.h"
#include "framework/NodeAccess.h"
#include "framework/Storage.h"
#include "framework/Text.h"
#include "framework/Tweens.h"
#include "platform/Media.h"
#include "platform/RemoteConfig.h"
#include "screens/UiKit.h"

namespace Popups {

using engine::Ease;
using UiKit::Colors::kWhite;

namespace {
constexpr float kDialogWidth = 920, kDialogHeight = 1180;
constexpr float kStarStep = 150;
constexpr float kStarY = 200;

// stars is an index from 0, so the event carries one more: index 4 is reported as 5.
void TraceRate(int32_t stars, bool review, const char* to) {
    if (engine::Trace::Enabled())
        engine::Trace::Event("rate", {{"stars", stars + 1}, {"review", review}, {"to", to}});
}
}  // namespace

RateUs* RateUs::Build(engine::Scene& scene, engine::GameObject* parent) {
    auto* rate = UiKit::MakeFullScreen<RateUs>(scene, parent, "RateUs");
    engine::GameObject* root = rate->gameObject;
    rate->background = UiKit::MakeBackdrop(scene, root, {0.02f, 0.02f, 0.06f, 1});

    Node* dialog =
        UiKit::MakePanel(scene, root, "dialog", {0, 0}, {kDialogWidth, kDialogHeight}, UiKit::Colors::kPanel);
    rate->dialog = dialog;
    engine::GameObject* d = dialog->gameObject;
    UiKit::MakeText(scene, d, "title", {0, 435}, {840, 120}, "ENJOYING TAPPORI?", 72, kWhite)->autocreate =
        true;
    UiKit::MakeText(scene, d, "hint", {0, 345}, {840, 80}, "TAP A STAR TO RATE US", 44, {1, 1, 1, 0.7f})
        ->autocreate = true;

    for (int i = 0; i < 5; ++i) {
        UiKit::ButtonStyle style;
        style.face = {1, 1, 1, 0.12f};
        style.labelColor = kWhite;
        style.shadow = false;
        style.iconSize = 100;
        // The offset from the middle star gives x = -300, -150, 0, 150 and 300. At 132 wide,
        // neighbours stay 18 apart.
        Button* star = UiKit::MakeButton(scene, d, "star" + std::to_string(i),
                                         {kStarStep * float(i - 2), kStarY}, {132, 132}, "", "star", style);
        star->autocreate = true;
        // i is captured by value, so each star keeps its own index after the loop.
        star->pointerClick.push_back([rate, i] { rate->OnClickStarButton(i); });
        rate->buttons.stars[size_t(i)] = star;
    }

    // The review: a text field on a darker well.
    engine::GameObject* well = UiKit::MakeRect(scene, d, "review", {0, -80}, {800, 340});
    auto* wellImage = well->AddComponent<engine::Image>();
    wellImage->color = {0.08f, 0.06f, 0.18f, 1};
    wellImage->rounded = true;
    wellImage->raycastTarget = true;
    auto* field = well->AddComponent<engine::TextField>();
    field->edit = engine::TextEdit(kReviewChars, true);
    engine::GameObject* typed = well->scene->CreateObject("text", well);
    UiKit::AddRect(typed, {0.5f, 0.5f}, {0, 0}, {740, 290});
    auto* typedText = typed->AddComponent<engine::UIText>();
    typedText->fontSize = 46;
    typedText->bold = false;
    typedText->alignment = engine::TextAlign::LEFT;
    engine::GameObject* hint = well->scene->CreateObject("placeholder", well);
    UiKit::AddRect(hint, {0.5f, 0.5f}, {0, 0}, {740, 290});
    auto* hintText = hint->AddComponent<engine::UIText>();
    hintText->text = "Tell us more (optional)";
    hintText->fontSize = 46;
    hintText->bold = false;
    hintText->color = {1, 1, 1, 0.4f};
    // The caret is a child of the typed text, so it is placed relative to that text and not to the
    // well.
    engine::GameObject* caret = well->scene->CreateObject("caret", typed);
    UiKit::AddRect(caret, {0.5f, 0.5f}, {0, 0}, {6, 50});
    auto* caretImage = caret->AddComponent<engine::Image>();
    caretImage->color = UiKit::Colors::kGold;
    caretImage->raycastTarget = false;
    caret->SetActive(false);
    field->text = typedText;
    field->placeholder = hintText;
    field->caret = caretImage;
    // Keeps review in step while the player types; OnSubmitButton reads the field once more before
    // using it.
    field->onChange = [rate](const std::string& value) { rate->review = value; };
    field->Reserve();
    // Room for a whole review, made with the popup rather than while the player types.
    rate->review.reserve(size_t(kReviewChars) * 4);
    // sent_ gets the same room because submitting copies the review into it. A UTF-8 character
    // takes at most four bytes, so 120 characters need up to 480.
    rate->sent_.reserve(size_t(kReviewChars) * 4);
    rate->field = field;

    UiKit::ButtonStyle submit;
    submit.face = UiKit::Colors::kGreen;
    submit.fontSize = 64;
    rate->buttons.submit = UiKit::MakeButton(scene, d, "submit", {0, -400}, {520, 150}, "SUBMIT", "", submit);
    rate->buttons.submit->autocreate = true;
    rate->buttons.submit->pointerClick.push_back([rate] { rate->OnSubmitButton(); });

    UiKit::ButtonStyle close;
    close.face = UiKit::Colors::kGrey;
    close.iconSize = 60;
    // The centre lies 40 inside the dialog's corner, at {420, 550}, so the 110 wide button sticks
    // out by 15 on both sides of the corner.
    rate->buttons.close =
        UiKit::MakeButton(scene, d, "close", {kDialogWidth * 0.5f - 40, kDialogHeight * 0.5f - 40},
                          {110, 110}, "", "close", close);
    rate->buttons.close->autocreate = true;
    rate->buttons.close->pointerClick.push_back([rate] { rate->OnClose(); });
    return rate;
}

int32_t RateUs::GetRateStatus() {
    return Storage::getRateStatus();
}
int32_t RateUs::GetLastRate() {
    return Storage::getLastRate();
}

// A lastRate of 0 passes at the three levels whatever the rate. After a showing at level 3, level
// 10 passes with rate 1 but not with rate 0, and level 3 itself does not pass again.
bool RateUs::IsCooledDown(int32_t level, int32_t lastRate, int32_t rate) {
    if (level != 3 && level != 10 && level != 20) return false;
    if (lastRate == 0) return true;
    return rate == 1 && level != lastRate;
}

// Without a controller or counter the level is 0, which is none of the levels IsCooledDown
// accepts.
int32_t RateUs::Level() const {
    return controller && controller->counter ? controller->counter->values.level : 0;
}

bool RateUs::isCooledDown() {
    return IsCooledDown(Level(), GetLastRate(), GetRateStatus());
}

void RateUs::Show(engine::Action onHidden, engine::Action onShown) {
    // A call while the popup is up is dropped whole, so it cannot replace the closeAction of the
    // first caller.
    if (IsCreated()) return;
    closeAction = std::move(onHidden);
    Popup::Show(std::move(onShown));
}

bool RateUs::CustomShow() {
    hiding_ = false;
    // A follow-up left from before must not run when this showing ends without a submit.
    afterHide_ = nullptr;
    Create(true);
    // Recorded on showing and not on submitting, so closing without an answer also counts: the
    // same level will not ask again, while status 1 leaves the later levels open.
    Storage::setLastRate(Level());
    Storage::setRateStatus(1);
    Storage::Save();
    // -1 means no star yet, and OnSubmitButton refuses to go on with it.
    totalSelectedStars = -1;
    review.clear();
    if (field) field->SetText("");
    for (Button* star : buttons.stars)
        if (star) {
            star->Create(true);
            star->EnableInteractions();
            // The last showing may have left stars in kStarOn, so the icons go back to white.
            if (auto* icon = star->gameObject->FindChild("icon"))
                if (auto* img = icon->GetComponent<engine::Image>()) img->color = kWhite;
        }
    if (buttons.submit) {
        buttons.submit->Create(true);
        // Locked and half faded until OnClickStarButton has an index to submit.
        buttons.submit->DisableInteractions();
        Node_Color::SetFade(buttons.submit, 0.5f);
    }
    if (buttons.close) {
        buttons.close->Create(true);
        buttons.close->EnableInteractions();
    }
    if (background) {
        background->Create(true);
        background->StopTweens(false);
        Node_Color::SetFade(background, 0);
        Fade(background, 0.5f, 0.8f);
        Sequence(background);
    }
    if (dialog) {
        dialog->Create(true);
        dialog->StopTweens(false);
        Node_Color::SetFade(dialog, 1);
        // Starts one design width to the right and slides to the middle; CustomHide sends it out
        // to the left.
        Node_Position::SetPosition(dialog, engine::DesignResolution().x, 0);
        Move(dialog, 1.0f, 0, 0, 0).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
        ::Finish(dialog, [this] { OnShow(); });
        Sequence(dialog);
    } else {
        // With no dialog there is no slide to wait for, so OnShow is called directly and is
        // reached either way.
        OnShow();
    }
    return true;
}

void RateUs::OnClickStarButton(int32_t index) {
    if (index < 0 || index > 4 || hiding_) return;
    totalSelectedStars = index;
    // All five are coloured again, so a lower second choice takes effect: going from index 3 to 1
    // turns stars 2 and 3 white.
    for (int i = 0; i < 5; ++i)
        if (Button* star = buttons.stars[size_t(i)])
            if (auto* icon = star->gameObject->FindChild("icon"))
                if (auto* img = icon->GetComponent<engine::Image>())
                    img->color = i <= index ? kStarOn : kWhite;
    if (buttons.submit) {
        buttons.submit->EnableInteractions();
        Node_Color::SetFade(buttons.submit, 1);
    }
}

void RateUs::OnSubmitButton() {
    // Checked here as well as by locking the button, because OnRate calls this method directly.
    if (totalSelectedStars < 0 || hiding_) return;
    if (field) review = field->Value();
    const int32_t threshold = RemoteConfig::Parameters::GetInt(kTotalSelectRate, 3);
    // An index is compared, and strictly: with the default of 3 only index 4, five stars, counts
    // as happy, and four stars lead to the mail.
    const bool happy = totalSelectedStars > threshold;
    // The 0 makes IsCooledDown refuse later levels.
    Storage::setRateStatus(happy ? 1 : 0);
    Storage::Save();
    TraceRate(totalSelectedStars, !review.empty(), happy ? "review" : "mail");
    // The mail opens only after the exit, so it gets its own copy, which later changes to review
    // do not touch. afterHide_ must be set before Hide is called.
    sent_.assign(review);
    afterHide_ = [this, happy] {
        if (happy)
            Media::OpenReview();
        else
            Media::OpenFeedbackMail(sent_);
    };
    Hide();
}

void RateUs::OnClose() {
    if (hiding_) return;
    Hide();
}

void RateUs::OnRate() {
    OnSubmitButton();
}

bool RateUs::CustomHide() {
    hiding_ = true;
    if (field) field->Blur();
    for (Button* b : buttons.stars)
        if (b) b->DisableInteractions();
    if (buttons.submit) buttons.submit->DisableInteractions();
    if (buttons.close) buttons.close->DisableInteractions();
    if (background) {
        background->StopTweens(false);
        Fade(background, 0.3f, 0);
        Sequence(background);
    }
    if (dialog) {
        dialog->StopTweens(false);
        Move(dialog, 0.4f, -engine::DesignResolution().x, 0, 0)
            .SetEase(Ease::InElastic, 0, UiKit::kElasticPeriod);
        Sequence(dialog);
    }
    StopTweens(false);
    // As long as the dialog's slide and longer than the background's 0.3 s fade, so both finish
    // before the popup is destroyed.
    Delay(this, 0.4f);
    ::Finish(this, [this] {
        Destroy(true);
        OnHide();
    });
    Sequence(this);
    return true;
}

void RateUs::OnHide() {
    for (Button* b : buttons.stars)
        if (b) b->Destroy(true);
    if (buttons.submit) buttons.submit->Destroy(true);
    if (buttons.close) buttons.close->Destroy(true);
    hiding_ = false;
    Popup::OnHide();
    // Moved to a local and cleared before the call, so the action runs once and cannot come back
    // on a later hide.
    engine::Action next = std::move(afterHide_);
    afterHide_ = nullptr;
    if (next) next();
    // Taken last: the caller's action starts only after the review page or the mail has been asked
    // for.
    engine::Action close = std::move(closeAction);
    closeAction = nullptr;
    if (close) close();
}

}  // namespace Popups
