// viduv-service serve: runs the server until SIGINT or SIGTERM.

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "service/ServiceCommands.h"
#include "service/ServiceServer.h"

namespace service {
namespace {

int usageError(const std::string& message) {
    std::fprintf(stderr, "viduv-service serve: %s\n%s", message.c_str(), usage());
    return 2;
}

// "ADDR:PORT" or "[V6ADDR]:PORT", port 0 to 65535 (0: any free one).
bool splitListen(const std::string& listen, std::string& host, int& port) {
    const size_t colon = listen.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == listen.size() || listen.size() - colon > 6) return false;
    host = listen.substr(0, colon);
    if (host.front() == '[') {
        if (host.back() != ']' || host.size() < 3) return false;
        host = host.substr(1, host.size() - 2);
    }
    port = 0;
    for (size_t i = colon + 1; i < listen.size(); ++i) {
        if (listen[i] < '0' || listen[i] > '9') return false;
        port = port * 10 + (listen[i] - '0');
    }
    return port <= 65535;
}

}  // namespace

int serveCommand(const Words& words) {
    std::string listen = kDefaultListen;
    ServerOptions options;
    options.dbPath = kDefaultDb;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word != "--listen" && word != "--db" && word != "--public-base") return usageError("unknown option " + word);
        if (i + 1 >= words.size()) return usageError(word + " needs a value");
        const std::string& value = words[++i];
        if (word == "--listen") listen = value;
        else if (word == "--db") options.dbPath = value;
        else options.publicBase = value;
    }
    std::string host;
    int port = 0;
    if (!splitListen(listen, host, port)) return usageError("--listen must be ADDR:PORT, not \"" + listen + "\"");
    if (!checkPublicBase(options.publicBase))
        return usageError("--public-base must be an http or https address without a query");

    // SIGINT and SIGTERM go to one waiting thread, which stops the server;
    // every other thread (the pool included) inherits the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    ServiceServer server(options);
    std::string error;
    if (!server.bind(host, port, error)) {
        std::fprintf(stderr, "viduv-service serve: %s\n", error.c_str());
        return 1;
    }
    const bool v6 = host.find(':') != std::string::npos;
    std::printf("viduv-service: listening on http://%s%s%s:%d (database %s, public base %s)\n", v6 ? "[" : "",
                host.c_str(), v6 ? "]" : "", server.port(), options.dbPath.c_str(), server.publicBase().c_str());
    std::fflush(stdout);

    // A stop that comes before run() has begun its loop does nothing, so the
    // waiter asks again until run() has returned.
    std::atomic<bool> ended{false};
    std::thread waiter([&server, &ended, stopSignals] {
        int received = 0;
        sigwait(&stopSignals, &received);
        while (!ended) {
            server.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const bool ran = server.run();
    ended = true;
    // run() also returns when listening fails; wake the waiter then.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    std::printf("viduv-service: stopped\n");
    return ran ? 0 : 1;
}

}  // namespace service
