/*
 * Finds out whether the network can be reached, by a TCP connect or by asking the system for a
 * route, and keeps the latest answer for other threads. The constructor starts one thread, which
 * checks at once, stores the answer, then sleeps until the interval passes, Refresh asks for a
 * check or the destructor stops it. The mutex guards the two request flags; the answer and the
 * check count are atomics, read without it.
 */
#include "platform/providers/Reachability.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

// Connects a non-blocking socket and waits for the answer at most timeoutMs.
bool ConnectWithin(int fd, const sockaddr* addr, socklen_t len, int timeoutMs) {
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    if (::connect(fd, addr, len) == 0) return true;
    // EINPROGRESS means the handshake goes on in the background; another error is final.
    if (errno != EINPROGRESS) return false;
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    int error = 0;
    socklen_t size = sizeof error;
    // A refused connection also ends the poll, so the socket's own error tells success from
    // failure.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return false;
    return error == 0;
}

bool UdpRoute(int family, const sockaddr* addr, socklen_t len) {
    const int fd = ::socket(family, SOCK_DGRAM, 0);
    if (fd < 0) return false;
    // A datagram connect only picks a route; nothing is sent.
    const bool ok = ::connect(fd, addr, len) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

bool Reachability::TcpConnect(const std::string& host, int port, int timeoutMs) {
    if (host.empty() || port <= 0 || port > 65535) return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list) != 0 || !list) return false;
    bool ok = false;
    // Tries the addresses in turn until one answers. The timeout applies to each of them and not
    // to the name lookup, so three silent addresses at 2000 ms take about six seconds.
    for (addrinfo* a = list; a && !ok; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd < 0) continue;
        ok = ConnectWithin(fd, a->ai_addr, a->ai_addrlen, timeoutMs);
        ::close(fd);
    }
    ::freeaddrinfo(list);
    return ok;
}

bool Reachability::RouteExists() {
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_port = htons(53);
    ::inet_pton(AF_INET, "8.8.8.8", &v4.sin_addr);
    if (UdpRoute(AF_INET, reinterpret_cast<sockaddr*>(&v4), sizeof v4)) return true;
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(53);
    ::inet_pton(AF_INET6, "2001:4860:4860::8888", &v6.sin6_addr);
    // Reached when IPv4 has no route, so a machine with IPv6 alone still counts as connected.
    return UdpRoute(AF_INET6, reinterpret_cast<sockaddr*>(&v6), sizeof v6);
}

bool Reachability::Check(const Target& target, int timeoutMs) {
    return target.host.empty() ? RouteExists() : TcpConnect(target.host, target.port, timeoutMs);
}

Reachability::Target Reachability::FromUrl(const std::string& url) {
    Target t;
    int defaultPort = 0;
    std::string rest;
    if (url.rfind("http://", 0) == 0) {
        defaultPort = 80;
        rest = url.substr(7);
    } else if (url.rfind("https://", 0) == 0) {
        defaultPort = 443;
        rest = url.substr(8);
    } else {
        return t;
    }
    // The path goes first, so that an @ or a colon in it is not taken for user info or a port:
    // "u@h:81/a:b" becomes "u@h:81", then "h:81".
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const size_t at = rest.rfind('@'); at != std::string::npos) rest = rest.substr(at + 1);
    std::string host = rest, port;
    // Brackets hold an IPv6 literal, whose own colons must not be read as the port's: "[::1]:81"
    // gives "::1" and 81.
    if (!rest.empty() && rest[0] == '[') {
        const size_t close = rest.find(']');
        if (close == std::string::npos) return t;
        host = rest.substr(1, close - 1);
        if (close + 1 < rest.size() && rest[close + 1] == ':') port = rest.substr(close + 2);
    } else if (const size_t colon = rest.rfind(':'); colon != std::string::npos) {
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
    }
    if (host.empty()) return t;
    int p = defaultPort;
    if (!port.empty()) {
        p = 0;
        for (char c : port) {
            // The limit is tested before each digit, so p never exceeds 655359 and cannot
            // overflow; the range check after the loop refuses what is still too large.
            if (c < '0' || c > '9' || p > 65535) return Target{};
            p = p * 10 + (c - '0');
        }
    }
    if (p <= 0 || p > 65535) return Target{};
    t.host = host;
    t.port = p;
    return t;
}

Reachability::Reachability(Target target, double intervalSeconds)
    : target_(std::move(target)), interval_(intervalSeconds > 0 ? intervalSeconds : 30) {
    thread_ = std::thread([this] { Run(); });
}

Reachability::~Reachability() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex, so the worker cannot miss it between testing the flags and falling
        // asleep.
        stop_ = true;
    }
    wake_.notify_all();
    // Waits for a check in progress, which the stop flag does not interrupt.
    if (thread_.joinable()) thread_.join();
}

void Reachability::Refresh() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A request made during a check stays set, so the worker's next wait returns at once;
        // several requests before that wait become one check.
        refresh_ = true;
    }
    wake_.notify_all();
}

void Reachability::Run() {
    for (;;) {
        reachable_.store(Check(target_), std::memory_order_relaxed);
        // Counted after the answer is stored, with release order: a reader that sees the count
        // through Checks() also sees that answer or a newer one.
        checks_.fetch_add(1, std::memory_order_release);
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait_for(lock, std::chrono::duration<double>(interval_), [this] { return stop_ || refresh_; });
        if (stop_) return;
        refresh_ = false;
    }
}
