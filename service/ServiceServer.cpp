#include "service/ServiceServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <map>
#include <optional>
#include <thread>
#include <utility>

#include "service/NoticeStore.h"
#include "service/ServiceCommands.h"
#include "service/ServiceReplies.h"

namespace service {
namespace {

// JSON is UTF-8 by definition; the library compresses this type exactly.
const char* const kJson = "application/json";
const char* const kPaths[] = {"/sys/config", "/ad/popup", "/attachment", "/device/piano"};

bool isServicePath(const std::string& path) {
    return std::find(std::begin(kPaths), std::end(kPaths), path) != std::end(kPaths);
}

// This thread's read-only connection to the database, opened on first use.
NoticeStore* storeFor(const std::string& path) {
    thread_local std::map<std::string, std::unique_ptr<NoticeStore>> stores;
    std::unique_ptr<NoticeStore>& store = stores[path];
    if (!store) {
        std::string error;
        store = NoticeStore::open(path, NoticeStore::Mode::ReadOnly, error);
    }
    return store.get();
}

// True when an If-None-Match list names this tag (or is "*").
bool matchesTag(const std::string& ifNoneMatch, const std::string& tag) {
    size_t start = 0;
    while (start < ifNoneMatch.size()) {
        size_t end = ifNoneMatch.find(',', start);
        if (end == std::string::npos) end = ifNoneMatch.size();
        std::string item = ifNoneMatch.substr(start, end - start);
        const size_t first = item.find_first_not_of(" \t");
        const size_t last = item.find_last_not_of(" \t");
        item = first == std::string::npos ? std::string() : item.substr(first, last - first + 1);
        if (item.rfind("W/", 0) == 0) item = item.substr(2);
        if (item == "*" || item == tag) return true;
        start = end + 1;
    }
    return false;
}

// Sends `body` with its caching headers, or 304 when the client has it.
void answer(const httplib::Request& request, httplib::Response& response, std::string body,
            const std::string& contentType, const char* cacheControl) {
    const std::string tag = entityTag(body);
    response.set_header("Cache-Control", cacheControl);
    response.set_header("ETag", tag);
    response.set_header("Vary", "Accept-Encoding");
    if (matchesTag(request.get_header_value("If-None-Match"), tag)) {
        response.status = 304;
        return;
    }
    response.status = 200;
    response.set_content(std::move(body), contentType.c_str());
}

void fail(httplib::Response& response, int status, const std::string& message) {
    response.status = status;
    response.set_header("Cache-Control", "no-store");
    response.set_content("{\"errorCode\":" + std::to_string(status) + ",\"errorDetail\":\"" + message + "\"}",
                         kJson);
}

// The decoded value of the one `key` of the query; none when it is missing,
// given twice, or holds a '=' of its own (the library's own parameter map
// would take "id=1=2" as "2" and the first of two).
std::optional<std::string> queryValue(const httplib::Request& request, const std::string& key) {
    const size_t mark = request.target.find('?');
    if (mark == std::string::npos) return std::nullopt;
    std::optional<std::string> found;
    bool ambiguous = false;
    const std::string query = request.target.substr(mark + 1);
    httplib::detail::split(query.data(), query.data() + query.size(), '&', [&](const char* b, const char* e) {
        const std::string item(b, e);
        const size_t equals = item.find('=');
        if (httplib::detail::decode_url(item.substr(0, equals), true) != key) return;
        if (found || equals == std::string::npos || item.find('=', equals + 1) != std::string::npos) ambiguous = true;
        else found = httplib::detail::decode_url(item.substr(equals + 1), true);
    });
    if (ambiguous) return std::nullopt;
    return found;
}

std::string queryText(const httplib::Request& request, const std::string& key) {
    return queryValue(request, key).value_or(std::string());
}

// True when a Content-Length is past the body limit (or is not a number).
bool announcesLargeBody(const std::string& length) {
    if (length.empty()) return false;
    if (length.size() > 12) return true;
    unsigned long long value = 0;
    for (const char c : length) {
        if (c < '0' || c > '9') return true;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value > ServiceServer::kMaxBodyBytes;
}

}  // namespace

// The library's server, with its listening socket in reach: the library
// listens with a backlog of 5, which drops the connections of a burst of
// players; Linux takes a second listen() as a new backlog.
class ServiceServer::Http : public httplib::Server {
public:
    void widenBacklog() { ::listen(svr_sock_, SOMAXCONN); }
};

ServiceServer::ServiceServer(ServerOptions options) : options_(std::move(options)), http_(new Http) {
    int threads = options_.threads;
    if (threads <= 0) threads = std::clamp(4 * static_cast<int>(std::thread::hardware_concurrency()), 16, 64);
    http_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    http_->set_read_timeout(options_.readTimeout);
    http_->set_write_timeout(options_.writeTimeout);
    http_->set_keep_alive_timeout(options_.keepAliveTimeout.count());
    http_->set_keep_alive_max_count(10);
    http_->set_payload_max_length(kMaxBodyBytes);
    // Small replies: without this, Nagle's wait and the peer's delayed ACK
    // add tens of milliseconds to every request on a kept-alive connection.
    http_->set_tcp_nodelay(true);
    // The library's default adds SO_REUSEPORT, which lets a second server bind
    // a port already served and take half its connections; a port in use
    // must be an error instead.
    http_->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    setUpRoutes();
}

ServiceServer::~ServiceServer() = default;

void ServiceServer::setUpRoutes() {
    const std::string db = options_.dbPath;
    http_->Get("/sys/config", [db](const httplib::Request& request, httplib::Response& response) {
        NoticeStore* store = storeFor(db);
        if (store == nullptr) return fail(response, 503, "database unavailable");
        const auto update = offeredUpdate(store->updates(), queryText(request, "bid"), queryText(request, "os"),
                                          queryText(request, "bvrs"));
        answer(request, response, configReply(update), kJson,
               "public, max-age=300");
    });
    http_->Get("/ad/popup", [this, db](const httplib::Request& request, httplib::Response& response) {
        NoticeStore* store = storeFor(db);
        if (store == nullptr) return fail(response, 503, "database unavailable");
        answer(request, response, noticesReply(store->notices(), options_.publicBase),
               kJson, "public, max-age=300");
    });
    http_->Get("/attachment", [db](const httplib::Request& request, httplib::Response& response) {
        std::int64_t id = 0;
        if (!parseRowId(queryText(request, "id"), id)) return fail(response, 404, "no such attachment");
        NoticeStore* store = storeFor(db);
        if (store == nullptr) return fail(response, 503, "database unavailable");
        std::optional<Banner> banner = store->banner(id);
        if (!banner) return fail(response, 404, "no such attachment");
        // A banner's bytes never change under its id: a new picture is a new notice.
        answer(request, response, std::move(banner->bytes), banner->contentType, "public, max-age=31536000, immutable");
    });
    http_->Get("/device/piano", [](const httplib::Request& request, httplib::Response& response) {
        response.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
        answer(request, response, devicePage(), "text/html; charset=utf-8", "public, max-age=3600");
    });

    // The library reads bodies only for the methods that usually carry one:
    // a GET or HEAD announcing a body past the limit is refused unread, on a
    // connection that closes (its bytes would otherwise read as a request).
    http_->set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
        const bool get = request.method == "GET" || request.method == "HEAD";
        if (get && announcesLargeBody(request.get_header_value("Content-Length"))) {
            response.set_header("Connection", "close");
            fail(response, 413, "request body too large");
            return httplib::Server::HandlerResponse::Handled;
        }
        // Methods without a route of their own here (CONNECT, TRACE).
        if (!get && request.method != "POST" && request.method != "PUT" && request.method != "PATCH" &&
            request.method != "DELETE" && request.method != "OPTIONS") {
            if (isServicePath(request.path)) {
                response.set_header("Allow", "GET, HEAD");
                fail(response, 405, "only GET and HEAD");
            } else {
                fail(response, 404, "no such path");
            }
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // Other methods: 405 on the service's paths (after the body limit, so an
    // oversized body still gets 413), 404 elsewhere.
    const auto otherMethod = [](const httplib::Request& request, httplib::Response& response) {
        if (!isServicePath(request.path)) return fail(response, 404, "no such path");
        response.set_header("Allow", "GET, HEAD");
        fail(response, 405, "only GET and HEAD");
    };
    http_->Post(".*", otherMethod);
    http_->Put(".*", otherMethod);
    http_->Patch(".*", otherMethod);
    http_->Delete(".*", otherMethod);
    http_->Options(".*", otherMethod);

    // Replies the library makes itself (404 for an unknown GET, 413, 414, 400)
    // get a body in the same form.
    http_->set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (!response.body.empty()) return;
        const int status = response.status;
        fail(response, status, status == 404 ? "no such path" : "request refused");
    });
}

bool ServiceServer::bind(const std::string& host, int port, std::string& error) {
    std::string openError;
    if (!NoticeStore::open(options_.dbPath, NoticeStore::Mode::ReadOnly, openError)) {
        error = openError;
        return false;
    }
    if (port == 0) {
        port_ = http_->bind_to_any_port(host);
        if (port_ <= 0) {
            error = "cannot listen on " + host;
            return false;
        }
    } else if (!http_->bind_to_port(host, port)) {
        error = "cannot listen on " + host + ":" + std::to_string(port);
        return false;
    } else {
        port_ = port;
    }
    http_->widenBacklog();
    if (options_.publicBase.empty()) {
        const bool v6 = host.find(':') != std::string::npos;
        options_.publicBase = "http://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port_);
    }
    return true;
}

bool ServiceServer::run() { return http_->listen_after_bind(); }

void ServiceServer::stop() { http_->stop(); }

}  // namespace service
