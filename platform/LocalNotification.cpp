/*
 * Schedules four reminders when the game is paused and cancels them when it resumes. The pause
 * hook in Settings leads to Connect(), which builds the texts with Config() and hands each
 * reminder to the provider. InstallHooks() has to run before pauses arrive here, and without a
 * provider Connect() still writes its log line and trace events.
 */
#include "platform/LocalNotification.h"

#include "engine/Clock.h"
#include "engine/Log.h"
#include "platform/Settings.h"
#include "platform/providers/NotificationProvider.h"

namespace {
// Borrowed, not owned: it must outlive its use here or be replaced through SetProvider() first.
NotificationProvider* gProvider = nullptr;
constexpr engine::Color kIconColor{1, 0.3f, 0.15f, 1};
}  // namespace

// The delays keep their defaults from the struct; only the texts are filled in.
LocalNotification::NotificationConfig LocalNotification::Config() {
    const std::string product = Settings::GetProductName();
    NotificationConfig c;
    c.NoticeTitle = product + " !Go !Go !!!";
    c.life_full = "You got gift now! Come back! " + product + " super fun!";
    c.next_day_text = "Come back to " + product + " and enjoy the fun time!";
    c.day3_text = c.next_day_text;
    c.day7_text = c.next_day_text;
    return c;
}

void LocalNotification::SetProvider(NotificationProvider* provider) {
    gProvider = provider;
}
NotificationProvider* LocalNotification::GetProvider() {
    return gProvider;
}

void LocalNotification::InstallHooks() {
    Settings::hooks.notificationsConnect = [](bool paused) { Connect(paused); };
}

void LocalNotification::Connect(bool paused) {
    engine::Log::Info(std::string("Local Notification ") + (paused ? "True" : "False"));
    if (!paused) {
        if (gProvider) gProvider->CancelAll();
        if (engine::Trace::Enabled()) engine::Trace::Event("reminder", {{"action", "cancel"}, {"delay", 0}});
        return;
    }
    const NotificationConfig c = Config();
    const double now = engine::Clock::LocalWallSeconds();
    // The rows refer to the strings in c rather than copying them, so c must stay alive until the
    // loop ends.
    const struct {
        int32_t delay;
        const std::string& text;
    } order[] = {{c.life_full_time, c.life_full},
                 {c.day3_time, c.day3_text},
                 {c.day7_time, c.day7_text},
                 {c.next_day_time, c.next_day_text}};
    for (const auto& o : order) {
        NotificationProvider::Reminder r;
        r.delay = o.delay;
        r.title = c.NoticeTitle;
        r.text = o.text;
        r.color = kIconColor;
        // Both forms of the time are passed: the delay from now and the local wall time it falls
        // on, so 4500 means 75 minutes after the pause.
        r.due = now + o.delay;
        if (gProvider) gProvider->Schedule(r);
        if (engine::Trace::Enabled())
            engine::Trace::Event("reminder", {{"action", "schedule"}, {"delay", o.delay}});
    }
}

void LocalNotification::Update() {
    if (gProvider) gProvider->Update();
}
