#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for the web request tests. Routes:
//   /file      200 with Body(), sent in slices with short pauses so progress can be seen
//   /redirect  302 to /file
//   /drop      200 announcing twice the bytes it sends, then closes the connection
//   /echo      200 echoing the request body (for POST)
//   anything else: 404
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

class HttpServer {
public:
    HttpServer();
    ~HttpServer();
    int Port() const { return port_; }
    std::string Url(const std::string& path) const;
    static const std::vector<uint8_t>& Body();

private:
    void Serve();
    void Handle(int fd);
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
