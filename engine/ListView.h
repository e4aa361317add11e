#pragma once
// A recycling vertical list: it asks a row provider for the row at a position only when that row
// scrolls into view, and the provider makes rows from named templates through NewRow, which
// hands back a row of that template that has left the view before building a new one. A hundred
// rows cost what a screenful costs; scrolling allocates nothing once every template has enough
// rows built.
//
// Desktop and touch behaviour: drag to scroll with inertia and a rubber-band edge, the mouse
// wheel over the list, drawing and presses clipped to the list's rectangle (its RectMask), and a
// press that moves past the drag threshold is a drag, not a tap (the pressed row is let go).
//
// The object needs a RectTransform (the viewport). Rows are its children, stretched across its
// width, with the height the height function gives, top row first.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Function.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace engine {

class ListView : public Behaviour {
public:
    // Makes the row shown at `index` (through NewRow) or returns null for none.
    using Provider = Function<GameObject*(ListView& list, int index)>;
    using Height = Function<float(int index)>;

    struct Settings {
        float dragThreshold = 24;         // canvas units a press moves before it is a drag
        float decelerationRate = 0.135f;  // velocity kept after one second of coasting
        float elasticity = 0.1f;          // seconds the rubber band takes to pull back
        float wheelStep = 160;            // canvas units per wheel notch
        float snapTime = 0.25f;           // seconds a snap takes
        float rubberLimit = 0.5f;         // how far past an edge a drag may pull, in viewport heights
    };
    Settings settings;

    // Registers a row template; the prefab builds one row under the list.
    void AddTemplate(const std::string& name, Prefab prefab);
    // Builds `count` rows of a template now, so the first scrolls do not build them.
    void Warm(std::string_view templateName, int count);
    // A row of the template, recycled or new, active and ready to fill; null for an unknown name.
    GameObject* NewRow(std::string_view templateName);

    // Resets the list to `count` rows at the top; every shown row is asked for again.
    void Init(int count, Provider provider, Height height);
    int Count() const { return count_; }
    // Asks the provider again for every shown row (after the data behind them changed).
    void Refresh();

    // The rows now in view, top first.
    int ShownCount() const { return static_cast<int>(shown_.size()); }
    GameObject* ShownRow(int i) const;
    int ShownIndex(int i) const;  // the position of shown row i in the list, -1 when out of range

    // Scrolls so that `row` is at the top (as far as the content allows): over snapTime when
    // animated, else at once.
    void SetSnapTarget(int row, bool animate = true);

    float ScrollOffset() const { return offset_; }  // 0: top row at the top
    void SetScrollOffset(float offset);             // clamped to the content
    float MaxOffset() const;
    float ViewportHeight() const;
    float RowTop(int row) const;  // distance of the row's top from the content's top
    bool Dragging() const { return dragging_; }
    bool Moving() const;  // dragged, coasting, pulling back or snapping
    int RowsBuilt() const { return static_cast<int>(rows_.size()); }

    bool HandlesPointer() const override { return true; }  // presses between rows start drags
    void Awake() override;
    void Update() override;
    // Lays out the rows for the current offset (Update does it every frame).
    void Layout();

private:
    struct Row {
        GameObject* go = nullptr;
        int templateId = -1;
        int index = -1;  // shown position, -1 when free
    };
    struct Template {
        std::string name;
        Prefab prefab;
    };
    int TemplateId(std::string_view name) const;
    void ReleaseAll();
    void Place(Row& row);
    bool Owns(const GameObject* go) const;
    void Track(float dt);
    void Coast(float dt);

    std::vector<Template> templates_;
    std::vector<Row> rows_;     // every row ever built
    std::vector<int> shown_;    // indices into rows_, by shown position ascending
    std::vector<int> scratch_;  // the next frame's shown list
    std::vector<float> tops_;   // row tops, count_ + 1 entries
    Provider provider_;
    Height height_;
    int count_ = 0;
    int lastFirst_ = -1, lastLast_ = -2;

    float offset_ = 0;
    float velocity_ = 0;  // canvas units per second, positive scrolls down the list
    bool tracking_ = false, dragging_ = false;
    float pressY_ = 0, lastY_ = 0;
    bool snapping_ = false;
    float snapFrom_ = 0, snapTo_ = 0, snapTime_ = 0;
    float springVelocity_ = 0;
};

}  // namespace engine
