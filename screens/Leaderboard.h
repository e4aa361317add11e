#pragma once
// The best-scores view of the local leaderboard: the top ten with the day each was set, the
// player's own best highlighted (and added below the list when it was never posted).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/Scores.h"
#include "framework/PopupsPopup.h"

class Button;
class Text;

namespace Popups {

class Leaderboard : public Popup {
public:
    static constexpr int kRows = 10;
    struct RowParts {
        Node* node = nullptr;
        Text* rank = nullptr;
        Text* value = nullptr;
        Text* date = nullptr;
    };

    Node* background = nullptr;
    Node* dialog = nullptr;
    Text* title = nullptr;
    Text* empty = nullptr;
    Button* close = nullptr;
    std::array<RowParts, kRows + 1> rows{};  // the last one: the player's unposted best
    std::string board;
    int highlighted = -1;  // the row showing the player's best

    static Leaderboard* Build(engine::Scene& scene, engine::GameObject* parent);

    // Shows the board's scores.
    void Open(const std::string& boardId);
    bool CustomShow() override;
    bool CustomHide() override;
    void OnClose();

    // "2026-01-01" of a local timestamp.
    static std::string Day(int64_t localSeconds);
    // Which of `entries` shows `best` (-1: none of them).
    static int BestRow(const std::vector<engine::Scores::Entry>& entries, int64_t best);

private:
    void Fill();
};

}  // namespace Popups
