/*
 * Keeps one item's state in storage and holds each type to a single selection. ChangeState sets
 * the state, demotes the type's other selected items through the store, then saves; Reset reads
 * the values back.
 */
#include "economy/Item.h"

#include "application/Controller.h"
#include "economy/ControllerStore.h"
#include "framework/SoundEffects.h"
#include "framework/Storage.h"

const std::string& Item::Key(Type type, int32_t index, const char* member) {
    // The type goes in as its enum number, so renumbering Type would detach saved items from their
    // keys.
    return StorageKey::Make("store.element.", static_cast<int32_t>(type), ".", index, ".", member);
}

const char* Item::TypeName(Type type) {
    switch (type) {
        case Type::BALL:
            return "BALL";
        case Type::PLATE:
            return "PLATE";
        case Type::SONG:
            return "SONG";
        case Type::RUBY:
            return "RUBY";
        default:
            return "NONE";
    }
}

void Item::ChangeState(Controller* controller, State newState, bool recursive) {
    // Compares with the old state, so it must run before the assignment below.
    if (state == State::LOCKED && (newState == State::NORMAL || newState == State::SELECTED))
        SoundEffects::Play(SoundEffects::Effect::UNLOCK);
    state = newState;
    if (newState == State::SELECTED) {
        if (ControllerStore* store = controller ? controller->controllers.store : nullptr) {
            // Demoted items save with `recursive` true, which skips the flush; the outer Save then
            // writes them all at once.
            store->Walk([&](Item& other) {
                if (&other != this && other.type == type && other.state == State::SELECTED)
                    other.ChangeState(controller, State::NORMAL, true);
                return false;
            });
        }
    }
    Save(recursive);
}

void Item::Save(bool recursive) {
    Storage::SetInt(Key("state"), static_cast<int32_t>(state));
    Storage::SetInt(Key("missions"), missions);
    Storage::SetInt(Key("video"), video);
    if (!recursive) Storage::Save();
}

void Item::Reset() {
    const int32_t stored = Storage::GetInt(Key("state"));
    // Nothing usable is stored, so the item keeps its catalogue state, missions and video.
    if (stored <= 0) return;
    state = static_cast<State>(stored);
    missions = Storage::GetInt(Key("missions"));
    video = Storage::GetInt(Key("video"));
}
