#pragma once
// Memory of one file's events and loaded event data. Events live in 4 KiB
// chunks that the file owns and are all returned when the file is freed; a
// deleted event's slot is kept for the next event created in the same file.
// Events refer to each other by 32-bit references into the pool (0 for none)
// rather than by pointers, which keeps an event at 40 bytes: each chunk's
// header names its file and its place in the pool, so that a reference and
// an event's address turn into each other in a few instructions. Data
// buffers read by the loader live in a byte arena of the same lifetime.
// Not thread-safe, like the rest of the library.

#include <cstddef>
#include <cstdint>
#include <vector>

struct MidiFile;
struct MidiFileEvent;

namespace midi {

class EventPool {
public:
    static constexpr size_t kSlotSize = 40;  // sizeof(MidiFileEvent), checked where that is complete
    static constexpr size_t kChunkSize = 4096;
    static constexpr size_t kChunkHeader = 16;
    static constexpr size_t kSlotsPerChunk = (kChunkSize - kChunkHeader) / kSlotSize;  // 102
    static constexpr unsigned kSlotBits = 7;  // a reference's slot field; 2^7 >= kSlotsPerChunk

    explicit EventPool(MidiFile* file) : file_(file) {}
    ~EventPool();
    EventPool(const EventPool&) = delete;
    EventPool& operator=(const EventPool&) = delete;

    // A slot for one event, uninitialised, and its reference. Never null
    // (stops the program when memory runs out).
    MidiFileEvent* allocate(std::uint32_t& ref) {
        if (free_ == 0 && next_ != end_) {
            auto* event = reinterpret_cast<MidiFileEvent*>(next_);
            ref = nextRef_++;
            next_ += kSlotSize;
            return event;
        }
        return allocateSlow(ref);
    }
    // Gives the slot back for reuse by allocate(). The event must not be used
    // again.
    void release(MidiFileEvent* event);

    // The event a reference names; null for 0.
    MidiFileEvent* at(std::uint32_t ref) const {
        if (ref == 0) return nullptr;
        const std::uint32_t r = ref - 1;
        return reinterpret_cast<MidiFileEvent*>(chunks_[r >> kSlotBits] + kChunkHeader +
                                                (r & ((1u << kSlotBits) - 1)) * kSlotSize);
    }
    // The reference of an event of some pool; 0 for null.
    static std::uint32_t refOf(const MidiFileEvent* event) {
        if (event == nullptr) return 0;
        const auto address = reinterpret_cast<std::uintptr_t>(event);
        const auto* header = reinterpret_cast<const ChunkHeader*>(address & ~(kChunkSize - 1));
        const auto slot = static_cast<std::uint32_t>((address & (kChunkSize - 1)) - kChunkHeader) /
                          static_cast<std::uint32_t>(kSlotSize);
        return (header->index << kSlotBits) + slot + 1;
    }
    // Slots in the order they were first handed out (across chunks): a
    // reference's place in that order, and the event at a place (which must
    // have been handed out).
    static std::uint32_t indexOf(std::uint32_t ref) {
        const std::uint32_t r = ref - 1;
        return (r >> kSlotBits) * static_cast<std::uint32_t>(kSlotsPerChunk) + (r & ((1u << kSlotBits) - 1));
    }
    MidiFileEvent* atIndex(std::uint32_t index) const {
        return reinterpret_cast<MidiFileEvent*>(chunks_[index / kSlotsPerChunk] + kChunkHeader +
                                                (index % kSlotsPerChunk) * kSlotSize);
    }
    // Whether a released slot waits to be handed out again.
    bool hasReleasedSlots() const { return free_ != 0; }
    // Slots handed out fresh so far (released ones handed out again do not
    // count): the place of the next fresh slot.
    std::uint32_t freshSlots() const {
        if (chunks_.empty()) return 0;
        return static_cast<std::uint32_t>(chunks_.size() * kSlotsPerChunk - static_cast<size_t>(end_ - next_) / kSlotSize);
    }
    // The file whose pool holds the event.
    static MidiFile* fileOf(const MidiFileEvent* event) {
        const auto address = reinterpret_cast<std::uintptr_t>(event);
        return reinterpret_cast<const ChunkHeader*>(address & ~(kChunkSize - 1))->file;
    }

    // `size` bytes from the arena, freed with the pool only. Never null.
    unsigned char* allocateBytes(size_t size);

private:
    struct ChunkHeader {
        MidiFile* file;
        std::uint32_t index;  // place in chunks_
        std::uint32_t unused;
    };
    static_assert(sizeof(ChunkHeader) == kChunkHeader);
    // Chunks are carved from regions: small ones first, then 2 MiB ones.
    struct Region {
        unsigned char* base;
        size_t bytes;
        size_t mapped;  // bytes mapped, 0 when it came from malloc
    };
    struct ByteBlock {
        ByteBlock* next;
        size_t capacity;
        size_t used;
    };

    MidiFileEvent* allocateSlow(std::uint32_t& ref);
    void startChunk();

    MidiFile* file_;
    std::vector<unsigned char*> chunks_;  // by index
    std::vector<Region> regions_;
    unsigned char* regionNext_ = nullptr;  // next unused chunk of the newest region
    unsigned char* regionEnd_ = nullptr;
    unsigned char* next_ = nullptr;  // next unused slot of the newest chunk
    unsigned char* end_ = nullptr;   // end of the newest chunk's slots
    std::uint32_t nextRef_ = 0;      // reference of next_
    std::uint32_t free_ = 0;         // released slots, linked through their next-in-track reference
    ByteBlock* byteBlocks_ = nullptr;
    size_t nextRegionChunks_ = 1;
};

}  // namespace midi
