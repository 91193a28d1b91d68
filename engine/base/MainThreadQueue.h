#pragma once
// Work handed from other threads to the main thread. Any thread may post();
// the director runs everything posted so far once per frame (runPending), in
// posting order. This is the engine's one cross-thread door.

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    static MainThreadQueue* getInstance();

    // Thread-safe. The task runs on the main thread during a later frame;
    // the wake hook, if any, is called on the posting thread after it is queued.
    void post(std::function<void()> task);

    // Main thread: called after every post, on the posting thread, so that a
    // frame loop sleeping on its events can wake up (the desktop runtime
    // pushes a user event). Empty for none. It must be thread-safe and quick.
    void setWakeHook(std::function<void()> hook);

    // Thread-safe: whether tasks wait to run.
    bool hasPending();

    // Main thread: runs the tasks posted before this call; tasks they post run
    // next time. Returns how many ran.
    int runPending();

    // Main thread: drops every waiting task unrun (tests tear down with it).
    void clear();

private:
    std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
    std::vector<std::function<void()>> running_;
    std::function<void()> wakeHook_;  // guarded by mutex_; called outside it
};

}  // namespace engine
