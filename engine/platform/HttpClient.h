#pragma once
// The engine's HTTP client (libcurl, which the worker loads when the first
// request is sent: CurlLibrary.h). Transfers run together on one worker
// thread; each finished transfer is queued to the main thread and its callback
// runs there, inside MainThreadQueue::runPending() (once per frame in the
// director's main loop). Every sent request gets exactly one callback, unless
// it is cancelled first or its client is destroyed first.
//
// Redirects are followed (up to a limit) only within the same host and port,
// or from http up to https on the same host; any other redirect fails the
// transfer. TLS peers are verified, only http and https are spoken, and every
// transfer has a connect and a total timeout.
// All member functions: main thread only.

#include "engine/platform/HttpRequest.h"
#include "engine/platform/HttpResponse.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

namespace engine {

class HttpClient {
public:
    // The process-wide client, made on first use and stopped at exit.
    static HttpClient* getInstance();

    // A client of its own (tests use one); the worker starts at the first send.
    HttpClient();
    // Cancels what is still pending and stops the worker at once, without
    // waiting for the network; callbacks still queued are then dropped.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts the transfer and returns its id (never 0). A request that cannot
    // even start (bad URL, stopped client) still gets its failure callback.
    HttpRequestId send(HttpRequest request);

    // Stops the transfer if it still runs and drops its callback, which then
    // never runs. False when the id is unknown or its callback already ran.
    bool cancel(HttpRequestId id);

    // Requests sent whose callback has neither run nor been cancelled.
    size_t pendingCount() const;

    // While held, requests are taken (and can be cancelled) but none starts,
    // and libcurl is not loaded if it was not yet; letting go starts them
    // all. Transfers already running go on.
    // A program holds its client while something that must not wait for
    // the library's loading is under way (the desktop: until its first frame
    // is shown, as the GL driver loads meanwhile). Not held at first.
    void setHeld(bool held);
    bool isHeld() const;

    // Apply to requests sent afterwards. Defaults: connect 10 s, total 30 s,
    // 5 redirects, bodies up to 32 MiB.
    void setConnectTimeout(std::chrono::milliseconds timeout);
    void setTimeout(std::chrono::milliseconds timeout);
    void setMaxRedirects(int count);
    void setMaxBodyBytes(size_t bytes);

    // Whether a transfer at `from` may follow a redirect to `to` (absolute
    // URLs): the same host (any case) with the same scheme and port, or an
    // http URL moving to https on the same host (port 443 or its own).
    static bool mayFollowRedirect(const std::string& from, const std::string& to);

    // What the destructor does, early: pending requests are cancelled, later
    // sends fail at once. Safe to call twice.
    void shutdown();

private:
    struct Worker;     // state shared with the worker thread
    struct Delivery;   // main-thread side: the callbacks of pending requests

    void startWorker();

    std::shared_ptr<Worker> worker_;
    std::shared_ptr<Delivery> delivery_;
    std::thread thread_;
    HttpRequestId nextId_ = 1;
    bool stopped_ = false;
    std::chrono::milliseconds connectTimeout_{10000};
    std::chrono::milliseconds timeout_{30000};
    int maxRedirects_ = 5;
    size_t maxBodyBytes_ = 32u << 20;
};

}  // namespace engine
