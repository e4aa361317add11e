/*
 * Shows one imported song as a row of the store and lets the player select, retime or delete it.
 * The row keeps just the song's id and looks the song up in the songs controller at every refresh
 * and tap, so it copes with a song that has gone. Tempo and first-beat changes all pass through
 * Edit, which redraws the row from the stored values. Selecting or deleting also updates the
 * environment's indexes before the store is told.
 */
#include "screens/DisplayUserSong.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "application/Controller.h"
#include "application/Environment.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "framework/Button.h"
#include "framework/Text.h"
#include "gameplay/BeatTracker.h"
#include "gameplay/ControllerSongs.h"
#include "screens/Store.h"
#include "screens/UiKit.h"

namespace {

// Null when there is no controller, so callers test one pointer instead of two.
ControllerSongs* Songs(Controller* c) {
    return c ? c->controllers.songs : nullptr;
}

Button* SmallButton(engine::Scene& scene, engine::GameObject* parent, const std::string& name, float x,
                    const std::string& label, engine::Color face) {
    UiKit::ButtonStyle style;
    style.face = face;
    style.fontSize = 30;
    Button* b = UiKit::MakeButton(scene, parent, name, {x, -95}, {150, 86}, label, "", style);
    b->autocreate = true;
    return b;
}

}  // namespace

engine::GameObject* DisplayUserSong::Build(engine::Scene& scene, engine::GameObject* parent,
                                           Screens::Store* store) {
    engine::GameObject* go = scene.CreateObject("usersong", parent);
    go->AddComponent<engine::RectTransform>();
    auto* row = go->AddComponent<DisplayUserSong>();
    row->autocreate = true;
    row->store = store;
    Node* panel = UiKit::MakePanel(scene, go, "panel", {0, 0}, {1000, 300}, UiKit::Colors::kPanel);
    panel->autocreate = true;
    row->title = UiKit::MakeText(scene, go, "title", {-130, 85}, {680, 76}, "", 50, UiKit::Colors::kWhite,
                                 engine::TextAlign::LEFT);
    row->title->autocreate = true;
    row->info = UiKit::MakeText(scene, go, "info", {-130, 25}, {680, 50}, "", 32, UiKit::Colors::kWhite,
                                engine::TextAlign::LEFT);
    row->info->autocreate = true;
    UiKit::ButtonStyle use;
    use.fontSize = 44;
    row->buttons.use = UiKit::MakeButton(scene, go, "use", {355, 60}, {240, 110}, "PLAY", "", use);
    row->buttons.use->autocreate = true;
    row->buttons.half = SmallButton(scene, go, "half", -412, "HALF", UiKit::Colors::kBlue);
    row->buttons.twice = SmallButton(scene, go, "twice", -247, "DOUBLE", UiKit::Colors::kBlue);
    row->buttons.earlier = SmallButton(scene, go, "earlier", -82, "-10 ms", UiKit::Colors::kPurple);
    row->buttons.later = SmallButton(scene, go, "later", 83, "+10 ms", UiKit::Colors::kPurple);
    row->buttons.tap = SmallButton(scene, go, "tap", 248, "TAP", UiKit::Colors::kOrange);
    row->buttons.remove = SmallButton(scene, go, "remove", 413, "DELETE", UiKit::Colors::kGrey);

    row->buttons.use->pointerClick.push_back([row] { row->OnUse(); });
    // The song is looked up at tap time, since a list row can be given another song after the
    // handlers are attached. Repeated taps build on the stored tempo: 120 becomes 60, then 30 is
    // requested, and UpdateUserSong may turn a request down.
    row->buttons.half->pointerClick.push_back([row] {
        if (auto* s = Songs(row->controller))
            if (const UserSong* u = s->user.Find(row->songId)) row->Edit(u->BMP / 2, u->Starttime);
    });
    row->buttons.twice->pointerClick.push_back([row] {
        if (auto* s = Songs(row->controller))
            if (const UserSong* u = s->user.Find(row->songId)) row->Edit(u->BMP * 2, u->Starttime);
    });
    // The first beat is held at zero or later: from 0.004 s a nudge of 0.010 s gives 0, not
    // -0.006.
    row->buttons.earlier->pointerClick.push_back([row] {
        if (auto* s = Songs(row->controller))
            if (const UserSong* u = s->user.Find(row->songId))
                row->Edit(u->BMP, std::max(0.0, u->Starttime - kNudge));
    });
    row->buttons.later->pointerClick.push_back([row] {
        if (auto* s = Songs(row->controller))
            if (const UserSong* u = s->user.Find(row->songId)) row->Edit(u->BMP, u->Starttime + kNudge);
    });
    row->buttons.tap->pointerClick.push_back([row] { row->OnTap(); });
    row->buttons.remove->pointerClick.push_back([row] { row->OnRemove(); });
    return go;
}

void DisplayUserSong::AddSection(Screens::Store* store, Controller* controller) {
    if (!store) return;
    Screens::Store::Section section;
    section.header = std::string(kHeader);
    section.rowHeight = kRowHeight;
    // Count and rows both read the live song list, so an import or a deletion shows as soon as the
    // list asks again.
    section.count = [controller]() -> int {
        ControllerSongs* s = Songs(controller);
        return s ? static_cast<int>(s->user.songs.size()) : 0;
    };
    section.makeRow = [controller](engine::ListView& list, int index) -> engine::GameObject* {
        ControllerSongs* s = Songs(controller);
        // The list may have shrunk since the count was taken, so the index is checked again before
        // use.
        if (!s || index < 0 || index >= static_cast<int>(s->user.songs.size())) return nullptr;
        engine::GameObject* go = list.NewRow(kTemplate);
        if (auto* row = go ? go->GetComponent<DisplayUserSong>() : nullptr) {
            // The controller has to be set before SetSong, whose refresh finds the song through
            // it; without it the row would keep its old texts.
            row->controller = controller;
            row->Create(true);
            row->SetSong(s->user.songs[static_cast<size_t>(index)].ID);
        }
        return go;
    };
    // The template is registered under the same name that makeRow passes to NewRow; the two must
    // stay equal.
    section.templates.emplace_back(
        std::string(kTemplate),
        [store](engine::Scene& scene, engine::GameObject* p) { return Build(scene, p, store); });
    store->AddSection(2, std::move(section));
}

// A row reused for another song forgets half-finished taps and an armed delete, so a tap meant for
// one song can't count for the next. The same id keeps both, which lets a plain refresh leave them
// untouched.
void DisplayUserSong::SetSong(int32_t id) {
    if (id != songId) {
        taps_.clear();
        removeArmed_ = -1;
    }
    songId = id;
    OnUpdateData();
}

void DisplayUserSong::OnUpdateData() {
    ControllerSongs* s = Songs(controller);
    const UserSong* u = s ? s->user.Find(songId) : nullptr;
    if (!u) return;
    if (title) title->SetValue(u->Name);
    char line[160];
    // A tapping in progress takes precedence over the weak-beat hint, and the hint over the
    // figures.
    if (!taps_.empty())
        std::snprintf(line, sizeof line, "tap along: %d of %d", static_cast<int>(taps_.size()), kTaps);
    else if (u->Confidence < BeatTracker::kLowConfidence)
        std::snprintf(line, sizeof line, "No clear beat: tap the tempo");
    else
        std::snprintf(line, sizeof line, "%.1f BPM, first beat %.2f s", u->BMP, u->Starttime);
    if (info) info->SetValue(line);
    const bool inUse = s->userSelected == songId;
    if (Text* label = UiKit::ButtonLabel(buttons.use)) label->SetValue(inUse ? "IN USE" : "PLAY");
    if (buttons.use) buttons.use->interactable = !inUse;
    if (Text* label = UiKit::ButtonLabel(buttons.tap))
        label->SetValue(taps_.empty() ? std::string("TAP")
                                      : std::to_string(taps_.size()) + "/" + std::to_string(kTaps));
    if (Text* label = UiKit::ButtonLabel(buttons.remove))
        label->SetValue(removeArmed_ >= 0 ? "SURE?" : "DELETE");
}

// A refused change shakes the row and is logged; the refresh afterwards shows whatever is stored,
// changed or not.
void DisplayUserSong::Edit(double bpm, double start) {
    ControllerSongs* s = Songs(controller);
    if (!s) return;
    std::string error;
    if (!s->UpdateUserSong(songId, bpm, start, error)) {
        UiKit::Refuse(this);
        engine::Log::Warning("IMPORT: song " + std::to_string(songId) + " not changed: " + error);
    }
    OnUpdateData();
}

void DisplayUserSong::OnUse() {
    ControllerSongs* s = Songs(controller);
    if (!s || !controller || !controller->environment) return;
    s->SelectUserSong(songId);
    controller->environment->UpdateIndexes();
    // Closing the store loads the song, as for any song chosen there.
    if (store) store->OnUpdateData(true);
}

// Eight taps half a second apart give seven gaps over 3.5 s, so 60 * 7 / 3.5 = 120. The median is
// used just to judge the taps: at 0.5 s, every gap must lie between 0.375 and 0.625 s.
double DisplayUserSong::TapTempo(const std::vector<double>& taps) {
    if (taps.size() < 3) return 0;
    std::vector<double> gaps;
    for (size_t i = 1; i < taps.size(); ++i) gaps.push_back(taps[i] - taps[i - 1]);
    std::vector<double> sorted = gaps;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    // Written as a negated test so that a NaN median is rejected too. The lower limit of 0.15 s
    // corresponds to 400 taps a minute.
    if (!(median > 0.15) || median > kTapGap) return 0;
    // Taps all over the place say nothing about a tempo; even ones are averaged over the span.
    for (double g : gaps)
        if (std::fabs(g - median) > 0.25 * median) return 0;
    // The checks above leave every gap positive, so the division is sound and the doubling loop
    // can't stall at zero. The span divided by the gap count is the mean interval, which spreads
    // the error of a single tap.
    double bpm = 60.0 * static_cast<double>(gaps.size()) / (taps.back() - taps.front());
    while (bpm < BeatTracker::kMinBpm) bpm *= 2;
    while (bpm >= BeatTracker::kMaxBpm) bpm /= 2;
    return std::round(bpm * 10) / 10;
}

// Taps gather until kTaps is reached, and a pause longer than kTapGap makes the current tap the
// first of a new run.
void DisplayUserSong::OnTap() {
    const double now = engine::Clock::unscaledTime;
    if (!taps_.empty() && now - taps_.back() > kTapGap) taps_.clear();
    taps_.push_back(now);
    if (static_cast<int>(taps_.size()) >= kTaps) {
        const double bpm = TapTempo(taps_);
        // Cleared before Edit, whose refresh would otherwise still show the full count.
        taps_.clear();
        ControllerSongs* s = Songs(controller);
        const UserSong* u = s ? s->user.Find(songId) : nullptr;
        // Edit refreshes the row itself, hence the early return. Uneven taps or a vanished song
        // fall through to the refusal and the refresh below.
        if (bpm > 0 && u) {
            Edit(bpm, u->Starttime);
            return;
        }
        UiKit::Refuse(buttons.tap);
    }
    OnUpdateData();
}

// The first tap only arms the button, by storing its time; a negative value means not armed. A
// second tap at 2.9 s deletes, while one at 3.1 s arms it afresh.
void DisplayUserSong::OnRemove() {
    const double now = engine::Clock::unscaledTime;
    if (removeArmed_ < 0 || now - removeArmed_ > 3) {
        removeArmed_ = now;  // a second tap within three seconds deletes
        OnUpdateData();
        return;
    }
    // Disarmed before the attempt, so a failed deletion needs two taps again.
    removeArmed_ = -1;
    ControllerSongs* s = Songs(controller);
    if (!s || !controller || !controller->environment) return;
    std::string error;
    if (!s->RemoveUserSong(songId, error)) {
        engine::Log::Warning("IMPORT: song " + std::to_string(songId) + " not deleted: " + error);
        UiKit::Refuse(this);
        return;
    }
    controller->environment->UpdateIndexes();
    if (store) store->OnContent();
}
