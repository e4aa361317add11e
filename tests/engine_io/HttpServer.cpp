#include "HttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace {

bool SendAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

const std::vector<uint8_t>& HttpServer::Body() {
    static const std::vector<uint8_t> body = [] {
        std::vector<uint8_t> b(200 * 1024);
        uint32_t x = 12345;
        for (auto& c : b) {
            x = x * 1664525u + 1013904223u;
            c = static_cast<uint8_t>(x >> 24);
        }
        return b;
    }();
    return body;
}

HttpServer::HttpServer() {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listen_, 16);
    socklen_t len = sizeof addr;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

HttpServer::~HttpServer() {
    stop_ = true;
    thread_.join();
    ::close(listen_);
}

std::string HttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void HttpServer::Serve() {
    while (!stop_) {
        pollfd p{listen_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        int fd = ::accept(listen_, nullptr, nullptr);
        if (fd < 0) continue;
        Handle(fd);  // one connection at a time is all the tests need
        ::close(fd);
    }
}

void HttpServer::Handle(int fd) {
    std::string request;
    char buf[4096];
    size_t headerEnd = std::string::npos;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (headerEnd == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        request.append(buf, static_cast<size_t>(n));
        headerEnd = request.find("\r\n\r\n");
    }
    if (headerEnd == std::string::npos) return;
    size_t sp1 = request.find(' ');
    size_t sp2 = request.find(' ', sp1 + 1);
    std::string path = request.substr(sp1 + 1, sp2 - sp1 - 1);
    size_t contentLength = 0;
    if (size_t cl = request.find("Content-Length: "); cl != std::string::npos && cl < headerEnd)
        contentLength = std::stoul(request.substr(cl + 16));
    std::string reqBody = request.substr(headerEnd + 4);
    while (reqBody.size() < contentLength) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        reqBody.append(buf, static_cast<size_t>(n));
    }

    auto header = [&](int code, const char* text, size_t length, const std::string& extra = "") {
        std::string h = "HTTP/1.1 " + std::to_string(code) + " " + text + "\r\nContent-Length: " +
                        std::to_string(length) + "\r\nConnection: close\r\n" + extra + "\r\n";
        return SendAll(fd, h.data(), h.size());
    };
    const auto& body = Body();
    if (path == "/file") {
        if (!header(200, "OK", body.size(), "Content-Type: application/octet-stream\r\n")) return;
        constexpr size_t kSlice = 10 * 1024;
        for (size_t off = 0; off < body.size(); off += kSlice) {
            if (!SendAll(fd, body.data() + off, std::min(kSlice, body.size() - off))) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    } else if (path == "/redirect") {
        header(302, "Found", 0, "Location: /file\r\n");
    } else if (path == "/drop") {
        if (!header(200, "OK", body.size() * 2)) return;
        SendAll(fd, body.data(), body.size());
    } else if (path == "/echo") {
        if (header(200, "OK", reqBody.size())) SendAll(fd, reqBody.data(), reqBody.size());
    } else {
        static const char kMissing[] = "not here";
        if (header(404, "Not Found", sizeof kMissing - 1)) SendAll(fd, kMissing, sizeof kMissing - 1);
    }
}
