#pragma once
// The menu: title, best score, current song and the entry buttons (play, store, settings, rate,
// social pages). A badge on the store button draws attention until the store has been visited.
#include <cstdint>
#include <string_view>

#include "engine/Scene.h"
#include "framework/ScreensScreen.h"

class Button;
class DisplayCurrency;
class Text;

namespace Screens {

class Menu : public Screen {
public:
    struct Buttons {};
    struct Texts {};

    static constexpr std::string_view kUpdateStoreKey = "update.store.1.1";
    static constexpr std::string_view kTabIndexKey = "tab.index";

    Node* name = nullptr;                 // title
    Node* update = nullptr;               // store badge
    Node* score = nullptr;                // best score
    DisplayCurrency* currency = nullptr;  // wired in the scene; may be absent
    Node* song = nullptr;                 // current-song display (null: none in the scene)
    Buttons buttons;
    Texts texts;

    // Scene parts of this build (not named by the flow): the best-score number and the buttons.
    Text* bestText = nullptr;
    Button* playButton = nullptr;
    Button* storeButton = nullptr;
    Button* moreButton = nullptr;
    Button* rateButton = nullptr;
    Button* facebookButton = nullptr;
    Button* twitterButton = nullptr;
    Button* instagramButton = nullptr;
    Button* wheelButton = nullptr;  // the wheel's entry (Buttons::Wheel)

    static Menu* Build(engine::Scene& scene, engine::GameObject* parent);

    bool CustomShow() override;  // true
    void OnShow() override;
    void OnHide() override;

    // Button handlers. The start handler is not called OnStart: that name is the node's
    // creation hook.
    void OnStartButton();
    void OnStore(int32_t index);
    void OnSong();
    void OnMore();
    void OnRate();
    void OnFacebook();
    void OnTwitter();
    void OnInstagram();
    void OnWheel();

    // The store badge's entrance and endless pulse, shared with the finish screen.
    static void ShowUpdateBadge(Node* update);
};

}  // namespace Screens
