/*
 * Shows a full-screen announcement of something unlocked and runs the caller's action once it has
 * gone. UnlockPopup supplies the backdrop, rays, close button and the way in and out;
 * UnlockItemPopup fills it with a ball, plate or song through Present and Dismiss. Open stores the
 * action and shows the popup, CustomShow animates the frame and calls Present, and a tap on the
 * close button leads through OnClose to CustomHide. OnHide finally hands control to the stored
 * action.
 */
#include "economy/UnlockPopup.h"

#include "application/Controller.h"
#include "engine/Components.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "framework/Button.h"
#include "framework/NodeAccess.h"
#include "framework/Sound.h"
#include "framework/Text.h"
#include "framework/Tweens.h"
#include "gameplay/ControllerSongs.h"
#include "screens/Finish.h"
#include "screens/UiKit.h"

namespace Popups {

using engine::Ease;
using State = ::Controller::State;

namespace {
constexpr float kEntrance = 0.6f;  // the content is in; the close button a second later
constexpr engine::Color kDim{0.12f, 0.12f, 0.12f, 1};
constexpr float kHeadingY = -300;  // from the top edge, before the heading drops in
}  // namespace

engine::GameObject* UnlockPopup::BuildFrame(engine::Scene& scene, engine::GameObject* root,
                                            UnlockPopup* popup) {
    // The backdrop is opaque and takes every press, so nothing below can be tapped meanwhile.
    popup->background = UiKit::MakeNode(scene, root, "background", {0, 0}, engine::DesignResolution());
    UiKit::Stretch(popup->background->gameObject);
    auto* image = popup->background->gameObject->AddComponent<engine::Image>();
    image->color = kDim;
    auto* swallow = popup->background->gameObject->AddComponent<Button>();
    swallow->interactable = false;
    popup->background->gameObject->AddComponent<engine::Selectable>()->interactable = false;

    popup->decoration = UiKit::MakeNode(scene, root, "decoration", {0, 120}, {1500, 1500});
    // Each bar runs through the centre and shows on both sides, so 8 bars at steps of 22.5 degrees
    // cover the half turn of 180 and look like 16 even rays.
    for (int i = 0; i < 8; ++i) {
        engine::Image* ray = UiKit::MakeImage(scene, popup->decoration->gameObject, "ray", {0, 0},
                                              {1500, 110}, {1, 0.86f, 0.45f, 0.55f});
        ray->gameObject->transform.localEulerAngles.z = 22.5f * float(i);
    }
    popup->decoration->autocreate = true;

    UiKit::ButtonStyle style;
    style.face = UiKit::Colors::kGreen;
    style.fontSize = 64;
    style.iconSize = 70;
    popup->buttons.close = UiKit::Anchored(
        UiKit::MakeButton(scene, root, "close", {0, 300}, {460, 160}, "CLOSE", "check", style),
        UiKit::kBottom);
    // The handler keeps a bare pointer to the popup, so the button must not outlive it.
    popup->buttons.close->pointerClick.push_back([popup] { popup->OnClose(); });
    return root;
}

// Handles three cases: a popup still leaving is finished off and shown anew, one on screen only
// changes its content, and one that is away gets the full entrance. The sound plays in each case.
void UnlockPopup::Open(engine::Action action) {
    if (IsCreated() && GetTween(kHideTween)) {
        // Still leaving: the exit ends here (the last caller carries on), then this one shows.
        StopTweens(false);
        Destroy(true);
        OnHide();
    }
    // Stored only after the block above, whose OnHide runs the previous action. Set earlier, the
    // new action would run at once and be gone when the popup closes.
    continuation_ = std::move(action);
    closing_ = false;
    if (IsCreated() && !GetTween(kHideTween)) {
        // Already on screen (a second grant in a row): show the new content in place.
        Present();
    } else {
        Show();
    }
    if (audio.action) Sound::Play(audio.action);
}

bool UnlockPopup::CustomShow() {
    StopTweens(false);
    Create(true);
    closing_ = false;
    if (background) {
        background->Create(true);
        background->StopTweens(false);
        Node_Color::SetFade(background, 1);
        // The backdrop starts as a white flash, holds it for 0.05 s and turns to the dim colour
        // over 0.3 s. The alpha comes from BackgroundAlpha, so the dim colour is copied before it
        // is changed.
        engine::Color white = engine::Color::White();
        Node_Color::SetColor(background, white);
        Delay(background, 0.05f);
        engine::Color dim = kDim;
        dim.a = BackgroundAlpha();
        Color(background, 0.3f, dim);
        Sequence(background);
    }
    if (Node* d = decoration) {
        d->Create(true);
        d->StopTweens(false);
        Node_Color::SetFade(d, 0);
        Node_Scale::SetScale(d, 0);
        Node_Rotation::SetRotation(d, 0);
        // Each Sequence call closes the tweens queued before it, and the sequences of one node run
        // side by side. That is why the same delay is repeated in front of the fade and the scale.
        Delay(d, 0.3f);
        Fade(d, 0.6f, 0.4f).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
        Sequence(d);
        Delay(d, 0.3f);
        Scale(d, 0.6f, 1).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
        Sequence(d);
        // Adds 10 degrees each second on top of the last loop, a full turn in 36 s.
        RotateBy(d, 1, 10);
        Loops(d, engine::LoopType::Incremental);
        Sequence(d);
    }
    if (Button* close = buttons.close) {
        close->Create(true);
        close->StopTweens(false);
        Node_Color::SetFade(close, 0);
        Node_Scale::SetScale(close, 1);
        // MoveBy is relative, so the start must be set on every show. The button rises from 300 to
        // 500 and CustomHide lowers it by 100; without this line the next show would begin at 400
        // and end at 600.
        Node_Position::SetPosition(close, 0, 300);
        // Undoes the DisableInteractions of an earlier CustomHide.
        close->EnableInteractions();
        Delay(close, 1);
        MoveBy(close, 0.6f, 0, 200).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
        Sequence(close);
        Delay(close, 1);
        Fade(close, 0.6f, 1).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
        Sequence(close);
    }
    Present();
    // Shown once the close button is in place: that is the popup a player reads.
    Delay(this, kEntrance);
    ::Finish(this, [this] { OnShow(); });
    Sequence(this);
    return true;
}

bool UnlockPopup::CustomHide() {
    // Set first, so that OnClose ignores further taps while the exit plays.
    closing_ = true;
    // Also drops the delayed OnShow when the popup is closed within its first 0.6 s.
    StopTweens(false);
    if (Button* close = buttons.close; close && close->IsCreated()) {
        close->DisableInteractions();
        close->StopTweens(false);
        MoveBy(close, 0.2f, 0, -100).SetEase(Ease::InElastic, 0, UiKit::kElasticPeriod);
        Sequence(close);
        Fade(close, 0.2f, 0).SetEase(Ease::InElastic, 0, UiKit::kElasticPeriod);
        Sequence(close);
    }
    // Lets the derived popup send its own heading and previews away alongside the frame.
    Dismiss();
    if (Node* d = decoration; d && d->IsCreated()) {
        d->StopTweens(false);
        Fade(d, 0.2f, 0);
        Sequence(d);
    }
    if (Node* b = background; b && b->IsCreated()) {
        b->StopTweens(false);
        // Gone by the time the popup is removed, so the screen below does not cut in.
        Delay(b, 0.05f);
        Fade(b, 0.2f, 0);
        Sequence(b);
    }
    // Must come after the StopTweens call above, which would cancel the removal just as Open does
    // on purpose. The slowest exit started here is the preview's, 0.4 s with its delay.
    RemoveAfter(kRemoveDelay);
    return true;
}

void UnlockPopup::OnHide() {
    Popup::OnHide();
    // The action is moved out and the member emptied before the call, because the action may open
    // this popup again and store a new one, which clearing afterwards would wipe.
    engine::Action next = std::move(continuation_);
    continuation_ = nullptr;
    if (next) next();
    if (buttons.close) buttons.close->Destroy(true);
}

void UnlockPopup::OnClose() {
    if (closing_ || !IsCreated()) return;  // a second tap on a closing popup
    Hide();
}

Text* UnlockPopup::BuildHeading(engine::Scene& scene, engine::GameObject* root, const char* name,
                                const char* text) {
    return UiKit::Anchored(
        UiKit::MakeText(scene, root, name, {0, kHeadingY}, {1000, 200}, text, 110, UiKit::Colors::kWhite),
        UiKit::kTop);
}

Node* UnlockPopup::BuildPlatePreview(engine::Scene& scene, engine::GameObject* root, const char* name,
                                     float y, float size, float shadowDrop) {
    Node* preview = UiKit::MakeNode(scene, root, name, {0, y}, {size, size});
    // The order matters: the shadow is child 0 and lies under the plate, child 1, whose picture
    // EnterPlate replaces.
    UiKit::MakeImage(scene, preview->gameObject, "shadow", {0, -shadowDrop}, {size, size}, {0, 0, 0, 0.35f},
                     "", true);
    UiKit::MakeImage(scene, preview->gameObject, "plate", {0, 0}, {size, size}, engine::Color::White(), "",
                     true);
    return preview;
}

void UnlockPopup::EnterHeading(Text* heading) {
    if (!heading) return;
    heading->Create(true);
    heading->StopTweens(false);
    Node_Color::SetFade(heading, 0);
    // Back to the start height before the relative move, which takes the heading from -300 to
    // -500. Otherwise each showing would begin where the last one ended.
    Node_Position::SetPosition(heading, 0, kHeadingY);
    MoveBy(heading, 0.6f, 0, -200).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
    Sequence(heading);
    Fade(heading, 0.6f, 1).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
    Sequence(heading);
}

void UnlockPopup::EnterPlate(Node* plate, engine::Texture* face, float scale) {
    if (!plate) return;
    plate->Create(true);
    plate->StopTweens(false);
    auto& children = plate->gameObject->transform.children;
    // Child 1 is the plate image made by BuildPlatePreview. With no texture the plate keeps the
    // picture it had.
    if (face && children.size() > 1)
        if (auto* image = children[1]->gameObject->GetComponent<engine::Image>()) {
            image->sprite = face;
            image->color = engine::Color::White();
        }
    Node_Scale::SetScale(plate, 0);
    // Starts at 15 degrees, the angle where the swing below also ends, so a repeat joins on
    // without a jump. One swing to -15 and back takes 6 s.
    Node_Rotation::SetRotation(plate, 15);
    Node_Color::SetFade(plate, 1);
    Delay(plate, 0.2f);
    Scale(plate, 0.6f, scale).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
    Sequence(plate);
    // The plate swings left and right for ever, as if turned on a stand.
    Rotate(plate, 3, -15).SetEase(Ease::InOutSine);
    Rotate(plate, 3, 15).SetEase(Ease::InOutSine);
    Loops(plate);
    Sequence(plate);
}

void UnlockPopup::DismissText(Text* text) {
    // Present creates one heading at most, so the others are passed over here.
    if (!text || !text->IsCreated()) return;
    text->StopTweens(false);
    // Carries a heading resting at -500 to 300 above the top edge, out of view.
    MoveBy(text, 0.2f, 0, 800);
    Sequence(text);
    Fade(text, 0.2f, 0);
    Sequence(text);
}

void UnlockPopup::DismissPreview(Node* preview) {
    if (!preview || !preview->IsCreated()) return;
    preview->StopTweens(false);
    // The preview waits until the heading has left, then fades and shrinks together over 0.2 s.
    Delay(preview, 0.2f);
    Fade(preview, 0.2f, 0);
    Sequence(preview);
    Delay(preview, 0.2f);
    Scale(preview, 0.2f, 0);
    Sequence(preview);
}

void UnlockPopup::TraceUnlock(const char* popup, Item::Type type, int32_t index) const {
    if (engine::Trace::Enabled())
        engine::Trace::Event("unlock", {{"popup", popup}, {"type", Item::TypeName(type)}, {"index", index}});
}

// ---- ball, plate or song ----------------------------------------------------------------------

void UnlockItemPopup::BuildBody(engine::Scene& scene, engine::GameObject* root, UnlockItemPopup* popup) {
    // The three headings share one place; Present creates the one that fits the type.
    popup->texts.title1 = BuildHeading(scene, root, "title1", "NEW BALL");
    popup->texts.title2 = BuildHeading(scene, root, "title2", "NEW PLATES");
    popup->texts.title3 = BuildHeading(scene, root, "title3", "NEW SONG");

    // Previews are drawn at a unit size and grown by their scale, as the entrance animates it.
    popup->element1 = UiKit::MakeNode(scene, root, "element1", {0, 80}, {1.8f, 1.8f});
    engine::Image* ball = UiKit::MakeImage(scene, popup->element1->gameObject, "ball", {0, 0}, {1.8f, 1.8f},
                                           engine::Color::White(), "", true);
    ball->roundness = 0.5f;
    engine::Image* gloss = UiKit::MakeImage(scene, popup->element1->gameObject, "gloss", {-0.35f, 0.4f},
                                            {0.55f, 0.4f}, {1, 1, 1, 0.35f}, "", true);
    gloss->roundness = 0.5f;

    popup->element2 = BuildPlatePreview(scene, root, "element2", 80, 1.8f, 0.12f);

    // The song card is built at its real size, unlike the other two, so its full scale is 1.
    popup->element3 = UiKit::MakePanel(scene, root, "element3", {0, 80}, {860, 260}, UiKit::Colors::kPanel);
    UiKit::MakeImage(scene, popup->element3->gameObject, "icon", {-330, 0}, {130, 130}, UiKit::Colors::kPink,
                     "UI/music");
    popup->element3Text = UiKit::MakeText(scene, popup->element3->gameObject, "title", {70, 0}, {640, 200},
                                          "", 72, UiKit::Colors::kWhite, engine::TextAlign::LEFT);
    popup->element3Text->autocreate = true;
}

void UnlockItemPopup::Present() {
    // Everything is put away first, because Open can call this with a popup already on screen: a
    // song following a ball must not leave the ball and its heading behind. The nodes themselves
    // remain and are created again when needed.
    for (Node* n : {static_cast<Node*>(texts.title1), static_cast<Node*>(texts.title2),
                    static_cast<Node*>(texts.title3), element1, element2, element3})
        if (n) n->Destroy(true);

    Text* heading = nullptr;
    if (type == Item::Type::SONG && element3) {
        heading = texts.title3;
        Node* card = element3;
        card->Create(true);
        card->StopTweens(false);
        if (element3Text) {
            std::string title;
            if (controller && controller->controllers.songs) {
                const auto& songs = controller->controllers.songs->leves;
                // Songs are numbered from 0, so the index is used directly. Outside the list, or
                // without a song controller, the title stays empty and the card still shows.
                if (index >= 0 && index < static_cast<int32_t>(songs.size())) title = songs[index].title;
            }
            element3Text->SetValue(title);
        }
        Node_Color::SetFade(card, 0);
        // Without scaling the card stands at full size from the start and only fades in.
        Node_Scale::SetScale(card, scaleSongCard_ ? 0.0f : 1.0f);
        Delay(card, 0.2f);
        Fade(card, 0.6f, 1).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
        Sequence(card);
        if (scaleSongCard_) {
            Delay(card, 0.2f);
            Scale(card, 0.6f, 1).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
            Sequence(card);
        }
    } else if (type == Item::Type::PLATE && element2) {
        heading = texts.title2;
        EnterPlate(element2, engine::Resources::LoadTexture("Plates/" + std::to_string(index)), 300);
    } else if (element1) {
        heading = texts.title1;
        Node* ball = element1;
        ball->Create(true);
        ball->StopTweens(false);
        if (auto* face =
                ball->gameObject->transform.children.empty()
                    ? nullptr
                    : ball->gameObject->transform.children[0]->gameObject->GetComponent<engine::Image>())
            face->sprite = engine::Resources::LoadTexture("Balls/" + std::to_string(index));
        Node_Scale::SetScale(ball, 0);
        Node_Rotation::SetRotation(ball, 0);
        Node_Color::SetFade(ball, fadeBall_ ? 0.0f : 1.0f);
        Delay(ball, 0.2f);
        Scale(ball, 0.6f, 300).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
        Sequence(ball);
        if (fadeBall_) {
            Delay(ball, 0.2f);
            Fade(ball, 0.6f, 1).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
            Sequence(ball);
        }
        // A quarter turn every 3 s, added up by the incremental loop, gives a full turn in 12 s.
        RotateBy(ball, 3, -90);
        Loops(ball, engine::LoopType::Incremental);
        Sequence(ball);
    }
    EnterHeading(heading);
}

void UnlockItemPopup::Dismiss() {
    // Goes through all headings and previews without asking for the type; the helpers skip those
    // that are null or not created.
    for (Text* t : {texts.title1, texts.title2, texts.title3}) DismissText(t);
    for (Node* n : {element1, element2, element3}) DismissPreview(n);
}

}  // namespace Popups
