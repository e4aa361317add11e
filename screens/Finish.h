#pragma once
// The finish screen ends every run, lost or completed: the run's score, the best score, the
// current song and the missions panel; restart (or next level); exactly one offer button picked
// by a fixed priority; links to the store, the settings and the publisher's pages; a present.
#include <cstdint>
#include <string_view>

#include "engine/Function.h"
#include "engine/Scene.h"
#include "framework/ScreensScreen.h"

class Button;
class DisplayScore;
class Text;

namespace Screens {

class Finish : public Screen {
public:
    struct Buttons {
        Button* restart = nullptr;
        Button* store = nullptr;
        Button* more = nullptr;
        Button* facebook = nullptr;
        Button* twitter = nullptr;
        Button* instagram = nullptr;
        Button* rate = nullptr;
        Button* video = nullptr;
        Button* share = nullptr;
        Button* present = nullptr;
        Button* unlock1 = nullptr;
        Button* unlock2 = nullptr;
        Button* wheel = nullptr;
        Button* nextlevel = nullptr;
    };
    struct Texts {
        Text* score = nullptr;          // the run score
        Text* buttonRestart = nullptr;  // the restart button's caption
    };

    // Which offer the priority table picked.
    enum class Offer : int32_t { NEXTLEVEL, VIDEO, UNLOCK1, UNLOCK2, WHEEL, RATE };

    // What the offer rules read; filled from the game by OfferInputs(), so the table itself is
    // a pure function that tests can drive.
    struct OfferInputs {
        bool levelComplete = false;
        int32_t showNextLevel = 0;   // remote "show_next_level"
        int32_t progressLevel = 50;  // remote "progress_level", percent
        float levelProgress = 0;     // 0..1
        int32_t counterVideoButton = 3;
        int32_t counterVideoButtonElapsed = 0;
        bool videoSongs = false;     // a song that a video unlocks exists
        bool currencySongs = false;  // a song that gems unlock exists
        bool online = false;
        int32_t wheelTimeLeft = 1;  // stored "wheel.time" minus now
    };

    static constexpr std::string_view kNextLevel = "NEXT LEVEL";
    static constexpr std::string_view kRestart = "RESTART";
    static constexpr std::string_view kShowNextLevelKey = "show_next_level";
    static constexpr std::string_view kProgressLevelKey = "progress_level";
    static constexpr std::string_view kWheelTimeKey = "wheel.time";

    Buttons buttons;
    Texts texts;
    Button* capture = nullptr;       // the camera in the top corner: the capture screen
    Node* displaySong = nullptr;     // current-song display; absent until the store lands
    DisplayScore* score = nullptr;   // best score
    Node* update = nullptr;          // store badge
    Node* missions = nullptr;        // missions panel (DisplayMissions)
    Node* application = nullptr;     // cross-promotion tile (DisplayApplication)
    int32_t counterVideoButton = 3;  // scene data "finish"/"counterVideoButton"
    int32_t counterVideoButtonElapsed = 0;
    int32_t counterShareButton = 0;
    int32_t counterApplication = 0;
    int32_t counterShareButtonElapsed = 0;
    int32_t counterApplicationElapsed = 0;

    static Finish* Build(engine::Scene& scene, engine::GameObject* parent);

    bool CustomShow() override;  // true
    bool CustomHide() override;  // true
    void OnShow() override;
    void OnHide() override;

    // The offer table. Draws its two 50 % chances only when their rule is reached; resets
    // counterVideoButtonElapsed when the video offer wins.
    Offer ChooseOffer(const OfferInputs& in);
    OfferInputs GatherOfferInputs() const;
    Button* OfferButton(Offer offer) const;
    Offer shownOffer = Offer::RATE;

    // Button handlers.
    void OnRestart();
    void GotoPrePare();
    void OnNextLevel();
    void OnVideo();
    void OnShare();
    void OnSmallShare();
    void OnUnlock1();
    void OnUnlock2();
    void OnWheel();
    void OnRate();
    void OnStore(int32_t index);
    void OnSong();
    void OnMore();
    void OnFacebook();
    void OnTwitter();
    void OnInstagram();
    void OnPresent();
    void OnCapture();
    // The unlock popups call it when they close.
    void OnUpdateData();

    // The white-out over a reset: foreground to 1 in 0.2 s, `action`, then away at once.
    void RestartFlash(engine::Action action);

private:
    void ResetForPrepare(bool resetCamera);
    void ReplaceWithRate(Button* leaving, float y);
};

}  // namespace Screens
