/*
 * Draws a full-screen promo card and a bottom banner, and leaves the timing of the ad to its
 * caller. Build creates every element once and wires the taps to the inherited Close, Click and
 * BannerClick. After that ShowCard fills the card in and resets its state, repeated SetRemaining
 * calls drive the bar, the seconds and the swap from timer to close button, and Update animates
 * from two ages, one for the card and one for the close button. ShowCard must come before
 * SetRemaining, which measures against the duration of the card being shown. The banner is shown
 * and hidden independently of the card.
 */
#include "screens/AdCard.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "application/SceneData.h"
#include "engine/Clock.h"
#include "engine/Resources.h"
#include "framework/Button.h"
#include "framework/Text.h"
#include "screens/UiKit.h"

namespace {

using engine::Color;
using engine::Vec2;
namespace C = UiKit::Colors;

// One look for the card. face colours the panel (and the banner's icon), art and glow the artwork
// area, logo the disc behind the icon, and cta the action button. icon is a name under "UI/", used
// when the scene data lists no icons.
struct Palette {
    Color face, art, glow, logo, cta;
    const char* icon;
};
// One bright look per made-up game.
constexpr Palette kPalettes[] = {
    {{0.98f, 0.42f, 0.35f, 1},
     {1.00f, 0.78f, 0.45f, 1},
     {1, 0.95f, 0.70f, 0.55f},
     {0.45f, 0.75f, 0.25f, 1},
     {0.20f, 0.72f, 0.38f, 1},
     "star"},
    {{0.25f, 0.60f, 0.98f, 1},
     {0.55f, 0.85f, 1.00f, 1},
     {1, 1, 1, 0.45f},
     {1.00f, 0.80f, 0.20f, 1},
     {1.00f, 0.52f, 0.12f, 1},
     "crown"},
    {{0.60f, 0.35f, 0.95f, 1},
     {0.85f, 0.65f, 1.00f, 1},
     {0.7f, 1, 1, 0.45f},
     {0.20f, 0.85f, 0.80f, 1},
     {0.95f, 0.30f, 0.55f, 1},
     "gem"},
    {{0.15f, 0.75f, 0.45f, 1},
     {0.60f, 0.95f, 0.55f, 1},
     {1, 1, 0.8f, 0.5f},
     {0.95f, 0.35f, 0.30f, 1},
     {1.00f, 0.52f, 0.12f, 1},
     "play"},
    {{0.95f, 0.35f, 0.62f, 1},
     {1.00f, 0.72f, 0.82f, 1},
     {1, 1, 1, 0.5f},
     {0.40f, 0.30f, 0.85f, 1},
     {0.22f, 0.56f, 0.98f, 1},
     "music"},
};
constexpr int kPaletteCount = static_cast<int>(sizeof kPalettes / sizeof kPalettes[0]);

// Any int is a valid index, because the second modulo brings negative values back into range. With
// five looks, 7 gives 2 and -1 gives -1 + 5 = 4, the last one.
const Palette& PaletteAt(int i) {
    return kPalettes[((i % kPaletteCount) + kPaletteCount) % kPaletteCount];
}

// The icon on a card's logo: the scene data's "houseAds.icons" (one per look), else the look's own.
std::string IconOf(int i) {
    // The list is wrapped by its own length, which need not match the number of looks: with three
    // icons, index 4 takes icon 1 while the colours come from look 4. An empty list takes the
    // other branch, which also keeps the modulo away from zero.
    const auto icons = SceneData::Value<std::vector<std::string>>("houseAds", "icons", {});
    const int n = static_cast<int>(icons.size());
    return "UI/" + (n > 0 ? icons[((i % n) + n) % n] : std::string(PaletteAt(i).icon));
}

// Finds the coloured part by its child name "face", so a renamed child would quietly stop being
// recoloured. Callers must expect null.
engine::Image* FaceOf(Node* node) {
    if (!node || !node->gameObject) return nullptr;
    engine::GameObject* face = node->gameObject->FindChild("face");
    return face ? face->GetComponent<engine::Image>() : nullptr;
}

void SetScale(Node* node, float s) {
    if (node && node->gameObject) node->gameObject->transform.localScale = {s, s, 1};
}

// Ease out with a small overshoot, for the card's pop.
float OutBack(float t) {
    // Shifting t to the range -1..0 makes the curve end exactly at 1. It gives 0 at t = 0, about
    // 1.09 at 0.5, a peak near 1.10 around 0.58, and 1 at the end. The clamp lets callers pass an
    // age that keeps growing; the result then stays at 1.
    t = std::clamp(t, 0.0f, 1.0f) - 1.0f;
    constexpr float k = 1.7f;
    return 1.0f + t * t * ((k + 1) * t + k);
}

// Buttons that are only tapped: no press tweens, which would stand still on the frozen game clock.
void Plain(Button* b) {
    if (b) b->buttonScale = {};
}

}  // namespace

AdCard* AdCard::Build(engine::Scene& scene, engine::GameObject* parent) {
    // A canvas inside another one is drawn as part of it, where its sorting order counts for
    // nothing; the card gets a top-level canvas of its own so it covers every screen and popup.
    for (engine::GameObject* p = parent; p; p = p->Parent())
        if (p->GetComponent<engine::Canvas>()) {
            parent = nullptr;
            break;
        }
    engine::GameObject* root = UiKit::MakeCanvas(scene, parent, "AdCard", kSortingOrder);
    auto* rootRect = root->AddComponent<engine::RectTransform>();
    rootRect->anchorMin = {0, 0};
    rootRect->anchorMax = {1, 1};
    rootRect->sizeDelta = {0, 0};
    auto* self = root->AddComponent<AdCard>();
    self->autocreate = true;

    // ---- card ----
    engine::GameObject* cardGo = UiKit::MakeRect(scene, root, "Card", {0, 0}, {0, 0});
    UiKit::Stretch(cardGo);
    self->card = cardGo->AddComponent<Node>();
    // Looked up after Node has been added to the object. The code that fades the card checks it
    // for null.
    self->cardGroup_ = cardGo->GetComponent<engine::CanvasGroup>();
    // The backdrop takes every tap, so nothing of the game reacts under the ad.
    engine::Image* shade =
        UiKit::MakeImage(scene, cardGo, "shade", {0, 0}, {0, 0}, {0.03f, 0.02f, 0.08f, 0.88f});
    UiKit::Stretch(shade->gameObject);
    shade->raycastTarget = true;
    // This button gets no click handler of its own, so a tap beside the panel is taken without
    // closing the ad or counting as a click on it.
    UiKit::SetLive(shade->gameObject->AddComponent<Button>());

    self->panel = UiKit::MakePanel(scene, cardGo, "Panel", {0, 10}, {940, 1560}, kPalettes[0].face);
    UiKit::SetLive(self->panel);
    engine::GameObject* p = self->panel->gameObject;
    self->panelFace_ = FaceOf(self->panel);

    // "AD" badge, top left.
    UiKit::MakeImage(scene, p, "badge", {-370, 700}, {130, 70}, {0, 0, 0, 0.35f}, "", true);
    UiKit::SetLive(UiKit::MakeText(scene, p, "badge.text", {-370, 700}, {130, 70}, "AD", 40, C::kWhite));

    // Count-down seconds in a dark badge, top right, over a bar that empties along the card's
    // top edge; the close button takes the badge's place at zero.
    self->timer = UiKit::MakeNode(scene, p, "Timer", {370, 700}, {130, 130});
    UiKit::SetLive(self->timer);
    UiKit::MakeImage(scene, self->timer->gameObject, "face", {0, 0}, {130, 130}, {0.08f, 0.06f, 0.16f, 0.55f},
                     "", true);
    self->countdown =
        UiKit::MakeText(scene, self->timer->gameObject, "Seconds", {0, 0}, {130, 130}, "5", 64, C::kWhite);
    UiKit::SetLive(self->countdown);
    UiKit::MakeImage(scene, p, "bar.track", {0, 768}, {860, 12}, {0, 0, 0, 0.25f}, "", true);
    // Only the fill changes later: SetRemaining sets fillAmount between 0 and 1, and the
    // horizontal method turns that into the bar's visible width.
    self->barFill_ = UiKit::MakeImage(scene, p, "bar", {0, 768}, {860, 12}, C::kWhite, "", true);
    self->barFill_->filled = true;
    self->barFill_->fillMethod = engine::FillMethod::HORIZONTAL;
    UiKit::ButtonStyle closeStyle;
    closeStyle.face = {0.08f, 0.06f, 0.16f, 0.75f};
    closeStyle.iconSize = 64;
    closeStyle.shadow = false;
    // It has the same position and size as the timer badge, so the two must not be up together.
    // ShowCard takes this one down and SetRemaining brings it up as the badge goes.
    self->close = UiKit::MakeButton(scene, p, "Close", {370, 700}, {130, 130}, "", "close", closeStyle);
    Plain(self->close);
    self->close->pointerClick.push_back([self] { self->Close(); });

    // Artwork: a lit stage with the game's "logo" and its icon.
    self->art_ = UiKit::MakeImage(scene, p, "art", {0, 250}, {800, 720}, kPalettes[0].art, "", true);
    self->artGlow_ =
        UiKit::MakeImage(scene, p, "art.glow", {0, 300}, {560, 560}, kPalettes[0].glow, "", true);
    UiKit::MakeImage(scene, p, "logo.shadow", {0, 226}, {380, 380}, {0, 0, 0, 0.22f}, "", true);
    self->logo_ = UiKit::MakeImage(scene, p, "logo", {0, 240}, {380, 380}, kPalettes[0].logo, "", true);
    // ApplyPalette finds this image by the name "logo.icon", as no pointer to it is kept. Renaming
    // it here would leave the first look's icon on every card.
    UiKit::MakeImage(scene, p, "logo.icon", {0, 240}, {240, 240}, C::kWhite, IconOf(0));
    // Each tuple is x, y and the side of a square, placed around the artwork.
    for (auto [x, y, s] : {std::tuple{-300.0f, 520.0f, 90.0f}, std::tuple{300.0f, 470.0f, 70.0f},
                           std::tuple{-290.0f, 0.0f, 60.0f}, std::tuple{300.0f, 40.0f, 100.0f}})
        UiKit::MakeImage(scene, p, "sparkle", {x, y}, {s, s}, {1, 1, 1, 0.85f}, "UI/star");

    self->title = UiKit::MakeText(scene, p, "Title", {0, -200}, {880, 130}, "", 96, C::kWhite);
    UiKit::SetLive(self->title);
    self->tagline = UiKit::MakeText(scene, p, "Tagline", {0, -305}, {880, 80}, "", 40, {1, 1, 1, 0.92f});
    UiKit::SetLive(self->tagline);
    // The stars step 76 units from x = -190 to x = 114, which leaves the room to their right for
    // the rating at 240.
    for (int i = 0; i < 5; ++i)
        UiKit::MakeImage(scene, p, "star", {-190.0f + 76.0f * static_cast<float>(i), -405}, {64, 64},
                         C::kGold, "UI/star");
    UiKit::SetLive(UiKit::MakeText(scene, p, "Rating", {240, -405}, {160, 70}, "4.8", 48, C::kWhite));

    UiKit::ButtonStyle actionStyle;
    actionStyle.face = C::kGreen;
    actionStyle.fontSize = 66;
    self->action = UiKit::MakeButton(scene, p, "Action", {0, -570}, {660, 180}, "PLAY FREE", "", actionStyle);
    Plain(self->action);
    UiKit::SetLive(self->action);
    self->action->pointerClick.push_back([self] { self->Click(); });

    // Unlike the title and tagline, the note is not set live here; ShowCard decides for each card
    // whether it appears.
    self->note = UiKit::MakeText(scene, p, "Note", {0, -710}, {880, 70}, "", 42, {1, 1, 1, 0.9f});

    // ---- banner ----
    engine::GameObject* bannerGo =
        UiKit::MakeRect(scene, root, "Banner", {0, 95}, {engine::DesignResolution().x, 190});
    UiKit::Anchor(bannerGo, UiKit::kBottom);
    self->banner = bannerGo->AddComponent<Node>();
    UiKit::MakeImage(scene, bannerGo, "shadow", {0, 8}, {engine::DesignResolution().x, 190},
                     {0, 0, 0, 0.25f});
    engine::Image* strip = UiKit::MakeImage(scene, bannerGo, "face", {0, 0},
                                            {engine::DesignResolution().x, 180}, {0.98f, 0.97f, 1.0f, 1});
    strip->raycastTarget = true;
    auto* stripButton = strip->gameObject->AddComponent<Button>();
    UiKit::SetLive(stripButton);
    // The whole strip and the INSTALL button lead to the same BannerClick, so a tap that misses
    // the button still counts.
    stripButton->pointerClick.push_back([self] { self->BannerClick(); });
    self->bannerIcon_ =
        UiKit::MakeImage(scene, bannerGo, "icon", {-440, 0}, {130, 130}, kPalettes[0].face, "", true);
    UiKit::MakeImage(scene, bannerGo, "icon.star", {-440, 0}, {80, 80}, C::kWhite, "UI/star");
    self->bannerTitle = UiKit::MakeText(scene, bannerGo, "Title", {-110, 18}, {480, 70}, "", 46, C::kInk,
                                        engine::TextAlign::LEFT);
    UiKit::SetLive(self->bannerTitle);
    UiKit::SetLive(UiKit::MakeText(scene, bannerGo, "Sub", {-110, -38}, {480, 50}, "Free on the store", 32,
                                   {0.35f, 0.34f, 0.45f, 1}, engine::TextAlign::LEFT));
    UiKit::MakeImage(scene, bannerGo, "tag", {-300, 62}, {64, 36}, {0.55f, 0.56f, 0.66f, 1}, "", true);
    UiKit::SetLive(UiKit::MakeText(scene, bannerGo, "tag.text", {-300, 62}, {64, 36}, "AD", 24, C::kWhite));
    UiKit::ButtonStyle installStyle;
    installStyle.face = C::kGreen;
    installStyle.fontSize = 40;
    installStyle.shadow = false;
    Button* install =
        UiKit::MakeButton(scene, bannerGo, "Install", {390, 0}, {250, 110}, "INSTALL", "", installStyle);
    Plain(install);
    UiKit::SetLive(install);
    install->pointerClick.push_back([self] { self->BannerClick(); });
    return self;
}

// Recolours the elements Build made with the first look, so it has to run for each new card. Each
// part is checked separately, and a missing one is skipped.
void AdCard::ApplyPalette(int palette) {
    const Palette& pal = PaletteAt(palette);
    if (panelFace_) panelFace_->color = pal.face;
    if (art_) art_->color = pal.art;
    if (artGlow_) artGlow_->color = pal.glow;
    if (logo_) logo_->color = pal.logo;
    if (panel && panel->gameObject)
        if (engine::GameObject* icon = panel->gameObject->FindChild("logo.icon"))
            if (auto* img = icon->GetComponent<engine::Image>())
                img->sprite = engine::Resources::LoadTexture(IconOf(palette));
    if (action && action->gameObject) {
        if (engine::Image* face = FaceOf(action)) face->color = pal.cta;
        // The button's shadow is a child of its own and would otherwise keep the shade of the
        // green it was built with.
        if (engine::GameObject* sh = action->gameObject->FindChild("shadow"))
            if (auto* img = sh->GetComponent<engine::Image>()) img->color = UiKit::Darker(pal.cta, 0.55f);
    }
}

// Resets everything an earlier card left behind. A shownSeconds_ of -1 can never equal a real
// count, so the next SetRemaining is sure to write the texts. A closeAge_ of -1 means the close
// button has not come up yet. The bar and the seconds get their values from SetRemaining, not from
// here.
void AdCard::ShowCard(const Card& c) {
    shown_ = c;
    shownSeconds_ = -1;
    age_ = 0;
    closeAge_ = -1;
    ApplyPalette(c.palette);
    if (title) title->SetValue(c.title);
    if (tagline) tagline->SetValue(c.tagline);
    if (action)
        if (Text* label = UiKit::ButtonLabel(action)) label->SetValue(c.action);
    if (card) card->Create(true);
    // An earlier card may have ended with the close button up and the timer gone, so both are put
    // back to the starting arrangement.
    if (close) close->Destroy(false);
    if (timer) timer->Create(true);
    if (note) {
        if (c.rewarded) {
            note->Create(true);
            note->SetValue(NoteText(c.duration));
        } else {
            note->Destroy(false);
        }
    }
    // These are the values Update computes at age 0, so the card does not flash up at full size
    // before the first animated frame.
    if (cardGroup_) cardGroup_->alpha = 0;
    SetScale(panel, 0.85f);
}

// Rounds up, so 4.2 reads "Reward in 5s" and 0.1 still reads "Reward in 1s". The earned text
// appears only once nothing is left.
std::string AdCard::NoteText(float remaining) {
    if (remaining <= 0) return "Reward earned!";
    return "Reward in " + std::to_string(static_cast<int>(std::ceil(remaining))) + "s";
}

void AdCard::SetRemaining(float seconds) {
    // With 3 of 5 seconds left the bar stands at 0.6. A duration of zero gives an empty bar
    // instead of a division by zero.
    if (barFill_)
        barFill_->fillAmount = shown_.duration > 0 ? std::clamp(seconds / shown_.duration, 0.0f, 1.0f) : 0;
    // Texts change once a second; rebuilding them every frame would only make garbage.
    const int whole = static_cast<int>(std::ceil(std::max(0.0f, seconds)));
    if (whole != shownSeconds_) {
        shownSeconds_ = whole;
        if (countdown) countdown->SetValue(std::to_string(whole));
        if (note && shown_.rewarded) note->SetValue(NoteText(seconds));
    }
    // closeAge_ turns 0 inside, so later calls with no time left do not restart the pop. The check
    // for a shown card keeps a late call from bringing up the button of a hidden one.
    if (seconds <= 0 && closeAge_ < 0 && IsCardShown()) {
        if (timer) timer->Destroy(false);
        if (close) close->Create(true);
        closeAge_ = 0;
        SetScale(close, 0.2f);
    }
}

// Takes down only the card's node. The ages and the card data stay as they are until the next
// ShowCard resets them.
void AdCard::HideCard() {
    if (card) card->Destroy(false);
}

// Only the title and the icon's colour follow the arguments; the other texts are fixed in Build.
// The palette index wraps just as it does for the card.
void AdCard::ShowBanner(const std::string& text, int palette) {
    if (bannerTitle) bannerTitle->SetValue(text);
    if (bannerIcon_) bannerIcon_->color = PaletteAt(palette).face;
    if (banner) banner->Create(true);
}

void AdCard::HideBanner() {
    if (banner) banner->Destroy(false);
}

bool AdCard::IsCardShown() const {
    return card && card->IsCreated();
}
bool AdCard::IsBannerShown() const {
    return banner && banner->IsCreated();
}
bool AdCard::IsCloseShown() const {
    return close && close->IsCreated();
}

void AdCard::Update() {
    if (!IsCardShown()) return;
    const float dt = engine::Clock::unscaledDeltaTime;
    age_ += dt;
    if (cardGroup_) cardGroup_->alpha = std::min(1.0f, age_ / 0.2f);
    // The panel pops from 0.85 to 1 in 0.3 seconds, passing about 1.015 on the way, while the fade
    // above is done after 0.2.
    SetScale(panel, 0.85f + 0.15f * OutBack(age_ / 0.3f));
    // The call to action breathes to draw the eye.
    SetScale(action, 1.0f + 0.04f * std::sin(age_ * 5.0f));
    // Runs only after SetRemaining has brought the close button up. It grows from 0.2 to 1 in a
    // quarter of a second, with a peak near 1.08.
    if (closeAge_ >= 0) {
        closeAge_ += dt;
        SetScale(close, 0.2f + 0.8f * OutBack(closeAge_ / 0.25f));
    }
}
