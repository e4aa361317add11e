/*
 * Builds the result screen shown after a run, slides its parts in, offers one extra above the
 * restart button and leads the player on to the next run, the store or another screen. Build makes
 * the widgets and ties taps to handlers; CustomShow then hands over the controller, counts towards
 * the video offer, picks one offer and starts the entrances. Handlers that leave for a run, the
 * store, the settings or the capture screen go through Hide and do the rest in its callback.
 * CustomHide plays the exits and OnHide destroys the parts, so the component itself has to outlive
 * its own hiding.
 */
#include "screens/Finish.h"

#include <string>

#include "application/Controller.h"
#include "application/Counter.h"
#include "application/Environment.h"
#include "application/SceneData.h"
#include "economy/UnlockRandom.h"
#include "economy/UnlockSkin.h"
#include "engine/Components.h"
#include "engine/Log.h"
#include "framework/Button.h"
#include "framework/Math.h"
#include "framework/NodeAccess.h"
#include "framework/PopupsPopup.h"
#include "framework/SoundEffects.h"
#include "framework/Storage.h"
#include "framework/Text.h"
#include "framework/Times.h"
#include "framework/Tweens.h"
#include "platform/Media.h"
#include "platform/RemoteConfig.h"
#include "screens/ButtonsPresent.h"
#include "screens/ButtonsWheel.h"
#include "screens/CurrencyPromotion.h"
#include "screens/DisplayApplication.h"
#include "screens/DisplayMissions.h"
#include "screens/DisplayScore.h"
#include "screens/DisplaySkinElement.h"
#include "screens/Menu.h"
#include "screens/ScreenServices.h"
#include "screens/UiKit.h"

namespace Screens {

using State = ::Controller::State;
using engine::Ease;
using UiKit::Colors::kWhite;

namespace {
// The video button's label in Build spells out "+50 GEMS" as plain text, so this amount and that
// label have to change together.
constexpr int32_t kVideoReward = 50;
// Used twice in OnShare, for the payment and for the reported income, which keeps the two equal.
constexpr int32_t kShareReward = 150;
// The wide buttons leave a clear gap to the square ones beside them (centred 350 out).
constexpr float kWideWidth = 480;
// The side buttons end this far from the middle, so their elastic overshoot stops short of the
// wide buttons between them.
constexpr float kSideX = 370;
constexpr float kSideRun = 300;  // from just beyond the side edge
// The present and the camera drop in from above the top edge and end this far below it, so the
// present's overshoot clears the plate card under it.
constexpr float kDropStartY = 200;
constexpr float kSquareSize = 140;

// Makes one wide offer button. The offers share a single slot, so they all get the same place and
// size here; CustomShow brings in the chosen one from its own start position.
Button* OfferFace(engine::Scene& scene, engine::GameObject* root, const char* name, const char* label,
                  const char* icon, engine::Color face) {
    UiKit::ButtonStyle style;
    style.face = face;
    style.fontSize = 54;
    style.iconSize = 84;
    return UiKit::MakeButton(scene, root, name, {0, -350}, {kWideWidth, 150}, label, icon, style);
}

// Makes one square side button. The place given is where it is built; CustomShow starts its
// entrance nearer, from 670 out.
Button* Square(engine::Scene& scene, engine::GameObject* root, const char* name, const char* label,
               const char* icon, engine::Color face, engine::Vec2 pos) {
    UiKit::ButtonStyle style;
    style.face = face;
    style.fontSize = 60;
    style.iconSize = 90;
    return UiKit::MakeButton(scene, root, name, pos, {kSquareSize, kSquareSize}, label, icon, style);
}

// A rewarded gem payment: credited and saved at once, so a watched video is never lost, then
// celebrated by the gem popup.
void GemPopup(Controller* c, int32_t amount) {
    // Without a counter nothing is paid, so nothing is celebrated either.
    if (!c || !c->counter) return;
    c->counter->OnCurrency(amount);
    c->counter->Save();
    // The cast gives null when the popup is absent or of another type; the gems are then already
    // paid and saved and just the celebration is left out.
    if (auto* gems = dynamic_cast<Popups::CurrencyPromotion*>(c->popups.currency.promotion))
        gems->Show(amount, true);
}
}  // namespace

// Creates the whole widget tree under one root. The tap handlers capture the raw component
// pointer, so it must live as long as the buttons. No controller is needed yet: the handlers read
// it when they run and check it themselves.
Finish* Finish::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* root = UiKit::MakeRect(scene, parent, "Finish", {0, 0}, engine::DesignResolution());
    UiKit::Stretch(root);
    auto* finish = root->AddComponent<Finish>();
    // How many counted showings it takes before the video offer is due; ChooseOffer compares it
    // with the running count.
    finish->counterVideoButton = SceneData::Value<int32_t>("finish", "counterVideoButton", 3);

    finish->texts.score = UiKit::Anchored(
        UiKit::MakeText(scene, root, "score", {0, -300}, {1000, 240}, "^1", 200, kWhite), UiKit::kTop);
    finish->score = UiKit::Anchored(DisplayScore::Build(scene, root), UiKit::kTop);
    // Its place is its bottom edge, so the box sits above the score instead of on its digits.
    if (auto* rt = finish->score->gameObject->GetComponent<engine::RectTransform>()) rt->pivot = {0.5f, 0};

    // Built at y 200, which is above the top edge it is anchored to and the same height CustomShow
    // drops it from.
    finish->buttons.present =
        UiKit::Anchored(::Buttons::Present::Build(scene, root, {120, kDropStartY}), UiKit::kTopLeft);
    // On the left below the present and the plate-progression card, beside the scores.
    finish->application =
        UiKit::Anchored(DisplayApplication::Build(scene, root, {130, -560}), UiKit::kTopLeft);
    // The panel gets a pointer back to this screen, besides being owned as one of its parts.
    auto* missions = DisplayMissions::Build(scene, root);
    missions->finish = finish;
    finish->missions = missions;
    // Built in every scene, but CustomShow brings it in just when there is a capture screen to
    // lead to.
    finish->capture =
        UiKit::Anchored(UiKit::MakeButton(scene, root, "capture", {290, kDropStartY}, {150, 150}, "",
                                          "camera", {UiKit::Colors::kBlue, kWhite, 60, true, 96}),
                        UiKit::kTopLeft);
    finish->capture->pointerClick.push_back([finish] { finish->OnCapture(); });

    // The buttons sit in one group a little below the centre, clear of the scores above.
    engine::GameObject* group =
        UiKit::MakeRect(scene, root, "buttons", {0, -180}, engine::DesignResolution());
    UiKit::ButtonStyle restart;
    restart.face = UiKit::Colors::kGreen;
    restart.fontSize = 50;
    restart.iconSize = 84;
    // Laid out for the longer of its two labels, so "NEXT LEVEL" fits as well as "RESTART".
    finish->buttons.restart = UiKit::MakeButton(scene, group, "restart", {0, -450}, {kWideWidth, 170},
                                                std::string(kNextLevel), "restart", restart);
    finish->buttons.restart->pointerClick.push_back([finish] { finish->OnRestart(); });
    finish->texts.buttonRestart = UiKit::ButtonLabel(finish->buttons.restart);
    if (Text* label = finish->texts.buttonRestart) {
        // Either label starts right after the icon.
        if (auto* ui = label->gameObject->GetComponent<engine::UIText>())
            ui->alignment = engine::TextAlign::LEFT;
        // Set after the button was laid out for the longer text, so the room stays reserved.
        // CustomShow picks the right label again at each showing.
        label->SetText(std::string(kRestart));
    }

    auto& b = finish->buttons;
    b.nextlevel = OfferFace(scene, group, "nextlevel", "SKIP LEVEL", "video", UiKit::Colors::kOrange);
    b.nextlevel->pointerClick.push_back([finish] { finish->OnNextLevel(); });
    b.video = OfferFace(scene, group, "video", "+50 GEMS", "video", UiKit::Colors::kOrange);
    b.video->pointerClick.push_back([finish] { finish->OnVideo(); });
    b.unlock1 = OfferFace(scene, group, "unlock1", "NEW SONG", "video", UiKit::Colors::kOrange);
    b.unlock1->pointerClick.push_back([finish] { finish->OnUnlock1(); });
    b.unlock2 = OfferFace(scene, group, "unlock2", "NEW SONG", "music", UiKit::Colors::kBlue);
    b.unlock2->pointerClick.push_back([finish] { finish->OnUnlock2(); });
    // The wheel button has its own open hook instead of a pointerClick entry, and it receives its
    // controller later, in CustomShow.
    auto* wheel = ::Buttons::Wheel::Build(scene, group, {0, -350}, {kWideWidth, 150}, "FREE SPIN");
    wheel->open = [finish] { finish->OnWheel(); };
    b.wheel = wheel;
    b.rate = OfferFace(scene, group, "rate", "RATE US", "star", UiKit::Colors::kPink);
    b.rate->pointerClick.push_back([finish] { finish->OnRate(); });
    b.share = OfferFace(scene, group, "share", "SHARE", "", UiKit::Colors::kBlue);
    b.share->pointerClick.push_back([finish] { finish->OnShare(); });

    b.facebook = Square(scene, group, "facebook", "", "facebook", UiKit::Colors::kFacebook, {-750, -150});
    b.facebook->pointerClick.push_back([finish] { finish->OnFacebook(); });
    // Twitter and Instagram share one spot on the right; CustomShow brings in one of the two at
    // random.
    b.twitter = Square(scene, group, "twitter", "", "twitter", UiKit::Colors::kTwitter, {750, -150});
    b.twitter->pointerClick.push_back([finish] { finish->OnTwitter(); });
    b.instagram = Square(scene, group, "instagram", "", "instagram", UiKit::Colors::kInstagram, {750, -150});
    b.instagram->pointerClick.push_back([finish] { finish->OnInstagram(); });
    b.store = Square(scene, group, "store", "", "store", UiKit::Colors::kBlue, {-750, -340});
    b.store->pointerClick.push_back([finish] { finish->OnStore(0); });
    b.more = Square(scene, group, "more", "", "settings", UiKit::Colors::kPurple, {750, -340});
    b.more->pointerClick.push_back([finish] { finish->OnMore(); });

    Node* update = UiKit::MakeNode(scene, b.store->gameObject, "update", {60, 60}, {56, 56});
    auto* badge = update->gameObject->AddComponent<engine::Image>();
    badge->color = {1, 0, 0, 1};
    badge->rounded = true;
    // The badge overlaps the store button's corner, so it must not catch taps meant for the
    // button.
    badge->raycastTarget = false;
    UiKit::MakeText(scene, update->gameObject, "mark", {0, 0}, {56, 56}, "!", 44, kWhite)->autocreate = true;
    finish->update = update;
    return finish;
}

// Collects what ChooseOffer needs into one value, so the choice itself reads no services. Without
// a controller or counter, the level fields keep the defaults of OfferInputs.
Finish::OfferInputs Finish::GatherOfferInputs() const {
    OfferInputs in;
    Controller* c = controller;
    if (c && c->counter) {
        in.levelComplete = c->counter->values.levelProgress.complete;
        in.levelProgress = c->counter->GetLevelProgress();
    }
    // The skip-level offer needs exactly 1 here; the fallback of 0 leaves it off.
    in.showNextLevel = RemoteConfig::Parameters::GetInt(std::string(kShowNextLevelKey), 0);
    // Whole percent, while levelProgress is a fraction, which is why ChooseOffer multiplies by 100
    // before comparing.
    in.progressLevel =
        RemoteConfig::Parameters::GetInt(std::string(kProgressLevelKey), 50, 0, 100);  // percent
    in.counterVideoButton = counterVideoButton;
    in.counterVideoButtonElapsed = counterVideoButtonElapsed;
    // Offers that lead to a popup or screen this scene lacks are not made.
    const bool unlockPopup = c && c->popups.unlock.random;
    in.videoSongs = unlockPopup && ScreenServices::VideoSongsAvailable(c);
    in.currencySongs = unlockPopup && ScreenServices::CurrencySongsAvailable(c);
    in.online = ScreenServices::Online();
    // Seconds or ticks left until the spin is due; below 1 means due. With a stored time of 1000,
    // a clock at 1000 gives 0 and the wheel can be offered, while 999 gives 1 and it can't. A
    // scene without a wheel screen gets 1, so the wheel is never chosen there.
    in.wheelTimeLeft = (c && c->screens.wheel) ? Storage::GetInt(kWheelTimeKey) - Times::Now() : 1;
    return in;
}

// Tests the offers in order of priority and takes the first that fits, with the rating as the one
// that needs nothing. Choosing the video resets its count, so call this once per showing: a second
// call could use up or change the offer.
Finish::Offer Finish::ChooseOffer(const OfferInputs& in) {
    // The comparison is strict: with a threshold of 50, progress 0.5 gives 50 and fails, while 0.6
    // gives 60 and passes. The level must also be unfinished, since a finished one needs no
    // skipping.
    if (!in.levelComplete && in.showNextLevel == 1 &&
        in.levelProgress * 100.0f > static_cast<float>(in.progressLevel))
        return Offer::NEXTLEVEL;
    // With a limit of 3 and a count starting at 0, the third counted showing gets the video. If
    // the skip offer wins that time, the count isn't reset, so the video stays due for the next
    // showing.
    if (in.counterVideoButtonElapsed >= in.counterVideoButton) {
        counterVideoButtonElapsed = 0;
        return Offer::VIDEO;
    }
    // The two draws are separate. With both kinds of song available and the device online, the
    // first song offer comes up half the time, the second a quarter, and the last quarter falls
    // through to the wheel or the rating.
    if (Math::Probably(50) && in.videoSongs) return Offer::UNLOCK1;
    if (Math::Probably(50) && in.online && in.currencySongs) return Offer::UNLOCK2;
    if (in.wheelTimeLeft < 1) return Offer::WHEEL;
    return Offer::RATE;
}

Button* Finish::OfferButton(Offer offer) const {
    switch (offer) {
        case Offer::NEXTLEVEL:
            return buttons.nextlevel;
        case Offer::VIDEO:
            return buttons.video;
        case Offer::UNLOCK1:
            return buttons.unlock1;
        case Offer::UNLOCK2:
            return buttons.unlock2;
        case Offer::WHEEL:
            return buttons.wheel;
        case Offer::RATE:
            return buttons.rate;
    }
    // Reached for a value outside the listed offers, so the caller still gets a button.
    return buttons.rate;
}

// Resets each part to its start before animating it, because an earlier showing may have left it
// moved, faded or with taps disabled. The order matters in places: the count goes up before the
// offer is chosen, and the controllers are handed over before their widgets appear.
bool Finish::CustomShow() {
    Controller* c = controller;
    if (c && c->environment) UiKit::FadeShade(c->environment->background, 0.25f, 0.8f);
    const State p = c ? c->p : State::NONE;
    // These four values count towards the video offer. With others, including the NONE used when
    // there is no controller, the count stays as it was.
    if (p == State::LOSE || p == State::GAME || p == State::REVIVE || p == State::CAPTURE)
        ++counterVideoButtonElapsed;
    Create(true);
    OnShow();
    ScreenServices::DisplaySquare();
    if (displaySong) displaySong->Create(true);

    if (missions) {
        // Stopped first: the panel's creation starts its own skip offer.
        missions->StopTweens(false);
        missions->Create(true);
        // It rises the last stretch into place as it fades in: rising from the bottom edge it
        // would sweep across the restart and offer buttons.
        Node_Position::SetPosition(missions, 0, -160);
        // Made transparent before the delay, otherwise the panel would be seen waiting at its
        // start position for half a second. The move and the fade are two sequences with the same
        // delay, so they run together.
        Node_Color::SetFade(missions, 0);
        Delay(missions, 0.5f);
        Move(missions, 0.6f, 0, -60, 0).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
        Sequence(missions);
        Delay(missions, 0.5f);
        Fade(missions, 0.6f, 1).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
        Sequence(missions);
    }

    if (Text* t = texts.score) {
        t->Create(true);
        t->StopTweens(false);
        t->SetData(c && c->counter ? c->counter->values.score.current : 0);
        Node_Color::SetFade(t, 1);
        // On this path the score text goes straight to its end position: -550 is the usual start
        // of -300 plus the move of -250.
        if (p == State::REVIVE) {
            Node_Position::SetPosition(t, 0, -550);
        } else {
            Node_Position::SetPosition(t, 0, -300);
            MoveBy(t, 0.6f, 0, -250).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
            Sequence(t);
        }
    }

    if (score) {
        // Same rule as for the text: the box is put at -400, which is where the entrance ends,
        // -500 plus 100.
        if (p == State::REVIVE) {
            score->Create(true);
            Node_Color::SetFade(score, 1);
            Node_Position::SetPosition(score, 0, -400);
        } else {
            UiKit::Entrance(score, {0, -500}, 0.5f, {0, 100});
        }
    }

    // Build had no controller to give, so these widgets get it at each showing.
    if (auto* gift = dynamic_cast<::Buttons::Present*>(buttons.present)) gift->controller = c;
    if (auto* wheel = dynamic_cast<::Buttons::Wheel*>(buttons.wheel)) wheel->controller = c;
    if (auto* app = dynamic_cast<DisplayApplication*>(application)) {
        app->controller = c;
        // Rising into place under the plate card, never across it.
        if (app->Pick()) UiKit::Entrance(app, {130, -660}, 0.5f, {0, 100});
    }
    if (Button* present = buttons.present) {
        present->Create(true);
        present->StopTweens(false);
        Node_Color::SetFade(present, 1);
        Node_Position::SetPosition(present, 120, kDropStartY);
        // CustomHide disables taps on the leaving present, so they have to be enabled again here;
        // the camera below needs the same.
        present->EnableInteractions();
        Delay(present, 1);
        // From 200 above the edge, the drop of 300 ends 100 below it.
        MoveBy(present, 0.8f, 0, -300).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
        Sequence(present);
    }
    if (Button* cam = capture; cam && c && c->screens.capture) {
        cam->Create(true);
        cam->StopTweens(false);
        Node_Color::SetFade(cam, 1);
        Node_Position::SetPosition(cam, 290, kDropStartY);
        cam->EnableInteractions();
        // A tenth of a second after the present, so the two fall one after the other.
        Delay(cam, 1.1f);
        MoveBy(cam, 0.8f, 0, -300).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
        Sequence(cam);
    }

    // The restart and the offer above it rise side by side, the same way at the same time, so
    // neither's overshoot reaches the other.
    UiKit::Entrance(buttons.restart, {0, -450}, 0, {0, 100});
    // Has to follow the count's increase above, or the video would come one showing late.
    shownOffer = ChooseOffer(GatherOfferInputs());
    // The offer ends at -150 and the restart at -350. With heights of 150 and 170 their edges are
    // at -225 and -265, which leaves 40 between the rows.
    UiKit::Entrance(OfferButton(shownOffer), {0, -250}, 0, {0, 100});

    // 370 plus 300 puts the start at 670, and the entrance moves back by 300. A square ending at
    // 370 has its inner edge at 300, 60 clear of the wide button's edge at 240.
    constexpr float kSideStart = kSideX + kSideRun;
    UiKit::Entrance(buttons.facebook, {-kSideStart, -150}, 0.2f, {kSideRun, 0});
    Button* side = Math::Random(0, 1) == 0 ? buttons.instagram : buttons.twitter;
    UiKit::Entrance(side, {kSideStart, -150}, 0.2f, {-kSideRun, 0});
    UiKit::Entrance(buttons.store, {-kSideStart, -340}, 0.3f, {kSideRun, 0});
    // Hidden without the settings screen; the registry entry is its switch.
    if (controller && controller->screens.more)
        UiKit::Entrance(buttons.more, {kSideStart, -340}, 0.4f, {-kSideRun, 0});

    // Just the label depends on this; a tap runs OnRestart either way.
    const bool complete = c && c->counter && c->counter->values.levelProgress.complete;
    if (texts.buttonRestart) texts.buttonRestart->SetText(std::string(complete ? kNextLevel : kRestart));
    return true;
}

// The store badge appears for as long as the stored flag is not set.
void Finish::OnShow() {
    Screen::OnShow();
    if (!Storage::GetBool(Menu::kUpdateStoreKey)) Menu::ShowUpdateBadge(update);
}

// Starts the exits and schedules the removal. Parts with hand-written exits are checked with
// IsCreated first, as some never came in: the card may have had nothing to pick, and the camera
// may have no screen.
bool Finish::CustomHide() {
    ScreenServices::HideSquare();
    if (controller && controller->counter && controller->counter->skin) controller->counter->skin->Hide();
    if (Node* app = application; app && app->IsCreated()) {
        app->StopTweens(false);
        Fade(app, 0.2f, 0);
        Sequence(app);
        Rotate(app, 0.2f, 0).SetEase(Ease::InElastic, 0, UiKit::kElasticPeriod);
        Sequence(app);
        MoveBy(app, 0.2f, 200, 0).SetEase(Ease::InElastic, 0, UiKit::kElasticPeriod);
        Sequence(app);
    }
    if (missions && missions->IsCreated()) {
        missions->StopTweens(false);
        Move(missions, 0.3f, 0, -550, 0).SetEase(Ease::InElastic, 0, UiKit::kElasticPeriod);
        Sequence(missions);
    }
    UiKit::Exit(texts.score, 0, {0, 100});
    UiKit::Exit(score, 0.1f, {0, 100});  // destroyed with the other parts when the screen goes
    for (Button* corner : {buttons.present, capture})
        if (corner && corner->IsCreated()) {
            // Taps are cut off first, so a leaving button can't start another action.
            corner->DisableInteractions();
            corner->StopTweens(false);
            // Undoes the drop: from -100 back up to 200. The move is relative, so if the screen
            // hides in mid-drop the button ends higher still, also out of sight.
            MoveBy(corner, 0.3f, 0, 300).SetEase(Ease::InElastic, 0, UiKit::kElasticPeriod);
            Sequence(corner);
        }
    UiKit::Exit(buttons.restart, 0.2f, {0, -200});
    // Exits are sent to all the offers instead of shownOffer alone, because ReplaceWithRate may
    // have put the rate offer in its place meanwhile.
    for (Button* btn : {buttons.rate, buttons.share, buttons.video}) UiKit::Exit(btn, 0.1f, {0, -200});
    for (Button* btn : {buttons.unlock1, buttons.unlock2, buttons.wheel, buttons.nextlevel})
        UiKit::Exit(btn, 0.1f, {0, -100});
    UiKit::Exit(buttons.facebook, 0, {-400, 0});
    UiKit::Exit(buttons.twitter, 0, {400, 0});
    UiKit::Exit(buttons.instagram, 0, {400, 0});
    UiKit::Exit(buttons.store, 0, {-400, 0});
    UiKit::Exit(buttons.more, 0, {0, -100});
    StopTweens(false);
    // Matches the 0.3 s moves above; a shorter time would cut them off.
    RemoveAfter(0.3f);
    return true;
}

// Destroys the parts once the screen has gone. A button added in Build belongs in this list and
// needs an exit in CustomHide too.
void Finish::OnHide() {
    Screen::OnHide();
    for (Node* n : {application, update, missions, static_cast<Node*>(score)})
        if (n) n->Destroy(true);
    auto& b = buttons;
    for (Button* btn : {b.restart, b.store, b.more, b.facebook, b.twitter, b.instagram, b.rate, b.video,
                        b.share, b.present, b.unlock1, b.unlock2, b.wheel, b.nextlevel, capture})
        if (btn) btn->Destroy(true);
}

// Covers the view with the foreground, runs the action at full cover and then uncovers it, so the
// player doesn't see the scene being reset. Without a foreground the action runs at once, so the
// restart still happens.
void Finish::RestartFlash(engine::Action action) {
    Node* fg = controller && controller->environment ? controller->environment->foreground : nullptr;
    if (!fg) {
        if (action) action();
        return;
    }
    fg->Create(true);
    fg->StopTweens(false);
    engine::Color white = UiKit::FlashColor();
    // Keeps the current opacity, so a flash that starts while the foreground is partly visible
    // carries on from there instead of jumping.
    white.a = Node_Color::GetFade(fg);
    Node_Color::SetColor(fg, white);
    // The Finish calls after the fades are the global tween function. It needs the leading colons
    // because inside this namespace the plain name means the screen class.
    Fade(fg, UiKit::FlashTime(0.2f), 1);
    ::Finish(fg, std::move(action));
    Fade(fg, UiKit::FlashTime(0.01f), 0);
    ::Finish(fg, [fg] { fg->Destroy(true); });
    Sequence(fg);
}

void Finish::ResetForPrepare(bool resetCamera) {
    ScreenServices::RestartToPrepare(controller, {.camera = resetCamera});
}

// The restart is chosen before hiding; the reset waits for two steps, the end of the hide and then
// the full flash. The camera is left alone, unlike in GotoPrePare.
void Finish::OnRestart() {
    ScreenServices::ChooseRestart(controller);
    Hide([this] { RestartFlash([this] { ResetForPrepare(false); }); });
}

void Finish::GotoPrePare() {
    Hide([this] { RestartFlash([this] { ResetForPrepare(true); }); });
}

// Skips the level after a completed video. The level is advanced first and the stage counter asked
// afterwards: a result of 0 shows the skin popup, where there is one, and goes on when it calls
// back; other results go straight on.
void Finish::OnNextLevel() {
    ScreenServices::ShowRewarded(controller, ScreenServices::Reward::NEXT_LEVEL, [this](bool completed) {
        if (!completed || !controller || !controller->counter) return;
        controller->counter->OnLevel();
        if (controller->counter->OnStageCounter() != 0) {
            GotoPrePare();
        } else if (auto* skin = controller->popups.unlock.skin) {
            skin->Show([this] { GotoPrePare(); }, Popups::UnlockSkin::UnlockType::NONE);
        } else {
            GotoPrePare();
        }
    });
    // Outside the callback, so the square goes whether or not the video is completed.
    ScreenServices::HideSquare();
}

// Swaps an offer for the rate offer at height y. When the leaving button is null or not up, just
// the second half runs.
void Finish::ReplaceWithRate(Button* leaving, float y) {
    // The offer row sits right above the restart: the leaving offer fades where it is and the
    // rate offer fades in at its place, so neither passes over the restart.
    if (leaving && leaving->IsCreated()) {
        leaving->DisableInteractions();
        leaving->StopTweens(false);
        Fade(leaving, 0.2f, 0).SetEase(Ease::InElastic, 0, UiKit::kElasticPeriod);
        ::Finish(leaving, [leaving] { leaving->Destroy(true); });
        Sequence(leaving);
    }
    // The zero offset makes it appear in place. The check stops a repeated call from starting the
    // entrance again while the rate offer is up.
    if (buttons.rate && !buttons.rate->IsCreated()) UiKit::Entrance(buttons.rate, {0, y}, 0.5f, {0, 0});
}

// An unfinished video pays nothing and leaves the offer up for another try. After payment the
// button's present height is passed on, so the rate offer lands in the same row.
void Finish::OnVideo() {
    ScreenServices::ShowRewarded(controller, ScreenServices::Reward::CURRENCY, [this](bool completed) {
        if (!completed) {
            UiKit::Refuse(buttons.video);
            return;
        }
        GemPopup(controller, kVideoReward);
        ReplaceWithRate(buttons.video, buttons.video ? Node_Position::GetPositionY(buttons.video) : 0);
    });
    ScreenServices::HideSquare();
}

void Finish::OnShare() {
    ScreenServices::Share(controller, [this](bool ok) {
        if (!ok) {
            UiKit::Refuse(buttons.share);
            return;
        }
        GemPopup(controller, kShareReward);
        // Reported after a successful share alone; a failed one returns above.
        ScreenServices::ReportShareIncome(kShareReward);
        ReplaceWithRate(buttons.share, buttons.share ? Node_Position::GetPositionY(buttons.share) : 0);
    });
    ScreenServices::HideSquare();
}

// Shares without paying or reporting; a failure just shakes off through the share button's
// refusal.
void Finish::OnSmallShare() {
    ScreenServices::Share(controller, [this](bool ok) {
        if (!ok) UiKit::Refuse(buttons.share);
    });
}

void Finish::OnUnlock1() {
    Popups::UnlockRandom* random = controller ? controller->popups.unlock.random : nullptr;
    // Leaves before the button is disabled, so a missing popup can't leave it dead.
    if (!random) return;
    // One grant per offer: a second tap while the video loads does nothing.
    if (buttons.unlock1) buttons.unlock1->DisableInteractions();
    random->ShowVideo(
        Item::Type::SONG, [this] { OnSong(); },
        [this, random] {
            random->Hide();
            // The screen may have been hidden while the video was loading, so taps are enabled
            // again just on a button that is still up.
            if (buttons.unlock1 && buttons.unlock1->IsCreated()) buttons.unlock1->EnableInteractions();
        });
}

void Finish::OnUnlock2() {
    Popups::UnlockRandom* random = controller ? controller->popups.unlock.random : nullptr;
    if (random) {
        if (buttons.unlock2) buttons.unlock2->DisableInteractions();
        random->Show(
            Item::Type::SONG, [this] { OnSong(); }, true, true);
    }
    ScreenServices::HideSquare();
}

void Finish::OnWheel() {
    // Changes state directly, without the Hide that the store, settings and capture handlers use.
    if (controller && controller->screens.wheel)
        controller->ChangeState(State::WHEEL);
    else
        engine::Log::Info("SCREENS: [finish] no wheel screen in the scene");
    ScreenServices::HideSquare();
}

void Finish::OnRate() {
    // Without a rate popup the tap goes straight to the platform's review page.
    if (controller && controller->popups.rate)
        controller->popups.rate->Show();
    else
        Media::OpenReview();
}

void Finish::OnStore(int32_t index) {
    // Checked before hiding; otherwise the screen would go away with no store to follow it. OnMore
    // and OnCapture check for the same reason.
    if (!controller || !controller->screens.store) return;
    Hide([this, index] {
        // Index 0 means no particular tab, and the stored one is left as it is. Others are saved
        // before the state changes: OnSong passes 2, so 2 is already stored when the store opens.
        if (index != 0) {
            Storage::SetInt(Menu::kTabIndexKey, index);
            Storage::Save();
        }
        controller->ChangeState(State::STORE);
    });
}

void Finish::OnSong() {
    OnStore(2);
}

void Finish::OnMore() {
    if (!controller || !controller->screens.more) return;  // hidden without its screen
    Hide([this] { controller->ChangeState(State::MORE); });
}

void Finish::OnFacebook() {
    Media::OpenPublisherFacebook();
}
void Finish::OnTwitter() {
    Media::OpenPublisherTwitter();
}
void Finish::OnInstagram() {
    Media::OpenPublisherInstagram();
}

void Finish::OnCapture() {
    if (!controller || !controller->screens.capture) return;
    Hide([this] { controller->ChangeState(State::CAPTURE); });
}

void Finish::OnPresent() {
    if (auto* gift = dynamic_cast<::Buttons::Present*>(buttons.present)) gift->OnTap();
}

// Replaces the song offers when the data changes; with neither up, nothing happens.
void Finish::OnUpdateData() {
    Button* u1 = buttons.unlock1;
    Button* u2 = buttons.unlock2;
    const bool live1 = u1 && u1->IsCreated();
    const bool live2 = u2 && u2->IsCreated();
    if (!live1 && !live2) return;
    // Read before the swap starts. If both are up, the second one's height serves for both, and
    // the second swap finds the rate offer already there.
    const float y = live2 ? Node_Position::GetPositionY(u2) : Node_Position::GetPositionY(u1);
    if (live1) ReplaceWithRate(u1, y);
    if (live2) ReplaceWithRate(u2, y);
}

}  // namespace Screens
