/*
 * Serves canned replies over real loopback sockets. One thread accepts connections and gives each
 * its own thread, which reads the request, picks the reply, records the request and then answers.
 * mutex_ guards the routes, the records, the thread list and stopping_, and changed_ announces
 * both a new record and the stop. Threads blocked on a socket are woken through a pipe that
 * waitReadable() polls beside the socket, so the destructor can join them all.
 */
#include "support/LocalHttpServer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <stdexcept>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {
namespace {

// Tested before each read, so the data can pass this limit by up to one buffer of 8192 bytes
// before the connection is dropped.
constexpr size_t kMaxHeaderBytes = 64 * 1024;

// Without a '?' find() gives npos and the whole target is kept; "/a?x=1" gives "/a".
std::string pathOf(const std::string& target) { return target.substr(0, target.find('?')); }

std::string lower(std::string s) {
    // The lambda takes unsigned char because tolower() is undefined for negative values, which a
    // plain char may hold.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

const char* reasonFor(int status) {
    switch (status) {
        case 200: return "OK";
        case 201: return "Created";
        case 204: return "No Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

// send() may take only part of the data, so this goes on from where it stopped. MSG_NOSIGNAL turns
// a client that has hung up into an error return; otherwise SIGPIPE could end the test program.
bool sendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string RecordedRequest::header(const std::string& name) const {
    const std::string wanted = lower(name);
    for (const auto& [key, value] : headers) {
        if (lower(key) == wanted) return value;
    }
    return {};
}

LocalHttpServer::LocalHttpServer() {
    if (::pipe2(stopPipe_, O_CLOEXEC) != 0) throw std::runtime_error("LocalHttpServer: pipe failed");
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) throw std::runtime_error("LocalHttpServer: socket failed");
    const int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 64) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(listenFd_);
        throw std::runtime_error("LocalHttpServer: cannot listen on 127.0.0.1");
    }
    port_ = ntohs(addr.sin_port);
    // Started last, when the socket already listens and port_ is set, as the new thread uses these
    // members at once.
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

LocalHttpServer::~LocalHttpServer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock so that a thread about to sleep in a reply's delay either sees the
        // flag or gets the notification below.
        stopping_ = true;
    }
    changed_.notify_all();
    const char byte = 1;
    [[maybe_unused]] auto n = ::write(stopPipe_[1], &byte, 1);  // stays readable for every poll
    // Joined before the others because only this thread adds to connections_; after it ends the
    // list can be walked without the lock. Holding mutex_ here would deadlock with threads that
    // still need it.
    acceptThread_.join();
    for (std::thread& t : connections_) t.join();
    ::close(listenFd_);
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
}

std::string LocalHttpServer::url(const std::string& target) const {
    return "http://127.0.0.1:" + std::to_string(port_) + target;
}

void LocalHttpServer::route(const std::string& target, HttpReply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[target] = std::move(reply);
}

std::vector<RecordedRequest> LocalHttpServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

// Queries are cut from the recorded targets but not from `path`, so a `path` with a query matches
// nothing.
int LocalHttpServer::requestCount(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (path.empty()) return static_cast<int>(requests_.size());
    return static_cast<int>(std::count_if(requests_.begin(), requests_.end(),
                                          [&](const RecordedRequest& r) { return pathOf(r.target) == path; }));
}

// Counts all requests since the server was made, not since this call. changed_ also wakes for the
// stop, so the condition is checked again each time.
bool LocalHttpServer::waitForRequests(int count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return static_cast<int>(requests_.size()) >= count; });
}

// Tries the full target first, then its path: "/ad/popup?x=1" falls back to "/ad/popup". The reply
// is returned as a copy, so a later route() cannot change it while it is being sent.
HttpReply LocalHttpServer::replyFor(const std::string& target) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = routes_.find(target);
    if (it == routes_.end()) it = routes_.find(pathOf(target));
    if (it != routes_.end()) return it->second;
    HttpReply missing;
    missing.status = 404;
    missing.body = "not found";
    return missing;
}

// Waits without a time limit. The stop pipe wins even when fd is ready too. A hang-up or error on
// fd also counts as readable, and the recv() or accept4() that follows then reports it.
bool LocalHttpServer::waitReadable(int fd) const {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    for (;;) {
        const int n = ::poll(fds, 2, -1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || fds[1].revents != 0) return false;
        return fds[0].revents != 0;
    }
}

void LocalHttpServer::acceptLoop() {
    while (waitReadable(listenFd_)) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        // The client may have gone already; the loop just waits for the next one.
        if (fd < 0) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        connections_.emplace_back([this, fd] {
            serve(fd);
            ::close(fd);
        });
    }
}

void LocalHttpServer::serve(int fd) {
    // Head: everything up to the blank line.
    std::string data;
    size_t headEnd;
    char buffer[8192];
    // The head may arrive in pieces, so the search runs again over all the data after each read.
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
        if (data.size() > kMaxHeaderBytes || !waitReadable(fd)) return;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        data.append(buffer, static_cast<size_t>(n));
    }

    RecordedRequest request;
    const std::string head = data.substr(0, headEnd);
    size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const size_t sp1 = requestLine.find(' ');
    if (sp1 == std::string::npos) return;
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters from 4
    // on. What follows the second space is not looked at.
    const size_t sp2 = requestLine.find(' ', sp1 + 1);
    if (sp2 == std::string::npos) return;
    request.method = requestLine.substr(0, sp1);
    request.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    // The head was cut before its last line break, so the last header line ends at npos, which
    // also ends the loop. A request without headers skips it.
    while (lineEnd != std::string::npos) {
        const size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const size_t colon = line.find(':');
        if (colon != std::string::npos) request.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    }

    // Body: exactly Content-Length bytes.
    size_t length = 0;
    // stoul() throws on text that is no number or is too large; the connection then closes with no
    // reply and no record.
    try {
        const std::string declared = request.header("Content-Length");
        if (!declared.empty()) length = std::stoul(declared);
    } catch (const std::exception&) {
        return;
    }
    // A client that sends this header may hold its body back until the interim answer comes, so it
    // must go out before the body is read.
    if (lower(request.header("Expect")) == "100-continue" && !sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n")) return;
    // The reads for the head may already have taken some of the body; it starts after the 4 bytes
    // of the blank line.
    request.body = data.substr(headEnd + 4);
    while (request.body.size() < length) {
        if (!waitReadable(fd)) return;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        request.body.append(buffer, static_cast<size_t>(n));
    }
    // Drops bytes beyond the declared length: 8 received with a length of 5 leave 5.
    request.body.resize(std::min(request.body.size(), length));

    // Chosen before the request is recorded, so a test that waits for this request and then
    // changes the route affects only later ones.
    const HttpReply reply = replyFor(request.target);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(std::move(request));
    }
    // Comes before the delay and the hang-up, so tests see the request while its answer is still
    // pending or when none will come.
    changed_.notify_all();

    if (reply.closeWithoutAnswer) return;
    if (reply.delay.count() > 0) {
        std::unique_lock<std::mutex> lock(mutex_);
        // Waiting releases mutex_, so other connections go on. True means the server is stopping;
        // a full delay gives false and the answer is sent.
        if (changed_.wait_for(lock, reply.delay, [&] { return stopping_; })) return;
    }
    std::string response = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonFor(reply.status) + "\r\n";
    response += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n";
    for (const auto& [name, value] : reply.headers) response += name + ": " + value + "\r\n";
    response += "\r\n";
    response += reply.body;
    sendAll(fd, response);
    ::shutdown(fd, SHUT_WR);
}

}  // namespace testsupport
