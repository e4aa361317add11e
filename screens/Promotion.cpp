/*
 * Builds and runs a board of seven daily reward tiles. OnShow takes the day on offer from
 * DailyReward::Begin and recreates the tiles, and a tile picks its look in OnCreate by comparing
 * its own day with that index. A tap goes through the tile's OnClaim, whose state change starts
 * the board's OnComplete, and then the board's OnClaim pays. The count-down and the closing button
 * both leave through OnClose, which hides the board and chooses the next controller state. The
 * index must be set before the tiles are recreated.
 */
#include "screens/Promotion.h"

#include "application/Controller.h"
#include "economy/ControllerStore.h"
#include "economy/DailyReward.h"
#include "economy/RewardTrace.h"
#include "economy/UnlockRandom.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "framework/NodeAccess.h"
#include "framework/Storage.h"
#include "framework/Text.h"
#include "framework/Times.h"
#include "framework/Tweens.h"
#include "screens/CurrencyPromotion.h"
#include "screens/RewardLook.h"
#include "screens/UiKit.h"

using engine::Ease;
using CState = Controller::State;

namespace {
constexpr engine::Color kFuture{0.29f, 0.22f, 0.54f, 1};
constexpr engine::Color kClaimed{0.20f, 0.50f, 0.36f, 1};
constexpr engine::Color kToday{1.00f, 0.58f, 0.16f, 1};
constexpr engine::Color kWeekFuture{0.55f, 0.20f, 0.55f, 1};  // day 7 has its own scheme
constexpr engine::Color kWeekToday{0.95f, 0.30f, 0.55f, 1};
// Names the looping pulse so that ChangeState can stop it by name when the tile's state changes.
constexpr const char* kPulse = "promotion.pulse";

// Tile centres: days 1-6 in two rows of three, day 7 across the bottom.
engine::Vec2 TilePlace(int day) {
    if (day == 7) return {0, -420};
    // Day 3 gives k = 2, the right end of the top row at {320, 330}; day 5 gives k = 4, the middle
    // of the second row at {0, -30}.
    const int k = day - 1;
    return {-320.0f + 320.0f * static_cast<float>(k % 3), k < 3 ? 330.0f : -30.0f};
}
}  // namespace

// ---- day tile ---------------------------------------------------------------------------

void DisplayPromotionElement::OnCreate() {
    Button::OnCreate();
    if (text1) text1->SetData(index);
    if (text2) text2->SetData(DailyReward::Amount(index));
    // Back to NONE, so that ChangeState does not return early when the tile gets the same state as
    // in the last showing, and so that p cannot still say CURRENT.
    p = state = State::NONE;
    // With day 3 on offer, tiles 1 and 2 become COMPLETE, tile 3 CURRENT and tiles 4 to 7 NORMAL.
    // Without a board the day is 0 and tiles 1 to 7 come out NORMAL.
    const int32_t offered = promotion ? promotion->GetIndex() : 0;
    ChangeState(index == offered ? State::CURRENT : (index < offered ? State::COMPLETE : State::NORMAL));
}

// Applies a state to the colour, the two decorations, the touch handling and the pulse together. A
// repeated state changes nothing, so the pulse is not started twice.
void DisplayPromotionElement::ChangeState(State next) {
    if (next == state) return;
    p = state;
    state = next;
    // The pulse stops before the scale is reset; if it went on, it would overwrite the scale and a
    // claimed tile would keep beating.
    StopTween(kPulse);
    Node_Scale::SetScale(this, 1);
    const bool week = index == 7;
    if (face)
        face->color = next == State::CURRENT    ? (week ? kWeekToday : kToday)
                      : next == State::COMPLETE ? kClaimed
                                                : (week ? kWeekFuture : kFuture);
    // The cast to void gives both branches of the conditional the same type.
    if (decoration1) next == State::COMPLETE ? (void)decoration1->Create(true) : decoration1->Destroy(true);
    if (decoration2) next == State::CURRENT ? (void)decoration2->Create(true) : decoration2->Destroy(true);
    SetInteractions(next == State::CURRENT);
    if (next == State::CURRENT) {
        // Half a second up and half a second back to 1, so each beat takes a second and the loop
        // restarts without a jump.
        Scale(this, 0.5f, 1.08f).SetEase(Ease::InOutSine);
        Scale(this, 0.5f, 1.0f).SetEase(Ease::InOutSine);
        Loops(this);
        Name(this, kPulse);
        Sequence(this);
    }
    // Only a claim makes this change. A tile that opens as COMPLETE comes from NONE, so showing
    // the board does not report days claimed earlier.
    if (p == State::CURRENT && next == State::COMPLETE && promotion) promotion->OnComplete();
}

void DisplayPromotionElement::OnClaim() {
    if (state != State::CURRENT || !promotion) return;
    SetInteractions(false);
    // Day and board are read before ChangeState, so the payment does not depend on what the state
    // change leaves in the tile.
    const int32_t day = index;
    Screens::Promotion* board = promotion;
    // The tile is marked before the payment: from here on a second tap fails the state check at
    // the top.
    ChangeState(State::COMPLETE);
    board->OnClaim(day);
}

// ---- count-down -------------------------------------------------------------------------

void DisplayPromotionCounter::Update() {
    const int32_t t = DailyReward::NextDay();
    // Worked out in 64 bits, so the difference of two times cannot overflow.
    const int64_t left = static_cast<int64_t>(t) - Times::Now();
    // The text changes once a second, not every frame; never a negative count-down.
    if (const int32_t seconds = left > 0 ? static_cast<int32_t>(left) : 0; text && seconds != shown_) {
        // shown_ starts at -1, which no count of seconds can equal, so the first update with a
        // text writes it.
        shown_ = seconds;
        // Once t has passed, the present moment takes its place, so the helpers are not asked
        // about a time already behind.
        const int32_t shown = left > 0 ? t : Times::Now();
        text->SetData(Times::Decorate(Times::HoursLeft(shown)), Times::Decorate(Times::MinutesLeft(shown)),
                      Times::Decorate(Times::SecondsLeft(shown)));
    }
    // This holds on every frame after the time is up; the closing_ check in OnClose lets only the
    // first call start a hide.
    if (left <= 0 && promotion && promotion->IsCreated()) promotion->OnClose();
}

namespace Screens {

// ---- board ------------------------------------------------------------------------------

Promotion* Promotion::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* root =
        UiKit::MakeRect(scene, parent, "Promotion", {0, 0}, engine::DesignResolution());
    UiKit::Stretch(root);
    auto* screen = root->AddComponent<Promotion>();

    engine::GameObject* bg = scene.CreateObject("background", root);
    UiKit::AddRect(bg, {0.5f, 0.5f}, {0, 0}, {0, 0});
    UiKit::Stretch(bg);
    auto* dim = bg->AddComponent<engine::Image>();
    dim->color = {0.06f, 0.05f, 0.14f, 0.92f};
    // The dim fills the screen and takes the touches that miss a tile, so they do not reach what
    // lies beneath.
    dim->raycastTarget = true;
    screen->background = bg->AddComponent<Node>();
    screen->background->autocreate = true;

    screen->title = UiKit::Anchored(UiKit::MakeText(scene, root, "title", {0, -190}, {1000, 160},
                                                    "DAILY REWARD", 110, UiKit::Colors::kGold),
                                    UiKit::kTop);
    screen->title->autocreate = true;
    // The count-down is its own node; its text lives inside it.
    engine::GameObject* counterGo = UiKit::MakeRect(scene, root, "counter", {0, -310}, {1000, 80});
    UiKit::Anchor(counterGo, UiKit::kTop);
    Text* next = UiKit::MakeText(scene, counterGo, "text", {0, 0}, {1000, 80}, "NEXT DAY IN ^1:^2:^3", 50,
                                 {1, 1, 1, 0.8f});
    next->autocreate = true;
    screen->counter = counterGo->AddComponent<DisplayPromotionCounter>();
    screen->counter->autocreate = true;
    screen->counter->text = next;
    screen->counter->promotion = screen;

    screen->board = UiKit::MakeNode(scene, root, "board", {0, 40}, {1080, 1200});
    screen->board->autocreate = true;
    for (int day = 1; day <= kDays; ++day) {
        const bool week = day == 7;
        const engine::Vec2 size = week ? engine::Vec2{940, 300} : engine::Vec2{290, 330};
        engine::Image* face = nullptr;
        auto* tile = RewardLook::MakeButton<DisplayPromotionElement>(
            scene, screen->board->gameObject, "element" + std::to_string(day), TilePlace(day), size,
            week ? kWeekFuture : kFuture, &face);
        tile->face = face;
        tile->index = day;
        tile->promotion = screen;
        // The glow first, so the texts draw over it.
        tile->decoration2 =
            UiKit::MakeNode(scene, tile->gameObject, "decoration2", {0, 0}, {size.x + 40, size.y + 40});
        auto* glow = tile->decoration2->gameObject->AddComponent<engine::Image>();
        glow->sprite = engine::Resources::LoadTexture("UI/star");
        glow->color = {1, 0.92f, 0.5f, 0.35f};
        glow->raycastTarget = false;
        tile->text1 = UiKit::MakeText(scene, tile->gameObject, "text1", {0, size.y * 0.5f - 50}, {size.x, 70},
                                      "DAY ^1", 50, UiKit::Colors::kWhite);
        tile->text1->autocreate = true;
        // On day 7 the gem stands left of the amount. On the other days it is centred above it,
        // with the amount at -330 / 2 + 60 = -105.
        const float gemY = week ? -10.0f : 10.0f;
        UiKit::MakeImage(scene, tile->gameObject, "gem", {week ? -120.0f : 0.0f, gemY}, {110, 110},
                         {0.35f, 0.85f, 1, 1}, "UI/gem");
        tile->text2 =
            UiKit::MakeText(scene, tile->gameObject, "text2",
                            week ? engine::Vec2{90, gemY} : engine::Vec2{0, -size.y * 0.5f + 60},
                            {week ? 300.0f : size.x, 80}, "^1", week ? 80 : 56, UiKit::Colors::kWhite);
        tile->text2->autocreate = true;
        if (week)
            UiKit::MakeText(scene, tile->gameObject, "skin", {0, -size.y * 0.5f + 45}, {size.x, 60},
                            "OR A NEW PLATE SKIN", 38, {1, 1, 1, 0.85f})
                ->autocreate = true;
        // The claimed mark in the lower right corner, clear of the texts.
        tile->decoration1 = UiKit::MakeNode(scene, tile->gameObject, "decoration1",
                                            {size.x * 0.5f - 48, -size.y * 0.5f + 48}, {80, 80});
        UiKit::MakeImage(scene, tile->decoration1->gameObject, "check", {0, 0}, {80, 80},
                         UiKit::Colors::kWhite, "UI/check");
        tile->pointerClick.push_back([tile] { tile->OnClaim(); });
        // Stored by day less one: day 1 is element 0 and day 7 fills the last slot.
        screen->elements[static_cast<size_t>(day - 1)] = tile;
    }

    UiKit::ButtonStyle style;
    style.face = UiKit::Colors::kGreen;
    style.fontSize = 64;
    // Unlike the title and the board, this button is not marked autocreate: it comes in through
    // the Entrance call in OnComplete.
    screen->close = UiKit::Anchored(
        UiKit::MakeButton(scene, root, "close", {0, 150}, {520, 160}, "COLLECTED", "check", style),
        UiKit::kBottom);
    screen->close->pointerClick.push_back([screen] { screen->OnClose(); });
    return screen;
}

bool Promotion::State() {
    return DailyReward::Due();
}

bool Promotion::CustomShow() {
    // The last close left this true, and OnClose would refuse to run in the new showing.
    closing_ = false;
    Create(true);
    if (background) {
        background->Create(true);
        Node_Color::SetFade(background, 0);
        Fade(background, 0.2f, 1);
        Sequence(background);
    }
    if (board) {
        // An earlier showing may have left the board lifted and faded out, so its tweens are
        // stopped before place and fade are put back.
        board->StopTweens(false);
        Node_Position::SetPosition(board, 0, 40);
        Node_Color::SetFade(board, 1);
    }
    // Removed before OnShow, which may start the sequence that brings the button in again.
    if (close) close->Destroy(true);
    OnShow();
    return true;
}

void Promotion::OnShow() {
    index = DailyReward::Begin();
    for (DisplayPromotionElement* e : elements) {
        if (!e) continue;
        e->controller = controller;
        // A tile works out its state only in OnCreate, so it has to be destroyed and created again
        // to follow a new day.
        e->Destroy(true);
        e->Create(true);  // the state from the day on offer
    }
    // Nothing left to claim (a visit within the day): the way out is there at once.
    if (!DailyReward::Pending()) OnComplete();
    Screen::OnShow();
}

void Promotion::OnComplete() {
    // The delays add up within one sequence: the board starts to rise at 3 s and the button comes
    // in at 3.25 s.
    Delay(this, 3.0f);
    ::Finish(this, [this] {
        if (!board) return;
        board->StopTweens(false);
        // The move is relative: from the 40 set in CustomShow the board ends at 80.
        MoveBy(board, 0.6f, 0, kBoardLift).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
        Sequence(board);
    });
    Delay(this, 0.25f);
    ::Finish(this, [this] { UiKit::Entrance(close, {0, 50}, 0, {0, 100}); });
    Sequence(this);
}

void Promotion::OnClaim(int32_t day) {
    Controller* c = controller;
    Counter* wallet = c ? c->counter : nullptr;
    // The cast gives null when the popup is absent or of another type; the payment then goes on
    // without the popup.
    auto* gems = c ? dynamic_cast<Popups::CurrencyPromotion*>(c->popups.currency.promotion) : nullptr;
    auto payGems = [wallet, gems, day] {
        const int32_t amount = DailyReward::Claim(wallet, day);
        // An amount of zero or less leaves no trace and opens no popup.
        if (amount <= 0) return;
        RewardTrace::Amount("promotion", amount);
        if (gems) gems->Show(amount, true);
    };
    if (day != 7) {
        payGems();
        return;
    }
    // Day 7: the board closes, then a plate skin is given (free: a gift does not take the
    // player's gems), or 5,000 gems when no plate is left to give.
    OnClose();
    auto* random = c ? dynamic_cast<Popups::UnlockRandom*>(c->popups.unlock.random) : nullptr;
    // The plate is tried only while this same day is still pending. Otherwise control falls
    // through to payGems, where Claim decides the amount.
    if (random && DailyReward::Pending() && DailyReward::GetIndex() == day) {
        // Cleared before Show, so that the save made with the plate also records the day as paid.
        // When Show returns false the flag is set again below and gems are paid instead.
        DailyReward::ClearPending();  // saved with the unlocked plate
        if (random->Show(Item::Type::PLATE, nullptr, false, false)) {
            RewardTrace::Item("promotion", Item::TypeName(Item::Type::PLATE), random->index);
            return;
        }
        Storage::SetInt(DailyReward::kPendingKey, 1);  // nothing was saved: still owed
    }
    payGems();
}

void Promotion::OnClose() {
    if (closing_ || !IsCreated()) return;
    closing_ = true;
    // The next state is chosen inside the callback, so controller and c->p are read when it runs
    // and not when the close was asked for.
    Hide([this] {
        Controller* c = controller;
        if (!c) return;
        const CState p = c->p;
        if (p == CState::NONE)
            c->ChangeState(CState::MENU);
        else if (p == CState::GAME || p == CState::REVIVE || p == CState::COMPLETE)
            c->ChangeState(CState::FINISH);
        else
            c->ChangeState(CState::NONE);
    });
}

bool Promotion::CustomHide() {
    // Drops what is left of the OnComplete sequence; otherwise it could lift the board or bring
    // the button in during the exit.
    StopTweens(false);
    UiKit::Exit(close, 0, {0, -100});
    if (board) {
        board->StopTweens(false);
        Fade(board, 0.2f, 0);
        Sequence(board);
    }
    if (background) {
        Fade(background, 0.3f, 0);
        Sequence(background);
    }
    // As long as the background's fade, the longer of the two, so neither is cut off.
    RemoveAfter(0.3f);
    return true;
}

}  // namespace Screens
