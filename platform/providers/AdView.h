#pragma once
// What the house-ad provider needs from the screen: a full-screen card and a banner strip. The
// screens layer implements it; without a view the provider runs its count-downs unseen.
#include <string>

class AdView {
public:
    struct Card {
        bool rewarded = false;
        std::string title;  // the made-up game's name
        std::string tagline;
        std::string action;  // the call-to-action button's label
        int palette = 0;     // which colour scheme of the card
        float duration = 5;  // count-down seconds
    };

    virtual ~AdView() = default;
    virtual void ShowCard(const Card& card) = 0;
    // Seconds left of the count-down; 0 shows the close button.
    virtual void SetRemaining(float seconds) = 0;
    virtual void HideCard() = 0;
    virtual void ShowBanner(const std::string& text, int palette) = 0;
    virtual void HideBanner() = 0;

    // Wired by the provider: the player's taps on the card.
    struct Events {
        void (*close)(void* user) = nullptr;
        void (*click)(void* user) = nullptr;
        void (*bannerClick)(void* user) = nullptr;
        void* user = nullptr;
    };
    Events events;
    void Close() {
        if (events.close) events.close(events.user);
    }
    void Click() {
        if (events.click) events.click(events.user);
    }
    void BannerClick() {
        if (events.bannerClick) events.bannerClick(events.user);
    }
};
