#pragma once
// What the reward popups share: a full-screen background that flashes white and settles dark, a
// slowly turning ray burst, a present box, the reward group (a gem and the amount) and the gem
// shower with its sound when the reward is paid. The gift popup, the gem popup and the mission
// reward popup derive from it.
#include <cstdint>
#include <string>

#include "engine/Audio.h"
#include "engine/Components.h"
#include "engine/Function.h"
#include "engine/Scene.h"
#include "framework/PopupsPopup.h"

class Pool;
class Text;

namespace Popups {

class CurrencyPopup : public Popup {
public:
    struct Audio {
        engine::AudioSource* action = nullptr;  // the payment
    };

    Text* text = nullptr;         // the amount
    Node* currency = nullptr;     // the reward group
    Node* background = nullptr;   // full screen, swallows taps
    Node* decoration1 = nullptr;  // ray burst
    Node* decoration2 = nullptr;  // present box
    Audio audio;
    Pool* gems = nullptr;  // the currency pool of gem sprites; none: the payment flies no gems

    static constexpr engine::Color kSettled{0.12f, 0.12f, 0.12f, 1};

    // At creation the present box takes one of the six present sprites.
    void OnStart() override;
    bool CustomHide() override;  // the shared exit; removed 0.5 s after it starts

protected:
    // Builds the shared parts under `root`; `boxY` and `rewardY` place the present box and the
    // reward group (design units from the centre).
    static void BuildLook(engine::Scene& scene, engine::GameObject* root, CurrencyPopup* popup, float boxY,
                          float rewardY);
    // The shared entrance: background, rays, present box; the reward group too unless
    // `revealLater` (the mission popup reveals it itself).
    void Enter(bool revealLater = false);
    void RevealReward(float delay);
    // The gem shower and the sound (the caller credits).
    void PlayPayment();
};

}  // namespace Popups
