/*
 * Generates numbered goals with a gem reward, tracks progress toward them and keeps them in the
 * preference store. The constructor loads a stored mission, or makes and saves a new one. The
 * OnCurrency, OnScore and OnGame hooks feed Update, which gathers progress in values.current; Fix
 * banks that into values.start and saves. OnFinish counts the finished game and, once the allowed
 * games are used up, sets reset so that a delayed step clears the progress.
 */
#include "economy/Mission.h"

#include <charconv>
#include <string_view>

#include "application/Controller.h"
#include "application/Environment.h"
#include "engine/Log.h"
#include "framework/Math.h"
#include "framework/Storage.h"
#include "framework/Tweens.h"

namespace {
constexpr const char* kBehaviour = "behaviour";
constexpr const char* kState = "state";
constexpr const char* kType = "type";
constexpr const char* kComplete = "values.complete";
constexpr const char* kStart = "values.start";
constexpr const char* kGames = "values.games";
constexpr const char* kPlays = "values.plays";
constexpr const char* kAttempts = "values.attempts";
constexpr const char* kCurrency = "values.currency";
constexpr int32_t kEarlyMissions = 6;  // missions up to this number stay short and progressive

}  // namespace

Mission::Mission(Controller* owner, int32_t missionIndex) : index(missionIndex), controller(owner) {
    Load();
}

const std::string& Mission::Key(int32_t index) {
    return StorageKey::Make("missions.", index);
}
const std::string& Mission::Key(int32_t index, const char* member) {
    return StorageKey::Make("missions.", index, ".", member);
}

namespace {
std::string Reserved(size_t n) {
    std::string s;
    s.reserve(n);
    return s;
}
std::string gCreatedLine = Reserved(160);  // the log line of a new mission, made with the program
}  // namespace

void Mission::Remake(Controller* c, int32_t next) {
    // The string is taken out before the assignment, which would otherwise replace it with the new
    // mission's own and lose the reserved storage. Assigning leaves the enable_shared_from_this
    // link alone, so existing shared_ptr owners keep this same object.
    std::string description = std::move(description_);
    *this = Mission(c, next);
    description.clear();
    description_ = std::move(description);
}

bool Mission::Create() {
    // Save writes a 1 under the bare key, which tells a stored mission from a new one. For a
    // stored one no field is touched.
    if (Storage::GetInt(Key(index)) != 0) return false;

    // Missions 1 and 2 lack one or both predecessors. A missing one counts as 0, which matches
    // none of the drawn types.
    auto storedType = [](int32_t n) { return n >= 1 ? Storage::GetInt(Key(n, kType)) : 0; };
    const int32_t before2 = storedType(index - 2), before1 = storedType(index - 1);
    int32_t drawn = 0;
    do {
        // Draws again until the type differs from the last two missions. Three types with at most
        // two barred leave one, so the loop can end: after GAMES (1) and SCORE (3) only CURRENCY
        // (2) passes.
        drawn = Math::Random(1, 3);
    } while (drawn == before2 || drawn == before1);
    type = static_cast<Type>(drawn);

    values = Values{};
    values.currency = 10 * Math::Random(3, 8);
    behaviour = Behaviour::PROGRESSIVE;
    const bool early = index <= kEarlyMissions;
    switch (type) {
        case Type::GAMES:
            values.complete = early ? 2 : Math::Random(3, 7);
            break;
        case Type::CURRENCY:
            if (early) {
                values.complete = 10 * Math::Random(1, 2);
            } else if (Math::Probably(50)) {
                values.complete = 10 * Math::Random(1, 20);
            } else {
                const int32_t g = Math::Random(1, 5);
                // The target is a multiple of the allowed games: g = 3 and a draw of 4 give 3 * 4
                // * 5 = 60 gems in 3 games, 20 a game.
                values.complete = g * Math::Random(1, 5) * 5;
                values.games = g;
                behaviour = Behaviour::GAMES;
            }
            break;
        case Type::SCORE:
            if (early) {
                values.complete = 1000 * Math::Random(1, 2);
            } else if (Math::Probably(50)) {
                values.complete = 1000 * Math::Random(2, 50);
            } else {
                const int32_t g = Math::Random(1, 5);
                // In the same way g = 2 and a draw of 5 give 10000 points in 2 games.
                values.complete = g * Math::Random(2, 8) * 1000;
                values.games = g;
                behaviour = Behaviour::GAMES;
            }
            break;
        default:
            break;
    }
    state = State::NORMAL;
    reset = false;
    // The line is filled in kept storage: a mission is made at the end of a run.
    std::string& line = gCreatedLine;
    // An int32_t takes at most 11 characters with its sign. to_chars adds no terminator, so the
    // end pointer it returns bounds each append.
    char number[16];
    line.assign("MISSIONS: mission ");
    line.append(number, std::to_chars(number, number + sizeof number, index).ptr);
    line.append(" generated: ");
    // Must follow the assignments above: the wording depends on type, behaviour, values, state and
    // reset.
    AppendDescription(line);
    line.append(", reward ");
    line.append(number, std::to_chars(number, number + sizeof number, values.currency).ptr);
    engine::Log::Info(line);
    return true;
}

void Mission::Load() {
    // A generated mission already holds its values. Saving at once keeps the goal the same on the
    // next start and lets the two missions after it read its type.
    if (Create()) {
        Save();
        return;
    }
    reset = false;
    behaviour = static_cast<Behaviour>(Storage::GetInt(Key(index, kBehaviour)));
    state = static_cast<State>(Storage::GetInt(Key(index, kState)));
    type = static_cast<Type>(Storage::GetInt(Key(index, kType)));
    values.complete = Storage::GetInt(Key(index, kComplete));
    values.start = Storage::GetInt(Key(index, kStart));
    values.games = Storage::GetInt(Key(index, kGames));
    values.plays = Storage::GetInt(Key(index, kPlays));
    values.attempts = Storage::GetInt(Key(index, kAttempts));
    values.currency = Storage::GetInt(Key(index, kCurrency));
    // The current game's progress has no key, so a loaded mission resumes from values.start alone.
    values.current = 0;
}

void Mission::Save() {
    Storage::SetInt(Key(index), 1);
    Storage::SetInt(Key(index, kBehaviour), static_cast<int32_t>(behaviour));
    Storage::SetInt(Key(index, kState), static_cast<int32_t>(state));
    Storage::SetInt(Key(index, kType), static_cast<int32_t>(type));
    Storage::SetInt(Key(index, kComplete), values.complete);
    Storage::SetInt(Key(index, kStart), values.start);
    Storage::SetInt(Key(index, kGames), values.games);
    Storage::SetInt(Key(index, kPlays), values.plays);
    Storage::SetInt(Key(index, kAttempts), values.attempts);
    Storage::SetInt(Key(index, kCurrency), values.currency);
    Storage::Save();
}

void Mission::ChangeState(State newState) {
    // Asking for the state already held does nothing, so the hooks run on real changes only.
    if (newState == state) return;
    state = newState;
    if (state == State::COMPLETE)
        OnComplete();
    else if (state == State::NORMAL)
        OnNormal();
}

void Mission::OnComplete() {
    // The state is already COMPLETE when the environment hears of it. Fix then stores that state
    // along with the progress, as ChangeState saves nothing itself.
    if (controller && controller->environment) controller->environment->OnMissionComplete();
    Fix();
}

void Mission::Update(int32_t value) {
    if (state != State::NORMAL) return;
    // The sums saturate instead of overflowing. With complete 100 and start 70, a current of 30
    // completes the mission; anything less stays in memory until it is banked.
    values.current = Math::AddSaturated(values.current, value);
    if (Math::AddSaturated(values.start, values.current) >= values.complete) ChangeState(State::COMPLETE);
}

void Mission::Fix() {
    // Progress is moved, not copied, so a second Fix adds nothing: start 40 and current 20 become
    // 60 and 0, then stay so.
    values.start = Math::AddSaturated(values.start, values.current);
    values.current = 0;
    Save();
}

void Mission::Reset() {
    reset = false;
    values.start = values.current = values.plays = 0;
    Save();
}

void Mission::OnGame() {
    // Banks what is left over in memory, without saving. A GAMES mission counts its game here and
    // not in OnFinish, so a target of 2 completes on the second call.
    values.start = Math::AddSaturated(values.start, values.current);
    values.current = 0;
    if (type == Type::GAMES) Update(1);
}

void Mission::OnCurrency(int32_t value) {
    if (type == Type::CURRENCY) Update(value);
}

void Mission::OnScore(int32_t value) {
    if (type == Type::SCORE) Update(value);
}

void Mission::Later(void (*step)(Mission&)) {
    if (!controller) {
        step(*this);
        return;
    }
    // The captured shared_ptr keeps the mission alive until the step has run. For a mission
    // outside a shared_ptr lock() gives null and the bare pointer is used, so that mission must
    // itself outlive the delay.
    std::shared_ptr<Mission> self = weak_from_this().lock();
    Mission* raw = this;
    Delay(controller, kFinishDelay);
    Finish(controller, [self, raw, step] { step(self ? *self : *raw); });
    Sequence(controller);
}

void Mission::OnFinish() {
    if (!controller) return;
    using S = Controller::State;
    const S p = controller->p;
    if (p == S::COMPLETE && state == State::NORMAL) {
        // A completed level counts no game for the mission, but what it collected is kept:
        // otherwise it lived only in memory until the next lost run.
        Later([](Mission& m) { m.Fix(); });
        return;
    }
    if (p != S::LOSE && p != S::GAME && p != S::REVIVE && p != S::PROMOTION) return;
    if (state == State::COMPLETE) {
        Later([](Mission& m) { m.Fix(); });
    } else if (state == State::NORMAL) {
        values.plays = Math::AddSaturated(values.plays, 1);
        values.attempts = Math::AddSaturated(values.attempts, 1);
        // The step reads reset when it runs, kFinishDelay later, so it sees the value set below
        // although it is queued first.
        Later([](Mission& m) {
            if (m.reset)
                m.Reset();
            else
                m.Fix();
        });
        // With games = 3, plays going from 2 to 3 uses up the last try. reset makes the
        // description say " IN 3 GAMES" again during the delay, and the queued step then clears
        // start and plays.
        if (behaviour == Behaviour::GAMES && values.plays >= values.games) {
            reset = true;
            Fix();
        }
        // Stores plays and attempts now instead of leaving them to the delayed step.
        Save();
    }
}

std::string Mission::GetDescription() const {
    std::string out;
    AppendDescription(out);
    return out;
}

const std::string& Mission::Description() const {
    // Clearing keeps the capacity, so refilling a large enough buffer allocates nothing.
    description_.clear();
    AppendDescription(description_);
    return description_;
}

// Appends without clearing, so a caller can put text in front, as Create does. A mission with no
// type adds nothing.
void Mission::AppendDescription(std::string& out) const {
    const char* verb = nullptr;
    if (type == Type::GAMES)
        verb = "PLAY {0} GAMES";
    else if (type == Type::CURRENCY)
        verb = "COLLECT {0} GEMS";
    else if (type == Type::SCORE)
        verb = "GET {0} POINTS";
    else
        return;
    auto number = [&out](int32_t v) {
        char digits[16];
        out.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
    };
    // The verb with the target in place of "{0}".
    auto phrase = [&] {
        const std::string_view text(verb);
        const size_t at = text.find("{0}");
        out.append(text.substr(0, at));
        number(values.complete);
        out.append(text.substr(at + 3));
    };
    if (type == Type::GAMES || behaviour == Behaviour::PROGRESSIVE) {
        phrase();
        return;
    }
    if (behaviour != Behaviour::GAMES) return;
    phrase();
    const int32_t left = values.games - values.plays;
    // A target of 60 gems in 3 games reads "COLLECT 60 GEMS IN 3 GAMES" before the first finished
    // game and "COLLECT 60 GEMS (2 GAMES LEFT)" after it.
    if (!reset && state != State::COMPLETE && values.plays > 0) {
        out.append(" (");
        number(left);
        out.append(left == 1 ? " GAME LEFT)" : " GAMES LEFT)");
        return;
    }
    out.append(" IN ");
    number(values.games);
    out.append(values.games == 1 ? " GAME" : " GAMES");
}
