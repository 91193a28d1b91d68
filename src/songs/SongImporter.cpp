/*
 * Turns a MIDI file from the player into a library song. importSong hashes the source, loads it,
 * has it reduced to a melody, builds a new one-track file in memory, writes that under a temporary
 * name and renames it, and only then enters the song in the library's index. The digest serves as
 * both the song's identity and its file name, which is why importing the same bytes again lands on
 * the same entry. Each step reports failure through an error text and ends the import, and the
 * loaded MIDI files are freed by hand on every way out.
 */
#include "songs/SongImporter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "midi/MidiFile.h"
#include "songs/MelodyReducer.h"
#include "songs/SongCatalogue.h"
#include "songs/SongTitle.h"
#include "web/MD5.h"

namespace fs = std::filesystem;

namespace {

// Meta event numbers of the Standard MIDI File format. The first three are copied from the source;
// the track name is written new, from the song's title.
constexpr int kTempo = 0x51;
constexpr int kTimeSignature = 0x58;
constexpr int kKeySignature = 0x59;
constexpr int kTrackName = 0x03;

// Digest of the file's bytes, read in blocks; false with `error` set.
bool digestOf(const std::string& path, std::string& md5, std::string& error) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
        error = "cannot be read: no such file";
        return false;
    }
    if (!fs::is_regular_file(status)) {
        error = "is not a file";
        return false;
    }
    // The size is checked before a byte is read, so an oversized file is neither hashed nor given
    // to the MIDI loader. The limit itself is allowed: exactly 67108864 bytes pass, one more is
    // refused.
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        error = "cannot be read: " + ec.message();
        return false;
    }
    if (size == 0) {
        error = "is empty";
        return false;
    }
    if (size > static_cast<std::uintmax_t>(kMaxSongSourceBytes)) {
        error = "is too large for a song (over 64 MiB)";
        return false;
    }
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) {
        error = std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    MD5::MD5 digest;
    unsigned char buffer[64 * 1024];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) digest.update(buffer, static_cast<unsigned>(got));
    // fread returns 0 both at the end of the file and on an error, so only ferror tells them
    // apart, and it has to be asked before the stream is closed. Without it a partly read file
    // would get a digest of its first part.
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) {
        error = "cannot be read: a read error";
        return false;
    }
    md5 = digest.finalize().hexdigest();
    return true;
}

// One event of the melody file, created in (tick, rank) order so every
// insertion is at the end of the lists.
struct Pending {
    int tick;
    int rank;  // note ends, then meta events, then note starts
    int meta;  // meta number, or -1 for a note
    // Borrowed from the source file's event, not copied, so the source must stay loaded until
    // melodyFile has returned.
    const unsigned char* data;
    int length;
    int note;
    // Doubles as the kind of note event: above 0 is a note start, 0 a note end.
    int velocity;
};

// The meta events that carry timing: tempo, time signature, key signature.
// A format-2 file's tracks are separate songs, so only the melody's own
// track counts there.
void collectTiming(MidiFile* source, int melodyTrack, std::vector<Pending>& out) {
    const bool ownTrackOnly = MidiFile_getFileFormat(source) == 2;
    for (MidiFileTrack* track = MidiFile_getFirstTrack(source); track; track = MidiFileTrack_getNextTrack(track)) {
        if (ownTrackOnly && MidiFileTrack_getNumber(track) != melodyTrack) continue;
        for (MidiFileEvent* event = MidiFileTrack_getFirstEvent(track); event;
             event = MidiFileEvent_getNextEventInTrack(event)) {
            if (MidiFileEvent_getType(event) != MidiFileEventType_Meta) continue;
            const int number = MidiFileMetaEvent_getNumber(event);
            if (number != kTempo && number != kTimeSignature && number != kKeySignature) continue;
            out.push_back(Pending{MidiFileEvent_getTick(event), 1, number, MidiFileMetaEvent_getData(event),
                                  MidiFileMetaEvent_getDataLength(event), 0, 0});
        }
    }
}

// The melody file in memory; the caller frees it.
MidiFile* melodyFile(MidiFile* source, const MelodyReduction& melody, const std::string& title) {
    // Taking over the source's division type and resolution lets every tick be copied unchanged.
    MidiFile* out = MidiFile_new(0, MidiFile_getDivisionType(source), MidiFile_getResolution(source));
    MidiFileTrack* track = MidiFile_createTrack(out);
    MidiFileTrack_createMetaEvent(track, 0, kTrackName, static_cast<int>(title.size()),
                                  reinterpret_cast<const unsigned char*>(title.data()));
    MidiFileTrack_createProgramChangeEvent(track, 0, 0, 0);

    std::vector<Pending> events;
    // Each note makes two events; the extra 16 is room for timing events, and the vector grows if
    // there are more.
    events.reserve(melody.notes.size() * 2 + 16);
    collectTiming(source, melody.track, events);
    for (const MelodyNote& n : melody.notes) {
        events.push_back(Pending{n.tick, 2, -1, nullptr, 0, n.note, n.velocity});
        events.push_back(Pending{n.endTick, 0, -1, nullptr, 0, n.note, 0});
    }
    // At equal ticks the rank decides. If a note 60 ends at 480 and the next 60 starts at 480, the
    // end (rank 0) is written before the start (rank 2); the other way round, the end would cut
    // off the new note. Timing events (rank 1) fall between them, so a new tempo is in force when
    // the note starts. Stability keeps timing events of the same tick in the order they were
    // collected.
    std::stable_sort(events.begin(), events.end(), [](const Pending& a, const Pending& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.rank < b.rank;
    });
    // The same timing event twice (a tempo in several tracks) is written once.
    const Pending* lastMeta = nullptr;
    // `events` must not grow from here on, since lastMeta points into it.
    for (const Pending& e : events) {
        if (e.meta >= 0) {
            // Lengths are compared before the bytes, so memcmp never reads past the shorter event,
            // and empty data is not handed to it at all.
            const bool repeat = lastMeta && lastMeta->tick == e.tick && lastMeta->meta == e.meta &&
                                lastMeta->length == e.length &&
                                (e.length == 0 || std::memcmp(lastMeta->data, e.data, static_cast<size_t>(e.length)) == 0);
            if (!repeat) MidiFileTrack_createMetaEvent(track, e.tick, e.meta, e.length, e.data);
            lastMeta = &e;
        } else if (e.velocity > 0) {
            MidiFileTrack_createNoteOnEvent(track, e.tick, 0, e.note, e.velocity);
        } else {
            MidiFileTrack_createNoteOffEvent(track, e.tick, 0, e.note, 0);
        }
    }
    return out;
}

// Flushes a closed file's data to the disk.
bool syncFile(const std::string& path) {
    // A descriptor opened for reading is enough for fsync, which works on the file and not on this
    // one descriptor's writes.
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Puts the file in place in a fixed order: save, check that it is not empty, flush, rename. Until
// the rename, a file already at `final` is untouched, and the rename replaces it in one step, so a
// reader finds either the old melody or the new one. Both failure branches remove the temporary
// file.
bool writeMelody(MidiFile* melody, const std::string& temporary, const std::string& final, std::string& error) {
    std::error_code ec;
    if (MidiFile_save(melody, temporary.c_str()) != 0 || fs::file_size(temporary, ec) == 0 || ec ||
        !syncFile(temporary)) {
        fs::remove(temporary, ec);
        error = "cannot be saved: the song library's directory is not writable";
        return false;
    }
    fs::rename(temporary, final, ec);
    if (ec) {
        fs::remove(temporary, ec);
        error = "cannot be saved: " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

// All checks of the source come before the first change to the library's directory, so a refused
// file leaves no trace there. From the load on, each early return must first free `source`.
SongImportResult importSong(const std::string& path, const SongImportOptions& options) {
    SongImportResult result;
    SongLibrary& library = options.library ? *options.library : SongLibrary::shared();
    std::error_code ec;
    const fs::path absolute = fs::absolute(fs::path(path), ec);
    if (path.empty() || ec) {
        result.error = "cannot be read: no such file";
        return result;
    }
    std::string md5;
    if (!digestOf(absolute.string(), md5, result.error)) return result;

    MidiFile* source = MidiFile_load(absolute.string().c_str());
    if (!source) {
        result.error = "is not a Standard MIDI File";
        return result;
    }
    const MelodyReduction melody = reduceMelody(source, options.track);
    if (!melody.ok()) {
        MidiFile_free(source);
        result.error = "has no playable melody: " + melody.error;
        return result;
    }
    if (melody.notes.size() > static_cast<std::size_t>(SongCatalogue::kMaxSongNotes)) {
        MidiFile_free(source);
        result.error = "has too long a melody: " + std::to_string(melody.notes.size()) + " notes (at most " +
                       std::to_string(SongCatalogue::kMaxSongNotes) + " can be played)";
        return result;
    }

    ImportedSong& song = result.song;
    // The title may come from the MIDI data, so it is taken while the source is still loaded.
    song.title = SongTitle::of(source, absolute.filename().string());
    song.source = SongTitle::decode(absolute.filename().string());
    song.md5 = md5;
    song.file = md5 + ".mid";
    song.track = melody.track;
    song.notes = static_cast<int>(melody.notes.size());
    // The limits start at the opposite ends so that the first note sets both: notes 60, 67, 64
    // give lowest 60 and highest 67. A melody that passed ok() has at least kMinMelodyNotes notes,
    // so the start values do not survive.
    song.lowest = 127;
    song.highest = 0;
    for (const MelodyNote& n : melody.notes) {
        song.lowest = std::min(song.lowest, n.note);
        song.highest = std::max(song.highest, n.note);
    }

    MidiFile* out = melodyFile(source, melody, song.title);
    MidiFile_free(source);
    fs::create_directories(library.directory(), ec);
    const std::string final = library.pathOf(song.file);
    // Has to be asked before writeMelody, after which the file is there in any case. The answer
    // decides whether a failed index update may delete it.
    const bool existed = fs::exists(final, ec);
    // The temporary name lies in the same directory, so the rename does not cross file systems.
    // Its leading dot also makes it a name that the library's index loader would refuse.
    const bool written = writeMelody(out, library.pathOf("." + song.file + ".tmp"), final, result.error);
    MidiFile_free(out);
    if (!written) return result;

    // Asked before put, because afterwards the digest is found whether or not it is new.
    result.replaced = library.find(md5) >= 0;
    std::string error;
    const int index = library.put(song, error);
    if (index < 0) {
        // A file the index does not name is no song; a new one is taken away.
        if (!existed) fs::remove(final, ec);
        result.error = "cannot be saved: " + error;
        return result;
    }
    // The first import, index 0, becomes song 39. A replaced song keeps its index and so its
    // number.
    result.songNumber = SongCatalogue::kSongCount + index;
    return result;
}
