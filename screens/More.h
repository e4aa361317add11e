#pragma once
// The settings screen (state MORE): the sound, music and vibration switches, the leaderboard, the
// rating and the privacy policy, the way to the accessibility and audio page, and the game's own
// social pages (each pays gems once). Rows are laid out top to bottom in the order they are added;
// other parts add their own with AddSwitchRow / AddButtonRow while the scene is built.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Function.h"
#include "engine/Scene.h"
#include "framework/ScreensScreen.h"
#include "screens/SettingsRows.h"
#include "screens/UiKit.h"

class Button;
class Text;
namespace Buttons {
class Switch;
class Social;
}  // namespace Buttons
namespace Popups {
class Options;
}  // namespace Popups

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
        Button* options = nullptr;  // opens the accessibility and audio page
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
    using Row = SettingsRows::Row;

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
    Node* application = nullptr;         // cross-promotion element; absent until it lands
    Text* follow = nullptr;              // the social buttons' caption
    Popups::Options* options = nullptr;  // the accessibility and audio page, over this screen
    SettingsRows list;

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
    void OnOptions();
    void OnClose();

private:
    UiKit::TitleBar bar_;
    bool closing_ = false;
};

}  // namespace Screens
