#pragma once
// Web requests over libcurl on a worker thread, for file:// and http(s)://. The main thread polls
// the request object once per frame; nothing blocks a frame.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The bounds every transfer runs under; past one the request fails through its normal path with
// an error that names the bound. The game sets the defaults from its settings at start.
struct WebLimits {
    int64_t maxBytes = 64ll << 20;  // body as delivered, after any content decoding
    double firstByteSeconds = 15;   // from the start to the first byte of the answer
    double totalSeconds = 120;      // the whole transfer
};

class WebRequest {
public:
    enum class Method { GET, POST };
    // Starts at once under the default limits; a timeoutSeconds above 0 replaces their total.
    static std::shared_ptr<WebRequest> Get(const std::string& url, double timeoutSeconds = 0);
    static std::shared_ptr<WebRequest> Get(const std::string& url, const WebLimits& limits);
    static std::shared_ptr<WebRequest> Post(const std::string& url, std::string body,
                                            std::string contentType = "application/json",
                                            double timeoutSeconds = 0);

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
    WebLimits limits;  // read when the request starts: pass them to Get/Post
};

class Web {
public:
    static void Shutdown();  // stops the worker (at exit); never waits on a peer
    static int Pending();    // requests not done yet
    // The User-Agent of every request made after this call (none by default).
    static void SetUserAgent(const std::string& agent);
    // Defaults for requests made from now on; values out of their sane range are clamped.
    static void SetDefaultLimits(const WebLimits& limits);
    static WebLimits DefaultLimits();

    // "file://" + path with every byte outside the unreserved set and '/' percent-encoded, so a
    // name holding '%', '?' or '#' names itself.
    static std::string FileUrl(const std::string& path);
    // The same into `out` (its storage kept from call to call).
    static void FileUrl(std::string_view path, std::string& out);
    // One path segment percent-encoded: a name can never add a separator or a dot segment.
    static std::string EscapeSegment(std::string_view segment);
    // Percent-decoding of a URL's text (invalid escapes stay as they are).
    static std::string Unescape(std::string_view text);
    // True when url lies under base: same scheme and host, and the decoded path of url, with its
    // dot segments resolved, starts with the (decoded, resolved) path of base. For file:// the
    // paths are resolved through existing links too.
    static bool IsUrlInside(const std::string& base, const std::string& url);
};

}  // namespace engine
