#include "engine/Web.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "engine/Log.h"

namespace engine {

namespace {

// One transfer on the worker. Holds the request alive until it is finished.
struct Transfer {
    std::shared_ptr<WebRequest> request;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::vector<uint8_t> body;
    char error[CURL_ERROR_SIZE] = {};
};

struct WebState {
    std::mutex mutex;  // guards queue, multi handle creation and the thread's life
    std::vector<std::shared_ptr<WebRequest>> queue;
    std::thread worker;
    CURLM* multi = nullptr;
    bool running = false;
    std::atomic<bool> stop{false};
    std::atomic<int> pending{0};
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

size_t OnWrite(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    t->body.insert(t->body.end(), data, data + size * count);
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

// curl reads a folder named by a file:// URL as an empty file; that is a failure, not an empty body.
bool IsLocalFolder(const std::string& url) {
    if (url.rfind("file://", 0) != 0) return false;
    std::string rest = url.substr(7);
    if (rest.rfind("localhost/", 0) == 0) rest = rest.substr(9);
    int length = 0;
    char* path = curl_easy_unescape(nullptr, rest.c_str(), static_cast<int>(rest.size()), &length);
    if (!path) return false;
    struct stat st {};
    bool folder = ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
    curl_free(path);
    return folder;
}

Transfer* Start(CURLM* multi, std::shared_ptr<WebRequest> request) {
    if (IsLocalFolder(request->url_)) {
        Finish(*request, "Couldn't open file " + request->url_.substr(7) + ": it is a folder");
        return nullptr;
    }
    auto* t = new Transfer();
    t->request = std::move(request);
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
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, t);
    curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR,
                     "http,https");  // a server must not redirect us to local files
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(r.timeoutSeconds * 1000));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Tappori");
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

void Run() {
    auto& w = W();
    CURLM* multi = w.multi;
    std::vector<Transfer*> active;
    std::vector<std::shared_ptr<WebRequest>> incoming;
    while (!w.stop.load()) {
        {
            std::lock_guard<std::mutex> lock(w.mutex);
            incoming.swap(w.queue);
        }
        for (auto& r : incoming) {
            if (r->aborted_.load()) {
                Finish(*r, "Request aborted");
                continue;
            }
            if (Transfer* t = Start(multi, std::move(r))) active.push_back(t);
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
        // Aborts of transfers that are waiting on a slow peer (the progress callback catches the rest).
        for (size_t i = 0; i < active.size();) {
            if (active[i]->request->aborted_.load()) {
                Transfer* t = active[i];
                active.erase(active.begin() + static_cast<long>(i));
                End(multi, t, CURLE_ABORTED_BY_CALLBACK);
            } else {
                ++i;
            }
        }
        curl_multi_poll(multi, nullptr, 0, active.empty() ? 1000 : 50, nullptr);
    }
    for (Transfer* t : active) End(multi, t, CURLE_ABORTED_BY_CALLBACK);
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

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url, double timeoutSeconds) {
    auto r = std::make_shared<WebRequest>();
    r->url_ = url;
    r->timeoutSeconds = timeoutSeconds;
    return Enqueue(std::move(r));
}

std::shared_ptr<WebRequest> WebRequest::Post(const std::string& url, std::string body,
                                             std::string contentType, double timeoutSeconds) {
    auto r = std::make_shared<WebRequest>();
    r->url_ = url;
    r->method_ = Method::POST;
    r->body_ = std::move(body);
    r->contentType_ = std::move(contentType);
    r->timeoutSeconds = timeoutSeconds;
    return Enqueue(std::move(r));
}

bool WebRequest::WaitFor(double seconds) const {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!IsDone()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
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
