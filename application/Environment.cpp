/*
 * Turns the controller's game states into action: a state hook typically shows its screen, adjusts
 * camera and shade, and passes the event on to the character, missions, generator, control and
 * counter. It also holds the skins read from the scene data and loads their plate textures on
 * first use. UpdateIndexes resolves the player's selections into the items in play, and the skin,
 * colour and texture queries build on that result, so it has to run before they are asked. A lost
 * or completed run goes through a delayed callback that picks the next state with ChangeState.
 */
#include "application/Environment.h"

#include <algorithm>
#include <charconv>

#include "application/Controller.h"
#include "application/Counter.h"
#include "application/SceneData.h"
#include "economy/ControllerMissions.h"
#include "economy/ControllerStore.h"
#include "economy/UnlockSkin.h"
#include "engine/App.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "framework/NodeAccess.h"
#include "framework/PopupsPopup.h"
#include "framework/ScreensScreen.h"
#include "framework/Storage.h"
#include "framework/Tweens.h"
#include "gameplay/Character.h"
#include "gameplay/Control.h"
#include "gameplay/ControllerSongs.h"
#include "gameplay/Elements.h"
#include "gameplay/Generator.h"
#include "gameplay/MainCamera.h"
#include "platform/Ad.h"
#include "platform/ControllerNotifications.h"
#include "platform/Internet.h"
#include "platform/RemoteConfig.h"
#include "screens/Finish.h"
#include "screens/Game.h"
#include "screens/Menu.h"
#include "screens/Pause.h"
#include "screens/Prepare.h"
#include "screens/Process.h"
#include "screens/Promotion.h"
#include "screens/RateUs.h"
#include "screens/Revive.h"

using State = Controller::State;

namespace {
// Calls `hook` on each of `parts` in the order given; a part the scene lacks is skipped.
template <class Hook, class... Part>
void PassOn(Hook&& hook, Part*... parts) {
    ((parts ? hook(*parts) : void()), ...);
}

// The participants of the screen states' entry hooks, in their fixed order.
template <class Hook>
void PassOnState(Controller* c, Hook&& hook) {
    // The hook is a generic lambda, so the parts need no common base class, just a method of the
    // name that the lambda calls.
    PassOn(hook, c->character, c->controllers.mission, c->generator, c->control, c->counter);
}

// The participants of every state's frame step, in their fixed order.
template <class Hook>
void PassOnStep(Controller* c, Hook&& hook) {
    // The mission controller takes part in state entries but not here, so it gets no frame step
    // from the environment.
    PassOn(hook, c->character, c->generator, c->control, c->counter);
}

engine::RectTransform* Stretch(engine::GameObject* go) {
    auto* rt = go->AddComponent<engine::RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    return rt;
}

// A missing key arrives here as a null value, which is not a string, so absent, mistyped and
// unreadable colours all end in the fallback.
engine::Color ParseColor(const nlohmann::json& j, engine::Color fallback) {
    if (!j.is_string()) return fallback;
    engine::Color c;
    return engine::Color::TryParseHtmlString(j.get<std::string>().c_str(), c) ? c : fallback;
}

// Shows a screen (null: skipped) and runs `then` once it is shown.
void ShowScreen(Screens::Screen* screen, engine::Action then = nullptr) {
    // Without a screen the callback is dropped, not run at once. Work that must happen either way
    // has to stay outside `then`.
    if (screen) screen->Show(std::move(then));
}

bool InternetReachable() {
    return Internet::Status() != Internet::Type::NONE;
}

// The daily reward board is part of the scene and has a day to offer.
bool PromotionCanShow(Controller* c) {
    return c && c->screens.promotion && Screens::Promotion::State();
}
}  // namespace

// ---- building -------------------------------------------------------------------------------

Environment* Environment::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* go = scene.CreateObject("Environment", parent);
    auto* env = go->AddComponent<Environment>();
    // The skins are loaded during building, so queries made before OnStart already find them.
    env->autocreate = true;
    env->LoadSkins();
    return env;
}

std::pair<Node*, Node*> Environment::BuildShades(engine::Scene& scene, engine::GameObject* canvas) {
    auto make = [&](const char* name) {
        engine::GameObject* go = scene.CreateObject(name, canvas);
        Stretch(go);
        auto* img = go->AddComponent<engine::Image>();
        // Both shades start fully transparent and ignore touches, so they can cover the canvas
        // without blocking the buttons. The hooks below fade the background one.
        img->color = {0, 0, 0, 0};
        img->raycastTarget = false;
        auto* node = go->AddComponent<Node>();
        return node;
    };
    Node* background = make("Background");
    Node* foreground = make("Foreground");
    return {background, foreground};
}

void Environment::LoadSkins() {
    settings.skins.clear();
    const auto& root = SceneData::Root();
    auto it = root.find("skins");
    if (it != root.end() && it->is_array()) {
        for (const auto& js : *it) {
            if (!js.is_object()) continue;
            Skin skin;
            skin.name = js.value("name", std::string());
            // At least one plate, because the count later serves as a divisor and as the length of
            // the skin's texture list.
            skin.plates = std::max(1, js.value("plates", 1));
            skin.texturePath = js.value("texturePath", std::string());
            if (auto e = js.find("effect"); e != js.end() && e->is_array())
                for (const auto& c : *e) skin.effect.push_back(ParseColor(c, engine::Color::White()));
            if (auto cs = js.find("colorSchemes"); cs != js.end() && cs->is_array()) {
                for (const auto& s : *cs) {
                    if (!s.is_object()) continue;
                    ColorScheme scheme;
                    // The default is a null value, so a scheme that leaves out a colour still
                    // loads and gets the fallback given here.
                    scheme.plate = ParseColor(s.value("plate", nlohmann::json()), engine::Color::White());
                    scheme.ball = ParseColor(s.value("ball", nlohmann::json()), engine::Color::White());
                    scheme.bgTop = ParseColor(s.value("bgTop", nlohmann::json()), {0.3f, 0.2f, 0.5f, 1});
                    scheme.bgBottom =
                        ParseColor(s.value("bgBottom", nlohmann::json()), {0.1f, 0.05f, 0.2f, 1});
                    skin.colorSchemes.push_back(scheme);
                }
            }
            // An unknown mesh name falls back to the cube, as a missing one does.
            const std::string mesh = js.value("mesh", std::string("cube"));
            skin.meshFilter = mesh == "cylinder" ? engine::MeshKind::CYLINDER
                              : mesh == "disc"   ? engine::MeshKind::DISC
                                                 : engine::MeshKind::CUBE;
            settings.skins.push_back(std::move(skin));
        }
    }
    // Guarantees at least one skin after loading, so index 0 is valid for the queries below.
    if (settings.skins.empty()) {
        engine::Log::Warning("ENVIRONMENT: [scene.json] has no skins, using one plain skin");
        Skin skin;
        skin.name = "Plain";
        settings.skins.push_back(skin);
    }
    // Every skin's list at once: a skin first shown in the middle of play makes no heap block.
    textures_.assign(settings.skins.size(), {});
    for (size_t k = 0; k < settings.skins.size(); ++k)
        textures_[k].assign(static_cast<size_t>(std::max(1, settings.skins[k].plates)), nullptr);
}

void Environment::OnStart() {
    Entity::OnStart();
    // Covers an environment that was not created through Build; otherwise the list is already
    // filled.
    if (settings.skins.empty()) LoadSkins();
}

// ---- queries --------------------------------------------------------------------------------

int32_t Environment::GetSkinIndex() const {
    const int32_t count = static_cast<int32_t>(settings.skins.size());
    // Plate items are numbered from kFirstSkinItem, so with three skins kFirstSkinItem + 2 gives
    // skin 2, and anything beyond is held at 2. The inner max keeps the upper bound from dropping
    // to -1 on an empty list, since std::clamp needs its bounds in order.
    return std::clamp(index.plate - kFirstSkinItem, 0, std::max(0, count - 1));
}

Environment::Skin& Environment::GetSkin(int32_t i) {
    // An index outside the list yields the first skin, or the member fallback when there are none,
    // so the returned reference always refers to an object that outlives the call.
    if (i < 0 || i >= static_cast<int32_t>(settings.skins.size()))
        return settings.skins.empty() ? fallbackSkin_ : settings.skins[0];
    return settings.skins[i];
}

Environment::Skin& Environment::GetCurrentSkin() {
    return GetSkin(GetSkinIndex());
}

bool Environment::IsColorSkin() const {
    return index.plate == kColorSkinItem;
}

int32_t Environment::GetCurrentPlateIndex() const {
    const int32_t plates = settings.skins.empty() ? 1 : std::max(1, settings.skins[GetSkinIndex()].plates);
    const int32_t i = controller && controller->counter ? controller->counter->values.plateIndex : 0;
    // The remainder is taken twice because it can be negative in C++: with 4 plates, -1 gives -1,
    // then 3, and 3 remains. An index of 6 gives 2.
    return ((i % plates) + plates) % plates;
}

const Environment::ColorScheme& Environment::GetColorScheme() {
    Skin& skin = GetCurrentSkin();
    // The fallback is a member, as the function returns a reference that must stay valid after the
    // call.
    if (skin.colorSchemes.empty()) return fallbackScheme_;
    const int32_t n = static_cast<int32_t>(skin.colorSchemes.size());
    const int32_t c = controller && controller->counter ? controller->counter->values.colorCounter : 0;
    // The colour counter may grow without limit, since it wraps around the schemes: with 3 schemes
    // a count of 7 picks scheme 1.
    return skin.colorSchemes[((c % n) + n) % n];
}

engine::Color Environment::GetEffectColor() {
    engine::Color c = engine::Color::White();
    if (IsColorSkin()) {
        c = GetColorScheme().plate;
    } else {
        Skin& skin = GetCurrentSkin();
        if (!skin.effect.empty()) {
            const int32_t n = static_cast<int32_t>(skin.effect.size());
            const int32_t i = controller && controller->counter ? controller->counter->values.plateIndex : 0;
            c = skin.effect[((i % n) + n) % n];
        }
    }
    // Alpha is forced to opaque, so a transparent colour in the scene data does not make the
    // effect invisible.
    c.a = 1;
    return c;
}

std::string Environment::GetSkinName() const {
    // These names go by position and are independent of the name loaded with the skin. A fifth
    // skin therefore has an empty name here.
    static const char* const kNames[] = {"Fruit", "Cake", "Vegetable", "Christmas"};
    const int32_t i = GetSkinIndex();
    return i >= 0 && i < 4 ? kNames[i] : "";
}

engine::Color Environment::GetBackgroundColor() const {
    return engine::Color::HSVToRGB(schemeBackground.hue, schemeBackground.saturation, schemeBackground.value);
}

engine::Color Environment::GetColor() const {
    return engine::Color::HSVToRGB(schemeElements.hue, schemeElements.saturation, schemeElements.value);
}

// Loads a texture on its first request and keeps the pointer for later calls. The texture number
// wraps around the skin's plates, so with 5 plates number 7 loads and returns texture 2. A null
// result is not remembered as a failure: the next request tries the load again.
engine::Texture* Environment::GetPlateTexture(int32_t skin, int32_t texture) {
    if (skin < 0 || skin >= static_cast<int32_t>(settings.skins.size())) return nullptr;
    // The cache runs parallel to the skins, so it is rebuilt when their number has changed; the
    // pointers held so far are dropped and loaded again on demand.
    if (textures_.size() != settings.skins.size()) {
        textures_.assign(settings.skins.size(), {});
        for (size_t k = 0; k < settings.skins.size(); ++k)
            textures_[k].assign(static_cast<size_t>(std::max(1, settings.skins[k].plates)), nullptr);
    }
    const Skin& s = settings.skins[skin];
    if (s.texturePath.empty()) return nullptr;
    auto& list = textures_[skin];
    if (list.empty()) list.assign(static_cast<size_t>(std::max(1, s.plates)), nullptr);
    const int32_t n = static_cast<int32_t>(list.size());
    const int32_t i = ((texture % n) + n) % n;
    if (!list[i]) {
        static std::string path;  // kept (main thread)
        char digits[16];
        // The file path is the skin's texturePath with the plate number appended directly, without
        // a separator. Sixteen characters are ample for a 32-bit number, and to_chars writes no
        // terminator, so its end pointer marks where to stop.
        path.assign(s.texturePath).append(digits, std::to_chars(digits, digits + sizeof digits, i).ptr);
        list[i] = engine::Resources::LoadTexture(path);
    }
    return list[i];
}

// ---- selections and colours -----------------------------------------------------------------

void Environment::UpdateIndexes() {
    // The select fields hold what the player chose, possibly the random item; song, ball and plate
    // hold what is actually in play. Zero stands for no choice and is what remains when there is
    // no store.
    index.selectBall = index.selectPlate = index.selectSong = 0;
    ControllerStore* store = controller ? controller->controllers.store : nullptr;
    if (store) {
        index.selectBall = store->GetCurrentIndex(Item::Type::BALL);
        index.selectPlate = store->GetCurrentIndex(Item::Type::PLATE);
        index.selectSong = store->GetCurrentIndex(Item::Type::SONG);
    }
    // An imported song in use stands in for the store's song.
    if (auto* songs = controller ? controller->controllers.songs : nullptr)
        index.selectSong = songs->SelectedIndex(index.selectSong);
    bool reload = false;
    // A value up to 2000, such as the 0 set above, counts as no choice. The default is written to
    // Storage as selected, so that it is found as the choice from then on.
    if (index.selectBall <= 2000) {
        index.selectBall = kRandomItem;
        Storage::SetInt(Item::Key(Item::Type::BALL, kRandomItem, "state"),
                        static_cast<int32_t>(Item::State::SELECTED));
        reload = true;
    }
    if (index.selectPlate <= 2000) {
        // The remote setting decides the first plate: 1 gives the colour skin, any other value or
        // a missing one the first ordinary skin.
        index.selectPlate =
            RemoteConfig::Parameters::GetInt("theme_color_first", 0) == 1 ? kColorSkinItem : kFirstSkinItem;
        Storage::SetInt(Item::Key(Item::Type::PLATE, index.selectPlate, "state"),
                        static_cast<int32_t>(Item::State::SELECTED));
        reload = true;
    }
    // The defaults went straight to Storage, past the store, so the store has to read its states
    // again to know of them.
    if (reload && store) store->LoadStates();
    index.song = index.selectSong;
    index.ball = index.selectBall;
    index.plate = index.selectPlate;
    // Just the item in play is drawn; the selection itself stays on random. Each call of this
    // method therefore draws anew, and callers should expect the skin to change.
    if (store && index.ball == kRandomItem) index.ball = store->GetRandomIndex(Item::Type::BALL);
    if (store && index.plate == kRandomItem) index.plate = store->GetRandomIndex(Item::Type::PLATE);
    // Without a store to draw from, the random choice falls on the first skin.
    if (index.ball == kRandomItem) index.ball = kFirstSkinItem;
    if (index.plate == kRandomItem) index.plate = kFirstSkinItem;

    if (controller && controller->counter)
        for (size_t s = 0; s < settings.skins.size(); ++s)
            controller->counter->FillUnlockPlateList(static_cast<int32_t>(s), settings.skins[s].plateUnlocks);
}

void Environment::UpdateColor(bool /*animation*/) {
    schemeBackground = {engine::Random::Value(), 0.2f, 0.7f};
    schemeElements = {engine::Random::Value(), 0.7f, 0.6f};
    // Running tweens are stopped before the colours are set, or they would go on writing over
    // them.
    if (controller && controller->cameras.main) controller->cameras.main->StopTweens(false);
    if (control) control->StopTweens(false);
    schemeElements = {0.9f, 0.7f, 0.6f};
    if (controller && controller->cameras.main)
        Node_Color::SetColor(controller->cameras.main, GetBackgroundColor());
    if (control) {
        engine::Color c = GetColor();
        // The control takes the elements' hue but starts invisible, ready to be faded in.
        c.a = 0;
        Node_Color::SetColor(control, c);
    }
}

void Environment::Reset() {
    if (controller) controller->Reset();
    UpdateColor(false);
}

// ---- state hooks ----------------------------------------------------------------------------

void Environment::OnMenu(bool showMenu) {
    if (!controller) return;
    // Comes first, so that the parts called below already see the current skin, ball and song.
    UpdateIndexes();
    if (parent) Node_Position::SetPosition(parent, 0, 0, 0);
    if (auto* camera = controller->cameras.main) {
        camera->StopTweens(false);
        camera->OnMenu();
    }
    const State p = controller->p;
    if (p == State::NONE || p == State::GAME || p == State::PROMOTION) Reset();
    PassOn([](auto& part) { part.OnMenu(); }, controller->character, controller->controllers.songs,
           controller->controllers.mission, controller->counter, controller->generator, controller->control);
    // The ad hook waits until the menu is shown. With showMenu false both are skipped, while the
    // parts above have still had their OnMenu.
    if (showMenu) ShowScreen(controller->screens.menu, [] { Ad::OnMenu(); });
    // Sets the wide menu view at once; OnGame narrows it to 75 over half a second.
    if (controller->cameras.main) Node_Camera::SetField(controller->cameras.main, 90);
    UpdateColor(false);
}

void Environment::OnPrepare() {
    if (!controller) return;
    UpdateIndexes();
    Character* ball = controller->character;
    if (ball) ball->OnPrepare();
    if (parent) Node_Position::SetPosition(parent, 0, 0, 0);
    if (auto* camera = controller->cameras.main) camera->OnPrepare();
    ShowScreen(controller->screens.prepare);
    if (auto* generator = controller->generator) generator->OnPrepare();
    // A pause popup left over from the run would otherwise stay above the prepare screen.
    if (auto* popup = controller->popups.pause; popup && popup->IsCreated()) popup->Destroy(true);
    if (ball && (controller->p == State::FINISH || controller->p == State::REVIVE)) ball->Reset();
    if (background) {
        // OnPrepare, OnGame and OnLose share this tween name, so whichever runs last takes over
        // the shade: half dark here, clear in the game, 0.8 after a loss. Without the stop, two
        // fades would fight over the same alpha.
        background->StopTween("environment.shade");
        Fade(background, 0.5f, 0.5f);
        Name(background, "environment.shade");
        Sequence(background);
    }
}

void Environment::OnGame() {
    // While the game is paused the whole entry is skipped, including the reset below.
    if (!controller || controller->IsPause()) return;
    if (background) {
        background->StopTween("environment.shade");
        Fade(background, 0.5f, 0);
        Name(background, "environment.shade");
        Sequence(background);
    }
    if (auto* cam = controller->cameras.main) {
        cam->StopTweens(false);
        Field(cam, 0.5f, 75).SetEase(engine::Ease::OutSine);
        Sequence(cam);
        cam->OnGame();
    }
    const State p = controller->p;
    // For MENU and PREPARE the indexes are left alone, so a random skin is not drawn a second
    // time. For other values the run is reset and the selections are refreshed here, before the
    // parts get OnGame.
    if (p != State::MENU && p != State::PREPARE) {
        Reset();
        UpdateIndexes();
        if (auto* ball = controller->character; ball && p == State::FINISH) ball->Reset();
    }
    ShowScreen(controller->screens.game, [] {
        Ad::OnGame();
        Ad::Hide(Ad::Type::BANNER);
    });
    PassOn([](auto& part) { part.OnGame(); }, controller->controllers.mission, controller->character,
           controller->generator, controller->control, controller->counter);
}

void Environment::OnFinish() {
    if (!controller) return;
    PassOn([](auto& part) { part.OnFinish(); }, controller->character, controller->controllers.mission,
           controller->generator, controller->control, controller->cameras.main);
    const State p = controller->p;
    Controller* c = controller;
    // Captures the controller and not this hook's locals by reference, since it may run long after
    // OnFinish has returned.
    auto showFinish = [c] { ShowScreen(c->screens.finish); };
    const bool afterRun = p == State::LOSE || p == State::GAME || p == State::REVIVE || p == State::CAPTURE ||
                          p == State::COMPLETE;
    if (afterRun) {
        // The finish screen waits for the ad step to report back, and it is shown whatever result
        // is reported. In the meantime the process popup follows the waiting flag; it is hidden
        // once more before the screen appears.
        Ad::OnFinish(
            [c, showFinish](bool) {
                if (c->popups.process) c->popups.process->Hide();
                showFinish();
            },
            [c](bool waiting) {
                if (auto* process = c->popups.process) waiting ? process->Show() : process->Hide();
            });
    } else {
        showFinish();
    }
    // The counter comes after the other parts and after the finish screen has been requested, not
    // in the list above.
    if (auto* counter = controller->counter) counter->OnFinish();
}

void Environment::OnRevive() {
    if (!controller) return;
    ShowScreen(controller->screens.revive, [] { Ad::Display(Ad::Type::BANNER); });
    // The character is not among the parts told about a revive here, which is why the shared
    // PassOnState is not used.
    PassOn([](auto& part) { part.OnRevive(); }, controller->controllers.mission, controller->generator,
           controller->control, controller->counter);
}

void Environment::OnStore() {
    if (!controller) return;
    ShowScreen(controller->screens.store);
    PassOnState(controller, [](auto& part) { part.OnStore(); });
}
// Entering the song state needs nothing from the environment.
void Environment::OnSong() {}
void Environment::OnRent() {
    if (!controller) return;
    PassOnState(controller, [](auto& part) { part.OnRent(); });
}
void Environment::OnMore() {
    if (!controller) return;
    ShowScreen(controller->screens.more);
    PassOnState(controller, [](auto& part) { part.OnMore(); });
}
void Environment::OnWheel() {
    if (!controller) return;
    ShowScreen(controller->screens.wheel);
    PassOnState(controller, [](auto& part) { part.OnWheel(); });
}
void Environment::OnCapture() {
    if (!controller) return;
    ShowScreen(controller->screens.capture);
    PassOnState(controller, [](auto& part) { part.OnCapture(); });
}
void Environment::OnPromotion() {
    if (!controller) return;
    // Holds its own copy of the controller pointer, because it runs from a screen or popup
    // callback after this method has ended.
    auto passOn = [c = controller] { PassOnState(c, [](auto& part) { part.OnPromotion(); }); };
    Screens::Screen* promotion = controller->screens.promotion;
    // The parts hear of the promotion once its screen is shown, or at once if the scene has none.
    // The popup's result is ignored, so both outcomes lead to the board.
    auto show = [promotion, passOn](bool) {
        if (promotion)
            promotion->Show(passOn);
        else
            passOn();
    };
    if (auto* process = controller->popups.process)
        process->Show(Popups::Process::Type::PROMOTION, show, 0);
    else
        show(false);
}

void Environment::OnPause(bool /*showPause*/) {
    if (!controller) return;
    if (controller->cameras.main) Node_Pause::Pause(controller->cameras.main);
    if (controller->character) Node_Pause::Pause(controller->character);
    if (controller->elements) controller->elements->Pause();
    if (auto* input = controller->control) input->UpdateGame();
    if (auto* ball = controller->character) ball->OnPause();
    if (auto* songs = controller->controllers.songs) songs->Hold();
    // The game screen is told of a pause in the GAME state alone, whereas OnResume also reaches it
    // in PREPARE and COMPLETE.
    if (controller->state == State::GAME && controller->screens.game) controller->screens.game->OnPause();
}

void Environment::OnResume() {
    if (!controller) return;
    if (controller->cameras.main) Node_Pause::Resume(controller->cameras.main);
    // The node is resumed before the character's own OnResume, which mirrors the pause: there the
    // node stops first as well. Hold and Release on the songs form the matching pair.
    if (controller->character) Node_Pause::Resume(controller->character);
    if (controller->character) controller->character->OnResume();
    if (controller->elements) controller->elements->Resume();
    if (auto* songs = controller->controllers.songs) songs->Release();
    const State s = controller->state;
    if ((s == State::PREPARE || s == State::GAME || s == State::COMPLETE) && controller->screens.game)
        controller->screens.game->OnResume();
}

void Environment::OnLose() {
    if (!controller) return;
    if (background) {
        background->StopTween("environment.shade");
        Fade(background, 0.25f, 0.8f);
        Name(background, "environment.shade");
        Sequence(background);
    }
    // Control and counter learn of the loss at once. The character follows later, in the callback
    // below, after the delay and the hiding of the game screen.
    PassOn([](auto& part) { part.OnLose(); }, controller->control, controller->counter);
    if (controller->screens.game) controller->screens.game->OnLose();
    if (auto* songs = controller->controllers.songs) songs->Pause();

    Controller* c = controller;
    // Clears tweens already on the controller, so an earlier delayed step cannot change the state
    // in the middle of the loss.
    c->StopTweens(false);
    Delay(c, 0.5f);
    Finish(c, [c] {
        // Picks one state: with a connection REVIVE, without one PROMOTION if a daily reward is
        // available, and otherwise FINISH. So being online wins over a waiting reward.
        auto next = [c] {
            if (c->character) c->character->OnLose();
            if (InternetReachable())
                c->ChangeState(State::REVIVE);
            else if (PromotionCanShow(c))
                c->ChangeState(State::PROMOTION);
            else
                c->ChangeState(State::FINISH);
        };
        if (c->screens.game) {
            c->screens.game->Hide(next);
            return;
        }
        next();
    });
    Sequence(c);
}

void Environment::OnComplete() {
    if (!controller) return;
    Controller* c = controller;
    auto step = [this, c] {
        // The colour skin advances its colour scheme counter instead of the stage count, so
        // completing a run with it does not lead to the plate unlock popup.
        if (IsColorSkin()) {
            if (c->counter) c->counter->OnColorCounter();
            OnCompleteProcess();
            return;
        }
        // A full stage count unlocks the skin's next plate texture: say so, then carry on.
        if (c->counter && c->counter->OnStageCounter() == 0) {
            if (auto* skin = c->popups.unlock.skin) {
                // The rest of the flow continues from the popup's callback, hence the return:
                // falling through would run OnCompleteProcess twice.
                skin->Show([this] { OnCompleteProcess(); }, Popups::UnlockSkin::UnlockType::NONE);
                return;
            }
        }
        OnCompleteProcess();
    };
    if (c->screens.game) {
        c->screens.game->OnComplete();
        c->screens.game->Hide(4.0f, step);
        return;
    }
    // Without a game screen the environment times the same 4 seconds itself, so the steps after a
    // completed run still take place.
    Delay(this, 4.0f);
    Finish(this, step);
    Sequence(this);
}

// Offers at most one extra before the finish, in the order rating, promotion, mission reward. Each
// branch returns, so a later offer has to wait for another completed run.
void Environment::OnCompleteProcess() {
    if (!controller) return;
    if (control) Node_Pause::Resume(control);
    if (auto* rate = dynamic_cast<Popups::RateUs*>(controller->popups.rate); rate && rate->isCooledDown()) {
        Controller* c = controller;
        // Goes straight to FINISH afterwards; the promotion and mission checks below are not made
        // up for.
        rate->Show([c] { c->ChangeState(State::FINISH); }, nullptr);
        return;
    }
    if (PromotionCanShow(controller)) {
        controller->ChangeState(State::PROMOTION);
        return;
    }
    if (auto* missions = controller->controllers.mission) {
        if (auto* mission = missions->GetCurrentMission();
            mission && mission->state == Mission::State::COMPLETE) {
            if (auto* popup = controller->popups.currency.mission) {
                // No state change is made here after the mission popup is shown, unlike in the
                // other branches.
                popup->Show();
                return;
            }
        }
    }
    controller->ChangeState(State::FINISH);
}

void Environment::OnBest() {
    if (controller && controller->controllers.notifications)
        controller->controllers.notifications->Show(ControllerNotifications::Type::SCORE);
}
void Environment::OnMissionComplete() {
    if (controller && controller->controllers.notifications)
        controller->controllers.notifications->Show(ControllerNotifications::Type::MISSION);
}
void Environment::OnEndLess() {
    if (controller && controller->controllers.notifications)
        controller->controllers.notifications->Show(ControllerNotifications::Type::ENDLESS);
}

// ---- frame steps ----------------------------------------------------------------------------

void Environment::UpdateMenu() {
    // The frame steps below differ just in the method called on the parts; without a controller
    // they do nothing.
    if (controller) PassOnStep(controller, [](auto& part) { part.UpdateMenu(); });
}
void Environment::UpdatePrepare() {
    if (controller) PassOnStep(controller, [](auto& part) { part.UpdatePrepare(); });
}
void Environment::UpdateGame() {
    if (controller) PassOnStep(controller, [](auto& part) { part.UpdateGame(); });
}
void Environment::UpdateFinish() {
    if (controller) PassOnStep(controller, [](auto& part) { part.UpdateFinish(); });
}
void Environment::UpdateRevive() {
    if (controller) PassOnStep(controller, [](auto& part) { part.UpdateRevive(); });
}
void Environment::UpdateStore() {
    if (controller) PassOnStep(controller, [](auto& part) { part.UpdateStore(); });
}
void Environment::UpdateRent() {
    if (controller) PassOnStep(controller, [](auto& part) { part.UpdateRent(); });
}
void Environment::UpdateMore() {
    if (controller) PassOnStep(controller, [](auto& part) { part.UpdateMore(); });
}
void Environment::UpdateWheel() {
    if (controller) PassOnStep(controller, [](auto& part) { part.UpdateWheel(); });
}
void Environment::UpdateCapture() {
    if (controller) PassOnStep(controller, [](auto& part) { part.UpdateCapture(); });
}
void Environment::UpdatePromotion() {
    if (controller) PassOnStep(controller, [](auto& part) { part.UpdatePromotion(); });
}
void Environment::UpdateSong() {}
