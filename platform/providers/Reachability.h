#pragma once
// Desktop network reachability, behind Internet::Status().
// Implements: a non-blocking TCP connect to a configured host:port with a short timeout, or,
// with no host, whether the system has a route to the internet (a UDP socket connect, which
// sends nothing); the result is refreshed on a worker thread at an interval.
// Leaves out: telling Wi-Fi from a mobile network (a desktop reports WIFI when reachable).
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class Reachability {
public:
    struct Target {
        std::string host;  // empty: route check
        int port = 0;
    };

    // Blocking checks (worker thread and tests only).
    static bool Check(const Target& target, int timeoutMs = 2000);
    static bool TcpConnect(const std::string& host, int port, int timeoutMs);
    static bool RouteExists();
    // host:port of an http(s) URL (default ports 80/443); an empty target for other schemes.
    static Target FromUrl(const std::string& url);

    Reachability(Target target, double intervalSeconds);
    ~Reachability();
    Reachability(const Reachability&) = delete;
    Reachability& operator=(const Reachability&) = delete;

    bool Reachable() const { return reachable_.load(std::memory_order_relaxed); }
    bool Checked() const { return checks_.load(std::memory_order_acquire) > 0; }
    int Checks() const { return checks_.load(std::memory_order_acquire); }
    void Refresh();  // check again now

private:
    void Run();
    Target target_;
    double interval_;
    std::atomic<bool> reachable_{false};
    std::atomic<int> checks_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false, refresh_ = false;
    std::thread thread_;
};
