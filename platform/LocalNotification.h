#pragma once
// Reminders that call the player back: four are scheduled each time the game goes to the
// background and all are cancelled when it comes back.
#include <cstdint>
#include <string>

class NotificationProvider;

class LocalNotification {
public:
    struct NotificationConfig {
        std::string NoticeTitle;
        int32_t life_full_time = 4500;
        std::string life_full;
        int32_t next_day_time = 86400;
        std::string next_day_text;
        int32_t day3_time = 259200;
        std::string day3_text;
        int32_t day7_time = 604800;
        std::string day7_text;
    };
    // The texts, from the product name in the settings.
    static NotificationConfig Config();

    static void Connect(bool paused);
    // Fires due reminders (the desktop provider does it while the game is in the background).
    static void Update();

    // The provider (not owned); none: Connect only logs.
    static void SetProvider(NotificationProvider* provider);
    static NotificationProvider* GetProvider();
    // The settings object's pause hook comes here.
    static void InstallHooks();
};
