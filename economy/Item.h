#pragma once
// One store entry: a ball skin, a plate skin or a song. Owned by the store's catalogue; screens
// hold pointers to the same objects, so they always see the live state.
//
// Index conventions: balls and plates are numbered from 2001 (the random entry); plate skin k is
// 2002 + k (2003 is the colour skin); songs are numbered 0 to N-1 in catalogue order. An index of
// 2000 or less for a ball or plate means no choice was made.
#include <cstdint>
#include <string>

#include "framework/Json.h"

class Controller;

class Item {
public:
    enum class State : int32_t { NONE = 0, NORMAL = 1, SELECTED = 2, LOCKED = 3 };
    enum class Action : int32_t {
        NONE = 0,
        RANDOM = 1,
        FACEBOOK = 2,
        INSTAGRAM = 3,
        TWITTER = 4,
        YOUTUBE = 5
    };
    enum class Category : int32_t { NONE = 0, SOCIAL = 1, CURRENCY = 2, FLAG = 3, VIDEO = 4, MISSION = 5 };
    enum class Type : int32_t { NONE = 0, BALL = 1, PLATE = 2, SONG = 3, RUBY = 4 };

    State state = State::NONE;
    Action action = Action::NONE;
    Category category = Category::NONE;
    Type type = Type::NONE;
    std::string name;
    int32_t index = 0;
    int32_t price = 0;
    int32_t missions = 0;  // completed missions needed before a MISSION item can be bought
    int32_t video = 0;     // rewarded videos still to watch
    int32_t ruby = 0;      // carried in the catalogue, never read
    int32_t update = 0;    // 1: the "update" badge while LOCKED

    // "store.element.{type}.{index}.{member}" with member "state", "missions" or "video".
    // (StorageKey's kept buffers.)
    static const std::string& Key(Type type, int32_t index, const char* member);
    const std::string& Key(const char* member) const { return Key(type, index, member); }
    // "BALL", "PLATE", "SONG" (analytics); "NONE" or "RUBY" for the others.
    static const char* TypeName(Type type);

    bool IsOwned() const { return state == State::NORMAL || state == State::SELECTED; }

    // Sets the state; selecting turns every other SELECTED item of the same type NORMAL (saved
    // without a flush). Then saves, flushing unless `recursive`. With no controller or no store
    // only this item changes.
    void ChangeState(Controller* controller, State state, bool recursive = false);
    // Writes the three stored keys; flushes the preference store unless `recursive`.
    void Save(bool recursive = false);
    // Reads the stored keys back: a stored state above 0 replaces state, missions and video.
    void Reset();
};
TAPPORI_JSON(Item, state, action, category, type, name, index, price, missions, video, ruby, update)
