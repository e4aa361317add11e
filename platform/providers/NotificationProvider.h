#pragma once
// Local notifications: scheduled with a delay, a title, a text and an icon colour; all cancelled
// at once. Update() runs every frame (a provider that fires its own reminders does it there).
#include <string>
#include <vector>

#include "engine/Types.h"

class NotificationProvider {
public:
    struct Reminder {
        int delay = 0;  // seconds from scheduling
        std::string title, text;
        engine::Color color;
        double due = 0;  // local wall-clock seconds
    };
    virtual ~NotificationProvider() = default;
    virtual void Schedule(const Reminder& reminder) = 0;
    virtual void CancelAll() = 0;
    virtual void Update() {}
};

// The test and headless form: remembers what is scheduled, shows nothing.
class RecordingNotifications : public NotificationProvider {
public:
    std::vector<Reminder> scheduled;
    int cancels = 0;
    void Schedule(const Reminder& reminder) override { scheduled.push_back(reminder); }
    void CancelAll() override {
        scheduled.clear();
        ++cancels;
    }
};
