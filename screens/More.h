#pragma once
// The settings screen (state MORE): the sound, music and vibration switches, the leaderboard, the
// rating and the privacy policy, and the game's own social pages (each pays gems once). Rows are
// laid out top to bottom in the order they are added; other parts add their own with
// AddSwitchRow / AddButtonRow while the scene is built.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Function.h"
#include "engine/Scene.h"
#include "framework/ScreensScreen.h"

class Button;
class Text;
namespace Buttons {
class Switch;
class Social;
}  // namespace Buttons

namespace Screens {

class More : public Screen {
public:
    struct Buttons {
        ::Buttons::Social* facebook = nullptr;
        ::Buttons::Social* twitter = nullptr;
        ::Buttons::Social* instagram = nullptr;
        Button* services = nullptr;
        Button* rate = nullptr;
        Button* privacy = nullptr;
        Button* close = nullptr;
        ::Buttons::Switch* sound = nullptr;
        ::Buttons::Switch* music = nullptr;
        ::Buttons::Switch* vibration = nullptr;
    };
    struct Texts {
        Text* title = nullptr;
        Text* sound = nullptr;
        Text* music = nullptr;
        Text* vibration = nullptr;
    };
    // One line of the list: a label with a switch, or a wide button.
    struct Row {
        Node* node = nullptr;
        Text* label = nullptr;
        ::Buttons::Switch* toggle = nullptr;
        Button* button = nullptr;
        std::function<bool()> isOn;       // switch rows: the setting's state
        std::function<bool()> available;  // absent rows are not shown (no rumble, no vibration row)
    };

    static constexpr const char* kFacebookKey = "social.facebook";
    static constexpr const char* kTwitterKey = "social.twitter";
    static constexpr const char* kInstagramKey = "social.instagram";
    static constexpr const char* kPrivacyKey = "privacy_policy";

    Buttons buttons;
    Texts texts;
    Node* decoration1 = nullptr;
    Node* decoration2 = nullptr;
    Node* decoration3 = nullptr;
    Node* background = nullptr;
    Node* application = nullptr;  // cross-promotion element; absent until it lands
    Text* follow = nullptr;       // the social buttons' caption
    std::vector<Row> rows;

    static More* Build(engine::Scene& scene, engine::GameObject* parent);

    // A row with a label and a switch; `onToggle` runs after the switch has turned.
    ::Buttons::Switch* AddSwitchRow(engine::Scene& scene, const std::string& name, const std::string& label,
                                    std::function<bool()> isOn, engine::Action onToggle,
                                    std::function<bool()> available = nullptr);
    Button* AddButtonRow(engine::Scene& scene, const std::string& name, const std::string& label,
                         const std::string& icon, engine::Color face, engine::Action onClick);

    bool CustomShow() override;
    bool CustomHide() override;
    void OnHide() override;

    void UpdateButtons();
    void OnFacebook();
    void OnTwitter();
    void OnInstagram();
    void OnServices();
    void OnRate();
    void OnPrivacyPolicy();
    void OnSound();
    void OnMusic();
    void OnVibration();
    void OnClose();

private:
    void Layout();
    engine::GameObject* list_ = nullptr;
    bool closing_ = false;
};

}  // namespace Screens
