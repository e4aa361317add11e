/*
 * Builds and animates the level bar: a track with a fill and a marker on it, and a number badge at
 * either end. Build wires the parts together, and OnStart scales the whole display to zero, so it
 * stays out of sight until Show grows it; Hide shrinks it again. OnUpdateProgress reads level and
 * progress from the controller's Counter and starts named tweens on fill and marker, so a new
 * landing replaces the movement still under way from the last one.
 */
#include "application/DisplayLevelProgress.h"

#include <cstdint>
#include <string>

#include "application/Controller.h"
#include "application/Counter.h"
#include "framework/NodeAccess.h"
#include "framework/Tweens.h"
#include "screens/UiKit.h"

namespace {
// Returns the text rather than the badge, because the number and its font size are what
// OnUpdateProgress rewrites later. The label's anchors span the whole badge with no extra size, so
// the number follows the badge's rectangle.
engine::UIText* LevelBadge(engine::Scene& scene, engine::GameObject* parent, const char* name, float x,
                           engine::Color color) {
    engine::GameObject* badge = scene.CreateObject(name, parent);
    UiKit::AddRect(badge, {0.5f, 0.5f}, {x, 0}, {84, 84});
    auto* img = badge->AddComponent<engine::Image>();
    img->color = color;
    img->rounded = true;
    img->raycastTarget = false;
    engine::GameObject* label = scene.CreateObject("Label", badge);
    auto* rt = label->AddComponent<engine::RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    auto* text = label->AddComponent<engine::UIText>();
    text->fontSize = 60;
    // Through a temporary: assigning the literal trips a false -Wrestrict in GCC 12.
    text->text = std::string("1");
    return text;
}
}  // namespace

DisplayLevelProgress* DisplayLevelProgress::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* root = scene.CreateObject("DisplayLevelProgress", parent);
    // Below the pause button and the gem counter, above the score.
    UiKit::AddRect(root, {0.5f, 1}, {0, -212}, {kBarWidth + 200, 100});
    root->AddComponent<engine::CanvasGroup>();
    auto* display = root->AddComponent<DisplayLevelProgress>();
    display->autocreate = true;

    // The track of the bar with the fill on top; both start at the bar's left end.
    engine::GameObject* track = scene.CreateObject("Track", root);
    UiKit::AddRect(track, {0.5f, 0.5f}, {0, 0}, {kBarWidth, 36});
    auto* trackImg = track->AddComponent<engine::Image>();
    trackImg->color = {0, 0, 0, 0.3f};
    trackImg->rounded = true;
    trackImg->raycastTarget = false;

    engine::GameObject* fill = scene.CreateObject("Bar", track);
    auto* fillRt = fill->AddComponent<engine::RectTransform>();
    fillRt->anchorMin = {0, 0};
    fillRt->anchorMax = {1, 1};
    fillRt->sizeDelta = {0, 0};
    auto* fillImg = fill->AddComponent<engine::Image>();
    fillImg->color = {1, 0.85f, 0.3f, 1};
    fillImg->filled = true;
    fillImg->fillMethod = engine::FillMethod::HORIZONTAL;
    fillImg->fillAmount = 0;
    fillImg->raycastTarget = false;
    auto* bar = fill->AddComponent<Node>();
    bar->autocreate = true;

    engine::GameObject* markerGo = scene.CreateObject("Marker", track);
    // Anchored to the track's left end, so x runs from 0 at the start to kBarWidth at the end.
    // OnUpdateProgress relies on this when it multiplies the progress by kBarWidth.
    auto* markerRt = UiKit::AddRect(markerGo, {0, 0.5f}, {0, 0}, {52, 52});
    markerRt->pivot = {0.5f, 0.5f};
    auto* markerImg = markerGo->AddComponent<engine::Image>();
    markerImg->color = {1, 1, 1, 1};
    markerImg->rounded = true;
    markerImg->raycastTarget = false;
    auto* marker = markerGo->AddComponent<Node>();
    marker->autocreate = true;

    // The bar ends 300 from the centre and a badge is 84 wide, so a centre at 350 leaves a gap of
    // 8 between them. The outer edge at 392 still fits the root's half width of 400.
    display->beginText = LevelBadge(scene, root, "Begin", -(kBarWidth / 2 + 50), {1, 0.55f, 0.25f, 1});
    display->endText = LevelBadge(scene, root, "End", kBarWidth / 2 + 50, {0.3f, 0.3f, 0.45f, 0.9f});
    display->bar = bar;
    display->marker = marker;
    return display;
}

void DisplayLevelProgress::OnStart() {
    Entity::OnStart();
    Node_Scale::SetScale(this, 0);
}

void DisplayLevelProgress::Show() {
    // Ends a Hide that is still running, which would otherwise keep pulling scale and alpha back
    // to 0.
    StopTweens(false);
    Scale(this, 0.2f, 1);
    Sequence(this);
    Fade(this, 0.2f, 1);
    Sequence(this);
}

void DisplayLevelProgress::Hide() {
    StopTweens(false);
    Scale(this, 0.2f, 0);
    Sequence(this);
    Fade(this, 0.2f, 0);
    Sequence(this);
}

// One size serves both badges, so they look alike: level 99 gives 60, level 100 gives 50.
int DisplayLevelProgress::FontSizeFor(int level) {
    if (level < 100) return 60;
    if (level < 1000) return 50;
    if (level < 10000) return 40;
    return 30;
}

void DisplayLevelProgress::OnUpdateProgress() {
    Controller* c = controller;
    if (!c || !c->counter) return;
    const Counter& counter = *c->counter;
    const int level = counter.values.level;
    // The level texts change only with the level; rewriting them each landing would allocate.
    if (level != shownLevel_) {
        shownLevel_ = level;
        const int size = FontSizeFor(level);
        if (beginText) {
            beginText->text =
                std::to_string(int64_t{level} + 1);  // 64-bit: a level at the limit does not wrap
            beginText->fontSize = size;
        }
        if (endText) {
            endText->text = std::to_string(int64_t{level} + 2);
            endText->fontSize = size;
        }
    }
    // Without a positive maximum there is no share to show, so fill and marker jump to the start.
    // Their tweens are stopped first, or they would move the parts away again.
    if (counter.values.levelProgress.max <= 0) {
        if (bar) {
            bar->StopTween("progress.bar");
            Node_Progress::SetProgress(bar, 0);
        }
        if (marker) {
            marker->StopTween("progress.marker");
            Node_Position::SetPositionX(marker, 0);
        }
        return;
    }
    // A progress of 0.25 fills a quarter of the bar and puts the marker at x 150. Both tweens take
    // 0.2 seconds, which keeps the marker at the edge of the fill.
    const float progress = counter.GetLevelProgress();
    if (bar) {
        bar->StopTween("progress.bar");
        Progress(bar, 0.2f, progress);
        Name(bar, "progress.bar");
        Sequence(bar);
    }
    if (marker) {
        marker->StopTween("progress.marker");
        Move(marker, 0.2f, kBarWidth * progress, 0, 0);
        Name(marker, "progress.marker");
        Sequence(marker);
    }
}
