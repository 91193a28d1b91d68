/*
 * Moves tasks between threads through two vectors: post() appends to pending_ under the mutex, and
 * runPending() swaps that list into running_ and runs it unlocked. Tasks may therefore post more
 * without deadlock.
 */
#include "engine/base/MainThreadQueue.h"

namespace engine {

MainThreadQueue* MainThreadQueue::getInstance() {
    static MainThreadQueue queue;
    return &queue;
}

void MainThreadQueue::post(std::function<void()> task) {
    if (!task) return;
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.push_back(std::move(task));
        // Copied under the lock but called after it, so the hook may call hasPending().
        wake = wakeHook_;
    }
    if (wake) wake();
}

void MainThreadQueue::setWakeHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    wakeHook_ = std::move(hook);
}

bool MainThreadQueue::hasPending() {
    std::lock_guard<std::mutex> lock(mutex_);
    return !pending_.empty();
}

int MainThreadQueue::runPending() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (pending_.empty()) return 0;
        // running_ is empty here, so pending_ gets back an empty vector with its old capacity.
        running_.swap(pending_);
    }
    const int count = static_cast<int>(running_.size());
    for (auto& task : running_) task();
    running_.clear();  // keeps its capacity: an idle frame allocates nothing
    return count;
}

void MainThreadQueue::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.clear();
}

}  // namespace engine
