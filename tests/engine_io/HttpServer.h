#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for the web request tests. Routes:
//   /file      200 with Body(), sent in slices with short pauses so progress can be seen
//   /redirect  302 to /file
//   /drop      200 announcing twice the bytes it sends, then closes the connection
//   /echo      200 echoing the request body (for POST)
//   anything else: 404
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/Loopback.h"

class HttpServer {
public:
    int Port() const { return server_.Port(); }
    std::string Url(const std::string& path) const { return server_.Url(path); }
    static const std::vector<uint8_t>& Body();

private:
    static void Handle(int fd);
    loopback::Server server_{&HttpServer::Handle};
};
