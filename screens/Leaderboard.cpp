/*
 * Shows one board's posted scores in a fixed set of rows that are built once and then switched on
 * or off. Open stores the board and either refills a view already up or calls Show, which leads to
 * CustomShow and Fill. Fill reads the scores and the counter's best afresh each time, so nothing
 * is cached between openings. The close button goes through Hide to CustomHide, which fades the
 * view and removes it.
 */
#include "screens/Leaderboard.h"

#include <ctime>

#include "application/Controller.h"
#include "application/Counter.h"
#include "engine/Components.h"
#include "framework/Button.h"
#include "framework/NodeAccess.h"
#include "framework/Text.h"
#include "framework/Tweens.h"
#include "screens/UiKit.h"

namespace Popups {

using engine::Ease;
using UiKit::Colors::kWhite;

namespace {
constexpr float kRowHeight = 104;
constexpr float kTop = 500;
constexpr engine::Color kRowColor{1, 1, 1, 0.08f};
constexpr engine::Color kBestColor{1, 185.0f / 255.0f, 0, 0.9f};
}  // namespace

Leaderboard* Leaderboard::Build(engine::Scene& scene, engine::GameObject* parent) {
    auto* view = UiKit::MakeFullScreen<Leaderboard>(scene, parent, "Leaderboard");
    view->background = UiKit::MakeBackdrop(scene, view->gameObject, {0.02f, 0.02f, 0.06f, 0.85f});
    engine::GameObject* root = view->gameObject;

    Node* dialog = UiKit::MakePanel(scene, root, "dialog", {0, 0}, {940, 1500}, UiKit::Colors::kPanel);
    view->dialog = dialog;
    engine::GameObject* d = dialog->gameObject;
    view->title = UiKit::MakeText(scene, d, "title", {0, 630}, {800, 120}, "BEST SCORES", 80, kWhite);
    view->title->autocreate = true;
    // Gets no autocreate, unlike the title, because Fill decides whether it is shown.
    view->empty = UiKit::MakeText(scene, d, "empty", {0, 200}, {820, 200},
                                  "NO SCORES POSTED YET\nBEAT YOUR BEST FROM LEVEL 5", 44, {1, 1, 1, 0.7f});

    // Runs to kRows inclusive: ten rows for posted scores and one for the player's unposted best.
    // Row 0 sits at y 500 and row 9 at -436; Fill moves the extra row to fit the list.
    for (int i = 0; i <= kRows; ++i) {
        const float y = kTop - kRowHeight * float(i);
        RowParts& r = view->rows[size_t(i)];
        r.node = UiKit::MakePanel(scene, d, "row" + std::to_string(i), {0, y}, {840, kRowHeight - 12},
                                  kRowColor, true, false);
        r.rank = UiKit::MakeText(scene, r.node->gameObject, "rank", {-330, 0}, {140, 90}, "", 52, kWhite);
        r.value = UiKit::MakeText(scene, r.node->gameObject, "value", {-60, 0}, {340, 90}, "", 56, kWhite);
        r.date =
            UiKit::MakeText(scene, r.node->gameObject, "date", {260, 0}, {300, 90}, "", 40, {1, 1, 1, 0.75f});
        for (Text* t : {r.rank, r.value, r.date}) t->autocreate = true;
    }

    UiKit::ButtonStyle close;
    close.face = UiKit::Colors::kGreen;
    close.fontSize = 60;
    view->close = UiKit::MakeButton(scene, d, "close", {0, -670}, {420, 140}, "OK", "", close);
    view->close->autocreate = true;
    view->close->pointerClick.push_back([view] { view->OnClose(); });
    return view;
}

// The stamp is already in local time, so it is split with gmtime_r; localtime_r would add the zone
// offset a second time. 1767225600 gives "2026-01-01", and one second less gives "2025-12-31".
std::string Leaderboard::Day(int64_t localSeconds) {
    const std::time_t t = static_cast<std::time_t>(localSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

// Matches by value alone and takes the first hit: for a best of 700 in 900, 700, 700 the result is
// 1.
int Leaderboard::BestRow(const std::vector<engine::Scores::Entry>& entries, int64_t best) {
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].value == best) return int(i);
    return -1;
}

// The board is stored first because Fill reads it on both paths. A view already up is refilled in
// place, without playing the opening again.
void Leaderboard::Open(const std::string& boardId) {
    board = boardId;
    if (IsCreated()) {
        Fill();
        return;
    }
    Show();
}

void Leaderboard::Fill() {
    const std::vector<engine::Scores::Entry> entries = engine::Scores::Top(board, kRows);
    const int64_t best = controller && controller->counter ? controller->counter->values.score.best : 0;
    // A best of 0 counts as no score yet, so it neither highlights a row nor brings up the extra
    // one.
    highlighted = best > 0 ? BestRow(entries, best) : -1;
    for (int i = 0; i <= kRows; ++i) {
        RowParts& r = rows[size_t(i)];
        const bool extra = i == kRows;
        // The extra row appears only when there is a best and no posted row shows it. With a best
        // of 700 against 900, 800 and 600, rows 0 to 2 are shown and the extra row goes to y 178,
        // just below them.
        const bool shown = extra ? (best > 0 && highlighted < 0) : i < int(entries.size());
        if (!shown) {
            // The row leaves the view but its pointer is kept; a later Fill brings it back with
            // Create.
            r.node->Destroy(true);
            continue;
        }
        r.node->Create(true);
        const bool mine = extra || i == highlighted;
        Node_Color::SetFade(r.node, 1);
        // The colour is set on every fill, in both directions, because a row highlighted last time
        // may be an ordinary one now. The texts turn dark on the gold face for the same reason.
        if (auto* face = r.node->gameObject->FindChild("face"))
            if (auto* img = face->GetComponent<engine::Image>()) img->color = mine ? kBestColor : kRowColor;
        const engine::Color ink = mine ? UiKit::Colors::kInk : kWhite;
        for (Text* t : {r.rank, r.value, r.date})
            if (auto* ui = t->gameObject->GetComponent<engine::UIText>()) ui->color = ink;
        if (extra) {
            // Right under the posted scores.
            Node_Position::SetPosition(r.node, 0, kTop - kRowHeight * float(entries.size()) - 10);
            r.rank->SetText("YOU");
            r.value->SetText(std::to_string(best));
            r.date->SetText("NOT POSTED");
        } else {
            r.rank->SetText(std::to_string(i + 1));
            r.value->SetText(std::to_string(entries[size_t(i)].value));
            r.date->SetText(Day(entries[size_t(i)].stamp));
        }
    }
    // Depends on the posted scores alone, so with none posted and a best above 0 this text and the
    // extra row, at y 490, are shown together.
    if (empty) {
        if (entries.empty())
            empty->Create(true);
        else
            empty->Destroy(true);
    }
}

bool Leaderboard::CustomShow() {
    Create(true);
    if (background) {
        background->Create(true);
        background->StopTweens(false);
        Node_Color::SetFade(background, 0);
        Fade(background, 0.2f, 1);
        Sequence(background);
    }
    // Filled before the dialog starts to fade in, so old rows are not seen.
    Fill();
    if (dialog) {
        dialog->Create(true);
        dialog->StopTweens(false);
        Node_Color::SetFade(dialog, 0);
        Node_Scale::SetScale(dialog, 0.8f);
        Scale(dialog, 0.4f, 1).SetEase(Ease::OutElastic, 0, UiKit::kElasticPeriod);
        Sequence(dialog);
        // OnShow is chained to the fade, not the scale, so it comes after 0.2 s while the elastic
        // scale runs on to 0.4 s. Without a dialog it is called at once.
        Fade(dialog, 0.2f, 1);
        ::Finish(dialog, [this] { OnShow(); });
        Sequence(dialog);
    } else {
        OnShow();
    }
    if (close) close->EnableInteractions();
    return true;
}

bool Leaderboard::CustomHide() {
    // Disabled first, so a second tap during the fade cannot start another close.
    if (close) close->DisableInteractions();
    if (background) {
        background->StopTweens(false);
        Fade(background, 0.2f, 0);
        Sequence(background);
    }
    if (dialog) {
        dialog->StopTweens(false);
        Fade(dialog, 0.2f, 0);
        Sequence(dialog);
    }
    StopTweens(false);
    // Slightly longer than the 0.2 s fades, so the view is not removed while still visible.
    RemoveAfter(0.25f);
    return true;
}

void Leaderboard::OnClose() {
    Hide();
}

}  // namespace Popups
