#pragma once
// Memory of one file's events and loaded event data. Events are carved from
// blocks that the file owns and are all returned when the file is freed; a
// deleted event's slot is kept for the next event created in the same file.
// Data buffers read by the loader live in a byte arena of the same lifetime.
// Not thread-safe, like the rest of the library.

#include <cstddef>

struct MidiFileEvent;

namespace midi {

class EventPool {
public:
    static constexpr size_t kSlotSize = 64;  // sizeof(MidiFileEvent), checked where that is complete

    EventPool() = default;
    ~EventPool();
    EventPool(const EventPool&) = delete;
    EventPool& operator=(const EventPool&) = delete;

    // A slot for one event, uninitialised. Never null (stops the program when
    // memory runs out).
    MidiFileEvent* allocate() {
        if (free_ == nullptr && next_ != end_) {
            auto* event = reinterpret_cast<MidiFileEvent*>(next_);
            next_ += kSlotSize;
            return event;
        }
        return allocateSlow();
    }
    // Gives the slot back for reuse by allocate(). The event must not be used
    // again.
    void release(MidiFileEvent* event);

    // `size` bytes from the arena, freed with the pool only. Never null.
    unsigned char* allocateBytes(size_t size);

private:
    // One slot long, so that the slots after it start on cache lines.
    struct alignas(kSlotSize) Block {
        Block* next;
        size_t capacity;  // slots
        size_t mapped;    // bytes mapped for the block, 0 when it came from malloc
    };
    struct ByteBlock {
        ByteBlock* next;
        size_t capacity;
        size_t used;
    };

    static unsigned char* slots(Block* block);
    MidiFileEvent* allocateSlow();

    Block* blocks_ = nullptr;      // newest first
    unsigned char* next_ = nullptr;  // next unused slot of the newest block
    unsigned char* end_ = nullptr;   // end of the newest block's slots
    MidiFileEvent* free_ = nullptr;  // released slots, linked through their in-track link
    ByteBlock* byteBlocks_ = nullptr;
    size_t nextCapacity_ = 256;
};

}  // namespace midi
