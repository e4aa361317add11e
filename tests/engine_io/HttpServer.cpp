/*
 * Answers one HTTP request per call on a connected socket: it reads the header and body, then
 * picks a response by path. The file and drop routes share one generated body that tests can
 * compare with what they received.
 */
#include "HttpServer.h"

#include <algorithm>
#include <chrono>
#include <thread>

// Built once on first use from a fixed seed, so every call returns the same bytes. The unsigned
// multiplication wraps by design, and the top byte is taken because the low bits of such a
// generator repeat quickly.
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

void HttpServer::Handle(int fd) {
    std::string request;
    if (!loopback::ReadHeader(fd, request)) return;
    const size_t headerEnd = request.find("\r\n\r\n");
    const std::string path = loopback::RequestPath(request);
    size_t contentLength = 0;
    // A match after the header end belongs to the body and is ignored. 16 is the length of the
    // searched text.
    if (size_t cl = request.find("Content-Length: "); cl != std::string::npos && cl < headerEnd)
        contentLength = std::stoul(request.substr(cl + 16));
    // Body bytes that arrived together with the header are kept, and the loop fetches the rest.
    std::string reqBody = request.substr(headerEnd + 4);
    char buf[4096];
    while (reqBody.size() < contentLength) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        reqBody.append(buf, static_cast<size_t>(n));
    }

    const auto& body = Body();
    if (path == "/file") {
        if (!loopback::SendHeader(fd, 200, "OK", body.size(), "Content-Type: application/octet-stream\r\n"))
            return;
        constexpr size_t kSlice = 10 * 1024;
        // 200 KiB in slices of 10 KiB makes 20 sends and at least 100 ms in total.
        for (size_t off = 0; off < body.size(); off += kSlice) {
            if (!loopback::SendAll(fd, body.data() + off, std::min(kSlice, body.size() - off))) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    } else if (path == "/redirect") {
        loopback::SendHeader(fd, 302, "Found", 0, "Location: /file\r\n");
    } else if (path == "/drop") {
        if (!loopback::SendHeader(fd, 200, "OK", body.size() * 2)) return;
        loopback::SendAll(fd, body.data(), body.size());
    } else if (path == "/echo") {
        if (loopback::SendHeader(fd, 200, "OK", reqBody.size()))
            loopback::SendAll(fd, reqBody.data(), reqBody.size());
    } else {
        static const char kMissing[] = "not here";
        // The size less 1 leaves out the terminating null.
        if (loopback::SendHeader(fd, 404, "Not Found", sizeof kMissing - 1))
            loopback::SendAll(fd, kMissing, sizeof kMissing - 1);
    }
}
