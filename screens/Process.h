#pragma once
// The shared waiting overlay: a spinner on a rounded panel over a dimmed background, with a big
// progress text and the song's title while a song loads or downloads. Besides plain Show/Hide it runs small
// flows that end in a callback to their caller (packaged song, song download; the others come later).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Function.h"
#include "engine/Scene.h"
#include "framework/PopupsPopup.h"

class Text;
class Controller;
class DisplaySong;

namespace Popups {

class Process : public Popup {
public:
    enum class Type : int32_t { NONE = 0, PROMOTION = 1, SERVICES = 2, SHARE = 3, DOWNLOAD = 6, LOADING = 7 };
    struct Texts {
        Text* process = nullptr;  // the percentage
        Text* name = nullptr;     // the game's name, on the loading card at start-up only
    };

    static constexpr std::string_view kDone = "Done!";
    static constexpr float kDim = 0.75f;            // background alpha when dimmed
    static constexpr float kSpin = -100.0f;         // spinner degrees per second
    static constexpr float kLoadingDelay = 0.15f;   // shown -> LOADING callback
    static constexpr float kDownloadDelay = 0.1f;   // download finished -> DOWNLOAD callback
    static constexpr float kRemoveDelay = 0.3f;     // hide -> removed
    static constexpr float kPromotionDelay = 1.0f;  // shown -> PROMOTION answer

    using ActionState = engine::Function<void(bool)>;
    using ActionPath = engine::Function<void(bool, const std::string&)>;
    using ActionProgress = engine::Function<void(float)>;

    Node* background = nullptr;  // full-screen dim
    Node* decoration = nullptr;  // spinner
    Node* panel = nullptr;
    Texts texts;
    DisplaySong* displaySong = nullptr;  // the song that loads or downloads, below the panel
    int32_t song = 0;                    // id of the song of the last DOWNLOAD or LOADING
    bool isLoaded = false;               // shown once already (the first show does not dim)

    static Process* Build(engine::Scene& scene, engine::GameObject* parent);

    // Plain overlay. A show asked for while the popup slides out waits until it has gone.
    void Show(engine::Action action = nullptr) override;
    // While the popup slides out, a further hide's action runs after the first one's.
    void Hide(engine::Action action = nullptr) override;
    // PROMOTION: the check before the daily reward board (answers at once, or after 1 s behind
    // the spinner straight after start-up). SERVICES: the leaderboard (false without network or
    // when the sign-in takes over 5 s). SHARE: the share picture 1 s after showing, saved and
    // shared 2 s later; true on success.
    void Show(Type type, ActionState action, int32_t parameter);
    // The share message of a best score.
    static std::string ShareText(int32_t best, const std::string& link);
    // The share camera's view, through a render target made for it, into the screenshot buffer;
    // with `picture`, into a texture the caller owns instead (the target's colour image).
    static bool CaptureShareView(::Controller* controller, engine::Texture** picture = nullptr);
    // DOWNLOAD and LOADING; `progress` also receives the download fraction.
    void Show(Type type, ActionPath action, int32_t id, const std::string& link,
              ActionProgress progress = nullptr);
    // The overlay with a percentage, for work that reports its own progress (an import).
    void ShowProgress(float p);
    // After `delay` seconds hide, then action (also when the popup is not on screen by then).
    void Hide(float delay, engine::Action action);

    bool CustomShow() override;
    bool CustomHide() override;
    void Update() override;  // the spinner

    bool IsHiding() const { return hiding_; }
    // Whole percent + "%", "Done!" at 1.
    static std::string ProgressText(float p);

    static constexpr std::string_view kTimer = "process.timer";
    static constexpr std::string_view kServicesTimer = "process.services";
    static constexpr float kServicesWait = 5.0f;
    static constexpr float kShareCaptureDelay = 1.0f;
    static constexpr float kShareSaveDelay = 2.0f;
    ~Process() override;

private:
    void ShowPromotion(ActionState action);
    void ShowServices(ActionState action);
    void ShowShare(ActionState action);
    void Enter(bool dim);
    void ShowProgressText(bool on);
    void ShowSong(bool on);
    void OnRemoved();
    bool hiding_ = false;
    bool textWanted_ = false;  // the progress text belongs on screen
    bool songWanted_ = false;  // a song loads: its title belongs on screen
    bool reshow_ = false;      // shown again once the running exit ends
    engine::Action reshowAction_;
    std::vector<engine::Action> moreHides_;  // hide actions asked for during the exit

    // Callbacks waiting on the flow's timers and downloads, in slots the popup keeps: what waits
    // then captures only the popup and a slot number, which fits a callback's own room, so a song
    // change makes no heap block for them. Taken until the callback has run.
    struct Waiting {
        bool used = false;
        ActionPath answer;    // answered with `path`
        engine::Action then;  // or run as it is
        std::string path;
    };
    std::array<Waiting, 4> waiting_;
    Waiting* TakeWaiting();  // null when every slot is taken (the callback then carries its own)
    void Answer(size_t slot);
};

}  // namespace Popups
