#pragma once
// What the house-ad provider draws: a full-screen promo card of a made-up game over everything
// (an "AD" badge, artwork, title, stars, a call-to-action button, a count-down timer that turns
// into a close button) and a banner strip at the bottom of the screen. The card swallows every
// tap under it. It animates on real time, since the game's time stands still during an ad.
#include <string>

#include "engine/Components.h"
#include "engine/Scene.h"
#include "framework/Node.h"
#include "platform/providers/AdView.h"

class Button;
class Text;

class AdCard : public Node, public AdView {
public:
    static constexpr int kSortingOrder = 1000;  // above every screen and popup

    // The full-screen card.
    Node* card = nullptr;
    Node* panel = nullptr;
    Node* timer = nullptr;  // the seconds badge
    Text* countdown = nullptr;
    Button* close = nullptr;
    Button* action = nullptr;
    Text* title = nullptr;
    Text* tagline = nullptr;
    Text* note = nullptr;  // rewarded videos: what the wait earns
    // The banner strip.
    Node* banner = nullptr;
    Text* bannerTitle = nullptr;

    // Its own top-level canvas: under `parent` unless that lies inside a canvas, else at the
    // scene root.
    static AdCard* Build(engine::Scene& scene, engine::GameObject* parent);

    void ShowCard(const Card& c) override;
    void SetRemaining(float seconds) override;
    void HideCard() override;
    void ShowBanner(const std::string& text, int palette) override;
    void HideBanner() override;

    bool IsCardShown() const;
    bool IsBannerShown() const;
    bool IsCloseShown() const;

    void Update() override;

    // The texts a rewarded card's note shows.
    static std::string NoteText(float remaining);

private:
    void ApplyPalette(int palette);

    engine::Image* panelFace_ = nullptr;
    engine::Image* art_ = nullptr;
    engine::Image* artGlow_ = nullptr;
    engine::Image* logo_ = nullptr;
    engine::Image* bannerIcon_ = nullptr;
    engine::Image* barFill_ = nullptr;
    engine::CanvasGroup* cardGroup_ = nullptr;
    Card shown_;
    float age_ = 0;        // seconds since the card came up (real time)
    float closeAge_ = -1;  // seconds since the close button came up
    int shownSeconds_ = -1;
};
