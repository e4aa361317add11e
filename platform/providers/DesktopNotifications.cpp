/*
 * Holds reminders on the main thread until they fall due while the window is in the background,
 * then passes each to one worker thread that talks to libnotify. The first service check probes
 * the session bus, caches the answer and starts the worker; before that, posted jobs are dropped.
 * mutex_ guards the job queue, the busy and stop flags, the shown count and the failure text,
 * while pending_ stays with the main thread and open_ with the worker.
 */
#include "platform/providers/DesktopNotifications.h"

#include <gio/gio.h>
#include <libnotify/notify.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Renderer.h"

namespace {
constexpr const char* kService = "org.freedesktop.Notifications";
// The questions run on the caller's thread, so two slow replies can hold the first check for up to
// 3 seconds.
constexpr int kAskTimeoutMs = 1500;

// Looks for a session bus without connecting to it. A non-empty address variable is enough;
// otherwise a "bus" entry must exist in the runtime folder.
bool SessionBusNamed() {
    if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return true;
    // The usual per-user bus when the variable is not exported.
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
        struct stat st {};
        return ::stat((std::string(run) + "/bus").c_str(), &st) == 0;
    }
    return false;
}

// Puts one question to the bus daemon. The return value says whether a reply came; on false,
// answer keeps what the caller put there. With a name, the reply is read as one boolean; with
// null, it is read as a list of names to search.
bool AskBus(const char* method, const char* name, bool& answer) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        if (error) g_error_free(error);
        return false;
    }
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", method,
                                                  name ? g_variant_new("(s)", name) : nullptr, nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, kAskTimeoutMs, nullptr, &error);
    g_object_unref(bus);
    if (!reply) {
        if (error) g_error_free(error);
        return false;
    }
    if (name) {
        gboolean owned = FALSE;
        g_variant_get(reply, "(b)", &owned);
        answer = owned;
    } else {
        // ListActivatableNames: is ours among them?
        GVariantIter* it = nullptr;
        const gchar* n = nullptr;
        answer = false;
        g_variant_get(reply, "(as)", &it);
        // The &s format lends a pointer into the reply, so no name is freed here and the reply
        // must outlive the loop.
        while (g_variant_iter_loop(it, "&s", &n))
            if (g_strcmp0(n, kService) == 0) answer = true;
        g_variant_iter_free(it);
    }
    g_variant_unref(reply);
    return true;
}
}  // namespace

DesktopNotifications::DesktopNotifications() = default;

// The release job goes through the queue because open_ belongs to the worker. Run leaves only when
// stop_ is set and the queue is empty, so this job and those before it still run. The join comes
// before notify_uninit so that no job is using libnotify by then.
DesktopNotifications::~DesktopNotifications() {
    if (worker_.joinable()) {
        // Reminders already shown stay on the desktop after the game has gone.
        Post([this] {
            for (void* n : open_) g_object_unref(n);
            open_.clear();
        });
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        worker_.join();
    }
    if (initialised_) notify_uninit();
}

bool DesktopNotifications::ServiceAvailable() {
    if (checked_ >= 0) return checked_ == 1;
    // Recorded as "no service" up front, so each early return below leaves that answer cached.
    checked_ = 0;
    if (!SessionBusNamed()) {
        engine::Log::Info("NOTIFY: no D-Bus session; reminders are off");
        return false;
    }
    bool owned = false, activatable = false;
    if (!AskBus("NameHasOwner", kService, owned)) {
        engine::Log::Info("NOTIFY: the D-Bus session does not answer; reminders are off");
        return false;
    }
    // A service that is not running still counts if the bus can start it on demand. If this
    // question fails, activatable stays false.
    if (!owned) AskBus("ListActivatableNames", nullptr, activatable);
    if (!owned && !activatable) {
        engine::Log::Info("NOTIFY: no notification service on the session bus; reminders are off");
        return false;
    }
    initialised_ = notify_init("Tappori");
    if (!initialised_) {
        engine::Log::Info("NOTIFY: libnotify could not start; reminders are off");
        return false;
    }
    checked_ = 1;
    // Started last, so a running worker implies that libnotify is initialised.
    worker_ = std::thread([this] { Run(); });
    return true;
}

void DesktopNotifications::Schedule(const Reminder& reminder) {
    if (!ServiceAvailable()) return;
    pending_.push_back(reminder);
}

// Jobs run in the order they were posted, so a reminder queued for showing just before this call
// is shown first and then closed by this job.
void DesktopNotifications::CancelAll() {
    pending_.clear();
    if (checked_ != 1) return;
    Post([this] {
        for (void* n : open_) {
            notify_notification_close(static_cast<NotifyNotification*>(n), nullptr);
            g_object_unref(n);
        }
        open_.clear();
    });
}

void DesktopNotifications::Update() {
    if (checked_ == 1) {
        std::string failure;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            failure.swap(failure_);
        }
        if (!failure.empty()) engine::Log::Warning("NOTIFY: a reminder was not shown: " + failure);
    }
    // A reminder that falls due in the foreground is not fired; it stays in pending_ until the
    // window is in the background or CancelAll drops it.
    if (pending_.empty() || !engine::Window::InBackground()) return;
    const double now = engine::Clock::LocalWallSeconds();
    // The index moves on only past reminders that stay, since erasing shifts the next one into
    // place. With due times 5, 20, 8 and now at 10, the first and third fire and 20 remains.
    for (size_t i = 0; i < pending_.size();) {
        if (pending_[i].due > now) {
            ++i;
            continue;
        }
        Reminder r = std::move(pending_[i]);
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
        if (engine::Trace::Enabled())
            engine::Trace::Event("reminder", {{"action", "fire"}, {"delay", r.delay}});
        Post([this, r] {
            NotifyNotification* n =
                notify_notification_new(r.title.c_str(), r.text.c_str(), "appointment-soon");
            notify_notification_set_hint(n, "category", g_variant_new_string("im.received"));
            char colour[16];
            // Channels of 1.0, 0.5 and 0.0 become 255, 127 and 0, giving "#ff7f00".
            std::snprintf(colour, sizeof colour, "#%02x%02x%02x", int(r.color.r * 255), int(r.color.g * 255),
                          int(r.color.b * 255));
            notify_notification_set_hint(n, "x-tappori-colour", g_variant_new_string(colour));
            GError* error = nullptr;
            if (notify_notification_show(n, &error)) {
                // The reference is kept so that CancelAll can close the notification later. No
                // lock is needed for open_, only for the count.
                open_.push_back(n);
                std::lock_guard<std::mutex> lock(mutex_);
                ++shown_;
            } else {
                // The log belongs to the main thread: the next frame reports it.
                std::lock_guard<std::mutex> lock(mutex_);
                // One slot holds the text, so of several failures between two frames only the last
                // is logged.
                failure_ = error ? error->message : "unknown error";
                if (error) g_error_free(error);
                g_object_unref(n);
            }
        });
    }
}

int DesktopNotifications::Shown() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return shown_;
}

// A job leaves jobs_ before it runs, so busy_ is checked too. Returns false when time runs out,
// and true at once if no worker was ever started.
bool DesktopNotifications::Drain(double seconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    return idle_.wait_for(lock, std::chrono::duration<double>(seconds),
                          [this] { return jobs_.empty() && !busy_; });
}

void DesktopNotifications::Post(std::function<void()> job) {
    if (!worker_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void DesktopNotifications::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (jobs_.empty() && stop_) break;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        // Released while the job runs, because jobs lock mutex_ themselves and the main thread
        // must be able to post meanwhile.
        lock.unlock();
        job();
        lock.lock();
        busy_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
}
