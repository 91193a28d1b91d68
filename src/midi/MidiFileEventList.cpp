// The two lists every event sits in: its track's and the whole file's.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "midi/MidiFileObjects.h"

namespace midi {

void insertEvent(MidiFileEvent* event) {
    MidiFileTrack* track = trackOf(event);
    MidiFile* file = track->file;
    const EventPool& pool = file->pool;
    const std::uint32_t self = refOf(event);
    const int tick = event->tick;

    MidiFileEvent* at = track->last;
    while (at != nullptr && tick < at->tick) at = pool.at(at->prevTrackRef);
    MidiFileEvent* after = at != nullptr ? pool.at(at->nextTrackRef) : track->first;
    event->prevTrackRef = refOf(at);
    event->nextTrackRef = refOf(after);
    if (at != nullptr) {
        at->nextTrackRef = self;
    } else {
        track->first = event;
    }
    if (after != nullptr) {
        after->prevTrackRef = self;
    } else {
        track->last = event;
    }

    at = file->lastEvent;
    while (at != nullptr && tick < at->tick) at = pool.at(at->prevFileRef);
    after = at != nullptr ? pool.at(at->nextFileRef) : file->firstEvent;
    event->prevFileRef = refOf(at);
    event->nextFileRef = refOf(after);
    if (at != nullptr) {
        at->nextFileRef = self;
    } else {
        file->firstEvent = event;
    }
    if (after != nullptr) {
        after->prevFileRef = self;
    } else {
        file->lastEvent = event;
    }

    if (tick > track->endTick) track->endTick = tick;
}

namespace {

// Inserting track after track, each event after every event of a tick not
// above its own, amounts to a stable merge: by tick, then track order, then
// order within the track. A tournament tree over the track heads does that
// in one pass with log2(tracks) comparisons per event. Keys hold the tick
// (made unsigned, order-preserving) above the track's position, so that no
// comparison needs to reach into an event.
//
// One merge covers the ticks below an end tick (with kBounded; else all of
// them), from given track heads (each the first event of its track at or
// past the range's start): a big file's ticks are cut in parts that threads
// merge side by side.
template <bool kBounded>
class TrackMerge {
public:
    TrackMerge(const EventPool& pool, std::vector<MidiFileEvent*> heads, std::int64_t endTick)
        : pool_(pool), heads_(std::move(heads)), endTick_(endTick) {
        while (leaves_ < heads_.size()) leaves_ *= 2;
        headRefs_.resize(heads_.size());
        keys_.assign(leaves_, kDone);
        for (size_t i = 0; i < heads_.size(); ++i) {
            headRefs_[i] = refOf(heads_[i]);
            keys_[i] = keyOf(heads_[i], i);
        }
        // losers_[node] for the internal nodes 1 .. leaves-1 (node n's children
        // are 2n and 2n+1, leaf i is node leaves+i); winners only while building.
        losers_.resize(leaves_);
        std::vector<std::uint32_t> winners(2 * leaves_);
        for (size_t i = 0; i < leaves_; ++i) winners[leaves_ + i] = static_cast<std::uint32_t>(i);
        for (size_t node = leaves_ - 1; node >= 1; --node) {
            const std::uint32_t a = winners[2 * node];
            const std::uint32_t b = winners[2 * node + 1];
            const bool aWins = keys_[a] <= keys_[b];
            winners[node] = aWins ? a : b;
            losers_[node] = aWins ? b : a;
        }
        winner_ = winners[1];
    }

    // Links every event of the range into one list, in order.
    void run() {
        const EventPool& pool = pool_;
        MidiFileEvent** heads = heads_.data();
        std::uint32_t* headRefs = headRefs_.data();
        std::uint64_t* keys = keys_.data();
        std::uint32_t* losers = losers_.data();
        const size_t leaves = leaves_;
        std::uint32_t winner = winner_;
        std::uint64_t winnerKey = keys[winner];
        MidiFileEvent* tail = nullptr;
        std::uint32_t tailRef = 0;
        while (winnerKey != kDone) {
            MidiFileEvent* event = heads[winner];
            const std::uint32_t ref = headRefs[winner];
            event->prevFileRef = tailRef;
            if (tail != nullptr) {
                tail->nextFileRef = ref;
            } else {
                first_ = event;
            }
            tail = event;
            tailRef = ref;
            const std::uint32_t nextRef = event->nextTrackRef;
            // A loaded track's next event is most often the next slot of the
            // same chunk: found without the chunk table.
            const bool adjacent = nextRef == ref + 1 &&
                                  ((ref - 1) & ((1u << EventPool::kSlotBits) - 1)) + 1 < EventPool::kSlotsPerChunk;
            MidiFileEvent* next = adjacent ? event + 1 : pool.at(nextRef);
            // A loaded track's events lie one after another: fetch the ones a
            // few steps ahead of this track's head now, since the merge hops
            // between tracks too often for the hardware to keep every stream
            // in cache.
            if (next != nullptr) {
                __builtin_prefetch(reinterpret_cast<const unsigned char*>(next) + 8 * EventPool::kSlotSize);
            }
            headRefs[winner] = nextRef;
            heads[winner] = next;
            std::uint64_t currentKey = keyOf(next, winner);
            keys[winner] = currentKey;
            // Replay the winner's path to the root, the rising key kept at
            // hand so that each level waits on one comparison only.
            std::uint32_t current = winner;
            for (size_t node = (winner + leaves) / 2; node > 0; node /= 2) {
                const std::uint32_t loser = losers[node];
                const std::uint64_t loserKey = keys[loser];
                const bool swap = loserKey < currentKey;
                losers[node] = swap ? current : loser;
                current = swap ? loser : current;
                currentKey = swap ? loserKey : currentKey;
            }
            winner = current;
            winnerKey = currentKey;
        }
        if (tail != nullptr) tail->nextFileRef = 0;
        last_ = tail;
    }

    // The range's first and last event (null when it holds none).
    MidiFileEvent* first() const { return first_; }
    MidiFileEvent* last() const { return last_; }

private:
    static constexpr std::uint64_t kDone = ~std::uint64_t{0};

    // The order field is the track's position, which keeps every key below kDone.
    std::uint64_t keyOf(const MidiFileEvent* e, size_t order) const {
        if (e == nullptr || (kBounded && e->tick >= endTick_)) return kDone;
        const std::uint32_t tick = static_cast<std::uint32_t>(e->tick) ^ 0x80000000u;
        return (std::uint64_t{tick} << 32) | order;
    }

    const EventPool& pool_;
    std::vector<MidiFileEvent*> heads_;
    std::int64_t endTick_;
    std::vector<std::uint32_t> headRefs_;
    size_t leaves_ = 1;
    std::vector<std::uint64_t> keys_;
    std::vector<std::uint32_t> losers_;
    std::uint32_t winner_ = 0;
    MidiFileEvent* first_ = nullptr;
    MidiFileEvent* last_ = nullptr;
};

// Fewer events than this per part, and a thread costs more than it saves.
constexpr size_t kEventsPerPart = size_t{1} << 16;
constexpr unsigned kMostParts = 4;

// A track as laid out by the loader: `size` events in consecutive slots from
// the pool place `start`, in list order.
struct TrackSpan {
    std::uint32_t start;
    std::uint32_t size;
};

// The first event of the track at or past the tick (null when none is).
MidiFileEvent* firstFrom(const EventPool& pool, TrackSpan span, int tick) {
    std::uint32_t low = 0;
    std::uint32_t high = span.size;
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        if (pool.atIndex(span.start + middle)->tick < tick) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low < span.size ? pool.atIndex(span.start + low) : nullptr;
}

// The tracks' spans when the events lie as the loader creates them: the
// tracks' first and last events show each track right after the one before,
// from the pool's first slot to its last, and no slot was ever given back.
// Empty otherwise.
std::vector<TrackSpan> loadedSpans(MidiFile* file) {
    const EventPool& pool = file->pool;
    if (pool.hasReleasedSlots()) return {};
    std::vector<TrackSpan> spans;
    std::uint32_t next = 0;
    for (MidiFileTrack* t = file->firstTrack; t != nullptr; t = t->next) {
        if (t->first == nullptr) {
            spans.push_back({next, 0});
            continue;
        }
        const std::uint32_t start = EventPool::indexOf(refOf(t->first));
        const std::uint32_t end = EventPool::indexOf(refOf(t->last));
        if (start != next || end < start) return {};
        spans.push_back({start, end - start + 1});
        next = end + 1;
    }
    if (next != pool.freshSlots()) return {};
    return spans;
}

}  // namespace

void mergeTracksIntoFileList(MidiFile* file) {
    const EventPool& pool = file->pool;
    std::vector<MidiFileEvent*> firstEvents;
    for (MidiFileTrack* t = file->firstTrack; t != nullptr; t = t->next) firstEvents.push_back(t->first);
    // One track's list is merely linked, at the speed of memory: threads
    // would not pay for themselves there.
    unsigned parts = 1;
    std::vector<TrackSpan> spans;
    const size_t events = pool.freshSlots();
    if (firstEvents.size() > 1 && events / kEventsPerPart > 1) {
        spans = loadedSpans(file);
        if (!spans.empty()) {
            static const unsigned cores = std::max(std::thread::hardware_concurrency(), 1u);
            parts = static_cast<unsigned>(std::min<size_t>({cores, kMostParts, events / kEventsPerPart}));
        }
    }

    // The parts' bounds: ticks at even steps through the longest track.
    std::vector<std::int64_t> bounds{INT64_MIN};
    if (parts > 1) {
        const TrackSpan longest = *std::max_element(spans.begin(), spans.end(),
                                                    [](TrackSpan a, TrackSpan b) { return a.size < b.size; });
        for (unsigned p = 1; p < parts; ++p) {
            const auto place = static_cast<std::uint32_t>(std::uint64_t{longest.size} * p / parts);
            bounds.push_back(pool.atIndex(longest.start + place)->tick);
        }
    }
    bounds.push_back(INT64_MAX);

    // Each part's tree is built on its own thread, in that thread's heap, so
    // that the threads write no cache line in common while they merge.
    struct alignas(64) Part {
        MidiFileEvent* first = nullptr;
        MidiFileEvent* last = nullptr;
    };
    std::vector<Part> results(parts);
    const auto mergePart = [&](unsigned p) {
        std::vector<MidiFileEvent*> heads = firstEvents;
        if (p > 0) {
            for (size_t i = 0; i < heads.size(); ++i) {
                heads[i] = firstFrom(pool, spans[i], static_cast<int>(bounds[p]));
            }
        }
        const auto mergeWith = [&](auto& merge) {
            merge.run();
            results[p] = {merge.first(), merge.last()};
        };
        if (p + 1 < parts) {
            TrackMerge<true> merge(pool, std::move(heads), bounds[p + 1]);
            mergeWith(merge);
        } else {
            TrackMerge<false> merge(pool, std::move(heads), INT64_MAX);
            mergeWith(merge);
        }
    };
    std::vector<std::thread> helpers;
    std::vector<unsigned> here{0};
    for (unsigned p = 1; p < parts; ++p) {
        try {
            helpers.emplace_back(mergePart, p);
        } catch (const std::system_error&) {
            here.push_back(p);  // no thread to be had: merged on this one
        }
    }
    for (unsigned p : here) mergePart(p);
    for (std::thread& helper : helpers) helper.join();

    // The parts' lists, one after another.
    file->firstEvent = nullptr;
    file->lastEvent = nullptr;
    for (const Part& part : results) {
        if (part.first == nullptr) continue;
        if (file->lastEvent != nullptr) {
            file->lastEvent->nextFileRef = refOf(part.first);
        } else {
            file->firstEvent = part.first;
        }
        part.first->prevFileRef = refOf(file->lastEvent);
        file->lastEvent = part.last;
    }
}

void unlinkEvent(MidiFileEvent* event) {
    MidiFileTrack* track = trackOf(event);
    MidiFile* file = track->file;
    const EventPool& pool = file->pool;
    MidiFileEvent* previous = pool.at(event->prevTrackRef);
    MidiFileEvent* next = pool.at(event->nextTrackRef);
    if (previous != nullptr) {
        previous->nextTrackRef = event->nextTrackRef;
    } else {
        track->first = next;
    }
    if (next != nullptr) {
        next->prevTrackRef = event->prevTrackRef;
    } else {
        track->last = previous;
    }
    previous = pool.at(event->prevFileRef);
    next = pool.at(event->nextFileRef);
    if (previous != nullptr) {
        previous->nextFileRef = event->nextFileRef;
    } else {
        file->firstEvent = next;
    }
    if (next != nullptr) {
        next->prevFileRef = event->prevFileRef;
    } else {
        file->lastEvent = previous;
    }
    event->prevTrackRef = event->nextTrackRef = 0;
    event->prevFileRef = event->nextFileRef = 0;
}

void releaseData(MidiFileEvent* event) {
    if (event->type != MidiFileEventType_Sysex && event->type != MidiFileEventType_Meta) return;
    if (event->heapData) {
        std::free(event->data);
        --fileOf(event)->heapBuffers;
    }
    event->data = nullptr;
    event->heapData = 0;
}

void replaceData(MidiFileEvent* event, int length, const unsigned char* data) {
    const bool meta = event->type == MidiFileEventType_Meta;
    const size_t size = static_cast<size_t>(length) + (meta ? 1 : 0);
    auto* copy = static_cast<unsigned char*>(std::malloc(size == 0 ? 1 : size));
    if (copy == nullptr) std::abort();
    if (length > 0) std::memcpy(copy, data, static_cast<size_t>(length));
    if (meta) copy[length] = 0;
    // The new data may be the old buffer itself: copy first, release after.
    releaseData(event);
    event->data = copy;
    event->heapData = 1;
    ++fileOf(event)->heapBuffers;
    if (meta) {
        event->field2 = length;
    } else {
        event->field1 = length;
    }
}

void destroyEvent(MidiFileEvent* event) {
    releaseData(event);
    fileOf(event)->pool.release(event);
}

}  // namespace midi
