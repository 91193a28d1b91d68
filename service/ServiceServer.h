#pragma once
// The running service: an HTTP/1.1 server (cpp-httplib) over a notices
// database opened read-only, so it keeps no state of its own and several can
// serve one file. GET (and HEAD) of the game's four addresses; every reply has
// Cache-Control, an ETag (a matching If-None-Match gets 304) and gzip when the
// client accepts it. Request lines longer than 8192 bytes get 414, bodies
// longer than kMaxBodyBytes 413, unknown paths 404, other methods on the
// game's paths 405. Requests run on a fixed pool of threads; a connection
// that stays silent or does not read for the time-out is closed, so a slow
// client holds one thread for at most that long.

#include <chrono>
#include <memory>
#include <string>

namespace service {

struct ServerOptions {
    std::string dbPath;
    // Scheme, host and port the players reach this service at (no trailing
    // slash); "http://<listen address>" when empty.
    std::string publicBase;
    int threads = 0;  // 0: four per core, 16 to 64
    std::chrono::seconds readTimeout{5};
    std::chrono::seconds writeTimeout{5};
    std::chrono::seconds keepAliveTimeout{2};
};

class ServiceServer {
public:
    static constexpr size_t kMaxBodyBytes = 16 * 1024;

    explicit ServiceServer(ServerOptions options);
    ~ServiceServer();
    ServiceServer(const ServiceServer&) = delete;
    ServiceServer& operator=(const ServiceServer&) = delete;

    // Checks the database and binds the address (port 0: a free one). False
    // with `error` set when either fails.
    bool bind(const std::string& host, int port, std::string& error);
    int port() const { return port_; }
    const std::string& publicBase() const { return options_.publicBase; }
    // Serves until stop(); false when the server could not run.
    bool run();
    // Any thread; run() returns soon after.
    void stop();

private:
    class Http;
    void setUpRoutes();

    ServerOptions options_;
    std::unique_ptr<Http> http_;
    int port_ = 0;
};

}  // namespace service
