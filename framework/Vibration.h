#pragma once
// The vibration switch, persisted under "states.vibration" (saved at once), over a device
// service. The desktop service rumbles a connected game controller.
#include <cstdint>
#include <memory>
#include <string_view>

class Vibration {
public:
    enum class State : int32_t { ENABLE = 0, DISABLE = 1 };
    enum class Style : int32_t { NONE = 0, LIGHT = 1, MEDIUM = 2, HEAVY = 3 };
    static constexpr std::string_view kKey = "states.vibration";

    // The device side: takes the style number.
    class Service {
    public:
        virtual ~Service() = default;
        virtual void Vibrate(int32_t style) = 0;
        virtual bool Support() = 0;
    };

    static State GetState();
    static void Vibrate(Style style);
    static bool Support();
    static State ChangeState();
    static void Reload();
    // Replaces the device service (tests); null restores the game-controller rumble.
    static void SetService(std::shared_ptr<Service> service);
};
