#pragma once
// The current mission: a numbered, generated goal (play games, collect gems or score points,
// over any number of games or within a given number). Made with the controller and its number,
// it loads itself from storage, or generates and saves itself when it is new.
//
// Keep it in a std::shared_ptr (ControllerMissions does): its delayed finish steps hold it, so
// they still run safely when the mission was replaced in the meantime.
#include <cstdint>
#include <memory>
#include <string>

class Controller;

class Mission : public std::enable_shared_from_this<Mission> {
public:
    enum class Behaviour : int32_t { NONE = 0, GAMES = 1, PROGRESSIVE = 2, ONCE = 3 };
    enum class State : int32_t { NONE = 0, NORMAL = 1, COMPLETE = 2 };
    enum class Type : int32_t { NONE = 0, GAMES = 1, CURRENCY = 2, SCORE = 3 };

    struct Values {
        int32_t start = 0;     // progress banked from earlier games
        int32_t complete = 0;  // the target
        int32_t current = 0;   // progress of the current game, not stored
        int32_t games = 0;     // games allowed (GAMES behaviour only)
        int32_t plays = 0;     // finished games counted toward `games`
        int32_t attempts = 0;  // finished games, never cleared
        int32_t currency = 0;  // gem reward
    };

    static constexpr float kFinishDelay = 0.1f;  // finish-screen steps wait this long

    Behaviour behaviour = Behaviour::NONE;
    Values values;
    State state = State::NONE;
    Type type = Type::NONE;
    int32_t index = 0;
    bool reset = false;  // ran out of games; cleared shortly after the finish screen opens
    Controller* controller = nullptr;

    Mission(Controller* controller, int32_t index);
    // No mission yet (index 0, nothing loaded or stored): room for one made later with Remake.
    Mission() = default;
    // Made again in place as mission `index`, its description keeping its storage.
    void Remake(Controller* controller, int32_t index);
    // Room for any description, made with the mission object rather than when it is first shown.
    void ReserveDescription() { description_.reserve(96); }

    // "missions.{index}" and "missions.{index}.{member}" (StorageKey's kept buffers).
    static const std::string& Key(int32_t index);
    static const std::string& Key(int32_t index, const char* member);

    int32_t GetIndex() const { return index; }
    std::string GetDescription() const;
    // The same, filled into a buffer kept by the mission (valid until the next call).
    const std::string& Description() const;
    void ChangeState(State state);
    // Adds progress while NORMAL; reaching the target completes the mission.
    void Update(int32_t value);
    void Fix();    // bank the current game's progress and save
    void Reset();  // clear progress and plays (attempts and target stay) and save
    void Load();
    void Save();
    // Generates mission `index` unless it was stored; true when it generated.
    bool Create();

    virtual void OnMenu() {}
    virtual void OnGame();
    virtual void OnFinish();
    virtual void OnRevive() {}
    virtual void OnStore() {}
    virtual void OnRent() {}
    virtual void OnMore() {}
    virtual void OnWheel() {}
    virtual void OnCapture() {}
    virtual void OnPromotion() {}
    virtual void OnCurrency(int32_t value);
    virtual void OnScore(int32_t value);
    virtual void OnJump(int32_t) {}
    virtual void OnBoost(int32_t) {}
    virtual void OnComplete();
    virtual void OnNormal() {}
    virtual ~Mission() = default;

private:
    void AppendDescription(std::string& out) const;
    mutable std::string description_;
    // Runs `step` on this mission after kFinishDelay on the controller's sequence (at once
    // without a controller).
    void Later(void (*step)(Mission&));
};
