// The file and its tracks: creation, fields, the track list and visits.

#include "midi/MidiFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "midi/MidiFileObjects.h"

namespace {

// Ids fit the events' 24-bit field; a deleted track's id is used again.
constexpr std::size_t kMaxTrackIds = std::size_t{1} << 24;

// Allocates a track and registers it in tracksById, but leaves previous, next and numberOfTracks
// alone: linking and counting are the caller's part. The number is a position and shifts as tracks
// come and go, while the id stays the same for the track's whole life.
MidiFileTrack* newTrack(MidiFile* file, int number) {
    auto* track = new MidiFileTrack{};
    track->file = file;
    track->number = number;
    // The id freed last is reused first. If tracks hold ids 0, 1 and 2 and the one with id 1 is
    // deleted, the next track gets id 1 and tracksById keeps its size of 3.
    if (!file->freeTrackIds.empty()) {
        track->id = file->freeTrackIds.back();
        file->freeTrackIds.pop_back();
        file->tracksById[track->id] = track;
    } else {
        // As many live tracks as that would take gigabytes: like memory
        // running out, the program stops.
        if (file->tracksById.size() >= kMaxTrackIds) std::abort();
        // The size is read before the push, so the id is the index of the slot the track is about
        // to take.
        track->id = static_cast<std::uint32_t>(file->tracksById.size());
        file->tracksById.push_back(track);
    }
    return track;
}

// Marks every event of the list, then calls the visitor for each event still
// marked, reading its successor before the call: the visitor may delete or
// move the event it is handed, and events it creates (unmarked) are skipped.
template <typename Next>
void visitList(MidiFileEvent* first, Next next, MidiFileEventVisitor visitor, void* user_data) {
    // Marking takes a full pass of its own, so that the second pass can tell events present at the
    // start from ones added while it runs.
    for (MidiFileEvent* e = first; e != nullptr; e = next(e)) e->visitMark = 1;
    for (MidiFileEvent* e = first; e != nullptr;) {
        MidiFileEvent* following = next(e);
        if (e->visitMark == 1) {
            // Cleared before the call because the visitor may delete the event. It also keeps an
            // event that is moved further down the list from being visited again when the walk
            // reaches it there.
            e->visitMark = 0;
            visitor(e, user_data);
        }
        e = following;
    }
}

}  // namespace

MidiFile* MidiFile_new(int file_format, int division_type, int resolution) {
    auto* file = new MidiFile{};
    file->fileFormat = file_format;
    file->divisionType = division_type;
    file->resolution = resolution;
    switch (division_type) {
        case MidiFileDivisionType_Ppq:
            // Only this type takes its ticks per beat from the resolution: 480 gives 480 here,
            // while type 1 with a resolution of 80 still gets 960.
            file->ticksPerBeat = resolution;
            file->framesPerSecond = 30.0f;
            break;
        case MidiFileDivisionType_Smpte24:
            file->ticksPerBeat = 960;
            file->framesPerSecond = 24.0f;
            break;
        case MidiFileDivisionType_Smpte25:
            file->ticksPerBeat = 960;
            file->framesPerSecond = 25.0f;
            break;
        case MidiFileDivisionType_Smpte30Drop:
            file->ticksPerBeat = 960;
            file->framesPerSecond = 29.97f;
            break;
        // Type 4 lands here together with values outside the enum.
        default:
            file->ticksPerBeat = 960;
            file->framesPerSecond = 30.0f;
            break;
    }
    // These four scratch objects live as long as the file and are freed in MidiFile_free; the
    // string conversions reuse them instead of allocating on each call.
    file->measureBeat = MidiFileMeasureBeat_new();
    file->measureBeatTick = MidiFileMeasureBeatTick_new();
    file->hourMinuteSecond = MidiFileHourMinuteSecond_new();
    file->hourMinuteSecondFrame = MidiFileHourMinuteSecondFrame_new();
    return file;
}

int MidiFile_free(MidiFile* midi_file) {
    if (midi_file == nullptr) return -1;
    MidiFileMeasureBeat_free(midi_file->measureBeat);
    MidiFileMeasureBeatTick_free(midi_file->measureBeatTick);
    MidiFileHourMinuteSecond_free(midi_file->hourMinuteSecond);
    MidiFileHourMinuteSecondFrame_free(midi_file->hourMinuteSecondFrame);
    // Events go with the pool all at once; only data buffers of their own need
    // a walk, and a loaded file usually has none.
    for (MidiFileTrack* t = midi_file->firstTrack; t != nullptr;) {
        // Read before the delete below, after which t can no longer be followed.
        MidiFileTrack* next = t->next;
        // The events are not unlinked here, since both lists vanish with the file. The step to the
        // next event comes after releaseData, so the links must outlive the release of the buffer.
        if (midi_file->heapBuffers > 0) {
            for (MidiFileEvent* e = t->first; e != nullptr; e = midi::nextInTrack(e)) midi::releaseData(e);
        }
        delete t;
        t = next;
    }
    // Must come last: the loop above still reads heapBuffers and walks the events.
    delete midi_file;
    return 0;
}

// The value is stored unchecked, so a file format of -1 reads the same as a null file.
int MidiFile_getFileFormat(MidiFile* midi_file) { return midi_file ? midi_file->fileFormat : -1; }

int MidiFile_setFileFormat(MidiFile* midi_file, int file_format) {
    if (midi_file == nullptr) return -1;
    midi_file->fileFormat = file_format;
    return 0;
}

int MidiFile_getDivisionType(MidiFile* midi_file) { return midi_file ? midi_file->divisionType : -1; }

int MidiFile_setDivisionType(MidiFile* midi_file, int division_type) {
    if (midi_file == nullptr) return -1;
    midi_file->divisionType = division_type;
    return 0;
}

int MidiFile_getResolution(MidiFile* midi_file) { return midi_file ? midi_file->resolution : -1; }

// After MidiFile_new(1, 0, 480), setting 960 here leaves ticksPerBeat at 480 until its own setter
// is called.
int MidiFile_setResolution(MidiFile* midi_file, int resolution) {
    if (midi_file == nullptr) return -1;
    midi_file->resolution = resolution;
    return 0;
}

int MidiFile_getNumberOfTicksPerBeat(MidiFile* midi_file) { return midi_file ? midi_file->ticksPerBeat : -1; }

int MidiFile_setNumberOfTicksPerBeat(MidiFile* midi_file, int number_of_ticks_per_beat) {
    if (midi_file == nullptr) return -1;
    midi_file->ticksPerBeat = number_of_ticks_per_beat;
    return 0;
}

float MidiFile_getNumberOfFramesPerSecond(MidiFile* midi_file) {
    return midi_file ? midi_file->framesPerSecond : -1.0f;
}

int MidiFile_setNumberOfFramesPerSecond(MidiFile* midi_file, float number_of_frames_per_second) {
    if (midi_file == nullptr) return -1;
    midi_file->framesPerSecond = number_of_frames_per_second;
    return 0;
}

MidiFileTrack* MidiFile_createTrack(MidiFile* midi_file) {
    if (midi_file == nullptr) return nullptr;
    // The count is passed before it is raised below, which keeps the numbers running from 0 to
    // numberOfTracks - 1 without gaps.
    MidiFileTrack* track = newTrack(midi_file, midi_file->numberOfTracks);
    track->previous = midi_file->lastTrack;
    if (midi_file->lastTrack != nullptr) {
        midi_file->lastTrack->next = track;
    } else {
        midi_file->firstTrack = track;
    }
    midi_file->lastTrack = track;
    ++midi_file->numberOfTracks;
    return track;
}

int MidiFile_getNumberOfTracks(MidiFile* midi_file) { return midi_file ? midi_file->numberOfTracks : -1; }

MidiFileTrack* MidiFile_getTrackByNumber(MidiFile* midi_file, int number, int create) {
    if (midi_file == nullptr || number < 0) return nullptr;
    if (number < midi_file->numberOfTracks) {
        // Tracks are found by walking the list, so the cost grows with the number; tracksById
        // cannot serve here because it is indexed by id.
        MidiFileTrack* t = midi_file->firstTrack;
        while (t != nullptr && t->number != number) t = t->next;
        return t;
    }
    if (create == 0) return nullptr;
    // The loop below runs at least once, because number is not below the count at this point. With
    // 2 tracks and number 4 it appends tracks 2, 3 and 4 and returns the last.
    MidiFileTrack* t = nullptr;
    while (midi_file->numberOfTracks <= number) t = MidiFile_createTrack(midi_file);
    return t;
}

MidiFileTrack* MidiFile_getFirstTrack(MidiFile* midi_file) { return midi_file ? midi_file->firstTrack : nullptr; }

MidiFileTrack* MidiFile_getLastTrack(MidiFile* midi_file) { return midi_file ? midi_file->lastTrack : nullptr; }

MidiFileEvent* MidiFile_getFirstEvent(MidiFile* midi_file) { return midi_file ? midi_file->firstEvent : nullptr; }

MidiFileEvent* MidiFile_getLastEvent(MidiFile* midi_file) { return midi_file ? midi_file->lastEvent : nullptr; }

int MidiFile_visitEvents(MidiFile* midi_file, MidiFileEventVisitor visitor, void* user_data) {
    if (midi_file == nullptr || visitor == nullptr) return -1;
    // Follows the whole-file links, so events of different tracks come interleaved by tick.
    visitList(
        midi_file->firstEvent, [](MidiFileEvent* e) { return midi::nextInFile(e); }, visitor, user_data);
    return 0;
}

// ---------------------------------------------------------------------------
// Track

int MidiFileTrack_delete(MidiFileTrack* track) {
    // The track leaves the numbering and the list first, then its events are deleted from the
    // front. That loop ends only because MidiFileEvent_delete moves track->first on.
    if (track == nullptr) return -1;
    MidiFile* file = track->file;
    // With tracks 0 to 3, deleting number 1 turns 2 into 1 and 3 into 2.
    for (MidiFileTrack* t = track->next; t != nullptr; t = t->next) --t->number;
    --file->numberOfTracks;
    if (track->previous != nullptr) {
        track->previous->next = track->next;
    } else {
        file->firstTrack = track->next;
    }
    if (track->next != nullptr) {
        track->next->previous = track->previous;
    } else {
        file->lastTrack = track->previous;
    }
    while (track->first != nullptr) MidiFileEvent_delete(track->first);
    // Done after the events are gone, so the id still leads to this track while any of them
    // carries it.
    file->tracksById[track->id] = nullptr;
    // From here newTrack may hand the id out again; an event still holding it would then seem to
    // belong to the new track.
    file->freeTrackIds.push_back(track->id);
    delete track;
    return 0;
}

MidiFile* MidiFileTrack_getMidiFile(MidiFileTrack* track) { return track ? track->file : nullptr; }

// Creating a track before this one or deleting an earlier one changes the result, so a stored
// number can come to mean another track.
int MidiFileTrack_getNumber(MidiFileTrack* track) { return track ? track->number : -1; }

int MidiFileTrack_getEndTick(MidiFileTrack* track) { return track ? track->endTick : -1; }

int MidiFileTrack_setEndTick(MidiFileTrack* track, int end_tick) {
    if (track == nullptr) return -1;
    // Checking the last event is enough because the list is in tick order. With a last event at
    // 960, 959 is refused and 960 accepted.
    if (track->last != nullptr && end_tick < track->last->tick) return -1;
    track->endTick = end_tick;
    return 0;
}

MidiFileTrack* MidiFileTrack_createTrackBefore(MidiFileTrack* track) {
    if (track == nullptr) return nullptr;
    MidiFile* file = track->file;
    // Takes the number before the loop below raises it. Inserting before track 1 of 0, 1, 2 gives
    // the new track 1, and the old 1 and 2 become 2 and 3.
    MidiFileTrack* created = newTrack(file, track->number);
    for (MidiFileTrack* t = track; t != nullptr; t = t->next) ++t->number;
    created->previous = track->previous;
    created->next = track;
    // Has to run before track->previous is overwritten below, or the old predecessor would be lost
    // and the new track linked to itself. lastTrack needs no update, since the given track always
    // follows the new one.
    if (track->previous != nullptr) {
        track->previous->next = created;
    } else {
        file->firstTrack = created;
    }
    track->previous = created;
    ++file->numberOfTracks;
    return created;
}

MidiFileTrack* MidiFileTrack_getPreviousTrack(MidiFileTrack* track) { return track ? track->previous : nullptr; }

MidiFileTrack* MidiFileTrack_getNextTrack(MidiFileTrack* track) { return track ? track->next : nullptr; }

MidiFileEvent* MidiFileTrack_getFirstEvent(MidiFileTrack* track) { return track ? track->first : nullptr; }

MidiFileEvent* MidiFileTrack_getLastEvent(MidiFileTrack* track) { return track ? track->last : nullptr; }

int MidiFileTrack_visitEvents(MidiFileTrack* track, MidiFileEventVisitor visitor, void* user_data) {
    if (track == nullptr || visitor == nullptr) return -1;
    // Walks the in-track links, so marks are set only on this track's events.
    visitList(
        track->first, [](MidiFileEvent* e) { return midi::nextInTrack(e); }, visitor, user_data);
    return 0;
}
