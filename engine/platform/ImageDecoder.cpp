/*
 * Decodes pictures on one worker thread, started by the first decode() call. Each job is queued
 * under the mutex; the worker takes it, decodes with the lock released and posts the callback to
 * MainThreadQueue. The worker and the posted callbacks hold their own shared_ptr to Shared, so a
 * callback that runs after the decoder is gone can still read alive and return.
 */
#include "engine/platform/ImageDecoder.h"

#include <memory>
#include <utility>

#include "engine/base/MainThreadQueue.h"

namespace engine {

struct ImageDecoder::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    bool stopping = false;
    // Main thread only: callbacks not yet run (queued, decoding or posted).
    std::size_t pending = 0;
    bool alive = true;
};

ImageDecoder* ImageDecoder::getInstance() {
    static ImageDecoder* decoder = new ImageDecoder();
    return decoder;
}

ImageDecoder::~ImageDecoder() {
    if (!shared_) return;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->stopping = true;
        shared_->jobs.clear();
    }
    shared_->wake.notify_all();
    // Set without the lock because the posted callbacks read it on this same thread and the worker
    // does not touch it.
    shared_->alive = false;
    if (worker_.joinable()) worker_.join();
}

void ImageDecoder::decode(std::vector<unsigned char> bytes, Done done) {
    if (!shared_) {
        shared_ = std::make_shared<Shared>();
        worker_ = std::thread([shared = shared_] {
            for (;;) {
                Job job;
                {
                    std::unique_lock<std::mutex> lock(shared->mutex);
                    shared->wake.wait(lock, [&] { return shared->stopping || !shared->jobs.empty(); });
                    if (shared->stopping) return;
                    job = std::move(shared->jobs.front());
                    shared->jobs.pop_front();
                }
                auto image = std::make_shared<Image>();
                image->initWithImageData(job.bytes.data(), job.bytes.size());
                job.bytes = {};
                MainThreadQueue::getInstance()->post([shared, image, done = std::move(job.done)] {
                    if (!shared->alive) return;
                    --shared->pending;
                    if (done) done(*image);
                });
            }
        });
    }
    // Counted here and taken off just before the callback runs, so with two jobs queued and one
    // delivered the count is 1.
    ++shared_->pending;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->jobs.push_back(Job{std::move(bytes), std::move(done)});
    }
    shared_->wake.notify_one();
}

std::size_t ImageDecoder::pendingCount() const { return shared_ ? shared_->pending : 0; }

}  // namespace engine
