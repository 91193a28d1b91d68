#pragma once
// Decodes pictures off the main thread, so that a large picture does not
// stall a frame. decode() hands the bytes to a worker thread of the
// decoder's own; the decoded image comes back on the main thread, through
// MainThreadQueue, during a later frame. Jobs run one at a time, in the
// order they came. Every member function: main thread only.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/platform/Image.h"

namespace engine {

class ImageDecoder {
public:
    // The process-wide decoder, made on first use; never destroyed.
    static ImageDecoder* getInstance();

    // A decoder of its own (tests); the worker starts with the first job.
    ImageDecoder() = default;
    // Stops the worker: a job being decoded is finished, waiting ones are
    // dropped, and callbacks not yet run are not run.
    ~ImageDecoder();
    ImageDecoder(const ImageDecoder&) = delete;
    ImageDecoder& operator=(const ImageDecoder&) = delete;

    // Called on the main thread with the decoded image, empty (not valid)
    // when the bytes are no PNG or JPEG. The image may be moved from.
    using Done = std::function<void(Image& image)>;
    // Decodes `bytes` (PNG or JPEG, as Image::initWithImageData) on the worker.
    void decode(std::vector<unsigned char> bytes, Done done);

    // Jobs whose callback has not run yet.
    std::size_t pendingCount() const;

private:
    struct Job {
        std::vector<unsigned char> bytes;
        Done done;
    };
    struct Shared;  // state the main thread and the worker share, under its mutex

    std::shared_ptr<Shared> shared_;
    std::thread worker_;
};

}  // namespace engine
