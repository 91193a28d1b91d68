#pragma once
// The real viduv-service program for tests: one-shot commands with their exit
// status and output, and a server on a free loopback port that lives as long
// as the object. The program is $VIDUV_BIN/viduv-service.

#include <sys/types.h>

#include <string>
#include <vector>

namespace servicetest {

struct CommandResult {
    int status = -1;  // exit status; -1 when it did not exit normally
    std::string out;
    std::string err;
};

// $VIDUV_BIN/viduv-service.
std::string programPath();
// Runs viduv-service with these arguments and waits for it.
CommandResult runService(const std::vector<std::string>& args);
// "admin --db DB" followed by `args`.
CommandResult admin(const std::string& db, const std::vector<std::string>& args);

class ServiceProcess {
public:
    // Starts "serve --listen 127.0.0.1:0 --db DB" (plus `extra`) and waits
    // until it says where it listens; running() tells whether it did.
    explicit ServiceProcess(const std::string& db, const std::vector<std::string>& extra = {});
    // SIGTERM, then waits for the process.
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    bool running() const { return !base_.empty(); }
    int port() const { return port_; }
    // "http://127.0.0.1:<port>".
    const std::string& base() const { return base_; }
    std::string url(const std::string& target) const { return base_ + target; }
    // Its output so far (stdout then stderr).
    std::string output() const;
    // Stops it and returns its exit status.
    int stop();

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string base_;
    std::string outPath_;
    std::string errPath_;
    int status_ = -1;
};

// A scratch directory, emptied when made: $VIDUV_WRITABLE_DIR/<name>/.
std::string scratchDir(const std::string& name);
// Whole file; empty when it cannot be read.
std::string readFile(const std::string& path);
// The demo banners of the service (service/demo/ of the source tree).
std::string demoBanner(const std::string& name);

}  // namespace servicetest
