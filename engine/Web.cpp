#include "engine/Web.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "engine/Log.h"

namespace engine {

namespace {

using SteadyClock = std::chrono::steady_clock;

// One transfer on the worker. Holds the request alive until it is finished.
struct Transfer {
    std::shared_ptr<WebRequest> request;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::vector<uint8_t> body;
    char error[CURL_ERROR_SIZE] = {};
    SteadyClock::time_point started = SteadyClock::now();
    std::atomic<bool> answered{false};  // a header or body byte has come
    std::string limitError;             // set when a bound ended the transfer
    std::string userAgent;              // curl keeps a pointer to it for the transfer's life
};

// Request records kept for the session: one that is done and held by no one but this list is
// made ready again for the next request, so a request makes no heap block while fewer than this
// many are held at once; past them a request is a record of its own.
constexpr size_t kKeptRequests = 16;
constexpr size_t kKeptUrl = 512;  // bytes of address each kept record has room for

struct WebState {
    WebState() {
        queue.reserve(kKeptRequests);
        kept.reserve(kKeptRequests);
        for (size_t i = 0; i < kKeptRequests; ++i) {
            kept.push_back(std::make_shared<WebRequest>());
            kept.back()->url_.reserve(kKeptUrl);
            kept.back()->done_.store(true);
        }
    }
    std::mutex mutex;  // guards queue, user agent, multi handle creation and the thread's life
    std::vector<std::shared_ptr<WebRequest>> queue;
    std::mutex keptMutex;
    std::vector<std::shared_ptr<WebRequest>> kept;
    std::string userAgent;
    std::thread worker;
    CURLM* multi = nullptr;
    bool running = false;
    std::atomic<bool> stop{false};
    std::atomic<int> pending{0};
    std::mutex limitsMutex;
    WebLimits limits;
};

WebState& W() {
    static WebState* state =
        new WebState();  // never destroyed: a running worker must not meet a destroyed thread object at exit
    return *state;
}

void Finish(WebRequest& r, std::string error) {
    r.error_ = std::move(error);
    r.progress_.store(1, std::memory_order_relaxed);
    r.done_.store(true, std::memory_order_release);
    W().pending.fetch_sub(1);
}

std::string BodyLimitError(int64_t maxBytes) {
    return "the answer is larger than the limit of " + std::to_string(maxBytes) + " bytes";
}

size_t OnWrite(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    t->answered.store(true, std::memory_order_relaxed);
    // Counted after content decoding, so a small compressed answer cannot grow without bound.
    if (static_cast<int64_t>(t->body.size() + n) > t->request->limits.maxBytes) {
        t->limitError = BodyLimitError(t->request->limits.maxBytes);
        return 0;  // curl ends the transfer with a write error
    }
    t->body.insert(t->body.end(), data, data + n);
    return n;
}

size_t OnHeader(char*, size_t size, size_t count, void* user) {
    static_cast<Transfer*>(user)->answered.store(true, std::memory_order_relaxed);
    return size * count;
}

int OnProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (t->request->aborted_.load()) return 1;
    float p =
        dlTotal > 0 ? static_cast<float>(static_cast<double>(dlNow) / static_cast<double>(dlTotal)) : 0.0f;
    t->request->progress_.store(p < 1 ? p : 1, std::memory_order_relaxed);
    return 0;
}

// The local path of a file:// URL, decoded; empty when the URL names another host.
std::string LocalPath(const std::string& url) {
    std::string rest = url.substr(7);
    if (rest.rfind("localhost/", 0) == 0) rest = rest.substr(9);
    if (rest.empty() || rest[0] != '/') return {};
    std::string path = Web::Unescape(rest);
    if (path.find('\0') != std::string::npos) return {};
    return path;
}

// file:// is read here rather than by curl: only a regular file is read, never a FIFO, a device
// or a folder (which would block the worker, never end, or read as an empty file), and never
// more than the body limit.
void ReadLocal(WebRequest& r) {
    const std::string path = LocalPath(r.url_);
    if (path.empty()) {
        Finish(r, "Couldn't open file " + r.url_.substr(7) + ": not a local path");
        return;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        Finish(r, "Couldn't open file " + path + ": " + std::strerror(errno));
        return;
    }
    struct stat st {};
    std::string error;
    if (::fstat(fd, &st) != 0)
        error = std::strerror(errno);
    else if (S_ISDIR(st.st_mode))
        error = "it is a folder";
    else if (!S_ISREG(st.st_mode))
        error = "it is not a regular file";
    else if (st.st_size > r.limits.maxBytes)
        error = BodyLimitError(r.limits.maxBytes);
    if (!error.empty()) {
        ::close(fd);
        Finish(r, "Couldn't open file " + path + ": " + error);
        return;
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(st.st_size));
    uint8_t buffer[65536];
    for (;;) {
        if (r.aborted_.load()) {
            error = "Request aborted";
            break;
        }
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "Couldn't read file " + path + ": " + std::strerror(errno);
            break;
        }
        if (n == 0) break;
        // The file may grow while it is read.
        if (static_cast<int64_t>(bytes.size()) + n > r.limits.maxBytes) {
            error = "Couldn't read file " + path + ": " + BodyLimitError(r.limits.maxBytes);
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    if (error.empty()) {
        r.responseCode_ = 0;
        r.bytes_ = std::move(bytes);
    } else {
        Log::Debug("WEB: [" + r.url_ + "] failed: " + error);
    }
    Finish(r, std::move(error));
}

Transfer* Start(CURLM* multi, std::shared_ptr<WebRequest> request, const std::string& userAgent) {
    if (request->url_.rfind("file://", 0) == 0) {
        ReadLocal(*request);
        return nullptr;
    }
    auto* t = new Transfer();
    t->request = std::move(request);
    t->userAgent = userAgent;
    WebRequest& r = *t->request;
    t->easy = curl_easy_init();
    if (!t->easy) {
        Finish(r, "could not create a transfer");
        delete t;
        return nullptr;
    }
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, r.url_.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, t);
    curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR,
                     "http,https");  // a server must not redirect us to local files
    const WebLimits& limits = r.limits;
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::min(10.0, limits.firstByteSeconds) * 1000));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalSeconds * 1000));
    // An announced length over the limit is refused before any byte of the body is kept.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    if (!t->userAgent.empty()) curl_easy_setopt(e, CURLOPT_USERAGENT, t->userAgent.c_str());
    if (r.method_ == WebRequest::Method::POST) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body_.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body_.size()));
        t->headers = curl_slist_append(nullptr, ("Content-Type: " + r.contentType_).c_str());
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    }
    curl_multi_add_handle(multi, e);
    return t;
}

void End(CURLM* multi, Transfer* t, CURLcode code) {
    WebRequest& r = *t->request;
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    r.responseCode_ = status;
    std::string error;
    if (code != CURLE_OK) error = t->error[0] ? t->error : curl_easy_strerror(code);
    if (code == CURLE_FILESIZE_EXCEEDED) error = BodyLimitError(r.limits.maxBytes);
    if (!t->limitError.empty()) error = t->limitError;
    if (r.aborted_.load()) error = "Request aborted";
    curl_multi_remove_handle(multi, t->easy);
    curl_easy_cleanup(t->easy);
    curl_slist_free_all(t->headers);
    if (error.empty())
        r.bytes_ = std::move(t->body);
    else
        Log::Debug("WEB: [" + r.url_ + "] failed: " + error);
    Finish(r, std::move(error));
    delete t;
}

// An answer no one holds any more is dropped within a poll of being let go rather than at the
// next request: a song's bytes (up to a megabyte) once its clip has them.
void DropUnheldAnswers() {
    auto& w = W();
    std::lock_guard<std::mutex> lock(w.keptMutex);
    for (auto& r : w.kept) {
        // Only this list holds it, and only a new request, under the same lock, takes it again.
        if (r.use_count() != 1 || !r->bytes_.capacity()) continue;
        std::atomic_thread_fence(std::memory_order_acquire);
        std::vector<uint8_t>().swap(r->bytes_);
    }
}

void Run() {
    auto& w = W();
    CURLM* multi = w.multi;
    std::vector<Transfer*> active;
    std::vector<std::shared_ptr<WebRequest>> incoming;
    // Swapped with the queue: both keep room for the kept records.
    incoming.reserve(kKeptRequests);
    std::string userAgent;
    while (!w.stop.load()) {
        {
            std::lock_guard<std::mutex> lock(w.mutex);
            incoming.swap(w.queue);
            if (!incoming.empty()) userAgent = w.userAgent;
        }
        DropUnheldAnswers();
        for (auto& r : incoming) {
            if (r->aborted_.load()) {
                Finish(*r, "Request aborted");
                continue;
            }
            if (Transfer* t = Start(multi, std::move(r), userAgent)) active.push_back(t);
        }
        incoming.clear();

        int still = 0;
        curl_multi_perform(multi, &still);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
            CURLcode code = msg->data.result;
            std::erase(active, t);
            End(multi, t, code);
        }
        // Aborts of transfers that are waiting on a slow peer (the progress callback catches the
        // rest), and peers that accepted the connection but never answer.
        const auto now = SteadyClock::now();
        for (size_t i = 0; i < active.size();) {
            Transfer* t = active[i];
            const double waited = std::chrono::duration<double>(now - t->started).count();
            if (!t->answered.load(std::memory_order_relaxed) &&
                waited > t->request->limits.firstByteSeconds) {
                char seconds[32];
                std::snprintf(seconds, sizeof seconds, "%g", t->request->limits.firstByteSeconds);
                t->limitError = std::string("no answer within ") + seconds + " s";
            }
            if (t->request->aborted_.load() || !t->limitError.empty()) {
                active.erase(active.begin() + static_cast<long>(i));
                End(multi, t, CURLE_ABORTED_BY_CALLBACK);
            } else {
                ++i;
            }
        }
        curl_multi_poll(multi, nullptr, 0, active.empty() ? 1000 : 50, nullptr);
    }
    for (Transfer* t : active) {
        t->request->aborted_.store(true);
        End(multi, t, CURLE_ABORTED_BY_CALLBACK);
    }
    std::lock_guard<std::mutex> lock(w.mutex);
    for (auto& r : w.queue) Finish(*r, "Request aborted");
    w.queue.clear();
}

std::shared_ptr<WebRequest> Enqueue(std::shared_ptr<WebRequest> r) {
    static std::once_flag curlInit;
    std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    auto& w = W();
    w.pending.fetch_add(1);
    std::lock_guard<std::mutex> lock(w.mutex);
    if (!w.running) {
        w.multi = curl_multi_init();
        w.stop.store(false);
        w.running = true;
        w.worker = std::thread(Run);
    }
    w.queue.push_back(r);
    curl_multi_wakeup(w.multi);
    return r;
}

}  // namespace

namespace {
// A kept record that no one else holds, made ready for a new request; else a new record.
std::shared_ptr<WebRequest> NewRequest() {
    auto& w = W();
    std::lock_guard<std::mutex> lock(w.keptMutex);
    std::shared_ptr<WebRequest>* free = nullptr;
    for (auto& r : w.kept) {
        if (r.use_count() != 1) continue;
        // The worker's last writes to the record come before it let the record go.
        std::atomic_thread_fence(std::memory_order_acquire);
        // The answer of a record no one holds is dropped, as it was when records were freed.
        if (r->bytes_.capacity()) std::vector<uint8_t>().swap(r->bytes_);
        if (!free && r->IsDone()) free = &r;
    }
    if (!free) return std::make_shared<WebRequest>();
    WebRequest& r = **free;
    r.url_.clear();
    r.method_ = WebRequest::Method::GET;
    r.body_.clear();
    r.contentType_.clear();
    r.aborted_.store(false);
    r.progress_.store(0, std::memory_order_relaxed);
    r.error_.clear();
    r.responseCode_ = 0;
    r.limits = WebLimits();
    r.done_.store(false, std::memory_order_release);
    return *free;
}

WebLimits Sane(WebLimits l) {
    // NaN compares false everywhere: each bound is set from a comparison that holds, else kept.
    const WebLimits fallback;
    if (!(l.maxBytes >= 1)) l.maxBytes = fallback.maxBytes;
    l.maxBytes = std::min<int64_t>(l.maxBytes, 1ll << 32);
    if (!(l.firstByteSeconds > 0)) l.firstByteSeconds = fallback.firstByteSeconds;
    if (!(l.totalSeconds > 0)) l.totalSeconds = fallback.totalSeconds;
    l.firstByteSeconds = std::min(l.firstByteSeconds, 3600.0);
    l.totalSeconds = std::min(l.totalSeconds, 24 * 3600.0);
    return l;
}

WebLimits WithTimeout(double timeoutSeconds) {
    WebLimits l = Web::DefaultLimits();
    if (timeoutSeconds > 0) l.totalSeconds = timeoutSeconds;
    return Sane(l);
}
}  // namespace

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url, double timeoutSeconds) {
    return Get(url, WithTimeout(timeoutSeconds));
}

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url, const WebLimits& limits) {
    auto r = NewRequest();
    r->url_ = url;
    r->limits = Sane(limits);
    return Enqueue(std::move(r));
}

std::shared_ptr<WebRequest> WebRequest::Post(const std::string& url, std::string body,
                                             std::string contentType, double timeoutSeconds) {
    auto r = NewRequest();
    r->url_ = url;
    r->method_ = Method::POST;
    r->body_ = std::move(body);
    r->contentType_ = std::move(contentType);
    r->limits = WithTimeout(timeoutSeconds);
    return Enqueue(std::move(r));
}

void Web::SetDefaultLimits(const WebLimits& limits) {
    std::lock_guard<std::mutex> lock(W().limitsMutex);
    W().limits = Sane(limits);
}

WebLimits Web::DefaultLimits() {
    std::lock_guard<std::mutex> lock(W().limitsMutex);
    return W().limits;
}

namespace {
bool Unreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

void EscapeInto(std::string_view text, bool keepSlash, std::string& out) {
    static const char kHex[] = "0123456789ABCDEF";
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (Unreserved(c) || (keepSlash && c == '/')) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
}

std::string Escape(std::string_view text, bool keepSlash) {
    std::string out;
    out.reserve(text.size());
    EscapeInto(text, keepSlash, out);
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct SplitUrl {
    std::string scheme, authority, path;  // path decoded
};

bool Split(const std::string& url, SplitUrl& out) {
    const size_t colon = url.find("://");
    if (colon == std::string::npos) return false;
    out.scheme = url.substr(0, colon);
    std::transform(out.scheme.begin(), out.scheme.end(), out.scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const size_t start = colon + 3;
    size_t slash = url.find('/', start);
    std::string rest = slash == std::string::npos ? std::string("/") : url.substr(slash);
    out.authority = url.substr(start, (slash == std::string::npos ? url.size() : slash) - start);
    if (out.scheme == "file" && out.authority == "localhost") out.authority.clear();
    // The query and fragment are not part of where the file lives.
    if (size_t q = rest.find_first_of("?#"); q != std::string::npos) rest.erase(q);
    out.path = Web::Unescape(rest);
    return out.path.find('\0') == std::string::npos;
}

// Resolves "." and ".." segments and repeated or back slashes (some servers read '\\' as '/').
std::string Normalise(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        std::string part = path.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        i = j + 1;
    }
    std::string out;
    for (const auto& p : parts) out += "/" + p;
    return out.empty() ? "/" : out;
}
}  // namespace

std::string Web::FileUrl(const std::string& path) {
    std::string out;
    FileUrl(path, out);
    return out;
}

void Web::FileUrl(std::string_view path, std::string& out) {
    out.assign("file://");
    if (path.empty() || path[0] != '/') out += '/';
    EscapeInto(path, true, out);
}

std::string Web::EscapeSegment(std::string_view segment) {
    return Escape(segment, false);
}

std::string Web::Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool Web::IsUrlInside(const std::string& base, const std::string& url) {
    SplitUrl b, u;
    if (!Split(base, b) || !Split(url, u)) return false;
    if (b.scheme != u.scheme || b.authority != u.authority) return false;
    std::string basePath = Normalise(b.path), urlPath = Normalise(u.path);
    if (b.scheme == "file") {
        std::error_code ec;
        const auto canonicalBase = std::filesystem::weakly_canonical(basePath, ec);
        if (!ec) basePath = canonicalBase.string();
        const auto canonicalUrl = std::filesystem::weakly_canonical(urlPath, ec);
        if (!ec) urlPath = canonicalUrl.string();
    }
    if (basePath.size() > 1 && basePath.back() == '/') basePath.pop_back();
    if (basePath == "/") return urlPath.size() > 1;
    return urlPath.size() > basePath.size() + 1 && urlPath.compare(0, basePath.size(), basePath) == 0 &&
           urlPath[basePath.size()] == '/';
}

bool WebRequest::WaitFor(double seconds) const {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!IsDone()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void Web::SetUserAgent(const std::string& agent) {
    auto& w = W();
    std::lock_guard<std::mutex> lock(w.mutex);
    w.userAgent = agent;
}

void Web::Shutdown() {
    auto& w = W();
    std::thread worker;
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        if (!w.running) return;
        w.stop.store(true);
        curl_multi_wakeup(w.multi);
        worker = std::move(w.worker);
    }
    worker.join();
    std::lock_guard<std::mutex> lock(w.mutex);
    curl_multi_cleanup(w.multi);
    w.multi = nullptr;
    w.running = false;
}

int Web::Pending() {
    return W().pending.load();
}

}  // namespace engine
