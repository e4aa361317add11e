#pragma once
// The player's numbers: score and best, gems, games, the level and the progress through it, and
// the plate-texture progression of the current skin. Persists them through Storage, shows the
// gem counter and the level progress bar.
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "framework/Entity.h"

class DisplayLevelProgress;
class DisplaySkinElement;
class Text;

class Counter : public Entity {
public:
    struct Score {
        int32_t current = 0;
        int32_t best = 0;
        bool update = false;  // a new best was reached in this run
    };
    struct LevelProgress {
        int32_t progress = 0;
        int32_t max = 0;
        bool complete = false;
    };
    struct Values {
        Score score;
        int32_t time = 0;  // timestamp of the run's start
        int32_t games = 0;
        int32_t currency = 0;
        int32_t playTime = 0;  // seconds of the last finished run
        int32_t beginCurrency = 0;
        int32_t level = 0;
        LevelProgress levelProgress;
        int32_t plateIndex = 0;
        int32_t plateUnlockIndex = 0;
        int32_t stageCounter = 0;
        int32_t colorCounter = 0;
    };
    struct Texts {
        Text* currency = nullptr;  // "^1": the amount
    };
    struct PrefKey {
        static constexpr const char* best = "values.score.best";
        static constexpr const char* currency = "values.currency";
        static constexpr const char* games = "values.games";
        static constexpr const char* level = "values.level";
        static constexpr const char* plateIndex = "values.plateIndex";
        static constexpr const char* stageCounter = "values.stage.counter";
        static constexpr const char* colorCounter = "color.counter";
        static constexpr const char* tutorial = "tutorial";
        static constexpr const char* plateIndexBegin = "skin_plate_index_begin";
        // Set while legacy values moved out of the encrypted layer wait for their removal there.
        static constexpr const char* legacyMoved = "values.legacy.moved";
    };
    // "skin{0}.plate.{1}" and "skin{0}.plate.unlock" (StorageKey's kept buffers).
    static const std::string& PlateKey(int32_t skin, int32_t texture);
    static const std::string& PlateUnlockKey(int32_t skin);

    int32_t StageMax = 3;
    bool tutorialStart = true;
    Values values;
    Node* currency = nullptr;
    Texts texts;
    DisplayLevelProgress* displayLevelProgress = nullptr;
    DisplaySkinElement* skin = nullptr;
    int32_t score_start = 0;
    int32_t currency_start = 0;
    bool nextLevel = false;
    std::vector<int32_t> tmpL;

    // The counter with its gem display (top right) and progress bar (top centre), under a canvas.
    static Counter* Build(engine::Scene& scene, engine::GameObject* parent);

    void OnStart() override;

    // State hooks (passed on by the environment).
    virtual void OnMenu();
    virtual void OnPrepare() {}
    virtual void OnGame();
    virtual void OnFinish();
    virtual void OnLose();
    virtual void OnRevive() {}
    virtual void OnStore() {}
    virtual void OnRent() {}
    virtual void OnMore() {}
    virtual void OnWheel() {}
    virtual void OnCapture() {}
    virtual void OnPromotion() {}
    virtual void UpdateMenu() {}
    virtual void UpdatePrepare() {}
    virtual void UpdateGame() {}
    virtual void UpdateFinish() {}
    virtual void UpdateRevive() {}
    virtual void UpdateStore() {}
    virtual void UpdateRent() {}
    virtual void UpdateMore() {}
    virtual void UpdateWheel() {}
    virtual void UpdateCapture() {}
    virtual void UpdatePromotion() {}

    void ResetLevelProgress(int32_t max);
    bool OnProgress(int32_t value);
    float GetLevelProgress() const;
    void OnScore(int32_t value);
    void OnBest();
    void OnCurrency(int32_t value);
    void OnLevel();
    int32_t OnStageCounter();
    void OnPlateUnlock();
    void OnColorCounter();
    int32_t GetPlateUnlock() const;
    bool IsPlateUnlock(int32_t index) const;
    std::vector<int32_t> GetUnlockPlateList(int32_t skinIndex) const;
    // The same into `list`, which keeps its storage (asked whenever the skins are looked up).
    void FillUnlockPlateList(int32_t skinIndex, std::vector<int32_t>& list) const;
    int32_t GetUnlockPlateCount() const;
    int32_t GetRandomPlateUnlock();
    void Save();
    void UpdateData();
    void LoadValue();
    void Reset();

    void OnTimeStart();
    void OnTimeFinish();
    void OnTimeFail();

    // Moves progress kept by the encrypted layer of older installs into the plain keys. Safe to
    // run on every start and after a start that was cut short half-way.
    static void MigrateLegacyValues();
    // Runs between the two saves of the move; returning false stops there (tests cut the move
    // short as a killed process would).
    static bool (*legacyMoveCheckpoint)();

private:
    int32_t shownCurrency_ = INT32_MIN;  // the amount on the gem counter
    int32_t SkinIndex() const;
    int32_t SkinPlates(int32_t skinIndex) const;
};
