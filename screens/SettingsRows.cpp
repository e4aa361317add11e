/*
 * Keeps a column of settings rows as records that point at their nodes, and works out the layout
 * when the column enters. Attach has to come first, because the Add methods build under `parent`;
 * they place each row at the centre, and Enter moves it to its slot. Whether a row is available is
 * asked afresh on each layout or switch update, so availability may change between two entrances.
 */
#include "screens/SettingsRows.h"

#include <algorithm>

#include "framework/Button.h"
#include "framework/Text.h"
#include "screens/Buttons.h"
#include "screens/UiKit.h"

void SettingsRows::Attach(engine::GameObject* p, float top, float bottom) {
    parent = p;
    top_ = top;
    bottom_ = bottom;
}

::Buttons::Switch* SettingsRows::AddSwitch(engine::Scene& scene, const std::string& name,
                                           const std::string& label, std::function<bool()> isOn,
                                           engine::Action onToggle, std::function<bool()> available,
                                           int fontSize) {
    Row row;
    row.node = MakePanel(scene, name + ".row");
    // The label takes the row up to the switch, which sits at the right end.
    constexpr float kSwitchX = kWidth * 0.5f - 140;
    // With kWidth 860 the switch sits at x 290 and the label runs from -390 to 180, which makes it
    // 570 wide and centred on -105.
    constexpr float kLabelLeft = -kWidth * 0.5f + 40, kLabelRight = kSwitchX - 110;
    row.label = UiKit::MakeText(scene, row.node->gameObject, name + ".label",
                                {(kLabelLeft + kLabelRight) * 0.5f, 0}, {kLabelRight - kLabelLeft, 110},
                                label, fontSize, UiKit::Colors::kWhite, engine::TextAlign::LEFT);
    row.label->autocreate = true;
    row.toggle = ::Buttons::Switch::Build(scene, row.node->gameObject, name, {kSwitchX, 0});
    row.toggle->autocreate = true;
    row.toggle->pointerClick.push_back(std::move(onToggle));
    row.isOn = std::move(isOn);
    row.available = std::move(available);
    rows.push_back(std::move(row));
    return rows.back().toggle;
}

Button* SettingsRows::AddButton(engine::Scene& scene, const std::string& name, const std::string& label,
                                const std::string& icon, engine::Color face, engine::Action onClick,
                                int fontSize) {
    Row row;
    UiKit::ButtonStyle style;
    style.face = face;
    style.fontSize = fontSize;
    style.iconSize = 84;
    row.button = UiKit::MakeButton(scene, parent, name, {0, 0}, {kWidth, kHeight}, label, icon, style);
    // Icon and label centred as one on the measured label, whatever its length.
    engine::GameObject* go = row.button->gameObject;
    UiKit::FitIconRow(go->FindChild("icon"), go->FindChild("label"), nullptr, style.iconSize * 0.25f);
    row.button->pointerClick.push_back(std::move(onClick));
    row.node = row.button;
    rows.push_back(std::move(row));
    return rows.back().button;
}

Node* SettingsRows::MakePanel(engine::Scene& scene, const std::string& name) {
    return UiKit::MakePanel(scene, parent, name, {0, 0}, {kWidth, kHeight}, {1, 1, 1, 0.1f}, true, false);
}

Node* SettingsRows::AddPanel(engine::Scene& scene, const std::string& name) {
    Row row;
    row.node = MakePanel(scene, name);
    rows.push_back(std::move(row));
    return rows.back().node;
}

// A row without an `available` test counts as shown.
int SettingsRows::Shown() const {
    int shown = 0;
    for (const Row& r : rows)
        if (!r.available || r.available()) ++shown;
    return shown;
}

float SettingsRows::RowY(int i) const {
    const int shown = Shown();
    // The spacing shrinks when the shown rows would pass the bottom. With top 600 and bottom -450,
    // seven rows keep the step of 175, while eight get 1050 / 7 = 150 and just touch. A single row
    // takes kStep, which avoids dividing by zero.
    const float step = shown > 1 ? std::min(kStep, (top_ - bottom_) / float(shown - 1)) : kStep;
    return top_ - step * float(i);
}

void SettingsRows::Enter() {
    int i = 0;
    for (Row& r : rows) {
        if (r.available && !r.available()) {
            // An absent row is skipped without advancing `i`, so the rows after it close the gap.
            r.node->Destroy(true);
            continue;
        }
        // Starts 100 below the row's slot and rises into it; the third shown row has a delay of
        // 0.1.
        UiKit::Entrance(r.node, {0, RowY(i) - 100}, 0.05f * float(i), {0, 100});
        ++i;
    }
}

void SettingsRows::Exit() {
    for (Row& r : rows) UiKit::Exit(r.node, 0, {0, -100});
}

void SettingsRows::UpdateSwitches() {
    for (Row& r : rows) {
        if (!r.toggle) continue;
        // An absent switch is passed over, so `isOn` is not asked about a setting the device
        // lacks.
        if (r.available && !r.available()) continue;
        // A switch row without an `isOn` function shows as off.
        r.toggle->SetState(r.isOn && r.isOn() ? ::Buttons::Switch::State::ENABLE
                                              : ::Buttons::Switch::State::DISABLE);
    }
}
