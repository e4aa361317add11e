#pragma once
// Network status. Status() reads a cached answer (free per frame); a background worker
// refreshes it every ~30 s with a reachability check (platform/providers/Reachability.h).
// Offline by flag (--offline), by setting, or forced by tests.
#include <cstdint>
#include <optional>
#include <string>

class Internet {
public:
    enum class Type : int32_t { NONE = 0, WIFI = 1, CARRIER = 2 };

    // The cached status; the first call starts the background checks.
    static Type Status();
    // Starts the checks now (start-up), with the address from the settings file.
    static void Start();
    // Stops the worker (exit, tests).
    static void Stop();

    static void ForceOffline(bool offline);
    static bool IsForcedOffline();
    // Tests: a fixed answer until cleared (offline still wins).
    static void ForceStatus(Type type);
    static void ClearForcedStatus();

    // What the worker checks: a TCP connect to host:port, or a route when host is empty.
    // Setting it restarts a running worker.
    static void SetTarget(const std::string& host, int port);
    static void SetInterval(double seconds);
};
