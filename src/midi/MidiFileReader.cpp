// Reading a Standard MIDI File (plain or RIFF "RMID") into a file object.

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "midi/MidiFile.h"
#include "midi/MidiFileObjects.h"
#include "midi/MidiStreamReader.h"

namespace {

constexpr int kMetaEndOfTrack = 0x2F;

// Most events one load may create (MidiFile_setLoadEventLimit).
int loadEventLimit = 4000000;

struct ChunkHeader {
    char id[4];
    std::int64_t contentStart;
    std::int64_t contentEnd;
};

bool readChunkHeader(midi::StreamReader& in, ChunkHeader& chunk) {
    std::uint32_t length;
    if (!in.read(reinterpret_cast<unsigned char*>(chunk.id), 4) || !in.u32(length)) return false;
    chunk.contentStart = in.position();
    chunk.contentEnd = chunk.contentStart + length;
    return true;
}

bool isId(const char id[4], const char* expected) { return std::memcmp(id, expected, 4) == 0; }

// Division type and resolution from the header's two division bytes.
void decodeDivision(unsigned first, unsigned second, int& type, int& resolution) {
    switch (static_cast<std::int8_t>(first)) {
        case -24: type = MidiFileDivisionType_Smpte24; break;
        case -25: type = MidiFileDivisionType_Smpte25; break;
        case -29: type = MidiFileDivisionType_Smpte30Drop; break;
        case -30: type = MidiFileDivisionType_Smpte30; break;
        default:
            type = MidiFileDivisionType_Ppq;
            resolution = static_cast<int>((first << 8) | second);
            return;
    }
    resolution = static_cast<int>(second);
}

class TrackReader {
public:
    TrackReader(midi::StreamReader& in, MidiFile* file, std::int64_t fileSize)
        : in_(in), file_(file), dataBudget_(fileSize), eventsLeft_(loadEventLimit) {}

    // Reads the events of one "MTrk" chunk into a new track. False when the
    // file ended (or the data budget ran out) inside it, or it holds more
    // events than the limit allows: the load stops.
    bool read(const ChunkHeader& chunk) {
        MidiFileTrack* track = MidiFile_createTrack(file_);
        lastRef_ = 0;
        std::int64_t tick = 0;
        int runningStatus = 0;
        while (in_.position() < chunk.contentEnd) {
            std::uint32_t delta;
            if (!in_.variableLength(delta)) return false;
            tick += delta;
            if (tick > INT_MAX) tick = INT_MAX;
            const int t = static_cast<int>(tick);

            int status = in_.byte();
            if (status < 0) return false;
            if (status & 0x80) {
                // Only channel messages set the running status: a meta or
                // system exclusive event between two notes leaves it alone,
                // so a data byte after one continues the last channel status.
                if (status < 0xF0) runningStatus = status;
            } else {
                in_.unread();
                status = runningStatus;
            }

            switch (status >> 4) {
                case 0x8:
                case 0x9:
                case 0xA:
                case 0xB:
                case 0xE: {
                    const int a = in_.byte();
                    const int b = a < 0 ? -1 : in_.byte();
                    if (b < 0 || !countEvent()) return false;
                    std::uint32_t ref;
                    MidiFileEvent* e = midi::newEvent(track, t, (status >> 4) - 8, ref);
                    e->field1 = status & 0x0F;
                    if ((status >> 4) == 0xE) {
                        e->field2 = a + b * 128;
                    } else {
                        e->field2 = a;
                        e->field3 = b;
                    }
                    midi::appendToTrack(track, e, ref, lastRef_);
                    lastRef_ = ref;
                    break;
                }
                case 0xC:
                case 0xD: {
                    const int a = in_.byte();
                    if (a < 0 || !countEvent()) return false;
                    std::uint32_t ref;
                    MidiFileEvent* e = midi::newEvent(track, t, (status >> 4) - 8, ref);
                    e->field1 = status & 0x0F;
                    e->field2 = a;
                    midi::appendToTrack(track, e, ref, lastRef_);
                    lastRef_ = ref;
                    break;
                }
                case 0xF:
                    if (status == 0xF0 || status == 0xF7) {
                        if (!readSysex(track, t, status)) return false;
                    } else if (status == 0xFF) {
                        bool endOfTrack = false;
                        if (!readMeta(track, t, endOfTrack)) return false;
                        if (endOfTrack) {
                            in_.seek(chunk.contentEnd);
                            return true;
                        }
                    }
                    // 0xF1-0xF6, 0xF8-0xFE carry nothing here.
                    break;
                default:
                    // No status yet: the byte starts the next delta time.
                    break;
            }
        }
        in_.seek(chunk.contentEnd);
        return true;
    }

    // The file holds more events than the limit: it is refused.
    bool tooManyEvents() const { return tooManyEvents_; }

private:
    // Counts one more event; false (and the file is refused) past the limit,
    // before any memory is spent on it.
    bool countEvent() {
        if (eventsLeft_ == 0) {
            tooManyEvents_ = true;
            return false;
        }
        --eventsLeft_;
        return true;
    }

    // Claims `length` data bytes, which must still be in the file and within
    // the load's budget: the data of all events together never exceeds the
    // file's size, however often chunks that lie about their lengths make
    // events read past their ends.
    bool claim(std::uint32_t length) {
        if (static_cast<std::int64_t>(length) > in_.remaining() || length > INT_MAX - 1 ||
            static_cast<std::int64_t>(length) > dataBudget_) {
            return false;
        }
        dataBudget_ -= length;
        return true;
    }

    bool readSysex(MidiFileTrack* track, int tick, int status) {
        std::uint32_t length;
        if (!in_.variableLength(length) || !claim(length) || !countEvent()) return false;
        unsigned char* data = file_->pool.allocateBytes(length + 1u);
        data[0] = static_cast<unsigned char>(status);
        if (!in_.read(data + 1, length)) return false;
        std::uint32_t ref;
        MidiFileEvent* e = midi::newEvent(track, tick, MidiFileEventType_Sysex, ref);
        e->field1 = static_cast<int>(length) + 1;
        e->data = data;
        midi::appendToTrack(track, e, ref, lastRef_);
        lastRef_ = ref;
        return true;
    }

    bool readMeta(MidiFileTrack* track, int tick, bool& endOfTrack) {
        const int number = in_.byte();
        if (number < 0) return false;
        std::uint32_t length;
        if (!in_.variableLength(length)) return false;
        if (number == kMetaEndOfTrack) {
            if (!in_.skip(length)) return false;
            MidiFileTrack_setEndTick(track, tick);
            endOfTrack = true;
            return true;
        }
        if (!claim(length) || !countEvent()) return false;
        unsigned char* data = file_->pool.allocateBytes(length + 1u);
        if (!in_.read(data, length)) return false;
        data[length] = 0;
        std::uint32_t ref;
        MidiFileEvent* e = midi::newEvent(track, tick, MidiFileEventType_Meta, ref);
        e->field1 = number;
        e->field2 = static_cast<int>(length);
        e->data = data;
        midi::appendToTrack(track, e, ref, lastRef_);
        lastRef_ = ref;
        return true;
    }

    midi::StreamReader& in_;
    MidiFile* file_;
    std::int64_t dataBudget_;
    int eventsLeft_;
    bool tooManyEvents_ = false;
    std::uint32_t lastRef_ = 0;  // the current track's last event
};

// Parses the song's bytes. Null when they are no Standard MIDI File or hold
// more events than the limit (`name` goes in that log line); otherwise the
// file with every track read before the data ran out.
MidiFile* parse(FILE* fp, std::int64_t size, const char* name) {
    auto in = std::make_unique<midi::StreamReader>(fp, size);
    ChunkHeader chunk;
    if (!readChunkHeader(*in, chunk)) return nullptr;
    if (isId(chunk.id, "RIFF")) {
        char form[4];
        if (!in->read(reinterpret_cast<unsigned char*>(form), 4) || !isId(form, "RMID")) return nullptr;
        ChunkHeader data;
        if (!readChunkHeader(*in, data) || !isId(data.id, "data")) return nullptr;
        if (!readChunkHeader(*in, chunk)) return nullptr;
    }
    if (!isId(chunk.id, "MThd")) return nullptr;

    std::uint32_t fileFormat;
    std::uint32_t numberOfTracks;
    unsigned char division[2];
    if (!in->u16(fileFormat) || !in->u16(numberOfTracks) || !in->read(division, 2)) return nullptr;
    int divisionType;
    int resolution;
    decodeDivision(division[0], division[1], divisionType, resolution);
    MidiFile* file = MidiFile_new(static_cast<int>(fileFormat), divisionType, resolution);
    in->seek(chunk.contentEnd);

    TrackReader tracks(*in, file, size);
    std::uint32_t read = 0;
    while (read < numberOfTracks) {
        if (!readChunkHeader(*in, chunk)) break;
        if (isId(chunk.id, "MTrk")) {
            ++read;
            if (!tracks.read(chunk)) break;
        } else {
            in->seek(chunk.contentEnd);
        }
    }
    if (tracks.tooManyEvents()) {
        engine::log(engine::LogLevel::Warning, "MidiFile_load: %s holds more than %d events, the limit; not loaded", name,
                    loadEventLimit);
        MidiFile_free(file);
        return nullptr;
    }
    midi::mergeTracksIntoFileList(file);
    return file;
}

// Writes the working copy whole; false (logged, and no cut copy left behind)
// when it cannot be.
bool writeWorkingCopy(const std::string& path, const std::vector<unsigned char>& data) {
    FILE* out = std::fopen(path.c_str(), "w+");
    if (out == nullptr) {
        engine::log("*****fp is NULL*******");
        return false;
    }
    const bool written = std::fwrite(data.data(), 1, data.size(), out) == data.size();
    if (std::fclose(out) != 0 || !written) {
        engine::log("*****cannot write %s*******", path.c_str());
        std::remove(path.c_str());
        return false;
    }
    return true;
}

// The working copy opened for reading, when it holds exactly `size` bytes;
// else null.
FILE* openWorkingCopy(const std::string& path, std::int64_t size) {
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (fp == nullptr) return nullptr;
    if (fseeko(fp, 0, SEEK_END) != 0 || ftello(fp) != size) {
        std::fclose(fp);
        return nullptr;
    }
    std::rewind(fp);
    return fp;
}

}  // namespace

int MidiFile_setLoadEventLimit(int event_limit) {
    if (event_limit < 0) return -1;
    const int previous = loadEventLimit;
    loadEventLimit = event_limit;
    return previous;
}

MidiFile* MidiFile_load(const char* filename) {
    if (filename == nullptr) {
        engine::log("*****filename is NULL*******");
        return nullptr;
    }
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::vector<unsigned char> data = files->getFileData(filename);
    if (data.empty()) return nullptr;
    const auto size = static_cast<std::int64_t>(data.size());

    // The working copy is a side effect. The song is read from it when it was
    // written whole (so that the bytes in memory can go first), else from
    // those bytes: a cut copy is never read as a shorter song.
    const std::string workingCopy = files->getWritablePath() + "test.mid";
    engine::log("filePathName:%s", workingCopy.c_str());
    FILE* fp = writeWorkingCopy(workingCopy, data) ? openWorkingCopy(workingCopy, size) : nullptr;
    if (fp != nullptr) {
        std::vector<unsigned char>().swap(data);
    } else {
        engine::log(engine::LogLevel::Warning, "MidiFile_load: no working copy of %s; reading it from memory", filename);
        fp = fmemopen(data.data(), data.size(), "rb");
        if (fp == nullptr) return nullptr;
    }
    MidiFile* file = parse(fp, size, filename);
    std::fclose(fp);
    return file;
}
