/*
 * Scrolls a vertical list by keeping one offset into a table of row tops and binding row objects
 * only to the positions that offset brings into view. Update reads the pointer and wheel, then
 * advances a snap, the pull-back or inertia, then lays out, so the rows match the offset of the
 * same frame. A row's index carries its state: zero or more is a shown position, -1 is free, and
 * -2 is handed out by NewRow but not yet placed. Layout relies on the tops that Init builds.
 */
#include "engine/ListView.h"

#include <algorithm>
#include <cmath>

#include "engine/Clock.h"
#include "engine/Components.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/RectLayout.h"

namespace engine {

namespace {
// A critically damped spring towards `target` that settles in about `smoothTime`.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // Keeps the division below finite when the smoothing time is zero.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // Approximates exp(-x) and stays between 0 and 1 for x of zero or more, so a long frame cannot
    // make the spring blow up.
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // Never overshoot the target.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = 0;
    }
    return out;
}
}  // namespace

void ListView::Awake() {
    rows_.reserve(32);
    shown_.reserve(32);
    scratch_.reserve(32);
}

void ListView::AddTemplate(const std::string& name, Prefab prefab) {
    if (TemplateId(name) >= 0) {
        Log::Warning("LISTVIEW: [" + name + "] template registered twice, keeping the first");
        return;
    }
    templates_.push_back({name, std::move(prefab)});
}

int ListView::TemplateId(std::string_view name) const {
    for (size_t i = 0; i < templates_.size(); ++i)
        if (templates_[i].name == name) return static_cast<int>(i);
    return -1;
}

void ListView::Warm(std::string_view templateName, int count) {
    const int id = TemplateId(templateName);
    if (id < 0 || !gameObject) return;
    int free = 0;
    for (const Row& r : rows_)
        if (r.templateId == id && r.index < 0) ++free;
    for (; free < count; ++free) {
        GameObject* go = NewRow(templateName);
        if (!go) return;
        go->SetActive(false);
        rows_.back().index = -1;
    }
}

GameObject* ListView::NewRow(std::string_view templateName) {
    const int id = TemplateId(templateName);
    if (id < 0) {
        Log::Warning("LISTVIEW: [" + std::string(templateName) + "] no such row template");
        return nullptr;
    }
    for (size_t i = 0; i < rows_.size(); ++i) {
        Row& r = rows_[i];
        if (r.templateId == id && r.index == -1) {
            r.index = -2;  // handed out, not yet placed
            r.go->SetActive(true);
            return r.go;
        }
    }
    Scene* scene = Scene::Current();
    if (!scene || !gameObject) return nullptr;
    GameObject* go = scene->Instantiate(templates_[id].prefab, gameObject);
    if (!go) return nullptr;
    if (!go->GetComponent<RectTransform>()) go->AddComponent<RectTransform>();
    // May move the whole vector, which is why shown_ stores slot numbers and not pointers; slots
    // are never erased, so the numbers stay valid.
    rows_.push_back({go, id, -2});
    return go;
}

void ListView::Init(int count, Provider provider, Height height) {
    // Without this, positions in view both before and after would keep the rows the old provider
    // filled.
    ReleaseAll();
    provider_ = std::move(provider);
    height_ = std::move(height);
    count_ = std::max(0, count);
    tops_.assign(static_cast<size_t>(count_) + 1, 0.0f);
    // A running sum whose extra last entry is the content height: heights 100 and 50 give tops 0,
    // 100 and 150. Negative heights count as zero, which keeps the tops ascending for the binary
    // searches in Layout.
    for (int i = 0; i < count_; ++i) tops_[i + 1] = tops_[i] + std::max(0.0f, height_ ? height_(i) : 0.0f);
    offset_ = 0;
    velocity_ = springVelocity_ = 0;
    snapping_ = tracking_ = dragging_ = false;
    Layout();
}

void ListView::ReleaseAll() {
    for (Row& r : rows_) {
        if (r.index == -1) continue;
        r.index = -1;
        if (r.go) r.go->SetActive(false);
    }
    shown_.clear();
    // Layout never produces a negative first row, so this pair forces the next Layout to rebuild
    // the shown list even at an unchanged offset.
    lastFirst_ = -1;
    lastLast_ = -2;
}

// Keeps the offset, count and row tops; a changed number of rows or changed heights need Init.
void ListView::Refresh() {
    ReleaseAll();
    Layout();
}

GameObject* ListView::ShownRow(int i) const {
    if (i < 0 || i >= ShownCount()) return nullptr;
    return rows_[shown_[i]].go;
}

int ListView::ShownIndex(int i) const {
    if (i < 0 || i >= ShownCount()) return -1;
    return rows_[shown_[i]].index;
}

float ListView::ViewportHeight() const {
    return gameObject ? FrameOf(*gameObject).local.h : 0.0f;
}

float ListView::MaxOffset() const {
    const float content = tops_.empty() ? 0.0f : tops_.back();
    return std::max(0.0f, content - ViewportHeight());
}

float ListView::RowTop(int row) const {
    if (tops_.empty()) return 0;
    return tops_[std::clamp(row, 0, count_)];
}

void ListView::SetScrollOffset(float offset) {
    offset_ = std::clamp(offset, 0.0f, MaxOffset());
    velocity_ = springVelocity_ = 0;
    snapping_ = false;
    Layout();
}

void ListView::SetSnapTarget(int row, bool animate) {
    // The last rows may not reach the top: with content 1000 and a viewport of 300, a row at 900
    // gives 700.
    const float target = std::clamp(RowTop(row), 0.0f, MaxOffset());
    velocity_ = springVelocity_ = 0;
    // Coast divides by snapTime, so zero must take the immediate path.
    if (!animate || settings.snapTime <= 0) {
        snapping_ = false;
        offset_ = target;
        Layout();
        return;
    }
    snapping_ = true;
    snapFrom_ = offset_;
    snapTo_ = target;
    snapTime_ = 0;
}

bool ListView::Moving() const {
    return dragging_ || snapping_ || velocity_ != 0 || offset_ < 0 || offset_ > MaxOffset();
}

// Walks up the parents, so a press on anything nested inside a row counts as a press on the list.
bool ListView::Owns(const GameObject* go) const {
    for (; go; go = go->Parent())
        if (go == gameObject) return true;
    return false;
}

void ListView::Track(float dt) {
    // Turns canvas movement into the list's own units: at scale 2, a drag of 20 moves the content
    // 10.
    const float scaleY = gameObject ? std::max(1e-4f, std::fabs(FrameOf(*gameObject).scale.y)) : 1.0f;
    const float y = Input::ToCanvas(Input::MousePosition()).y / scaleY;
    if (Input::GetMouseButtonDown() && Owns(Input::PressedObject())) {
        tracking_ = true;
        dragging_ = false;
        snapping_ = false;
        pressY_ = lastY_ = y;
        velocity_ = springVelocity_ = 0;
    }
    if (tracking_ && Input::GetMouseButton()) {
        const float dy = y - lastY_;  // finger up: the content follows it, deeper into the list
        // Updated before the threshold is passed too, so the distance spent reaching it is not
        // added as a jump when the drag starts.
        lastY_ = y;
        if (!dragging_ && std::fabs(y - pressY_) > settings.dragThreshold) {
            dragging_ = true;
            Input::CancelPress();
        }
        if (dragging_) {
            const float max = MaxOffset();
            float step = dy;
            const float over = offset_ < 0 ? -offset_ : offset_ > max ? offset_ - max : 0.0f;
            const bool outward = (offset_ < 0 && dy < 0) || (offset_ > max && dy > 0);
            if (over > 0 && outward) {
                // Resistance grows with the overshoot: with a viewport of 800 and a limit of 0.5,
                // being 100 past the edge scales a step of 10 to 7.5. Pulling back inwards is not
                // slowed.
                const float limit = std::max(1.0f, ViewportHeight() * settings.rubberLimit);
                step *= std::max(0.0f, 1.0f - over / limit);
            }
            offset_ += step;
            // Blends the finger's speed in by dt * 10, about a sixth per frame at 60 frames per
            // second, so one uneven frame does not decide the fling.
            if (dt > 0) velocity_ += (dy / dt - velocity_) * std::min(1.0f, dt * 10.0f);
        }
    } else if (tracking_) {
        tracking_ = false;
        // After a drag the velocity is kept, and Coast carries on with it.
        if (!dragging_) velocity_ = 0;
        dragging_ = false;
    }

    const float wheel = Input::ScrollDelta();
    if (wheel != 0 && !tracking_ && gameObject) {
        const auto rect = FrameOf(*gameObject).World();
        if (rect.Contains(Input::ToCanvas(Input::MousePosition()))) {
            snapping_ = false;
            velocity_ = springVelocity_ = 0;
            // The clamp stops the wheel at the edges, so it never stretches the rubber band.
            offset_ = std::clamp(offset_ - wheel * settings.wheelStep, 0.0f, MaxOffset());
        }
    }
}

void ListView::Coast(float dt) {
    if (tracking_ && dragging_) return;
    const float max = MaxOffset();
    if (snapping_) {
        snapTime_ += dt;
        const float t = std::min(1.0f, snapTime_ / settings.snapTime);
        // Halfway through the time, e is already 0.875.
        const float e = 1 - (1 - t) * (1 - t) * (1 - t);  // ease out
        offset_ = snapFrom_ + (snapTo_ - snapFrom_) * e;
        if (t >= 1) snapping_ = false;
        return;
    }
    if (offset_ < 0 || offset_ > max) {
        // Inertia ends at the edge; from here the spring alone moves the list, with its own
        // velocity.
        velocity_ = 0;
        const float bound = offset_ < 0 ? 0.0f : max;
        offset_ = SmoothDamp(offset_, bound, springVelocity_, settings.elasticity, dt);
        // The spring closes in ever more slowly, so the last half unit is skipped and Moving can
        // turn false.
        if (std::fabs(offset_ - bound) < 0.5f) {
            offset_ = bound;
            springVelocity_ = 0;
        }
        return;
    }
    if (velocity_ != 0) {
        offset_ += velocity_ * dt;
        // Raising to dt makes the slowdown independent of frame rate: at 0.135, a speed of 1000 is
        // 135 after one second.
        velocity_ *= std::pow(settings.decelerationRate, dt);
        if (std::fabs(velocity_) < 5) velocity_ = 0;
    }
}

void ListView::Update() {
    const float dt = static_cast<float>(Clock::unscaledDeltaTime);
    Track(dt);
    Coast(dt);
    Layout();
}

void ListView::Place(Row& row) {
    auto* rt = row.go->GetComponent<RectTransform>();
    if (!rt) return;
    const int i = row.index;
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1};
    rt->sizeDelta = {0, tops_[i + 1] - tops_[i]};
    // Y grows upwards from the viewport's top edge: a row top of 300 at offset 120 gives -180.
    rt->anchoredPosition = {0, -(tops_[i] - offset_)};
}

void ListView::Layout() {
    if (!gameObject) return;
    // With rows 100 high, offset 250 and a viewport of 300, the span 250 to 550 gives rows 2 to 5.
    // A row that only touches an edge is left out.
    const float top = offset_, bottom = offset_ + ViewportHeight();
    // First row whose bottom is below the viewport's top, last row whose top is above its bottom.
    int first = static_cast<int>(std::upper_bound(tops_.begin() + 1, tops_.end(), top) - tops_.begin()) - 1;
    int last = static_cast<int>(std::lower_bound(tops_.begin(), tops_.end() - 1, bottom) - tops_.begin()) - 1;
    first = std::clamp(first, 0, count_);
    last = std::min(last, count_ - 1);
    // While the range is unchanged, scrolling only moves rows and the provider is not called.
    if (first != lastFirst_ || last != lastLast_) {
        lastFirst_ = first;
        lastLast_ = last;
        // Rows that left the view go back to their template's free rows first, so the rows that
        // come in reuse them.
        for (int s : shown_) {
            Row& r = rows_[s];
            if (r.index < first || r.index > last) {
                r.index = -1;
                r.go->SetActive(false);
            }
        }
        scratch_.clear();
        size_t k = 0;
        // Both lists ascend by position, so one pass merges them. A slot freed above holds -1, and
        // one reused earlier in this loop holds a position below i, so the skip step passes both.
        for (int i = first; i <= last; ++i) {
            while (k < shown_.size() && (rows_[shown_[k]].index < i)) ++k;
            if (k < shown_.size() && rows_[shown_[k]].index == i) {
                scratch_.push_back(shown_[k]);
                continue;
            }
            if (!provider_) continue;
            GameObject* go = provider_(*this, i);
            // The row NewRow handed out for it; one made but not returned goes back.
            int slot = -1;
            for (size_t j = rows_.size(); j-- > 0;)
                if (rows_[j].index == -2) {
                    if (rows_[j].go == go)
                        slot = static_cast<int>(j);
                    else {
                        rows_[j].index = -1;  // made but not returned
                        rows_[j].go->SetActive(false);
                    }
                }
            // The position stays blank and is asked for again only when the range changes or the
            // rows are released.
            if (slot < 0) continue;
            rows_[slot].index = i;
            scratch_.push_back(slot);
        }
        // Swapping lets both vectors keep their storage for later frames.
        shown_.swap(scratch_);
    }
    for (int s : shown_) Place(rows_[s]);
}

}  // namespace engine
