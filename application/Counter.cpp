/*
 * Keeps the player's numbers (score, currency, level, games, plate and colour progress), shows
 * them and reports them to tracking. The working copy is `values`; LoadValue fills it from Storage
 * and Save writes it back, so a change made only in memory lasts until the next load unless it is
 * saved first. OnStart moves old encrypted values before the first load, and Reset prepares the
 * copy for a run. During a run OnScore, OnProgress and OnCurrency change it and pass through
 * UpdateData to refresh the display. OnTimeStart must precede OnTimeFinish or OnTimeFail, which
 * report differences from its snapshot.
 */
#include "application/Counter.h"

#include <algorithm>

#include "application/Controller.h"
#include "application/DisplayLevelProgress.h"
#include "application/Environment.h"
#include "application/SceneData.h"
#include "economy/ControllerMissions.h"
#include "engine/App.h"
#include "engine/Components.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "framework/Math.h"
#include "framework/NodeAccess.h"
#include "framework/SoundEffects.h"
#include "framework/Storage.h"
#include "framework/Text.h"
#include "framework/Times.h"
#include "framework/Tweens.h"
#include "gameplay/ControllerSongs.h"
#include "platform/EncryptedPrefs.h"
#include "platform/RemoteConfig.h"
#include "platform/Services.h"
#include "platform/TrackCounter.h"
#include "platform/Tracker.h"
#include "screens/DisplaySkinElement.h"
#include "screens/Game.h"
#include "screens/UiKit.h"

using engine::Ease;

// Optional hook called between the two saves of the migration. Returning false stops there, with
// the values moved, the marker set and the encrypted keys still present; null lets the removal go
// on.
bool (*Counter::legacyMoveCheckpoint)() = nullptr;

// One key per skin and plate. Its presence is what marks the plate as unlocked; the stored value
// is just the plate index, which for plate 0 is 0 and could not tell locked from unlocked.
const std::string& Counter::PlateKey(int32_t skin, int32_t texture) {
    return StorageKey::Make("skin", skin, ".plate.", texture);
}
// One key per skin, holding the index of the plate unlocked last in it.
const std::string& Counter::PlateUnlockKey(int32_t skin) {
    return StorageKey::Make("skin", skin, ".plate.unlock");
}

// Creates the counter's whole object tree under `parent` and wires the nodes that the methods
// below animate and write to. The caller gets the component; the scene's objects carry it.
Counter* Counter::Build(engine::Scene& scene, engine::GameObject* parent) {
    engine::GameObject* root = scene.CreateObject("Counter", parent);
    auto* rt = root->AddComponent<engine::RectTransform>();
    // Anchors at opposite corners with a zero size delta stretch the root over its parent, so
    // children can anchor to any screen corner.
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    auto* counter = root->AddComponent<Counter>();
    counter->autocreate = true;

    // Gem counter, top right: a dark pill with the gem icon and the amount.
    engine::GameObject* cur = scene.CreateObject("Currency", root);
    UiKit::AddRect(cur, {1, 1}, {-190, -90}, {300, 110});
    auto* curNode = cur->AddComponent<Node>();
    engine::GameObject* shadow = scene.CreateObject("Shadow", cur);
    UiKit::AddRect(shadow, {0.5f, 0.5f}, {0, -8}, {300, 110});
    auto* shadowImg = shadow->AddComponent<engine::Image>();
    shadowImg->color = {0, 0, 0, 0.25f};
    shadowImg->rounded = true;
    // The images in this group are decoration, so they are kept from catching touches meant for
    // what lies beneath.
    shadowImg->raycastTarget = false;
    engine::GameObject* pill = scene.CreateObject("Pill", cur);
    UiKit::AddRect(pill, {0.5f, 0.5f}, {0, 0}, {300, 110});
    auto* pillImg = pill->AddComponent<engine::Image>();
    pillImg->color = {0.12f, 0.1f, 0.22f, 0.7f};
    pillImg->rounded = true;
    pillImg->raycastTarget = false;
    engine::GameObject* gem = scene.CreateObject("Gem", cur);
    UiKit::AddRect(gem, {0, 0.5f}, {62, 0}, {80, 80});
    auto* gemImg = gem->AddComponent<engine::Image>();
    gemImg->sprite = engine::Resources::LoadTexture("UI/gem");
    gemImg->raycastTarget = false;
    engine::GameObject* amount = scene.CreateObject("Amount", cur);
    UiKit::AddRect(amount, {0.5f, 0.5f}, {40, 0}, {190, 100});
    auto* amountText = amount->AddComponent<engine::UIText>();
    amountText->fontSize = 64;
    amountText->alignment = engine::TextAlign::RIGHT;
    amountText->text = "0";
    auto* text = amount->AddComponent<Text>();
    text->parameter = "^1";
    text->autocreate = true;
    // OnCurrency and OnMenu scale this node, which carries shadow, pill, gem and amount together,
    // while UpdateData writes only the text.
    counter->currency = curNode;
    counter->texts.currency = text;

    counter->displayLevelProgress = DisplayLevelProgress::Build(scene, root);
    // The second and third arguments name the scene setting and its fallback: three stages per
    // plate unlock and the tutorial event switched on when the scene data says nothing.
    counter->StageMax = SceneData::Value<int32_t>("counter", "stageMax", 3);
    counter->tutorialStart = SceneData::Value<bool>("counter", "tutorialStart", true);
    return counter;
}

void Counter::OnStart() {
    Entity::OnStart();
    // The gem counter starts at scale zero and is invisible until OnMenu grows it to full size.
    if (currency) Node_Scale::SetScale(currency, 0);
    if (StageMax < 1) StageMax = 1;
    // Migration has to come before LoadValue, or the first load would miss the values it moves to
    // the plain keys.
    MigrateLegacyValues();
    LoadValue();
}

// ---- legacy values --------------------------------------------------------------------------

void Counter::MigrateLegacyValues() {
    static const char* const kKeys[] = {PrefKey::best, PrefKey::currency, PrefKey::games, PrefKey::level};
    // Deletes the marker together with the encrypted keys in one save, so a finished migration
    // leaves no trace and the next start takes the early return on the missing level key.
    auto removeLegacy = [] {
        for (const char* k : kKeys) EncryptedPrefs::DeleteKey(k);
        engine::Prefs::DeleteKey(PrefKey::legacyMoved);
        Storage::Save();
    };
    // A start cut short after the move: the plain values are already right, finish the removal.
    if (Storage::HasKey(PrefKey::legacyMoved)) {
        engine::Log::Info("COUNTER: finishing the removal of legacy encrypted values");
        removeLegacy();
        return;
    }
    // The level key stands for the whole legacy set: without it nothing is moved, even if another
    // legacy key exists.
    if (!EncryptedPrefs::HasKey(PrefKey::level)) return;
    // Each legacy value fills its plain key only where it is more: a plain value can be newer
    // (a start that moved it before and was undone, a copy brought back), and moving never lowers
    // what the player has.
    for (const char* k : kKeys) {
        if (!EncryptedPrefs::HasKey(k)) continue;
        const int32_t legacy = EncryptedPrefs::GetInt(k);
        // With a legacy 7 and a plain 5 the key becomes 7; with a legacy 3 the plain 5 stays and
        // the difference is logged. A missing plain key takes the legacy value whatever it is.
        if (!Storage::HasKey(k) || legacy > Storage::GetInt(k))
            Storage::SetInt(k, legacy);
        else if (legacy != Storage::GetInt(k))
            engine::Log::Info(std::string("COUNTER: legacy ") + k + " " + std::to_string(legacy) +
                              " left behind, the higher " + std::to_string(Storage::GetInt(k)) + " is kept");
    }
    // The move and its marker land in one save, the removal in a second one.
    Storage::SetInt(PrefKey::legacyMoved, 1);
    Storage::Save();
    engine::Log::Info("COUNTER: legacy encrypted values moved to the plain keys (level " +
                      std::to_string(Storage::GetInt(PrefKey::level)) + ")");
    if (legacyMoveCheckpoint && !legacyMoveCheckpoint()) return;
    removeLegacy();
}

// ---- persistence ----------------------------------------------------------------------------

int32_t Counter::SkinIndex() const {
    return controller && controller->environment ? controller->environment->GetSkinIndex() : 0;
}

// Never returns less than 1, also for an unknown skin or a missing environment, so callers can use
// the result as a divisor without a check.
int32_t Counter::SkinPlates(int32_t skinIndex) const {
    if (controller && controller->environment) {
        auto& skins = controller->environment->settings.skins;
        if (skinIndex >= 0 && skinIndex < static_cast<int32_t>(skins.size()))
            return std::max(1, skins[skinIndex].plates);
    }
    return 1;
}

// Overwrites the loaded fields with what Storage holds. The plate index is not among them, so
// Reset reads it separately, and the running score is left alone.
void Counter::LoadValue() {
    values.score.best = Storage::GetInt(PrefKey::best);
    values.currency = Storage::GetInt(PrefKey::currency);
    values.games = Storage::GetInt(PrefKey::games);
    values.level = Storage::GetInt(PrefKey::level);
    values.stageCounter = Storage::GetInt(PrefKey::stageCounter);
    values.colorCounter = Storage::GetInt(PrefKey::colorCounter);
}

// Writes `values.plateIndex` too, which only Reset fills from Storage. Reset therefore has to run
// before the first Save, or the stored plate is replaced by whatever the field holds at that time.
void Counter::Save() {
    Storage::SetInt(PrefKey::plateIndex, values.plateIndex);
    Storage::SetInt(PrefKey::stageCounter, values.stageCounter);
    Storage::SetInt(PrefKey::best, values.score.best);
    Storage::SetInt(PrefKey::currency, values.currency);
    Storage::SetInt(PrefKey::games, values.games);
    Storage::SetInt(PrefKey::level, values.level);
    Storage::Save();
}

void Counter::Reset() {
    // Refreshed first, so that the skin index used further down is read after the environment's
    // update.
    if (controller && controller->environment) controller->environment->UpdateIndexes();
    // The next level carries the run's score on, and with it whether the best was beaten.
    if (!nextLevel) values.score.update = false;
    values.levelProgress.complete = false;
    if (!nextLevel) values.score.current = 0;

    // Runs once per installation: the block ends by storing this key, and later resets skip it.
    if (!Storage::HasKey(PrefKey::plateIndexBegin)) {
        const int32_t skinIndex = SkinIndex();
        // A plate texture index: one the skin does not have would name no texture (without the
        // skin table, only a generous bound).
        const int32_t plates = SkinPlates(skinIndex);
        const int32_t last = plates > 1 ? plates - 1 : 1000;
        // The default is plate 6, lowered to the skin's last plate if it has fewer: four plates
        // give `last` 3 and a default of 3, ten plates give `last` 9 and a default of 6.
        int32_t a = RemoteConfig::Parameters::GetInt("skin_plate_index_begin", std::min(6, last), 0, last);
        // A player whose level is below the starting plate gets that plate selected and unlocked.
        // With a start of 6, level 2 moves to plate 6, while level 8 keeps the stored plate, which
        // is then recorded as the starting one.
        if (values.level < a) {
            values.plateIndex = values.plateUnlockIndex = a;
            Storage::SetInt(PlateKey(skinIndex, a), a);
            Storage::SetInt(PrefKey::plateIndex, a);
            Storage::SetInt(PlateUnlockKey(skinIndex), a);
        } else {
            a = Storage::GetInt(PrefKey::plateIndex);
        }
        Storage::SetInt(PrefKey::plateIndexBegin, a);
        Storage::Save();
    }
    // Reloading after the block above lets both the first and later resets end with the same
    // fields filled from Storage.
    LoadValue();
    values.plateIndex = Storage::GetInt(PrefKey::plateIndex);
    values.plateUnlockIndex = values.plateIndex;
    UpdateData();
}

// ---- state hooks ----------------------------------------------------------------------------

void Counter::OnMenu() {
    Reset();
    if (!controller || controller->p != Controller::State::GAME) Save();
    values.games = Math::AddSaturated(values.games, 1);
    // Taken after Reset has reloaded the amount, so it is the stored balance the player brings to
    // the menu.
    values.beginCurrency = values.currency;
    values.levelProgress.complete = false;
    if (skin) skin->Hide();
    if (currency) {
        // A pulse still running from OnCurrency would compete with the new scale tween for the
        // same node, so it is stopped first.
        currency->StopTweens(false);
        Scale(currency, 0.2f, 1);
        Sequence(currency);
    }
}

void Counter::OnGame() {
    // `p` is the state just left. Coming from FINISH or MENU starts a new run; coming from any
    // other state, such as REVIVE, continues the old one with its score.
    if (controller &&
        (controller->p == Controller::State::FINISH || controller->p == Controller::State::MENU))
        Reset();
    // Follows Reset so that the clock's score and currency snapshots are taken from the values the
    // run really starts with.
    OnTimeStart();
    // The field limits the event to one per launch, and the stored flag, set by the first
    // OnFinish, ends it for later launches.
    if (!Storage::GetBool(PrefKey::tutorial) && tutorialStart) {
        tutorialStart = false;
        Tracker::Events::Send(Tracker::FireEvent::tutorial_start, "");
    }
    if (displayLevelProgress) displayLevelProgress->Show();
    if (skin) skin->Hide();
    values.levelProgress.complete = false;
}

void Counter::OnFinish() {
    // Saved before tracking and services are called, so the result of the run is stored first.
    Save();
    Tracker::CurrencyIncome::Send(Tracker::CurrencyIncomeType::play, values.currency);
    OnTimeFinish();
    if (!Storage::GetBool(PrefKey::tutorial)) {
        Tracker::Events::Send(Tracker::FireEvent::tutorial_finish, "");
        Storage::SetBool(PrefKey::tutorial, true);
        Storage::Save();
    }
    if (displayLevelProgress) displayLevelProgress->Hide();
    if (skin) {
        if (controller && controller->environment && controller->environment->IsColorSkin()) {
            skin->Hide();
        } else {
            skin->Show();
            skin->OnUpdateData();
        }
    }
    // Sent only when this run raised the best score and the player has reached at least level 4.
    if (values.score.update && values.level > 3) Services::UpdateLeaderboard(0, values.score.best, nullptr);
}

void Counter::OnLose() {
    OnTimeFail();
    UpdateData();
}

// ---- operations -----------------------------------------------------------------------------

void Counter::ResetLevelProgress(int32_t max) {
    values.levelProgress.progress = 0;
    values.levelProgress.max = max;
}

// Returns true when the level is full. Progress is held at the maximum: 9 of 10 plus 3 gives 10,
// and further calls keep returning true.
bool Counter::OnProgress(int32_t value) {
    auto& lp = values.levelProgress;
    lp.progress = std::min(lp.progress + value, lp.max);
    UpdateData();
    if (lp.progress >= lp.max) {
        lp.complete = true;
        return true;
    }
    return false;
}

float Counter::GetLevelProgress() const {
    const auto& lp = values.levelProgress;
    // The test for a positive maximum avoids a division by zero before ResetLevelProgress has set
    // one. 3 of 4 gives 0.75.
    return lp.max > 0 ? static_cast<float>(lp.progress) / static_cast<float>(lp.max) : 0.0f;
}

void Counter::OnScore(int32_t value) {
    if (!controller || controller->state != Controller::State::GAME) return;
    auto& s = values.score;
    s.current = Math::AddSaturated(s.current, value);
    // Has to come before `best` is raised, since OnBest looks at the old record. With a best of 50
    // and a score going from 48 to 53, OnBest still sees 50, and then `best` becomes 53. The
    // `update` flag keeps later points of the run from calling it again.
    if (!s.update && s.best < s.current) OnBest();
    s.best = std::max(s.current, s.best);
    UpdateData();
    if (auto* m = controller->controllers.mission) m->OnScore(value);
}

void Counter::OnBest() {
    values.score.update = true;
    // A first run has no record to beat, so a best of 0 sets the flag but leaves the environment's
    // reaction out.
    if (values.score.best > 0 && controller && controller->environment) controller->environment->OnBest();
}

void Counter::OnCurrency(int32_t value) {
    values.currency = Math::AddSaturated(values.currency, value);
    if (currency) {
        // The previous pulse is stopped by name, so gems landing in quick succession restart the
        // swell to 1.1 and back instead of stacking tweens on the node.
        currency->StopTween("counter.pulse");
        Scale(currency, 0.1f, 1.1f).SetEase(Ease::OutSine);
        Scale(currency, 0.1f, 1.0f).SetEase(Ease::InSine);
        Name(currency, "counter.pulse");
        Sequence(currency);
    }
    UpdateData();
}

void Counter::OnLevel() {
    // Makes the next Reset keep the running score and its best flag.
    nextLevel = true;
    values.level = Math::AddSaturated(values.level, 1);
    values.games = Math::AddSaturated(values.games, 1);
    Storage::SetInt(PrefKey::level, values.level);
    TrackCounter::UpdateCounter(TrackCounter::CountType::lvl, values.level);
    Tracker::LevelEvents::Send(values.level);
    Save();
}

// Counts stages towards a plate unlock and returns the new count. With StageMax 3 the calls return
// 1, 2 and then 0, so a 0 tells the caller that a plate was unlocked just now.
int32_t Counter::OnStageCounter() {
    values.stageCounter = Math::AddSaturated(values.stageCounter, 1);
    if (values.stageCounter >= StageMax) {
        values.stageCounter = 0;
        OnPlateUnlock();
    }
    Storage::SetInt(PrefKey::stageCounter, values.stageCounter);
    return values.stageCounter;
}

void Counter::OnPlateUnlock() {
    SoundEffects::Play(SoundEffects::Effect::UNLOCK);
    const int32_t skinIndex = SkinIndex();
    const int32_t plates = SkinPlates(skinIndex);
    // Moves to the next plate and wraps at the end: with 7 plates, 6 becomes 0. The added `plates`
    // and second remainder handle negative input, as % keeps the sign in C++: -3 becomes -2, then
    // 5.
    values.plateUnlockIndex = ((Math::AddSaturated(values.plateUnlockIndex, 1) % plates) + plates) % plates;
    values.plateIndex = values.plateUnlockIndex;
    Storage::SetInt(PlateUnlockKey(skinIndex), values.plateUnlockIndex);
    Storage::SetInt(PlateKey(skinIndex, values.plateUnlockIndex), values.plateUnlockIndex);
    Storage::SetInt(PrefKey::plateIndex, values.plateIndex);
    Storage::Save();
}

// Steps through the colour schemes of skin 1, whichever skin is active. With 5 schemes, 4 is
// followed by 0; a missing skin counts as one scheme and keeps the counter at 0.
void Counter::OnColorCounter() {
    int32_t schemes = 1;
    if (controller && controller->environment && controller->environment->settings.skins.size() > 1)
        schemes = std::max<int32_t>(
            1, static_cast<int32_t>(controller->environment->settings.skins[1].colorSchemes.size()));
    values.colorCounter = ((Math::AddSaturated(values.colorCounter, 1) % schemes) + schemes) % schemes;
    Storage::SetInt(PrefKey::colorCounter, values.colorCounter);
}

int32_t Counter::GetPlateUnlock() const {
    return Storage::GetInt(PlateKey(SkinIndex(), values.plateUnlockIndex));
}

bool Counter::IsPlateUnlock(int32_t index) const {
    const int32_t skinIndex = SkinIndex();
    const int32_t n = SkinPlates(skinIndex);
    // Any index is accepted and wrapped into the skin's range: with 7 plates, 9 asks about plate 2
    // and -1 about plate 6.
    return Storage::HasKey(PlateKey(skinIndex, ((index % n) + n) % n));
}

std::vector<int32_t> Counter::GetUnlockPlateList(int32_t skinIndex) const {
    std::vector<int32_t> list;
    FillUnlockPlateList(skinIndex, list);
    return list;
}

// Replaces the contents of `list` with the unlocked plates in ascending order. Clearing keeps the
// capacity, so a caller that reuses its vector, as GetRandomPlateUnlock does, avoids a new
// allocation.
void Counter::FillUnlockPlateList(int32_t skinIndex, std::vector<int32_t>& list) const {
    list.clear();
    const int32_t n = SkinPlates(skinIndex);
    list.reserve(size_t(std::max(n, 0)));  // room for every plate at the first fill, made at start
    for (int32_t i = 0; i < n; ++i)
        if (Storage::HasKey(PlateKey(skinIndex, i))) list.push_back(i);
}

int32_t Counter::GetUnlockPlateCount() const {
    const int32_t skinIndex = SkinIndex();
    const int32_t n = SkinPlates(skinIndex);
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i)
        if (Storage::HasKey(PlateKey(skinIndex, i))) ++count;
    return count;
}

int32_t Counter::GetRandomPlateUnlock() {
    FillUnlockPlateList(SkinIndex(), tmpL);
    // Leaves out the current plate so that the pick is a different one: unlocked plates 2, 4 and 5
    // with 4 in use leave 2 and 5.
    tmpL.erase(std::remove(tmpL.begin(), tmpL.end(), values.plateIndex), tmpL.end());
    // Besides giving a result when no other plate is unlocked, this return protects the loop
    // below, where size() - 1 on an empty list would wrap to a huge number.
    if (tmpL.empty()) return values.plateIndex;
    // Shuffles from the back, swapping each element with one at or before its position. The upper
    // bound of Range has to be exclusive here, or the last pick could index past the end.
    for (size_t i = tmpL.size() - 1; i > 0; --i)
        std::swap(tmpL[i], tmpL[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(i) + 1))]);
    return tmpL[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(tmpL.size())))];
}

// The common exit for changes to `values`. The game screen and the level bar are refreshed on each
// call; the currency text only when its amount differs from the one shown.
void Counter::UpdateData() {
    // Only a changed amount is written: the text is rebuilt on every landing otherwise.
    if (texts.currency && shownCurrency_ != values.currency) {
        shownCurrency_ = values.currency;
        texts.currency->SetData(values.currency);
    }
    if (controller && controller->screens.game) controller->screens.game->UpdateData();
    if (displayLevelProgress) displayLevelProgress->OnUpdateProgress();
}

// ---- run clock ------------------------------------------------------------------------------

void Counter::OnTimeStart() {
    values.time = Times::Now();
    if (controller && controller->screens.game) controller->screens.game->OnTimeStart();
    currency_start = values.currency;
    score_start = values.score.current;
}

// Reports the gains since OnTimeStart: a score going from 100 to 140 is sent as 40. The play time
// is kept even when there is no song controller to report for.
void Counter::OnTimeFinish() {
    const int32_t seconds = Times::Now() - values.time;
    if (controller && controller->controllers.songs) {
        const auto& song = controller->controllers.songs->GetCurrentLevel();
        Tracker::SongEvents::SongResult(song.id, song.filename, song.unlockType, seconds,
                                        values.score.current - score_start, values.currency - currency_start);
    }
    values.playTime = seconds;
}

// The counterpart for a lost run: it reports time and score gained, but leaves `playTime`
// unchanged.
void Counter::OnTimeFail() {
    if (controller && controller->controllers.songs) {
        const auto& song = controller->controllers.songs->GetCurrentLevel();
        Tracker::SongEvents::SongFail(song.id, song.filename, song.unlockType, Times::Now() - values.time,
                                      "Fail", "", values.score.current - score_start);
    }
}
