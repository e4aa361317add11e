#pragma once
// One of the player's imported songs in the store's songs tab, under its own header: the title,
// what the analysis found, a button to play it, and the small song editor (halve or double the
// tempo, nudge the first beat, tap the tempo along in eight taps, delete with a second tap).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Scene.h"
#include "framework/Node.h"

class Button;
class Text;
class Controller;
namespace Screens {
class Store;
}

class DisplayUserSong : public Node {
public:
    static constexpr std::string_view kTemplate = "reference.store.usersong";
    static constexpr std::string_view kHeader = "MY SONGS";
    static constexpr float kRowHeight = 330;
    static constexpr double kNudge = 0.010;  // seconds per tap on the first-beat buttons
    static constexpr int kTaps = 8;
    static constexpr double kTapGap = 2.0;  // a longer pause starts the taps over

    struct Buttons {
        Button* use = nullptr;
        Button* half = nullptr;
        Button* twice = nullptr;
        Button* earlier = nullptr;
        Button* later = nullptr;
        Button* tap = nullptr;
        Button* remove = nullptr;
    };
    Text* title = nullptr;
    Text* info = nullptr;
    Buttons buttons;
    Controller* controller = nullptr;
    Screens::Store* store = nullptr;
    int32_t songId = 0;

    static engine::GameObject* Build(engine::Scene& scene, engine::GameObject* parent, Screens::Store* store);
    // Adds the section to the store's songs tab (rows: the imported songs, newest last).
    static void AddSection(Screens::Store* store, Controller* controller);

    void SetSong(int32_t id);
    void OnUpdateData();

    // The tempo from tap times in seconds: their mean interval, folded into the playable octave;
    // 0 when the taps are too few, or too uneven (a gap a quarter off the median) to mean a tempo.
    static double TapTempo(const std::vector<double>& taps);

private:
    void Edit(double bpm, double start);
    void OnUse();
    void OnTap();
    void OnRemove();
    std::vector<double> taps_;
    double removeArmed_ = -1;  // time of the first tap on delete
};
