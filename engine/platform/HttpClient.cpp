#include "engine/platform/HttpClient.h"

#include "engine/base/MainThreadQueue.h"

#include "engine/platform/CurlLibrary.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace engine {
namespace {

// The loaded library, where it is known to be loaded: transfers exist only then.
const CurlLibrary& curl() { return *CurlLibrary::get(); }

// The process-wide client, once made.
std::atomic<HttpClient*> processClient{nullptr};

// libcurl's TLS library cleans up after itself at exit, by a handler it
// registers when libcurl starts it, so after the process-wide client was
// made: that client's destructor would come too late, with its worker still
// running into the library. A handler registered once the library started
// runs before the library's and stops the client first.
void stopTheProcessClientBeforeTheLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::atexit([] {
            if (HttpClient* client = processClient.load()) client->shutdown();
        });
    });
}

// A request with the client's settings at the time it was sent.
struct Job {
    HttpRequestId id = 0;
    HttpRequest request;  // without its callback, which stays on the main thread
    long connectTimeoutMs = 0;
    long timeoutMs = 0;
    long maxRedirects = 0;
    size_t maxBodyBytes = 0;
};

// One running transfer; owned by the worker thread.
struct Transfer {
    Job job;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string currentUrl;  // where the latest redirect led, else the request's URL
    int redirects = 0;
    std::string refusal;     // why a redirect was not followed; empty when none was refused
    std::vector<unsigned char> body;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy != nullptr) curl().easy_cleanup(easy);
        curl().slist_free_all(headers);
    }
};

size_t onData(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (bytes > transfer->job.maxBodyBytes - transfer->body.size()) {
        transfer->tooLarge = true;
        return 0;  // stops the transfer with CURLE_WRITE_ERROR
    }
    transfer->body.insert(transfer->body.end(), data, data + bytes);
    return bytes;
}

HttpResponse responseFor(const Job& job) {
    HttpResponse response;
    response.id = job.id;
    response.method = job.request.method;
    response.url = job.request.url;
    response.tag = job.request.tag;
    response.userData = job.request.userData;
    return response;
}

HttpFailure failureOf(CURLcode code, bool tooLarge) {
    switch (code) {
        case CURLE_OK: return HttpFailure::None;
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return HttpFailure::Connect;
        case CURLE_OPERATION_TIMEDOUT: return HttpFailure::Timeout;
        case CURLE_FILESIZE_EXCEEDED: return HttpFailure::TooLarge;
        case CURLE_WRITE_ERROR: return tooLarge ? HttpFailure::TooLarge : HttpFailure::Transfer;
        default: return HttpFailure::Transfer;
    }
}

// Scheme, host (lower case) and port (the scheme's default when none is
// written) of an absolute URL; false when it has none of them.
struct Origin {
    std::string scheme;
    std::string host;
    std::string port;
};

bool originOf(const std::string& url, Origin& origin) {
    if (CurlLibrary::get() == nullptr) return false;
    CURLU* parsed = curl().url();
    if (parsed == nullptr) return false;
    bool ok = curl().url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
    auto part = [&](CURLUPart which, unsigned flags, std::string& out) {
        char* text = nullptr;
        if (ok && curl().url_get(parsed, which, &text, flags) == CURLUE_OK && text != nullptr) {
            out = text;
        } else {
            ok = false;
        }
        curl().free(text);
    };
    part(CURLUPART_SCHEME, 0, origin.scheme);
    part(CURLUPART_HOST, 0, origin.host);
    part(CURLUPART_PORT, CURLU_DEFAULT_PORT, origin.port);
    curl().url_cleanup(parsed);
    for (char& c : origin.scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : origin.host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ok;
}

}  // namespace

struct HttpClient::Delivery {
    std::unordered_map<HttpRequestId, HttpCallback> callbacks;

    void deliver(const HttpResponse& response) {
        const auto it = callbacks.find(response.id);
        if (it == callbacks.end()) return;  // cancelled, or its client stopped
        HttpCallback callback = std::move(it->second);
        callbacks.erase(it);
        if (callback) callback(response);
    }
};

struct HttpClient::Worker {
    std::mutex mutex;
    std::condition_variable wakeUp;        // while there is no multi handle to wake
    std::vector<Job> incoming;             // under mutex
    std::vector<HttpRequestId> cancelled;  // under mutex
    bool stop = false;                     // under mutex
    bool held = false;                     // under mutex: start nothing new
    // Made by the thread (under mutex), freed after it ends.
    CURLM* multi = nullptr;
    std::weak_ptr<Delivery> delivery;

    // Has the thread look at what came in (under mutex).
    void wake() {
        if (multi != nullptr) curl().multi_wakeup(multi);
        wakeUp.notify_one();
    }

    // Queues a response to the main thread. The delivery side is held weakly,
    // so a response that outlives its client is dropped there.
    static void post(const std::weak_ptr<Delivery>& delivery, HttpResponse response) {
        MainThreadQueue::getInstance()->post([delivery, response = std::move(response)] {
            if (auto d = delivery.lock()) d->deliver(response);
        });
    }

    void postFailure(const Job& job, const char* error) {
        HttpResponse response = responseFor(job);
        response.failure = HttpFailure::Transfer;
        response.error = error;
        post(delivery, std::move(response));
    }

    // The thread: loads the library first (the program does not load it
    // before the first request), then runs the transfers.
    void run() {
        const CurlLibrary* library = CurlLibrary::get();
        if (library != nullptr) stopTheProcessClientBeforeTheLibrary();
        CURLM* made = library != nullptr ? library->multi_init() : nullptr;
        if (made == nullptr) {
            failEveryJob(library == nullptr ? "libcurl cannot be loaded: " + CurlLibrary::loadError()
                                            : std::string("cannot start a transfer"));
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            multi = made;
        }
        transfer();
    }

    // Without a library: every request fails, until the client stops.
    void failEveryJob(const std::string& why) {
        std::vector<Job> jobs;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                wakeUp.wait(lock, [this] { return stop || (!held && !incoming.empty()); });
                if (stop) return;
                jobs.swap(incoming);
                cancelled.clear();
            }
            for (const Job& job : jobs) postFailure(job, why.c_str());
            jobs.clear();
        }
    }

    void transfer() {
        std::unordered_map<HttpRequestId, std::unique_ptr<Transfer>> active;
        std::vector<Job> jobs;
        std::vector<HttpRequestId> cancels;
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (stop) break;
                cancels.swap(cancelled);
                if (!held) {
                    jobs.swap(incoming);
                } else if (!cancels.empty()) {
                    const std::unordered_set<HttpRequestId> gone(cancels.begin(), cancels.end());
                    incoming.erase(std::remove_if(incoming.begin(), incoming.end(),
                                                  [&gone](const Job& job) { return gone.count(job.id) != 0; }),
                                   incoming.end());
                }
            }
            const std::unordered_set<HttpRequestId> dropped(cancels.begin(), cancels.end());
            for (HttpRequestId id : cancels) {
                const auto it = active.find(id);
                if (it == active.end()) continue;
                curl().multi_remove_handle(multi, it->second->easy);
                active.erase(it);
            }
            for (Job& job : jobs) {
                if (dropped.count(job.id) != 0) continue;
                const HttpRequestId id = job.id;
                if (auto transfer = start(std::move(job))) active.emplace(id, std::move(transfer));
            }
            jobs.clear();
            cancels.clear();

            int running = 0;
            curl().multi_perform(multi, &running);
            int queued = 0;
            while (CURLMsg* message = curl().multi_info_read(multi, &queued)) {
                if (message->msg != CURLMSG_DONE) continue;
                Transfer* transfer = nullptr;
                curl().easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
                const CURLcode code = message->data.result;
                curl().multi_remove_handle(multi, message->easy_handle);
                if (followRedirect(*transfer, code)) continue;
                finish(*transfer, code);
                active.erase(transfer->job.id);
            }
            curl().multi_poll(multi, nullptr, 0, 1000, nullptr);  // curl_multi_wakeup cuts it short
        }
        for (auto& [id, transfer] : active) curl().multi_remove_handle(multi, transfer->easy);
    }

    std::unique_ptr<Transfer> start(Job job) {
        auto transfer = std::make_unique<Transfer>();
        transfer->job = std::move(job);
        Transfer& t = *transfer;
        const HttpRequest& request = t.job.request;
        t.easy = curl().easy_init();
        if (t.easy == nullptr) {
            postFailure(t.job, "cannot start a transfer");
            return nullptr;
        }
        CURL* easy = t.easy;
        curl().easy_setopt(easy, CURLOPT_PRIVATE, &t);
        curl().easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, t.job.connectTimeoutMs);
        curl().easy_setopt(easy, CURLOPT_TIMEOUT_MS, t.job.timeoutMs);
        // Redirects are followed here, one by one, so that each can be checked.
        curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        t.currentUrl = request.url;
#if LIBCURL_VERSION_NUM >= 0x075500
        curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
        curl().easy_setopt(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
        curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
#if LIBCURL_VERSION_NUM >= 0x075700
        // A name lookup still running at exit is abandoned, not waited for.
        curl().easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
#endif
        curl().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl().easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        if (t.job.maxBodyBytes > 0) {  // 0 would mean "no limit" to libcurl
            curl().easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.job.maxBodyBytes));
        }
        curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, onData);
        curl().easy_setopt(easy, CURLOPT_WRITEDATA, &t);
        curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorBuffer);
        for (const std::string& line : request.headers) {
            curl_slist* grown = curl().slist_append(t.headers, line.c_str());
            if (grown != nullptr) t.headers = grown;
        }
        if (request.method == HttpMethod::Post) {
            curl().easy_setopt(easy, CURLOPT_POST, 1L);
            curl().easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
            curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            // No "Expect: 100-continue" round trip before the body.
            curl_slist* grown = curl().slist_append(t.headers, "Expect:");
            if (grown != nullptr) t.headers = grown;
        }
        curl().easy_setopt(easy, CURLOPT_HTTPHEADER, t.headers);
        if (curl().multi_add_handle(multi, easy) != CURLM_OK) {
            postFailure(t.job, "cannot start a transfer");
            return nullptr;
        }
        return transfer;
    }

    // Starts the transfer again at the place a 3xx answer names, when it may
    // go there. False when the answer stands as it is (no redirect, or one
    // refused: transfer.refusal then says why).
    bool followRedirect(Transfer& transfer, CURLcode code) {
        if (code != CURLE_OK) return false;
        long status = 0;
        curl().easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        char* location = nullptr;
        if (status < 300 || status > 399 ||
            curl().easy_getinfo(transfer.easy, CURLINFO_REDIRECT_URL, &location) != CURLE_OK || location == nullptr) {
            return false;
        }
        const std::string next = location;
        if (transfer.redirects >= transfer.job.maxRedirects) {
            transfer.refusal = "more than " + std::to_string(transfer.job.maxRedirects) + " redirects";
            return false;
        }
        if (!HttpClient::mayFollowRedirect(transfer.currentUrl, next)) {
            transfer.refusal = "redirect to another host refused: " + next;
            return false;
        }
        ++transfer.redirects;
        transfer.currentUrl = next;
        transfer.body.clear();
        transfer.errorBuffer[0] = '\0';
        curl().easy_setopt(transfer.easy, CURLOPT_URL, transfer.currentUrl.c_str());
        // As browsers do: 307 and 308 repeat the request, the others fetch the new place.
        if (transfer.job.request.method == HttpMethod::Post && status != 307 && status != 308) {
            curl().easy_setopt(transfer.easy, CURLOPT_HTTPGET, 1L);
        }
        if (curl().multi_add_handle(multi, transfer.easy) != CURLM_OK) {
            transfer.refusal = "cannot follow the redirect";
            return false;
        }
        return true;
    }

    void finish(Transfer& transfer, CURLcode code) {
        HttpResponse response = responseFor(transfer.job);
        long status = 0;
        curl().easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        response.responseCode = static_cast<int>(status);
        response.failure = failureOf(code, transfer.tooLarge);
        if (response.failure == HttpFailure::None && (status < 200 || status > 299)) {
            response.failure = HttpFailure::Status;
        }
        if (!transfer.refusal.empty()) response.failure = HttpFailure::Transfer;
        response.succeeded = response.failure == HttpFailure::None;
        if (!transfer.refusal.empty()) {
            response.error = transfer.refusal;
        } else if (response.failure == HttpFailure::Status) {
            response.error = "HTTP status " + std::to_string(status);
        } else if (response.failure == HttpFailure::TooLarge) {
            response.error = "body larger than " + std::to_string(transfer.job.maxBodyBytes) + " bytes";
        } else if (!response.succeeded) {
            response.error = transfer.errorBuffer[0] != '\0' ? transfer.errorBuffer : curl().easy_strerror(code);
        }
        response.body = std::move(transfer.body);
        post(delivery, std::move(response));
    }
};

bool HttpClient::mayFollowRedirect(const std::string& from, const std::string& to) {
    Origin a, b;
    if (!originOf(from, a) || !originOf(to, b) || a.host != b.host) return false;
    if (a.scheme == b.scheme) return (b.scheme == "http" || b.scheme == "https") && a.port == b.port;
    // The one change of scheme allowed: the same host moving up to https.
    return a.scheme == "http" && b.scheme == "https" && (b.port == "443" || b.port == a.port);
}

HttpClient* HttpClient::getInstance() {
    static HttpClient client;
    processClient.store(&client);
    return &client;
}

HttpClient::HttpClient() : worker_(std::make_shared<Worker>()), delivery_(std::make_shared<Delivery>()) {
    worker_->delivery = delivery_;
    // The worker posts to the queue until it stops: make sure the queue is
    // built first, so that at exit it is destroyed after this client.
    MainThreadQueue::getInstance();
}

HttpClient::~HttpClient() {
    HttpClient* self = this;
    processClient.compare_exchange_strong(self, nullptr);
    shutdown();
}

HttpRequestId HttpClient::send(HttpRequest request) {
    Job job;
    job.id = nextId_++;
    job.connectTimeoutMs = static_cast<long>(connectTimeout_.count());
    job.timeoutMs = static_cast<long>(request.timeout.count() > 0 ? request.timeout.count() : timeout_.count());
    job.maxRedirects = maxRedirects_;
    job.maxBodyBytes = maxBodyBytes_;
    delivery_->callbacks.emplace(job.id, std::move(request.callback));
    request.callback = nullptr;
    job.request = std::move(request);
    const HttpRequestId id = job.id;

    if (stopped_) {
        worker_->postFailure(job, "the HTTP client is stopped");
        return id;
    }
    bool held = false;
    {
        std::lock_guard<std::mutex> lock(worker_->mutex);
        worker_->incoming.push_back(std::move(job));
        worker_->wake();
        held = worker_->held;
    }
    if (!held && !thread_.joinable()) startWorker();
    return id;
}

void HttpClient::startWorker() {
    try {
        thread_ = std::thread([worker = worker_] { worker->run(); });
    } catch (const std::system_error&) {
        // No thread: what waits cannot be sent.
        std::vector<Job> jobs;
        {
            std::lock_guard<std::mutex> lock(worker_->mutex);
            jobs.swap(worker_->incoming);
            worker_->cancelled.clear();
        }
        for (const Job& job : jobs) worker_->postFailure(job, "cannot start a transfer");
    }
}

void HttpClient::setHeld(bool held) {
    bool waiting = false;
    {
        std::lock_guard<std::mutex> lock(worker_->mutex);
        worker_->held = held;
        waiting = !worker_->incoming.empty();
        worker_->wake();
    }
    if (!held && waiting && !stopped_ && !thread_.joinable()) startWorker();
}

bool HttpClient::isHeld() const {
    std::lock_guard<std::mutex> lock(worker_->mutex);
    return worker_->held;
}

bool HttpClient::cancel(HttpRequestId id) {
    if (delivery_->callbacks.erase(id) == 0) return false;
    // A request still waiting for the worker is dropped when it starts.
    std::lock_guard<std::mutex> lock(worker_->mutex);
    worker_->cancelled.push_back(id);
    worker_->wake();
    return true;
}

size_t HttpClient::pendingCount() const { return delivery_->callbacks.size(); }

void HttpClient::setConnectTimeout(std::chrono::milliseconds timeout) { connectTimeout_ = timeout; }
void HttpClient::setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
void HttpClient::setMaxRedirects(int count) { maxRedirects_ = count < 0 ? 0 : count; }
void HttpClient::setMaxBodyBytes(size_t bytes) { maxBodyBytes_ = bytes; }

void HttpClient::shutdown() {
    if (stopped_) return;
    stopped_ = true;
    delivery_->callbacks.clear();
    if (thread_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(worker_->mutex);
            worker_->stop = true;
            worker_->wake();
        }
        thread_.join();
    }
    if (worker_->multi != nullptr) curl().multi_cleanup(worker_->multi);
    worker_->multi = nullptr;
}

}  // namespace engine
