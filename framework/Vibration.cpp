/*
 * Puts a persisted on/off switch in front of a replaceable vibration service. A vibrate request
 * first asks GetState, which reads the preference once and then answers from gState; only when
 * enabled does it reach the service with the style as a plain number. Support goes straight to the
 * service, whatever the switch says.
 */
#include "framework/Vibration.h"

#include <SDL.h>

#include "engine/Log.h"
#include "engine/Prefs.h"

namespace {

// Desktop stand-in for the phone's vibrator: rumble of the first connected game controller.
class ControllerRumble : public Vibration::Service {
public:
    void Vibrate(int32_t style) override {
        struct Strength {
            uint16_t low, high;
            uint32_t ms;
        };
        static constexpr Strength kStyles[] = {
            {0, 0, 0}, {0x2000, 0x3000, 60}, {0x6000, 0x8000, 120}, {0xC000, 0xFFFF, 250}};
        // The style indexes kStyles, so anything outside 1 to 3 stops here. Style 2 gives 0x6000
        // and 0x8000 for 120 ms.
        if (style <= 0 || style > 3) return;
        SDL_GameController* pad = Open();
        if (!pad) return;
        const Strength& s = kStyles[style];
        SDL_GameControllerRumble(pad, s.low, s.high, s.ms);
    }
    bool Support() override {
        SDL_GameController* pad = Open();
        return pad && SDL_GameControllerHasRumble(pad) == SDL_TRUE;
    }

private:
    // Keeps the open pad while it stays attached; otherwise closes it and scans again, so a
    // controller plugged in later is picked up by a later call. Null when none opens.
    SDL_GameController* Open() {
        if (pad_ && SDL_GameControllerGetAttached(pad_)) return pad_;
        if (pad_) {
            SDL_GameControllerClose(pad_);
            pad_ = nullptr;
        }
        if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            // Initialisation is retried on later calls, but the failure is logged once.
            if (!warned_)
                engine::Log::Warning(std::string("VIBRATION: no game controller support: ") + SDL_GetError());
            warned_ = true;
            return nullptr;
        }
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (!SDL_IsGameController(i)) continue;
            pad_ = SDL_GameControllerOpen(i);
            if (pad_) break;
        }
        return pad_;
    }
    SDL_GameController* pad_ = nullptr;
    bool warned_ = false;
};

bool gLoaded = false;
Vibration::State gState = Vibration::State::ENABLE;
// Made when the program starts rather than at the first vibrate, which comes in the middle of play.
std::shared_ptr<Vibration::Service> gService = std::make_shared<ControllerRumble>();

Vibration::Service& ServiceNow() {
    if (!gService) gService = std::make_shared<ControllerRumble>();
    return *gService;
}

}  // namespace

Vibration::State Vibration::GetState() {
    if (!gLoaded) {
        gState = engine::Prefs::GetInt(kKey) == 0 ? State::ENABLE : State::DISABLE;
        gLoaded = true;
    }
    return gState;
}

void Vibration::Vibrate(Style style) {
    if (GetState() == State::ENABLE) ServiceNow().Vibrate(static_cast<int32_t>(style));
}

bool Vibration::Support() {
    return ServiceNow().Support();
}

Vibration::State Vibration::ChangeState() {
    // Going through GetState loads the stored choice first, so the toggle never starts from the
    // default in gState.
    gState = GetState() == State::ENABLE ? State::DISABLE : State::ENABLE;
    engine::Prefs::SetInt(std::string(kKey), static_cast<int32_t>(gState));
    engine::Prefs::Save();
    return gState;
}

void Vibration::Reload() {
    gLoaded = false;
}

void Vibration::SetService(std::shared_ptr<Service> service) {
    gService = std::move(service);
}
