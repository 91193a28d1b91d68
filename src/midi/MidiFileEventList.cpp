// The two lists every event sits in: its track's and the whole file's.

#include <cstdint>
#include <cstdlib>
#include <cstring>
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

void mergeTracksIntoFileList(MidiFile* file) {
    // Inserting track after track, each event after every event of a tick not
    // above its own, amounts to a stable merge: by tick, then track order,
    // then order within the track. A tournament tree over the track heads
    // does that in one pass with log2(tracks) comparisons per event. Keys hold
    // the tick (made unsigned, order-preserving) above the track's position,
    // so that no comparison needs to reach into an event.
    const EventPool& pool = file->pool;
    std::vector<MidiFileEvent*> heads;
    std::vector<std::uint32_t> headRefs;
    for (MidiFileTrack* t = file->firstTrack; t != nullptr; t = t->next) {
        heads.push_back(t->first);
        headRefs.push_back(refOf(t->first));
    }
    constexpr std::uint64_t kDone = ~std::uint64_t{0};
    const auto keyOf = [](const MidiFileEvent* e, size_t order) {
        if (e == nullptr) return kDone;
        const std::uint32_t tick = static_cast<std::uint32_t>(e->tick) ^ 0x80000000u;
        return (std::uint64_t{tick} << 32) | order;
    };
    size_t leaves = 1;
    while (leaves < heads.size()) leaves *= 2;
    std::vector<std::uint64_t> keys(leaves, kDone);
    for (size_t i = 0; i < heads.size(); ++i) keys[i] = keyOf(heads[i], i);
    // losers[node] for the internal nodes 1 .. leaves-1 (node n's children are
    // 2n and 2n+1, leaf i is node leaves+i); winners only while building.
    std::vector<std::uint32_t> losers(leaves);
    std::uint32_t winner;
    {
        std::vector<std::uint32_t> winners(2 * leaves);
        for (size_t i = 0; i < leaves; ++i) winners[leaves + i] = static_cast<std::uint32_t>(i);
        for (size_t node = leaves - 1; node >= 1; --node) {
            const std::uint32_t a = winners[2 * node];
            const std::uint32_t b = winners[2 * node + 1];
            const bool aWins = keys[a] <= keys[b];
            winners[node] = aWins ? a : b;
            losers[node] = aWins ? b : a;
        }
        winner = winners[1];
    }

    MidiFileEvent* tail = nullptr;
    std::uint32_t tailRef = 0;
    std::uint64_t winnerKey = keys[winner];
    while (winnerKey != kDone) {
        MidiFileEvent* event = heads[winner];
        const std::uint32_t ref = headRefs[winner];
        event->prevFileRef = tailRef;
        if (tail != nullptr) {
            tail->nextFileRef = ref;
        } else {
            file->firstEvent = event;
        }
        tail = event;
        tailRef = ref;
        const std::uint32_t nextRef = event->nextTrackRef;
        // A loaded track's next event is most often the next slot of the
        // same chunk: found without the chunk table.
        const bool adjacent =
            nextRef == ref + 1 && ((ref - 1) & ((1u << EventPool::kSlotBits) - 1)) + 1 < EventPool::kSlotsPerChunk;
        MidiFileEvent* next = adjacent ? event + 1 : pool.at(nextRef);
        // A loaded track's events lie one after another: fetch the ones a few
        // steps ahead of this track's head now, since the merge hops between
        // tracks too often for the hardware to keep every stream in cache.
        if (next != nullptr) {
            __builtin_prefetch(reinterpret_cast<const unsigned char*>(next) + 8 * EventPool::kSlotSize);
        }
        headRefs[winner] = nextRef;
        heads[winner] = next;
        std::uint64_t currentKey = keyOf(next, winner);
        keys[winner] = currentKey;
        // Replay the winner's path to the root, the rising key kept at hand
        // so that each level waits on one comparison only.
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
    file->lastEvent = tail;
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
