/*
 * Draws one store tile for the item it is handed and carries out a tap on it: select, close the
 * store, open a page, play a video or pay. Build makes every badge and preview once; SetItem binds
 * an item, sizes the tile with Layout and calls OnUpdateData, which shows just the parts that the
 * item's state and category call for. OnTap changes the item and then has the tile or the store
 * refresh, since the picture is derived from the item. Popup and video callbacks run later, so
 * they capture the item, store and controller instead of reading the tile's current binding.
 */
#include "screens/DisplayStoreElement.h"

#include <algorithm>

#include "application/Controller.h"
#include "application/Counter.h"
#include "application/Environment.h"
#include "economy/ControllerMissions.h"
#include "economy/ControllerStore.h"
#include "economy/UnlockIndex.h"
#include "economy/Unlocks.h"
#include "engine/Components.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "framework/NodeAccess.h"
#include "framework/Sound.h"
#include "framework/Text.h"
#include "framework/Tweens.h"
#include "gameplay/ControllerSongs.h"
#include "screens/Store.h"
#include "screens/UiKit.h"

using engine::Ease;
using State = Controller::State;

namespace {
constexpr engine::Color kFace{0.20f, 0.18f, 0.36f, 1};
constexpr engine::Color kFrame{0.30f, 0.27f, 0.50f, 1};
constexpr engine::Color kPill{0.10f, 0.09f, 0.20f, 0.92f};

// Without a controller or mission controller the answer is 0, so a mission item then shows its
// full mission count.
int32_t CompletedMissions(Controller* c) {
    return c && c->controllers.mission ? c->controllers.mission->GetCompleteMissions() : 0;
}

// Finds a named child's image and gives null if the node, the child or the component is absent, so
// callers test the result. The names must match those used when the tile is built.
engine::Image* ImageOf(Node* node, const char* child) {
    if (!node) return nullptr;
    engine::GameObject* go = node->gameObject->FindChild(child);
    return go ? go->GetComponent<engine::Image>() : nullptr;
}

// A badge: a node with a pill (or mark) image, an optional icon and an optional number.
DisplayStoreElementState* Badge(engine::Scene& scene, engine::GameObject* parent, const char* name,
                                engine::Vec2 size, engine::Color color, const char* icon, const char* label,
                                bool number) {
    engine::GameObject* go = UiKit::MakeRect(scene, parent, name, {0, 0}, size);
    auto* badge = go->AddComponent<DisplayStoreElementState>();
    UiKit::MakeImage(scene, go, "pill", {0, 0}, size, color, "", true)->roundness = 0.5f;
    // An empty label counts as none, but a numbered badge gets its text node even so, blank until
    // Create writes the number.
    const bool withText = number || (label && *label);
    if (icon && *icon) {
        const float s = size.y * 0.62f;
        UiKit::MakeImage(scene, go, "icon", {withText ? -size.x * 0.5f + size.y * 0.55f : 0, 0}, {s, s},
                         UiKit::Colors::kWhite, std::string("UI/") + icon);
    }
    if (withText) {
        // The text gives up room on the left for the icon. On a 196 by 60 pill, left is 27, so the
        // box is 169 wide and centred at 13.5, and its right edge stays on the pill's edge at 98.
        // The font size is 37, cut from 37.2.
        const float left = icon && *icon ? size.y * 0.45f : 0;
        badge->text =
            UiKit::MakeText(scene, go, "text", {left * 0.5f, 0}, {size.x - left, size.y}, label ? label : "",
                            static_cast<int>(size.y * 0.62f), UiKit::Colors::kWhite);
        badge->text->autocreate = true;
    }
    return badge;
}

// The preview sits 20 above the centre to leave room for the unlock badge below it. ShowPreview
// later finds the image by the name "face" to change its sprite. A disc is the same square image
// with full rounding and a small highlight.
Node* Preview(engine::Scene& scene, engine::GameObject* parent, const char* name, bool disc) {
    Node* node = UiKit::MakeNode(scene, parent, name, {0, 20}, {150, 150});
    engine::Image* face = UiKit::MakeImage(scene, node->gameObject, "face", {0, 0}, {150, 150},
                                           engine::Color::White(), "", true);
    if (disc) {
        face->roundness = 0.5f;
        UiKit::MakeImage(scene, node->gameObject, "gloss", {-30, 36}, {48, 34}, {1, 1, 1, 0.35f}, "", true)
            ->roundness = 0.5f;
    }
    return node;
}

// Destroys the node only if it is up, so OnUpdateData can run it over its whole list whatever was
// shown before.
void Hide(Node* n) {
    if (n && n->IsCreated()) n->Destroy(true);
}
}  // namespace

// ---- badges and the song body -------------------------------------------------------------------

int32_t DisplayStoreElementState::Number(const Item& item, int32_t completedMissions) {
    // Picks the number for a badge, or -1 for none. A mission item needing 10 with 7 done gives 3;
    // with 10 done nothing is left, so the gem price is given instead. This must agree with the
    // badge choice in OnUpdateData, which moves from the mission badge to the currency badge at
    // the same point.
    switch (item.category) {
        case Item::Category::MISSION: {
            const int32_t left = item.missions - completedMissions;
            return left > 0 ? left : item.price;
        }
        case Item::Category::VIDEO:
            return item.video;
        case Item::Category::CURRENCY:
            return item.price;
        default:
            return -1;
    }
}

void DisplayStoreElementState::Create(const Item& item, int32_t completedMissions) {
    Node::Create(true);
    const int32_t n = Number(item, completedMissions);
    // A result of -1 leaves the text alone, which keeps fixed labels such as "LIKE" on the social
    // badges.
    if (text && n >= 0) text->SetValue(std::to_string(n));
}

void DisplaySongElement::Create(const Item& item) {
    Node::Create(true);
    if (title) {
        const std::string* name = &item.name;
        if (controller && controller->controllers.songs) {
            const auto& songs = controller->controllers.songs->leves;
            // The song list's title wins when the index lies inside the list; otherwise the item's
            // own name stands in. The pointer avoids copying either string.
            if (item.index >= 0 && item.index < static_cast<int32_t>(songs.size()))
                name = &songs[item.index].title;
        }
        title->SetValue(*name);
    }
    if (icon) {
        // The note is taken down first because the tile may have shown an unlocked song before; a
        // locked song is left without one.
        icon->Destroy(true);
        if (item.state != Item::State::LOCKED) icon->Create(true);
    }
}

// ---- the tile -----------------------------------------------------------------------------------

DisplayStoreElement* DisplayStoreElement::Build(engine::Scene& scene, engine::GameObject* parent,
                                                Screens::Store* store) {
    engine::GameObject* go = scene.CreateObject("tile", parent);
    UiKit::AddRect(go, {0.5f, 0.5f}, {0, 0}, {kSize, kSize});
    go->AddComponent<engine::CanvasGroup>();
    UiKit::MakeImage(scene, go, "face", {0, 0}, {kSize, kSize}, kFace, "", true);
    go->AddComponent<engine::Selectable>();
    auto* tile = go->AddComponent<DisplayStoreElement>();
    tile->store = store;
    // The controller comes from the store, so a tile built without a store has neither, and the
    // methods below test for both.
    tile->controller = store ? store->controller : nullptr;
    tile->buttonScale.onPointerDown = {0.94, 0.08};
    tile->buttonScale.onPointerUp = {1.0, 0.1};
    // Sliding off the tile restores full size too; otherwise it could stay at the pressed 0.94.
    tile->buttonScale.onPointerExit = {1.0, 0.1};
    tile->pointerClick.push_back([tile] { tile->OnTap(); });

    States& s = tile->states;
    // Frames first: they sit under the preview.
    s.normal = Badge(scene, go, "normal", {kSize - 16, kSize - 16}, kFrame, "", "", false);
    s.select = Badge(scene, go, "select", {kSize - 8, kSize - 8}, Screens::Store::kSelected, "", "", false);
    // Badge rounds its image fully, which suits a pill but not a tile-sized frame, so both frames
    // are cut back to 0.25.
    if (auto* pill = ImageOf(s.select, "pill")) pill->roundness = 0.25f;
    if (auto* pill = ImageOf(s.normal, "pill")) pill->roundness = 0.25f;
    // Covers the middle of the selection colour. It is 20 smaller than the frame, so a ring 10
    // wide stays visible on each side.
    UiKit::MakeImage(scene, s.select->gameObject, "inner", {0, 0}, {kSize - 28, kSize - 28}, kFace, "", true);

    Elements& e = tile->elements;
    e.random = Preview(scene, go, "random", true);
    e.ball = Preview(scene, go, "ball", true);
    e.plate = Preview(scene, go, "plate", false);
    {
        // The song body is shifted 90 to the left, leaving the right end of the wide tile for the
        // unlock badge.
        engine::GameObject* body = UiKit::MakeRect(scene, go, "song", {-90, 0}, {760, 140});
        e.song = body->AddComponent<DisplaySongElement>();
        e.song->icon = UiKit::MakeNode(scene, body, "icon", {-320, 0}, {96, 96});
        UiKit::MakeImage(scene, e.song->icon->gameObject, "note", {0, 0}, {96, 96}, UiKit::Colors::kPink,
                         "UI/music");
        e.song->title = UiKit::MakeText(scene, body, "title", {40, 0}, {540, 120}, "", 50,
                                        UiKit::Colors::kWhite, engine::TextAlign::LEFT);
        e.song->title->autocreate = true;
    }

    const engine::Vec2 pill{196, 60};
    s.random = Badge(scene, go, "random_badge", {64, 64}, UiKit::Colors::kPurple, "", "?", false);
    s.facebook = Badge(scene, go, "facebook", pill, UiKit::Colors::kFacebook, "", "LIKE", false);
    s.instagram = Badge(scene, go, "instagram", pill, UiKit::Colors::kInstagram, "", "FOLLOW", false);
    s.twitter = Badge(scene, go, "twitter", pill, UiKit::Colors::kTwitter, "", "FOLLOW", false);
    s.youtube = Badge(scene, go, "youtube", pill, {0.9f, 0.1f, 0.1f, 1}, "", "WATCH", false);
    s.currency = Badge(scene, go, "currency", pill, kPill, "gem", "", true);
    s.video = Badge(scene, go, "video", pill, UiKit::Colors::kOrange, "video", "", true);
    s.flag = Badge(scene, go, "flag", pill, kPill, "gem", "", true);
    s.mission = Badge(scene, go, "mission", pill, UiKit::Colors::kGreen, "star", "", true);
    s.update = Badge(scene, go, "update", {92, 46}, UiKit::Colors::kRed, "", "NEW", false);
    // As a child of the select frame, the check mark comes and goes with it, and being added after
    // "inner" it is drawn on top.
    UiKit::MakeImage(scene, s.select->gameObject, "check", {kSize * 0.5f - 34, kSize * 0.5f - 34}, {52, 52},
                     UiKit::Colors::kWhite, "UI/check");
    tile->Layout(false);
    return tile;
}

// Switches the tile between the square and the wide song shape, so one tile can serve either kind
// of item. Sizes and positions are worked out from the new size, which makes repeated calls
// harmless. It must run before OnUpdateData, which reads the random badge's position back from its
// node.
void DisplayStoreElement::Layout(bool song) {
    song_ = song;
    const engine::Vec2 size = song ? kSongSize : engine::Vec2{kSize, kSize};
    if (auto* rt = gameObject->GetComponent<engine::RectTransform>()) rt->sizeDelta = size;
    auto setSize = [](engine::GameObject* go, engine::Vec2 s) {
        if (!go) return;
        if (auto* rt = go->GetComponent<engine::RectTransform>()) rt->sizeDelta = s;
    };
    setSize(gameObject->FindChild("face"), size);
    // The insets repeat those of Build: 16 and 8 in total leave margins of 8 and 4 on each side.
    // The pill child is resized along with its badge, as it is the part that is drawn.
    for (auto [badge, inset] : {std::pair{static_cast<Node*>(states.normal), 16.0f},
                                std::pair{static_cast<Node*>(states.select), 8.0f}}) {
        setSize(badge->gameObject, {size.x - inset, size.y - inset});
        setSize(badge->gameObject->FindChild("pill"), {size.x - inset, size.y - inset});
    }
    setSize(states.select->gameObject->FindChild("inner"), {size.x - 28, size.y - 28});
    if (engine::GameObject* check = states.select->gameObject->FindChild("check"))
        if (auto* rt = check->GetComponent<engine::RectTransform>())
            rt->anchoredPosition = {size.x * 0.5f - 34, size.y * 0.5f - 34};
    // Unlock badges under the preview on a square tile, at the right end of a song's.
    const engine::Vec2 at = song ? engine::Vec2{size.x * 0.5f - 130, 0} : engine::Vec2{0, -82};
    for (Node* b : {static_cast<Node*>(states.facebook), static_cast<Node*>(states.instagram),
                    static_cast<Node*>(states.twitter), static_cast<Node*>(states.youtube),
                    static_cast<Node*>(states.currency), static_cast<Node*>(states.video),
                    static_cast<Node*>(states.flag), static_cast<Node*>(states.mission)})
        Node_Position::SetPosition(b, at.x, at.y);
    // The random badge keeps to the lower right corner of a square tile, at (82, -82), or the
    // right end of a song's. It has its own place because an unlock badge sits in the middle.
    Node_Position::SetPosition(states.random, song ? size.x * 0.5f - 60 : 82, song ? 0 : -82);
    Node_Position::SetPosition(states.update, -size.x * 0.5f + 58, size.y * 0.5f - 30);
}

// Keeps the pointer, not a copy, so the item must outlive its time on the tile, and state changes
// made here reach the caller's item. Null just unbinds: the picture stays as it was, while taps
// and refreshes do nothing.
void DisplayStoreElement::SetItem(Item* newItem) {
    item = newItem;
    if (!item) return;
    Create(true);
    Layout(item->type == Item::Type::SONG);
    OnUpdateData();
}

// The store is refreshed after the item has changed, as a refresh before that would draw the old
// state.
void DisplayStoreElement::ChangeState(Item::State state) {
    if (!item) return;
    item->ChangeState(controller, state, false);
    if (store) store->OnUpdateData(true);
}

void DisplayStoreElement::PopIn(Node* badge, engine::Vec2 at) {
    if (!badge) return;
    // Read before Create, which would make the badge count as already up. A badge standing at full
    // scale is just moved, so repeated refreshes do not make the frames bounce; one still growing
    // starts its pop again.
    const bool fresh = !badge->IsCreated() || Node_Scale::GetScaleX(badge) < 1;
    badge->Create(true);
    Node_Position::SetPosition(badge, at.x, at.y);
    if (!fresh) return;
    badge->StopTweens(false);
    Node_Scale::SetScale(badge, 0);
    Node_Color::SetFade(badge, 0);
    Scale(badge, 0.6f, 1).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
    // Sequence closes the tweens queued so far, so the scale and the fade that follows play side
    // by side, not one after the other.
    Sequence(badge);
    Fade(badge, 0.6f, 1).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
    Sequence(badge);
}

// Expects a bound item and the previews already hidden, as OnUpdateData leaves them; it brings up
// the one that fits. Songs have their own body and return early, so they are neither dimmed nor
// turned.
void DisplayStoreElement::ShowPreview(bool selected) {
    Environment* env = controller ? controller->environment : nullptr;
    const bool locked = item->state == Item::State::LOCKED;
    Node* shown = nullptr;
    if (item->type == Item::Type::SONG) {
        if (elements.song) elements.song->Create(*item);
        return;
    }
    // Tested before the type, so a random plate item shows the random disc and not the plate
    // square.
    if (item->action == Item::Action::RANDOM) {
        shown = elements.random;
        if (auto* face = ImageOf(shown, "face"))
            face->sprite = engine::Resources::LoadTexture("Balls/" + std::to_string(item->index));
    } else if (item->type == Item::Type::PLATE) {
        shown = elements.plate;
        if (auto* face = ImageOf(shown, "face")) {
            // Texture n of the plate's skin: the counter's plate, within the skin's count.
            int32_t n = controller && controller->counter ? controller->counter->values.plateIndex : 0;
            if (env) {
                // With plateIndex 7 and a count of 3, n is 1. A count of -1 stands for texture 0
                // alone, and a count of 0 leaves n as it is, which avoids dividing by zero.
                const int32_t count = env->GetCurrentSkin().plates;
                if (count == -1)
                    n = 0;
                else if (count > 0)
                    n %= count;
            }
            // Item 2001 with n of 1 gives "Platform/2001/1".
            const std::string path = "Platform/" + std::to_string(item->index) + "/" + std::to_string(n);
            face->sprite = engine::Resources::LoadTexture(path);
            // The same image serves one item after another, so a tint left by the colour skin has
            // to be cleared first.
            face->color = engine::Color::White();
            // The colour skin shows the plate colour in use.
            if (item->index == Environment::kColorSkinItem && env && controller->state == State::STORE &&
                env->settings.skins.size() > 1 && controller->counter) {
                const auto& schemes = env->settings.skins[1].colorSchemes;
                const int32_t k = controller->counter->values.colorCounter;
                // The counter's value is checked against the scheme list; outside it the plate
                // stays white.
                if (k >= 0 && k < static_cast<int32_t>(schemes.size())) face->color = schemes[k].plate;
            }
        }
    } else {
        shown = elements.ball;
        if (auto* face = ImageOf(shown, "face"))
            face->sprite = engine::Resources::LoadTexture("Balls/" + std::to_string(item->index));
    }
    if (!shown) return;
    const bool was = shown->IsCreated();
    shown->Create(true);
    // A locked item is shown dimmed, so the player sees what the price buys.
    Node_Color::SetFade(shown, locked ? 0.45f : 1.0f);
    // Random items turn whether selected or not; the others turn while selected and otherwise
    // rest, a plate tilted by -6 and a ball upright.
    const bool animate = selected || item->action == Item::Action::RANDOM;
    if (!animate) {
        shown->StopTweens(false);
        Node_Rotation::SetRotation(shown, shown == elements.plate ? -6.0f : 0.0f);
        return;
    }
    if (was && shown->GetTween()) return;  // already turning
    shown->StopTweens(false);
    if (shown == elements.plate) {
        // Starting at -15, where the second rotation ends, makes the 6 s swing repeat without a
        // jump.
        Node_Rotation::SetRotation(shown, -15);
        Rotate(shown, 3, 15).SetEase(Ease::InOutSine);
        Rotate(shown, 3, -15).SetEase(Ease::InOutSine);
        Loops(shown);
    } else {
        // The incremental loop carries on from the last angle: -100, -200, -300 and so on. A plain
        // restart would snap the disc back every 3 s.
        RotateBy(shown, 3, -100);
        Loops(shown, engine::LoopType::Incremental);
    }
    Sequence(shown);
}

// A userSelected of 0 means no imported song is in use; OnTap passes that same 0 to SelectUserSong
// to put the catalogue back in charge.
bool DisplayStoreElement::UserSongInUse() const {
    return controller && controller->controllers.songs && controller->controllers.songs->userSelected != 0;
}

void DisplayStoreElement::OnUpdateData() {
    if (!item) return;
    const Item::State state = item->state;
    // An imported song in use outranks the store's selected song, which then shows as a plain tile.
    const bool selected =
        state == Item::State::SELECTED && !(item->type == Item::Type::SONG && UserSongInUse());
    // Everything is cleared first because the tile may have held another item or state. The two
    // frames are left out of these lists on purpose: PopIn has to find a frame still up to know
    // that it need not bounce again.
    for (Node* b : {static_cast<Node*>(states.video), static_cast<Node*>(states.flag),
                    static_cast<Node*>(states.currency), static_cast<Node*>(states.facebook),
                    static_cast<Node*>(states.instagram), static_cast<Node*>(states.twitter),
                    static_cast<Node*>(states.youtube), static_cast<Node*>(states.random),
                    static_cast<Node*>(states.mission), static_cast<Node*>(states.update)})
        Hide(b);
    for (Node* p : {elements.random, elements.ball, elements.plate, static_cast<Node*>(elements.song)})
        Hide(p);

    if (state == Item::State::NONE) {
        // A song of no unlock kind: the frame only.
        PopIn(states.normal, {0, 0});
        Hide(states.select);
        return;
    }
    if (selected) {
        Hide(states.normal);
        PopIn(states.select, {0, 0});
    } else {
        Hide(states.select);
        PopIn(states.normal, {0, 0});
        if (item->action == Item::Action::RANDOM)
            PopIn(states.random,
                  {Node_Position::GetPositionX(states.random), Node_Position::GetPositionY(states.random)});
    }

    if (state == Item::State::LOCKED) {
        // Counted once, so the choice of badge and the number written on it rest on the same
        // value.
        const int32_t done = CompletedMissions(controller);
        DisplayStoreElementState* badge = nullptr;
        switch (item->category) {
            case Item::Category::SOCIAL:
                switch (item->action) {
                    case Item::Action::FACEBOOK:
                        badge = states.facebook;
                        break;
                    case Item::Action::INSTAGRAM:
                        badge = states.instagram;
                        break;
                    case Item::Action::TWITTER:
                        badge = states.twitter;
                        break;
                    case Item::Action::YOUTUBE:
                        badge = states.youtube;
                        break;
                    default:
                        break;
                }
                break;
            case Item::Category::CURRENCY:
                badge = states.currency;
                break;
            case Item::Category::FLAG:
                badge = states.flag;
                break;
            case Item::Category::VIDEO:
                // Videos still to watch show as a number. At zero the item is unlocked through the
                // popup, but just while the store is open, so a refresh elsewhere does not bring
                // the popup up.
                if (item->video > 0) {
                    badge = states.video;
                } else if (controller && controller->state == State::STORE &&
                           controller->popups.unlock.index) {
                    // The last video was watched: unlock it now, and select it once announced.
                    Item* it = item;
                    Screens::Store* s = store;
                    Controller* c = controller;
                    // The callback holds copies of the pointers because the tile may be bound to
                    // another item by the time the popup closes. The return skips the preview; the
                    // store's refresh in the callback draws the tile again.
                    controller->popups.unlock.index->Show(it->index, it->type, [it, s, c] {
                        it->ChangeState(c, Item::State::SELECTED, false);
                        if (s) s->OnUpdateData(true);
                    });
                    return;
                }
                break;
            case Item::Category::MISSION:
                // With 10 missions needed, 7 done shows the mission badge with 3 left, and 10 done
                // shows the currency badge with the price.
                badge = done < item->missions ? states.mission : states.currency;
                break;
            default:
                break;
        }
        if (badge) {
            badge->Create(*item, done);
            // Number gives -1 for the FLAG category, so Create wrote nothing and the price is
            // filled in here.
            if (badge == states.flag && badge->text) badge->text->SetValue(std::to_string(item->price));
        }
        if (item->update == 1) states.update->Create(true);
    }
    ShowPreview(selected);
}

void DisplayStoreElement::OnPointerClickAudio() {
    // Only the plain click on the tile in use; other taps play the tile's own sounds.
    if (item && item->state == Item::State::SELECTED) Button::OnPointerClickAudio();
}

// Answers a purchase the gems do not cover, and points to ways of getting more: the tile shakes at
// once, the gem counter 0.4 s later, and the store's video button after 0.6 s. The error sound
// plays at once and the cancel sound follows half a second later.
void DisplayStoreElement::Refuse() {
    UiKit::Refuse(this);
    if (controller && controller->counter && controller->counter->currency) {
        Node* gems = controller->counter->currency;
        Delay(gems, 0.4f);
        ::Finish(gems, [gems] { UiKit::Refuse(gems); });
        Sequence(gems);
    }
    if (store && store->buttons.video) {
        Button* video = store->buttons.video;
        // Scale and rotation are put back before the new tweens, so a second refusal in mid-shake
        // does not build on a half-turned button. Its resting scale here is 1.2.
        video->StopTweens(false);
        Node_Scale::SetScale(video, 1.2f);
        Node_Rotation::SetRotation(video, 0);
        Delay(video, 0.6f);
        Scale(video, 0.4f, 1.3f).SetEase(Ease::InSine);
        Scale(video, 0.1f, 1.2f).SetEase(Ease::InOutSine);
        Sequence(video);
        Delay(video, 0.6f);
        // The turns add up to zero (-10 + 20 - 20 + 10), so the button ends upright. They form a
        // second sequence with the same 0.6 s delay, which starts them together with the swell.
        RotateBy(video, 0.1f, -10);
        RotateBy(video, 0.1f, 20);
        RotateBy(video, 0.1f, -20);
        RotateBy(video, 0.1f, 10);
        Sequence(video);
    }
    if (audio.error) Sound::Play(audio.error);
    if (audio.cancel) {
        engine::AudioSource* cancel = audio.cancel;
        Delay(this, 0.5f);
        ::Finish(this, [cancel] { Sound::Play(cancel); });
        Sequence(this);
    }
}

// Settles the tap in a fixed order: first an imported song is set aside, then an unlocked item is
// selected or closes the store. What remains is locked and is tried as a social visit, then a
// video, then a gem purchase. Each branch returns, so a tap takes one route.
void DisplayStoreElement::OnTap() {
    if (!item || !store || !controller || !store->AcceptsTaps()) return;
    // Copied out for the callbacks below, which may run after SetItem has given the tile another
    // item.
    Item* it = item;
    Screens::Store* s = store;
    Controller* c = controller;
    // What a popup's closing does for every unlock below: the item is in use, the store shows it.
    auto selectAfter = [it, s, c] {
        it->ChangeState(c, Item::State::SELECTED, false);
        s->OnUpdateData(true);
    };
    // Choosing one of the catalogue's songs puts it in use over an imported one; a tap on the
    // store's selected song while an imported one plays selects it again rather than closing.
    if (it->type == Item::Type::SONG &&
        (it->state == Item::State::NORMAL || it->state == Item::State::SELECTED) && c->controllers.songs) {
        // Read before the next line clears the imported choice, after which UserSongInUse would
        // say no.
        const bool wasImported = UserSongInUse();
        c->controllers.songs->SelectUserSong(0);
        if (wasImported && it->state == Item::State::SELECTED) {
            if (c->environment) c->environment->UpdateIndexes();
            if (audio.selected) Sound::Play(audio.selected);
            s->Trace("select", it);
            s->OnUpdateData(true);
            return;
        }
    }
    switch (it->state) {
        case Item::State::NORMAL:
            ChangeState(Item::State::SELECTED);
            if (audio.selected) Sound::Play(audio.selected);
            s->Trace("select", it);
            return;
        case Item::State::SELECTED:
            s->Trace("select", it);
            // A tap on the item already in use confirms it and closes the store.
            s->CloseWithItem(*it);
            return;
        case Item::State::LOCKED:
            break;
        default:
            return;
    }
    if (it->category == Item::Category::SOCIAL) {
        s->Trace("social", it);
        Unlocks::OpenPublisherPage(it->action);
        // Raised for the half-second wait and cleared first thing in the callback, ahead of its
        // early return, so the store cannot stay busy.
        s->busy = true;
        // The visit is taken on trust: half a second later the item is granted and announced.
        Delay(s, 0.5f);
        ::Finish(s, [it, s, c, selectAfter] {
            s->busy = false;
            // The item may have been unlocked during the wait; then it is neither reported nor
            // announced a second time.
            if (it->state != Item::State::LOCKED) return;
            Unlocks::ReportBuy(Tracker::ItemEvent::media, *it, it->price);
            if (c->popups.unlock.index)
                c->popups.unlock.index->Show(it->index, it->type, selectAfter);
            else
                selectAfter();
        });
        Sequence(s);
        return;
    }
    // The count decides here, not the category, so a locked item with videos left takes this route
    // whatever its category. Once the count is down to 0, a further tap goes on to the gem
    // purchase.
    if (it->video > 0) {
        s->Trace("video", it);
        s->busy = true;
        ScreenServices::ShowRewarded(c, Unlocks::RewardFor(it->type), [it, s, c](bool completed) {
            // Cleared before the result is looked at, so a video broken off early frees the store
            // as well.
            s->busy = false;
            // Counts a video just when it was watched to the end and the item still needs it, as
            // its state may have changed while the video played.
            if (!completed || it->state != Item::State::LOCKED || it->video <= 0) return;
            Unlocks::CountVideo(c, *it);
            // The refresh unlocks the item when that was its last video.
            if (DisplayStoreElement* tile = s->FindTile(it))
                tile->OnUpdateData();
            else if (it->video <= 0 && c->popups.unlock.index)
                c->popups.unlock.index->Show(it->index, it->type, [it, s, c] {
                    // Does the same as selectAfter, for the case where no tile shows the item any
                    // more and so no tile refresh can open the popup.
                    it->ChangeState(c, Item::State::SELECTED, false);
                    s->OnUpdateData(true);
                });
            s->OnUpdateData(true);
        });
        return;
    }
    switch (Unlocks::BuyWithGems(c, *it)) {
        case Unlocks::Purchase::BOUGHT:
            s->Trace("buy", it);
            // With a popup, selection waits until it closes; without one it happens at once, so
            // the bought item ends up in use either way.
            if (c->popups.unlock.index)
                c->popups.unlock.index->Show(it->index, it->type, selectAfter);
            else
                selectAfter();
            // Needed in the popup case, where selectAfter has not run yet and the store would go
            // on showing the item as it was before the purchase.
            s->OnUpdateData(true);
            return;
        case Unlocks::Purchase::TOO_FEW_GEMS:
            s->Trace("refuse", it);
            Refuse();
            return;
        default:
            return;  // missions still to complete: nothing at all
    }
}
