#pragma once
// A web server on 127.0.0.1 that misbehaves the ways a hostile or broken one does, for the tests
// of the transfer bounds. Routes:
//   /silent    accepts the connection and never answers
//   /huge      announces a 1 GiB body, then sends until the client hangs up
//   /endless   no length at all, sends until the client hangs up
//   /trickle   a valid header, then one byte every 50 ms until the client hangs up
//   /bomb      a small gzip body (Bomb()) that inflates far past any sane limit
//   /ok        200 with a 1 KiB body
// Every route returns as soon as the client hangs up, so the server never outlives its test.
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Loopback.h"

class HostileServer {
public:
    std::string Url(const std::string& path) const { return server_.Url(path); }

    // 64 MiB of zeros gzipped by Python (about 64 KiB); empty when python3 is not there.
    static const std::string& Bomb() {
        static const std::string bomb = [] {
            std::string out;
            FILE* p = ::popen(
                "python3 -c 'import gzip,sys; sys.stdout.buffer.write(gzip.compress(bytes(64 << 20)))'", "r");
            if (!p) return out;
            char buf[65536];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
            if (::pclose(p) != 0) out.clear();
            return out;
        }();
        return bomb;
    }

private:
    // True once the client closed its end (or after the safety bound).
    static bool HungUp(int fd, int waitMs) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0) return false;
        char c;
        return ::recv(fd, &c, 1, MSG_DONTWAIT) <= 0;
    }

    static void Handle(int fd) {
        std::string request;
        if (!loopback::ReadHeader(fd, request)) return;
        const std::string path = loopback::RequestPath(request);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        auto alive = [&] { return std::chrono::steady_clock::now() < until; };
        static const std::vector<char> chunk(64 * 1024, 'x');
        if (path == "/silent") {
            while (alive() && !HungUp(fd, 20)) {
            }
        } else if (path == "/huge" || path == "/endless") {
            const std::string header = path == "/huge"
                                           ? "HTTP/1.1 200 OK\r\nContent-Length: 1073741824\r\n\r\n"
                                           : "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
            if (!loopback::SendAll(fd, header.data(), header.size())) return;
            while (alive() && loopback::SendAll(fd, chunk.data(), chunk.size())) {
            }
        } else if (path == "/trickle") {
            const std::string header = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n";
            if (!loopback::SendAll(fd, header.data(), header.size())) return;
            while (alive() && loopback::SendAll(fd, "x", 1) && !HungUp(fd, 50)) {
            }
        } else if (path == "/bomb") {
            const std::string& bomb = Bomb();
            if (loopback::SendHeader(fd, 200, "OK", bomb.size(), "Content-Encoding: gzip\r\n"))
                loopback::SendAll(fd, bomb.data(), bomb.size());
        } else if (path == "/ok") {
            if (loopback::SendHeader(fd, 200, "OK", 1024)) loopback::SendAll(fd, chunk.data(), 1024);
        } else {
            loopback::SendHeader(fd, 404, "Not Found", 0);
        }
    }

    loopback::Server server_{&HostileServer::Handle};
};
