#pragma once
// Plain TCP on 127.0.0.1 for tests that play a web server: a listening socket on a free port, a
// server thread that takes one connection at a time, and the few HTTP/1.1 pieces the handlers
// share.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace loopback {

// A socket listening on 127.0.0.1 at a port the kernel picks. Connections complete in the
// backlog even when nobody accepts them.
struct Listener {
    int fd = -1;
    int port = 0;
    explicit Listener(int backlog = 16) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd, backlog);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ~Listener() { Close(); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    void Close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

inline bool SendAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A response's status line and headers; `extra` holds further header lines, each ending in CRLF.
inline bool SendHeader(int fd, int code, const char* text, size_t length, const std::string& extra = "") {
    const std::string h = "HTTP/1.1 " + std::to_string(code) + " " + text +
                          "\r\nContent-Length: " + std::to_string(length) + "\r\nConnection: close\r\n" +
                          extra + "\r\n";
    return SendAll(fd, h.data(), h.size());
}

// Reads until the end of the request's header, for 5 s at most. False when the peer closed or
// the time ran out first; `request` holds what was read either way (it may reach into the body).
inline bool ReadHeader(int fd, std::string& request) {
    char buf[4096];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (request.find("\r\n\r\n") == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        request.append(buf, static_cast<size_t>(n));
    }
    return true;
}

// The path of a request line ("GET /file HTTP/1.1" gives "/file"); empty when malformed.
inline std::string RequestPath(const std::string& request) {
    const size_t sp1 = request.find(' ');
    const size_t sp2 = sp1 == std::string::npos ? sp1 : request.find(' ', sp1 + 1);
    if (sp2 == std::string::npos) return {};
    return request.substr(sp1 + 1, sp2 - sp1 - 1);
}

// Accepts connections on its own thread, one at a time, and hands each to `handle`, which
// answers on the descriptor; the server closes it afterwards. Stops when destroyed.
class Server {
public:
    explicit Server(std::function<void(int fd)> handle) : handle_(std::move(handle)) {
        thread_ = std::thread([this] { Serve(); });
    }
    ~Server() {
        stop_ = true;
        thread_.join();
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    int Port() const { return listener_.port; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(listener_.port) + path;
    }

private:
    void Serve() {
        while (!stop_) {
            pollfd p{listener_.fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int fd = ::accept(listener_.fd, nullptr, nullptr);
            if (fd < 0) continue;
            handle_(fd);
            ::close(fd);
        }
    }

    std::function<void(int fd)> handle_;
    Listener listener_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace loopback
