/*
 * Serves files held in memory over loopback HTTP, with one background thread that accepts a
 * connection, answers it and closes it before it takes the next. The test thread adds files and
 * reads request counts while that thread serves, so both maps are touched only under the mutex. A
 * request is counted before its file is looked up, which means that a 404 counts too. The
 * constructor has the port open before it returns, so a URL can be used at once.
 */
#include "SongServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace {

// Loops because send may take only part of the buffer. MSG_NOSIGNAL turns a client that has gone
// away into a false return; without it SIGPIPE could end the whole test process.
bool SendAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool Header(int fd, int code, const char* text, size_t length) {
    const std::string h = "HTTP/1.1 " + std::to_string(code) + " " + text +
                          "\r\nContent-Length: " + std::to_string(length) + "\r\nConnection: close\r\n\r\n";
    return SendAll(fd, h.data(), h.size());
}

}  // namespace

SongServer::SongServer() {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listen_, 16);
    socklen_t len = sizeof addr;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    // The address was bound with port 0, so the system picked a free port, and getsockname is what
    // reveals it. Parallel test runs therefore don't collide.
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

SongServer::~SongServer() {
    stop_ = true;
    // The join comes before the close because Serve still polls and accepts on listen_. An idle
    // loop sees the flag within about 20 ms, while a request in progress is finished first.
    thread_.join();
    ::close(listen_);
}

std::string SongServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void SongServer::Put(const std::string& path, std::vector<uint8_t> body) {
    std::lock_guard<std::mutex> lock(mutex_);
    files_[path] = std::move(body);
}

int SongServer::Requests(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = requests_.find(path);
    return it == requests_.end() ? 0 : it->second;
}

int SongServer::TotalRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const auto& [path, count] : requests_) n += count;
    return n;
}

void SongServer::Serve() {
    while (!stop_) {
        pollfd p{listen_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        const int fd = ::accept(listen_, nullptr, nullptr);
        if (fd < 0) continue;
        Handle(fd);
        ::close(fd);
    }
}

void SongServer::Handle(int fd) {
    std::string request;
    char buf[4096];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (request.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        request.append(buf, static_cast<size_t>(n));
    }
    const size_t sp1 = request.find(' ');
    const size_t sp2 = request.find(' ', sp1 + 1);
    if (sp1 == std::string::npos || sp2 == std::string::npos) return;
    std::string path = request.substr(sp1 + 1, sp2 - sp1 - 1);

    std::vector<uint8_t> body;
    bool found = false, drop = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Counted under the path as requested, so "/drop/a.ogg" and "/a.ogg" have separate counts
        // although both read the same file.
        ++requests_[path];
        if (path.rfind("/drop/", 0) == 0) {
            drop = true;
            path = "/" + path.substr(6);
        }
        if (auto it = files_.find(path); it != files_.end()) {
            // Copied so that the slow sending below runs without the lock and Put can replace the
            // file meanwhile.
            body = it->second;
            found = true;
        }
    }
    if (!found) {
        static const char kBody[] = "not found";
        if (Header(fd, 404, "Not Found", sizeof kBody - 1)) SendAll(fd, kBody, sizeof kBody - 1);
        return;
    }
    if (drop) {
        if (Header(fd, 200, "OK", body.size() * 2)) SendAll(fd, body.data(), body.size() / 2);
        return;
    }
    if (!Header(fd, 200, "OK", body.size())) return;
    // About sixteen slices, but none planned below 1024 bytes: 160000 bytes go out as 16 slices of
    // 10000, 3000 bytes as 1024, 1024 and 952.
    const size_t slice = std::max<size_t>(body.size() / 16, 1024);
    for (size_t off = 0; off < body.size(); off += slice) {
        if (!SendAll(fd, body.data() + off, std::min(slice, body.size() - off))) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
}
