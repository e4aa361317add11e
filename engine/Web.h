#pragma once
// Web requests over libcurl on a worker thread, for file:// and http(s)://. The main thread polls
// the request object once per frame; nothing blocks a frame.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class WebRequest {
public:
    enum class Method { GET, POST };
    // Starts at once; timeoutSeconds bounds the whole transfer (connecting is bounded at 10 s).
    static std::shared_ptr<WebRequest> Get(const std::string& url, double timeoutSeconds = 30);
    static std::shared_ptr<WebRequest> Post(const std::string& url, std::string body,
                                            std::string contentType = "application/json",
                                            double timeoutSeconds = 30);

    bool IsDone() const { return done_.load(std::memory_order_acquire); }
    float Progress() const { return progress_.load(std::memory_order_relaxed); }  // 0..1
    // Valid once done:
    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }  // empty on success; curl's own message text
    long ResponseCode() const { return responseCode_; }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    std::string Text() const { return std::string(bytes_.begin(), bytes_.end()); }
    const std::string& Url() const { return url_; }
    void Abort() { aborted_.store(true); }  // ends as failed with "Request aborted"

    // Waits for completion (tests and tools only, never from a frame).
    bool WaitFor(double seconds) const;

    // Internal: the worker fills these.
    std::string url_;
    Method method_ = Method::GET;
    std::string body_, contentType_;
    std::atomic<bool> done_{false}, aborted_{false};
    std::atomic<float> progress_{0};
    std::string error_;
    long responseCode_ = 0;
    std::vector<uint8_t> bytes_;
    double timeoutSeconds = 30;  // read when the request starts: pass it to Get/Post
};

class Web {
public:
    static void Shutdown();  // stops the worker (at exit)
    static int Pending();    // requests not done yet
};

}  // namespace engine
