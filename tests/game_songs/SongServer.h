#pragma once
// A small HTTP/1.1 server on 127.0.0.1 that plays the CDN. Files added with Put are served in
// slices (so progress shows); "/drop/<name>" announces twice the bytes it sends and closes;
// anything else is a 404. Counts the requests per path.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SongServer {
public:
    SongServer();
    ~SongServer();
    std::string Url(const std::string& path) const;
    void Put(const std::string& path, std::vector<uint8_t> body);
    int Requests(const std::string& path) const;
    int TotalRequests() const;

private:
    void Serve();
    void Handle(int fd);
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<uint8_t>> files_;
    std::map<std::string, int> requests_;
    std::thread thread_;
};
