#pragma once
// A small HTTP/1.1 server for tests, on 127.0.0.1 and a free port. It answers
// from its own threads, one request per connection ("Connection: close"),
// from routes the test sets up; unknown paths get a 404. It records every
// request it read and stops (closing every connection, cutting delays short)
// when destroyed. Request bodies need a Content-Length; chunked ones are not
// read.

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// What the server answers on a route.
struct HttpReply {
    int status = 200;
    HttpHeaders headers;  // besides Content-Length and Connection, which are always sent
    std::string body;
    std::chrono::milliseconds delay{0};  // wait this long before answering
    bool closeWithoutAnswer = false;     // read the request, then hang up
};

// A request as the server read it.
struct RecordedRequest {
    std::string method;  // "GET", "POST", ...
    std::string target;  // path with its query, e.g. "/ad/popup?x=1"
    HttpHeaders headers;
    std::string body;
    // Value of the first header of that name (any case); empty when absent.
    std::string header(const std::string& name) const;
};

class LocalHttpServer {
public:
    LocalHttpServer();  // listening when it returns
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by `target`.
    std::string url(const std::string& target) const;

    // Sets what `target` answers. A target with a query matches exactly; one
    // without matches its path with any query. Thread-safe.
    void route(const std::string& target, HttpReply reply);

    // Requests read so far, in arrival order, and how many (for one target's
    // path, without its query, when given).
    std::vector<RecordedRequest> requests() const;
    int requestCount(const std::string& path = {}) const;
    // Waits until at least `count` requests were read; false on timeout.
    bool waitForRequests(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    void acceptLoop();
    void serve(int fd);
    HttpReply replyFor(const std::string& target) const;
    bool waitReadable(int fd) const;

    int listenFd_ = -1;
    int stopPipe_[2] = {-1, -1};
    int port_ = 0;
    bool stopping_ = false;  // under mutex_

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::map<std::string, HttpReply> routes_;
    std::vector<RecordedRequest> requests_;
    std::vector<std::thread> connections_;
    std::thread acceptThread_;
};

}  // namespace testsupport
