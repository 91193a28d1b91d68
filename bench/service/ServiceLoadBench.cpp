// Load on the notices service: 200 clients at once, each sending 50 GETs (the
// game's configuration, notices and banner requests, in turn) over loopback
// to a real viduv-service over a demo database. Every request must answer 200;
// prints requests per second and the latency percentiles next to their
// targets. Two rounds: each client on one kept-alive connection, and each
// request on a new connection (as many separate players would).
//
//   build/bench/service_load_bench [clients] [requests per client]

#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ServiceProcess.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kTargetRequestsPerSecond = 2000.0;
constexpr double kTargetP99Milliseconds = 250.0;

// The request loop picks an entry with `% 4`, so adding or removing a target means changing that
// divisor too.
const char* const kTargets[] = {
    "/sys/config?userId=0&bid=com.cindraval.viduv&bvrs=1.2&os=Android",
    "/ad/popup",
    "/attachment?id=1",
    "/attachment?id=2",
};

// One pass over all clients. A failed request still leaves its latency here, so the vector's size
// is the number of requests sent, not the number that succeeded.
struct Round {
    double seconds = 0;
    long failures = 0;
    std::vector<double> latencies;  // milliseconds
};

// Starts one thread per client, holds them all at a gate until each has built its connection
// object, then times from the opening of the gate to the last join. Threads share only the
// atomics; each writes latencies to its own vector, so no lock sits in the measured path.
Round run(int port, int clients, int requests, bool keepAlive) {
    Round round;
    std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
    std::atomic<long> failures{0};
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(keepAlive);
            client.set_tcp_nodelay(true);
            client.set_connection_timeout(std::chrono::seconds(10));
            client.set_read_timeout(std::chrono::seconds(30));
            // The outer vector is sized before any thread starts and never resized, so this
            // reference stays valid for the thread's life.
            std::vector<double>& mine = latencies[static_cast<size_t>(c)];
            // Reserving up front keeps reallocation out of the request loop.
            mine.reserve(static_cast<size_t>(requests));
            ++ready;
            while (!go) std::this_thread::yield();
            for (int r = 0; r < requests; ++r) {
                // Adding the client number staggers the mix: client 0 begins with entry 0 and
                // client 1 with entry 1, while client 3's request 2 takes 5 % 4 = 1, the popup.
                const char* target = kTargets[(c + r) % 4];
                const auto start = Clock::now();
                const auto reply = client.Get(target);
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                // A missing reply must be tested first, since the status and body can only be read
                // when there is one. An empty body counts as a failure even with status 200.
                if (!reply || reply->status != 200 || reply->body.empty()) ++failures;
            }
        });
    }
    while (ready < clients) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Read before the gate opens, so no request can begin outside the measured time.
    const auto start = Clock::now();
    go = true;
    for (std::thread& t : threads) t.join();
    round.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    round.failures = failures;
    for (const auto& l : latencies) round.latencies.insert(round.latencies.end(), l.begin(), l.end());
    // `percentile` and the maximum printed by `main` both rely on this ascending order.
    std::sort(round.latencies.begin(), round.latencies.end());
    return round;
}

// Takes an element by rank without interpolating: with the default 10,000 latencies, p = 99 gives
// index 9900, leaving 99 entries above it. The clamp keeps p = 100 on the last element.
double percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    const size_t at = std::min(sorted.size() - 1, static_cast<size_t>(p / 100.0 * static_cast<double>(sorted.size())));
    return sorted[at];
}

}  // namespace

int main(int argc, char** argv) {
    const int clients = argc > 1 ? std::atoi(argv[1]) : 200;
    const int requests = argc > 2 ? std::atoi(argv[2]) : 50;
    // The program sits in ../bin beside this one's folder.
    if (std::getenv("VIDUV_BIN") == nullptr) {
        const auto self = std::filesystem::read_symlink("/proc/self/exe");
        // Going up twice turns build/bench/service_load_bench into build, then bin is appended. A
        // value already in the environment is kept.
        setenv("VIDUV_BIN", (self.parent_path().parent_path() / "bin").c_str(), 1);
    }
    const std::string dir = servicetest::scratchDir("service-load-bench");
    const std::string db = dir + "notices.db";
    for (const char* banner : {"banner_light_piano.jpg", "banner_new_song.png"}) {
        const auto added = servicetest::admin(db, {"add-notice", "--title", "演示", "--link", "https://viduv.example/",
                                                   "--button", "去看看", "--banner", servicetest::demoBanner(banner)});
        if (added.status != 0) {
            std::fprintf(stderr, "service_load_bench: %s", added.err.c_str());
            return 1;
        }
    }
    servicetest::ServiceProcess server(db);
    if (!server.running()) {
        std::fprintf(stderr, "service_load_bench: the service did not start: %s\n", server.output().c_str());
        return 1;
    }

    bool ok = true;
    std::printf("%d clients x %d requests on loopback (%u cores)\n", clients, requests,
                std::thread::hardware_concurrency());
    for (const bool keepAlive : {true, false}) {
        const Round r = run(server.port(), clients, requests, keepAlive);
        const double total = static_cast<double>(r.latencies.size());
        const double rps = total / r.seconds;
        const double p99 = percentile(r.latencies, 99);
        std::printf("%-26s %6.0f requests/s (target >= %.0f)  p50 %6.2f ms  p99 %7.2f ms (target <= %.0f)  "
                    "max %7.2f ms  failures %ld (target 0)\n",
                    keepAlive ? "kept-alive connections" : "a connection per request", rps,
                    kTargetRequestsPerSecond, percentile(r.latencies, 50), p99, kTargetP99Milliseconds,
                    r.latencies.empty() ? 0.0 : r.latencies.back(), r.failures);
        // A missed target in the first round doesn't stop the second; either one makes the exit
        // status 1.
        ok = ok && r.failures == 0 && rps >= kTargetRequestsPerSecond && p99 <= kTargetP99Milliseconds;
    }
    return ok ? 0 : 1;
}
