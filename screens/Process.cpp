/*
 * Runs a waiting overlay with a spinner, a progress text and a song title, and the small flows
 * that wait behind it. A typed Show starts a flow, which brings the overlay up through the plain
 * Show and later answers its caller from a named timer or a service callback. CustomShow resets
 * and animates the nodes; CustomHide starts the exit and OnRemoved ends it. Between those two
 * hiding_ is set, and shows and hides asked for meanwhile are stored and replayed by OnRemoved.
 * The textWanted_ and songWanted_ flags must be set before a show, because Enter reads them.
 */
#include "screens/Process.h"

#include <cmath>

#include "application/Controller.h"
#include "application/Counter.h"
#include "engine/App.h"
#include "engine/Clock.h"
#include "engine/Components.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "framework/NodeAccess.h"
#include "framework/Pause.h"
#include "framework/Text.h"
#include "framework/Tweens.h"
#include "gameplay/ResouceDownloadWithCache.h"
#include "platform/Ad.h"
#include "platform/Media.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "platform/Share.h"
#include "screens/DisplaySong.h"
#include "screens/ScreenServices.h"

namespace Popups {

namespace {

// With anchors {0,0} to {1,1} the size is a difference from the parent, not a size of its own:
// {0,0} fills it, and the rim's {-24,-24} makes it 536 in a panel of 560.
engine::RectTransform* Rect(engine::GameObject* go, engine::Vec2 anchorMin, engine::Vec2 anchorMax,
                            engine::Vec2 position, engine::Vec2 size) {
    auto* rt = go->AddComponent<engine::RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return rt;
}

// Pictures let touches through by default; Build turns this back on for the background alone.
engine::Image* Picture(engine::GameObject* go, engine::Color color, bool rounded) {
    auto* img = go->AddComponent<engine::Image>();
    img->color = color;
    img->rounded = rounded;
    img->raycastTarget = false;
    return img;
}

constexpr engine::Vec2 kCentre{0.5f, 0.5f};
constexpr engine::Color kFace{0.22f, 0.16f, 0.42f, 0.96f};  // the panel, and the song's plate below it

}  // namespace

Process* Process::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* root = scene.CreateObject("Process", parent);
    Rect(root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* process = root->AddComponent<Process>();

    // The dim swallows taps so nothing underneath reacts while the game waits.
    engine::GameObject* bg = scene.CreateObject("Background", root);
    Rect(bg, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    // Starts at alpha 0 and still takes touches, so input is blocked even on the first show, which
    // does not dim.
    Picture(bg, {0.02f, 0.02f, 0.06f, 0}, false)->raycastTarget = true;
    process->background = bg->AddComponent<Node>();
    process->background->autocreate = true;

    engine::GameObject* panel = scene.CreateObject("Panel", root);
    Rect(panel, kCentre, kCentre, {0, 0}, {560, 560});
    // The group lets one fade on the panel node take its children along, the song title included.
    panel->AddComponent<engine::CanvasGroup>();
    process->panel = panel->AddComponent<Node>();
    process->panel->autocreate = true;
    engine::GameObject* shadow = scene.CreateObject("Shadow", panel);
    Rect(shadow, {0, 0}, {1, 1}, {0, -14}, {0, 0});
    Picture(shadow, {0.05f, 0.03f, 0.12f, 0.55f}, true);
    engine::GameObject* face = scene.CreateObject("Face", panel);
    Rect(face, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Picture(face, kFace, true);
    engine::GameObject* rim = scene.CreateObject("Rim", panel);
    Rect(rim, {0, 0}, {1, 1}, {0, 0}, {-24, -24});
    Picture(rim, {0.29f, 0.22f, 0.54f, 1}, true);

    // Spinner: a ring of dots fading round, turned as a whole.
    engine::GameObject* spinner = scene.CreateObject("Decoration", panel);
    Rect(spinner, kCentre, kCentre, {0, 70}, {240, 240});
    spinner->AddComponent<engine::CanvasGroup>();
    constexpr int kDots = 10;
    for (int i = 0; i < kDots; ++i) {
        // The angle divides by kDots so that the last dot, at 324 degrees, does not land on the
        // first. Size and alpha divide by kDots - 1 so that the last dot reaches the full values:
        // size runs from 22 to 40 and alpha from 0.25 to 1.
        const float a = static_cast<float>(i) / kDots * 6.2831853f;
        engine::GameObject* dot = scene.CreateObject("Dot", spinner);
        const float size = 22.0f + 18.0f * static_cast<float>(i) / (kDots - 1);
        Rect(dot, kCentre, kCentre, {std::cos(a) * 92.0f, std::sin(a) * 92.0f}, {size, size});
        const float t = static_cast<float>(i) / (kDots - 1);
        Picture(dot, {1.0f, 0.55f + 0.35f * t, 0.25f + 0.2f * t, 0.25f + 0.75f * t}, true);
    }
    process->decoration = spinner->AddComponent<Node>();
    process->decoration->autocreate = true;

    engine::GameObject* label = scene.CreateObject("Progress", panel);
    Rect(label, kCentre, kCentre, {0, -150}, {520, 140});
    auto* ui = label->AddComponent<engine::UIText>();
    ui->fontSize = 110;
    ui->color = {1, 1, 1, 1};
    process->texts.process = label->AddComponent<Text>();

    // Below the panel, the song that is loading (the title shows from the DOWNLOAD and LOADING flows).
    process->displaySong = DisplaySong::Build(scene, panel, {0, -400}, 56, nullptr, &kFace);
    process->displaySong->updateIndexes = false;

    // The loading card at start-up says what is loading.
    engine::GameObject* title = scene.CreateObject("Name", root);
    Rect(title, kCentre, kCentre, {0, 440}, {1000, 240});
    auto* titleText = title->AddComponent<engine::UIText>();
    titleText->text = engine::App::Options().productName;
    titleText->fontSize = 170;
    titleText->display = true;
    titleText->color = {1, 1, 1, 1};
    process->texts.name = title->AddComponent<Text>();
    process->texts.name->autocreate = true;
    // The name is autocreated, so the object's active flag is its switch: the LOADING flow sets it
    // and OnRemoved clears it.
    title->SetActive(false);
    for (Waiting& w : process->waiting_) w.path.reserve(256);  // a song's path in the cache
    return process;
}

// The timers are global and their callbacks capture this popup, so both must be stopped before it
// goes.
Process::~Process() {
    ::Pause::Stop(kTimer);
    ::Pause::Stop(kServicesTimer);
}

// Rounds down, so 0.996 gives "99%" and the done text appears only from 1 up. The negated
// comparison also turns NaN into 0, where p <= 0 would let it through to the integer cast.
std::string Process::ProgressText(float p) {
    if (p >= 1.0f) return std::string(kDone);
    if (!(p > 0.0f)) p = 0.0f;
    return std::to_string(static_cast<int>(std::floor(p * 100.0f))) + "%";
}

// One show is remembered during an exit; a later one replaces its action. Hide actions, in
// contrast, are all kept in a list.
void Process::Show(engine::Action action) {
    if (hiding_) {
        reshow_ = true;
        reshowAction_ = std::move(action);
        return;
    }
    Popup::Show(std::move(action));
}

void Process::Hide(engine::Action action) {
    if (hiding_) {
        if (action) moreHides_.push_back(std::move(action));
        return;
    }
    Popup::Hide(std::move(action));
}

void Process::Show(Type type, ActionState action, int32_t parameter) {
    switch (type) {
        case Type::PROMOTION:
            ShowPromotion(std::move(action));
            return;
        case Type::SERVICES:
            ShowServices(std::move(action));
            return;
        case Type::SHARE:
            ShowShare(std::move(action));
            return;
        default:
            break;
    }
    engine::Log::Debug("PROCESS: flow " + std::to_string(static_cast<int32_t>(type)) + " not available");
    if (action) action(false);
}

// Offline answers false and a controller already in a state answers true, both without showing
// anything. Only the start-up case shows the spinner, and it answers false once the popup has
// hidden.
void Process::ShowPromotion(ActionState action) {
    if (!ScreenServices::Online()) {
        if (action) action(false);
        return;
    }
    if (controller && controller->p != ::Controller::State::NONE) {
        if (action) action(true);
        return;
    }
    // Straight after start-up the board waits a moment behind the spinner.
    Show();
    ::Pause::Delay(kPromotionDelay, kTimer, [this, action = std::move(action)]() mutable {
        Hide([action = std::move(action)] {
            if (action) action(false);
        });
    });
}

void Process::ShowServices(ActionState action) {
    if (!ScreenServices::Online()) {
        if (action) action(false);
        return;
    }
    if (Services::State()) {
        Services::ShowLeaderboards(nullptr);
        if (action) action(true);
        return;
    }
    // One answer: the view within the wait is a yes, the wait running out a no (a sign-in that
    // succeeds later still opens the view, but the caller has moved on).
    auto answer = std::make_shared<ActionState>(std::move(action));
    Show();
    Services::ShowLeaderboards([this, answer](bool ok) {
        if (!*answer) return;
        // Moved out and cleared before the call, so whatever the caller starts from its answer
        // already finds this one used up.
        ActionState a = std::move(*answer);
        *answer = nullptr;
        ::Pause::Stop(kServicesTimer);
        Hide();
        a(ok);
    });
    // The answer may have come inside the call above. Starting the timer then would hide the popup
    // five seconds later, perhaps during another flow, since the timeout hides before it looks at
    // the answer.
    if (!*answer) return;
    ::Pause::Delay(kServicesWait, kServicesTimer, [this, answer] {
        Hide();
        if (!*answer) return;
        ActionState a = std::move(*answer);
        *answer = nullptr;
        a(false);
    });
}

// Only a score of exactly 1 is singular: 0 gives "0 points".
std::string Process::ShareText(int32_t best, const std::string& link) {
    return "OMG! I scored " + std::to_string(best) + " point" + (best == 1 ? "" : "s") +
           " in # Tappori! Try to beat my score!\n" + link;
}

// Returns false before anything is allocated if the share camera, a positive picture size or the
// renderer is lacking. The three steps below are shared by both ways out: the direct picture, and
// the screenshot through Media.
bool Process::CaptureShareView(Controller* c, engine::Texture** picture) {
    if (!c || !c->cameras.share || c->sharePictureWidth <= 0 || c->sharePictureHeight <= 0 ||
        !engine::Renderer::Ready())
        return false;
    Node* node = c->cameras.share;
    auto* cam = node->gameObject->GetComponent<engine::Camera>();
    if (!cam) return false;
    // Made for this capture only: a picture is taken once a run at most, and its colour and depth
    // buffers are 4 MB the rest of the time.
    engine::RenderTexture* target =
        engine::Renderer::CreateRenderTexture(c->sharePictureWidth, c->sharePictureHeight);
    engine::Action prepare = [c, node, cam, target] {
        // The share camera sees what the game camera sees, into the share texture.
        if (auto* main = c->GetCamera()) {
            node->gameObject->transform.localPosition = main->gameObject->transform.Position();
            node->gameObject->transform.localEulerAngles = main->gameObject->transform.localEulerAngles;
            cam->fieldOfView = main->fieldOfView;
            cam->backgroundColor = main->backgroundColor;
            auto* from = main->gameObject->GetComponent<engine::GradientBackground>();
            auto* to = node->gameObject->GetComponent<engine::GradientBackground>();
            if (from && to) {
                to->top = from->top;
                to->bottom = from->bottom;
                to->mode = from->mode;
                to->enabled = from->enabled;
            }
        }
        cam->targetTexture = target;
        // The camera node is live only from here to the end of the render step, so it draws
        // nothing in ordinary frames.
        node->Create(true);
    };
    engine::Action render = [node, cam] {
        engine::Renderer::RenderCamera(*node->gameObject->scene, cam);
        node->Destroy(true);
    };
    // The camera must let go of the target, which is given away or destroyed right after.
    engine::Action finish = [cam] { cam->targetTexture = nullptr; };
    if (picture) {
        // A picture to show is the target's own colour image: nothing is read back.
        prepare();
        render();
        finish();
        *picture = engine::Renderer::KeepRenderTextureColor(target, "capture.picture");
        // The target is not destroyed on this path, because its colour image lives on as the
        // caller's picture.
        return *picture != nullptr;
    }
    const bool captured =
        Media::MakeScreenshot(target, std::move(prepare), std::move(render), std::move(finish));
    // Destroyed as soon as MakeScreenshot returns, so all three steps must have run by then.
    engine::Renderer::DestroyRenderTexture(target);
    return captured;
}

// Each step starts the next from its own callback: shown, 1 s, capture, 2 s, save and share, so
// the file is written about 3 s after the show. The answer is held in a shared pointer because
// every nested callback needs it.
void Process::ShowShare(ActionState action) {
    auto answer = std::make_shared<ActionState>(std::move(action));
    Show([this, answer] {
        ::Pause::Delay(kShareCaptureDelay, kTimer, [this, answer] {
            CaptureShareView(controller);
            ::Pause::Delay(kShareSaveDelay, kTimer, [this, answer] {
                // Both a failed save and the share's own result end here, so the popup is hidden
                // before the caller hears anything. Any state but NONE counts as success.
                auto done = [this, answer](Share::State state, Share::Service) {
                    Hide([answer, state] {
                        if (*answer) (*answer)(state != Share::State::NONE);
                    });
                };
                const bool saved = Media::SaveScreenshot();
                Media::ReleaseScreenshot();  // the share reads the file
                if (!saved) {
                    done(Share::State::NONE, Share::Service::NONE);
                    return;
                }
                const int32_t best =
                    controller && controller->counter ? controller->counter->values.score.best : 0;
                Share::Picture(ShareText(best, Settings::GetStoreLink()), std::move(done));
            });
        });
    });
}

// Neither flow hides the overlay when it answers; that is left to the caller, for instance through
// the delayed Hide. LOADING hands the link back as the path after 0.15 s, while DOWNLOAD asks the
// cache for the file first.
void Process::Show(Type type, ActionPath action, int32_t id, const std::string& link,
                   ActionProgress progress) {
    if (type != Type::DOWNLOAD && type != Type::LOADING) {
        if (action) action(false, "");
        return;
    }
    song = id;
    textWanted_ = true;
    songWanted_ = true;
    // A fresh show applies the two flags in Enter. An overlay that is already up needs them
    // applied here, and during an exit they wait for the next Enter.
    if (states.create && !hiding_) {
        ShowProgressText(true);
        ShowSong(true);
    }
    Show();
    // Loading a song: the card says what is loading.
    if (texts.name) texts.name->gameObject->SetActive(type == Type::LOADING);
    if (texts.process) texts.process->SetValue(type == Type::DOWNLOAD ? ProgressText(0) : std::string());

    // The flow's timers are global: a hide in between must not swallow the caller's answer.
    Waiting* w = action ? TakeWaiting() : nullptr;
    // The index within the array, so the third slot gives 2. Without a slot the 0 is never used,
    // as the branches below test w first.
    const size_t slot = w ? size_t(w - waiting_.data()) : 0;
    if (type == Type::LOADING) {
        if (w) {
            w->answer = std::move(action);
            w->path.assign(link);
            ::Pause::Delay(kLoadingDelay, kTimer, [this, slot] { Answer(slot); });
            return;
        }
        ::Pause::Delay(kLoadingDelay, kTimer, [action = std::move(action), link] {
            if (action) action(true, link);
        });
        return;
    }
    auto* cache = ResouceDownloadWithCache::Instance();
    if (!cache) {
        // The action has not been moved into the slot yet, so the slot is simply given back and
        // the caller answered directly, with an empty path.
        if (w) w->used = false;
        if (action) action(true, "");
        return;
    }
    auto progressed = [this, progress = std::move(progress)](float p) {
        if (texts.process) texts.process->SetValue(ProgressText(p));
        if (progress) progress(p);
    };
    if (w) {
        w->answer = std::move(action);
        cache->CoroutineLoadFromCacheOrDownload(
            link, id, ResouceDownloadWithCache::CachingType::AUDIO, std::move(progressed),
            [this, slot](std::shared_ptr<engine::WebRequest>, const std::string& path) {
                // The path arrives by reference and the answer is 0.1 s away, so the slot keeps a
                // copy.
                waiting_[slot].path.assign(path);
                ::Pause::Delay(kDownloadDelay, kTimer, [this, slot] { Answer(slot); });
            });
        return;
    }
    // The way without a slot: the callback carries the action and a copy of the path itself.
    cache->CoroutineLoadFromCacheOrDownload(
        link, id, ResouceDownloadWithCache::CachingType::AUDIO, std::move(progressed),
        [action = std::move(action)](std::shared_ptr<engine::WebRequest>, const std::string& path) {
            ::Pause::Delay(kDownloadDelay, kTimer, [action, path] {
                if (action) action(true, path);
            });
        });
}

// Meant to be called repeatedly: the first call brings the overlay up, later ones only change the
// text, so 0.5 reads "50%". During an exit the flag is set again after CustomHide cleared it, and
// the show that follows picks it up.
void Process::ShowProgress(float p) {
    textWanted_ = true;
    if (!states.create || hiding_)
        Show();
    else
        ShowProgressText(true);
    if (texts.process) texts.process->SetValue(ProgressText(p));
}

// The caller must clear the used flag itself once the callback is finished with; nothing else
// frees a slot.
Process::Waiting* Process::TakeWaiting() {
    for (Waiting& w : waiting_)
        if (!w.used) {
            w.used = true;
            return &w;
        }
    return nullptr;
}

// The slot stays taken while the answer runs: a flow it starts gets another one, and the path it
// is handed is not written over.
void Process::Answer(size_t slot) {
    Waiting& w = waiting_[slot];
    ActionPath answer = std::move(w.answer);
    w.answer = nullptr;
    if (answer) answer(true, w.path);
    w.used = false;
}

// Without an action no slot is taken, as there is nothing to keep.
void Process::Hide(float delay, engine::Action action) {
    if (Waiting* w = action ? TakeWaiting() : nullptr) {
        w->then = std::move(action);
        ::Pause::Delay(delay, kTimer, [this, slot = size_t(w - waiting_.data())] {
            Waiting& waiting = waiting_[slot];
            engine::Action then = std::move(waiting.then);
            waiting.then = nullptr;
            // Freed before the action runs, unlike in Answer: the action has been moved out and
            // reads nothing from the slot.
            waiting.used = false;
            if (states.create)
                Hide(std::move(then));
            else if (then)
                then();  // already gone: the caller's flow still goes on
        });
        return;
    }
    ::Pause::Delay(delay, kTimer, [this, action = std::move(action)]() mutable {
        if (states.create)
            Hide(std::move(action));
        else if (action)
            action();  // already gone: the caller's flow still goes on
    });
}

bool Process::CustomShow() {
    Create(true);
    // The very first show (start-up) keeps the scene visible behind the spinner.
    const bool dim = isLoaded;
    isLoaded = true;
    Enter(dim);
    Ad::Hide(Ad::Type::BANNER);  // the banner would sit on top of the overlay
    OnShow();
    return true;
}

// Puts every node back to its starting values first, because the exit leaves the panel transparent
// and the spinner at scale 0. Running tweens are stopped before that, or they would go on changing
// the same values.
void Process::Enter(bool dim) {
    if (background) {
        background->Create(true);
        background->StopTweens(false);
        Node_Color::SetFade(background, 0);
        if (dim) {
            Fade(background, 0.2f, kDim);
            Sequence(background);
        }
    }
    if (panel) {
        panel->Create(true);
        panel->StopTweens(false);
        Node_Color::SetFade(panel, 1);
        Node_Scale::SetScale(panel, 1);
    }
    if (decoration) {
        decoration->Create(true);
        decoration->StopTweens(false);
        Node_Color::SetFade(decoration, 1);
        Node_Scale::SetScale(decoration, 1.2f);
        Scale(decoration, 0.2f, 1.0f).SetEase(engine::Ease::InOutSine);
        Sequence(decoration);
    }
    ShowProgressText(textWanted_);
    ShowSong(songWanted_);
}

// From here until OnRemoved, shows and hides are queued. The fades take 0.2 s and removal comes at
// 0.3 s, so nothing is cut off while still visible.
bool Process::CustomHide() {
    hiding_ = true;
    textWanted_ = false;
    songWanted_ = false;
    if (background) {
        background->StopTweens(false);
        Fade(background, 0.2f, 0);
        Sequence(background);
    }
    if (panel) {
        panel->StopTweens(false);
        Fade(panel, 0.2f, 0);
        Sequence(panel);
    }
    if (decoration) {
        decoration->StopTweens(false);
        Scale(decoration, 0.2f, 0);
        Sequence(decoration);
    }
    // The progress text goes at once, while the song title stays until OnRemoved and fades with
    // the panel.
    ShowProgressText(false);
    Delay(this, kRemoveDelay);
    Finish(this, [this] { OnRemoved(); });
    Sequence(this);
    return true;
}

void Process::OnRemoved() {
    if (texts.name) texts.name->gameObject->SetActive(false);
    ShowSong(false);
    // Cleared before OnHide and the stored actions, so a show or hide they ask for takes effect
    // directly instead of being queued for an exit that is over.
    hiding_ = false;
    Destroy(true);
    Ad::Display(Ad::Type::BANNER);
    OnHide();
    // Actions asked for during the exit, in order; they may show or hide again.
    std::vector<engine::Action> more;
    // Swapped into a local list because an action may start a new hide, and that may add to
    // moreHides_ during the loop.
    more.swap(moreHides_);
    for (auto& a : more)
        if (a) a();
    // The stored show goes ahead only if none of the actions above has already put the popup back
    // on screen.
    if (reshow_ && !states.create) {
        reshow_ = false;
        engine::Action a = std::move(reshowAction_);
        reshowAction_ = nullptr;
        Popup::Show(std::move(a));
    }
    reshow_ = false;
}

// Create and Destroy switch the node on and off here; the pointer stays valid and is used again at
// the next show.
void Process::ShowProgressText(bool on) {
    if (!texts.process) return;
    if (on)
        texts.process->Create(true);
    else
        texts.process->Destroy(true);
}

void Process::ShowSong(bool on) {
    if (!displaySong) return;
    if (on)
        displaySong->Create(true);  // refreshes the title to the song in use
    else
        displaySong->Destroy(true);
}

void Process::Update() {
    Popup::Update();
    // Unscaled time keeps the spinner turning at the same rate whatever the game's time scale. A
    // frame of 0.02 s turns it by -2 degrees, a full round takes 3.6 s.
    if (decoration && decoration->gameObject)
        decoration->gameObject->transform.localEulerAngles.z += kSpin * engine::Clock::unscaledDeltaTime;
}

}  // namespace Popups
