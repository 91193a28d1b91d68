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

constexpr size_t kMaxBlockSlots = 65536;        // 4 MiB of events
// Blocks this large are aligned for and offered to transparent huge pages: a
// big song then costs a few dozen page faults instead of thousands.
constexpr size_t kHugePage = 2 * 1024 * 1024;
constexpr size_t kByteBlockSize = 64 * 1024;
constexpr size_t kLargeBytes = kByteBlockSize / 4;  // bigger ones get a block of their own

void* allocateOrStop(size_t size) {
    void* p = std::malloc(size);
    if (p == nullptr) std::abort();
    return p;
}

// Small blocks come from malloc, at a cache-line boundary.
void* allocateLinesOrStop(size_t size) {
    void* p = std::aligned_alloc(EventPool::kSlotSize, size);
    if (p == nullptr) std::abort();
    return p;
}

// Big blocks are mapped at a huge-page boundary (over-mapped, then trimmed)
// and offered to transparent huge pages, and go back to the system with their
// file. `mapped` gets the mapped size, or 0 for a block from malloc.
void* allocateBlockOrStop(size_t size, size_t& mapped) {
    mapped = 0;
    if (size < kHugePage) return allocateLinesOrStop(size);
    size = (size + kHugePage - 1) / kHugePage * kHugePage;
    void* raw = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) std::abort();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start) munmap(raw, aligned - start);
    munmap(reinterpret_cast<void*>(aligned + size), start + kHugePage - aligned);
    void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(block, size, MADV_HUGEPAGE);  // a hint; failure is harmless
#endif
    mapped = size;
    return block;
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

unsigned char* EventPool::slots(Block* block) {
    static_assert(sizeof(Block) == kSlotSize);
    return reinterpret_cast<unsigned char*>(block) + sizeof(Block);
}

EventPool::~EventPool() {
    for (Block* b = blocks_; b != nullptr;) {
        Block* next = b->next;
        MIDI_UNPOISON(slots(b), b->capacity * kSlotSize);
        freeBlock(b, b->mapped);
        b = next;
    }
    for (ByteBlock* b = byteBlocks_; b != nullptr;) {
        ByteBlock* next = b->next;
        std::free(b);
        b = next;
    }
}

MidiFileEvent* EventPool::allocateSlow() {
    if (free_ != nullptr) {
        MidiFileEvent* event = free_;
        MIDI_UNPOISON(event, sizeof(MidiFileEvent));
        free_ = event->nextInTrack;
        return event;
    }
    // The header takes the place of one slot, so that big blocks stay a whole
    // number of huge pages and every slot fills one cache line.
    const size_t bytes = nextCapacity_ * kSlotSize;
    const size_t capacity = (bytes - sizeof(Block)) / kSlotSize;
    if (nextCapacity_ < kMaxBlockSlots) nextCapacity_ *= 2;
    size_t mapped;
    auto* block = static_cast<Block*>(allocateBlockOrStop(bytes, mapped));
    block->next = blocks_;
    block->capacity = capacity;
    block->mapped = mapped;
    blocks_ = block;
    next_ = slots(block);
    end_ = next_ + capacity * kSlotSize;
    auto* event = reinterpret_cast<MidiFileEvent*>(next_);
    next_ += kSlotSize;
    return event;
}

void EventPool::release(MidiFileEvent* event) {
    // A released slot is in no list: its in-track link chains the free slots.
    event->nextInTrack = free_;
    free_ = event;
    auto* bytes = reinterpret_cast<unsigned char*>(event);
    constexpr size_t link = offsetof(MidiFileEvent, nextInTrack);
    constexpr size_t afterLink = link + sizeof(MidiFileEvent*);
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
