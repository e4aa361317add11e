#pragma once
// Reminders as freedesktop notifications through libnotify.
// Implements: the reminders the game schedules when it goes to the background, fired by the
// running game when their time comes while it is still in the background, and cancelled (the
// pending ones dropped, the shown ones closed) when it comes back. The D-Bus calls run on a
// worker thread, so a slow notification daemon never holds a frame.
// Leaves out: reminders after the game has quit (nothing runs then), actions on a notification.
// With no session bus or no notification service on it, the adapter says so once in the log and
// does nothing.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/providers/NotificationProvider.h"

class DesktopNotifications : public NotificationProvider {
public:
    DesktopNotifications();
    ~DesktopNotifications() override;
    DesktopNotifications(const DesktopNotifications&) = delete;
    DesktopNotifications& operator=(const DesktopNotifications&) = delete;

    void Schedule(const Reminder& reminder) override;
    void CancelAll() override;
    void Update() override;

    // Whether a notification service answers on the session bus (asked once, cached).
    bool ServiceAvailable();
    // Notifications handed to the daemon so far (tests).
    int Shown() const;
    // Waits until the worker has nothing left to do (tests), up to `seconds`.
    bool Drain(double seconds);

    const std::vector<Reminder>& Pending() const { return pending_; }

private:
    void Post(std::function<void()> job);
    void Run();
    std::vector<Reminder> pending_;
    int checked_ = -1;  // -1 not asked, 0 no service, 1 service
    bool initialised_ = false;

    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false, stop_ = false;
    int shown_ = 0;
    std::string failure_;
    std::vector<void*> open_;  // NotifyNotification* shown and not yet closed (worker only)
    std::thread worker_;
};
