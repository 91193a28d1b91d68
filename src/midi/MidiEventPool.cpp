#include "midi/MidiEventPool.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "midi/MidiFileObjects.h"

#if defined(__SANITIZE_ADDRESS__)
#define MIDI_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MIDI_POOL_ASAN 1
#endif
#endif

#ifdef MIDI_POOL_ASAN
#include <sanitizer/asan_interface.h>
// A released slot stays poisoned but for its free-list link, so that a use of
// a deleted event is still caught although its memory is not given back.
#define MIDI_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define MIDI_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define MIDI_POISON(p, n) ((void)(p), (void)(n))
#define MIDI_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace midi {
namespace {

// Regions grow 1, 2, 4 ... chunks up to this, a huge page.
constexpr size_t kMaxRegionChunks = 512;
// Regions this large are aligned for and offered to transparent huge pages:
// a big song then costs a few dozen page faults instead of thousands.
constexpr size_t kHugePage = 2 * 1024 * 1024;
constexpr size_t kByteBlockSize = 64 * 1024;
constexpr size_t kLargeBytes = kByteBlockSize / 4;  // bigger ones get a block of their own
// References hold the chunk index above the slot bits.
constexpr size_t kMaxChunks = (std::size_t{1} << (32 - EventPool::kSlotBits)) - 1;

void* allocateOrStop(size_t size) {
    void* p = std::malloc(size);
    if (p == nullptr) std::abort();
    return p;
}

// Small regions come from malloc, at a chunk boundary.
void* allocateChunksOrStop(size_t size) {
    void* p = std::aligned_alloc(EventPool::kChunkSize, size);
    if (p == nullptr) std::abort();
    return p;
}

// Big regions are mapped at a huge-page boundary (over-mapped, then trimmed)
// and offered to transparent huge pages, and go back to the system with their
// file. `mapped` gets the mapped size, or 0 for a region from malloc.
void* allocateRegionOrStop(size_t size, size_t& mapped) {
    mapped = 0;
    if (size < kHugePage) return allocateChunksOrStop(size);
    size = (size + kHugePage - 1) / kHugePage * kHugePage;
    void* raw = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) std::abort();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start) munmap(raw, aligned - start);
    munmap(reinterpret_cast<void*>(aligned + size), start + kHugePage - aligned);
    void* region = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(region, size, MADV_HUGEPAGE);  // a hint; failure is harmless
#endif
    mapped = size;
    return region;
}

void freeBlock(void* block, size_t mapped) {
    if (mapped != 0) {
        munmap(block, mapped);
    } else {
        std::free(block);
    }
}

}  // namespace

static_assert(sizeof(MidiFileEvent) == EventPool::kSlotSize);
static_assert(alignof(MidiFileEvent) <= 8 && EventPool::kChunkHeader % 8 == 0 && EventPool::kSlotSize % 8 == 0);
static_assert(EventPool::kSlotsPerChunk <= (1u << EventPool::kSlotBits));

EventPool::~EventPool() {
    for (const Region& r : regions_) {
        MIDI_UNPOISON(r.base, r.bytes);
        freeBlock(r.base, r.mapped);
    }
    for (ByteBlock* b = byteBlocks_; b != nullptr;) {
        ByteBlock* next = b->next;
        std::free(b);
        b = next;
    }
}

// Opens the next chunk for slots, taking a new region when the newest is used up.
void EventPool::startChunk() {
    if (chunks_.size() >= kMaxChunks) std::abort();
    if (regionNext_ == regionEnd_) {
        const size_t bytes = nextRegionChunks_ * kChunkSize;
        if (nextRegionChunks_ < kMaxRegionChunks) nextRegionChunks_ *= 2;
        size_t mapped;
        auto* base = static_cast<unsigned char*>(allocateRegionOrStop(bytes, mapped));
        regions_.push_back({base, bytes, mapped});
        regionNext_ = base;
        regionEnd_ = base + bytes;
    }
    unsigned char* chunk = regionNext_;
    regionNext_ += kChunkSize;
    auto* header = reinterpret_cast<ChunkHeader*>(chunk);
    header->file = file_;
    header->index = static_cast<std::uint32_t>(chunks_.size());
    header->unused = 0;
    nextRef_ = (header->index << kSlotBits) + 1;
    chunks_.push_back(chunk);
    next_ = chunk + kChunkHeader;
    end_ = next_ + kSlotsPerChunk * kSlotSize;
}

MidiFileEvent* EventPool::allocateSlow(std::uint32_t& ref) {
    if (free_ != 0) {
        ref = free_;
        MidiFileEvent* event = at(free_);
        MIDI_UNPOISON(event, sizeof(MidiFileEvent));
        free_ = event->nextTrackRef;
        return event;
    }
    startChunk();
    auto* event = reinterpret_cast<MidiFileEvent*>(next_);
    ref = nextRef_++;
    next_ += kSlotSize;
    return event;
}

void EventPool::release(MidiFileEvent* event) {
    // A released slot is in no list: its next-in-track reference chains the
    // free slots.
    event->nextTrackRef = free_;
    free_ = refOf(event);
    auto* bytes = reinterpret_cast<unsigned char*>(event);
    constexpr size_t link = offsetof(MidiFileEvent, nextTrackRef);
    constexpr size_t afterLink = link + sizeof(std::uint32_t);
    MIDI_POISON(bytes, link);
    MIDI_POISON(bytes + afterLink, sizeof(MidiFileEvent) - afterLink);
}

unsigned char* EventPool::allocateBytes(size_t size) {
    if (size == 0) size = 1;
    if (size > kLargeBytes) {
        // Linked behind the current block so that it keeps filling up.
        auto* own = static_cast<ByteBlock*>(allocateOrStop(sizeof(ByteBlock) + size));
        own->capacity = size;
        own->used = size;
        if (byteBlocks_ == nullptr) {
            own->next = nullptr;
            byteBlocks_ = own;
        } else {
            own->next = byteBlocks_->next;
            byteBlocks_->next = own;
        }
        return reinterpret_cast<unsigned char*>(own + 1);
    }
    if (byteBlocks_ == nullptr || byteBlocks_->capacity - byteBlocks_->used < size) {
        auto* block = static_cast<ByteBlock*>(allocateOrStop(sizeof(ByteBlock) + kByteBlockSize));
        block->next = byteBlocks_;
        block->capacity = kByteBlockSize;
        block->used = 0;
        byteBlocks_ = block;
    }
    unsigned char* p = reinterpret_cast<unsigned char*>(byteBlocks_ + 1) + byteBlocks_->used;
    byteBlocks_->used += size;
    return p;
}

}  // namespace midi
