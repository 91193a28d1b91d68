// mididump: loads a MIDI file with MidiFile_load and prints it, one line each:
//   header <file format> <division type> <resolution> <number of tracks>
//   track <number> <end tick> <number of events>            (every track)
//   <tick> <track> <type 0-6> <field 1> <field 2> <field 3>  (every event,
//   <tick> <track> 7 <data length> <hex>                      whole-file order)
//   <tick> <track> 8 <meta number> <data length> <hex>
// Hex is lower case without separators, "-" when empty.
//
//   mididump FILE              everything above
//   mididump --stats FILE      header and track lines, then "type <t> <count>"
//                              for types 0-8 (for timing loads)
//   mididump --save OUT FILE   writes the loaded file to OUT with MidiFile_save
// Exits 1 when FILE cannot be loaded (a file of more events than the library's
// load event limit is refused before its memory is spent) or OUT written, 2 on
// a wrong command line.

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "midi/MidiFile.h"

namespace {

class Output {
public:
    ~Output() { flush(); }
    void text(const char* s) { buffer_.append(s); }
    void number(long value) {
        char digits[24];
        auto result = std::to_chars(digits, digits + sizeof digits, value);
        buffer_.append(digits, result.ptr);
    }
    void space() { buffer_.push_back(' '); }
    void hex(const unsigned char* data, int length) {
        static const char kDigits[] = "0123456789abcdef";
        if (data == nullptr || length <= 0) {
            buffer_.push_back('-');
            return;
        }
        for (int i = 0; i < length; ++i) {
            buffer_.push_back(kDigits[data[i] >> 4]);
            buffer_.push_back(kDigits[data[i] & 0x0F]);
        }
    }
    void endLine() {
        buffer_.push_back('\n');
        if (buffer_.size() > (1 << 16)) flush();
    }
    void flush() {
        std::fwrite(buffer_.data(), 1, buffer_.size(), stdout);
        buffer_.clear();
    }

private:
    std::string buffer_;
};

void printHeaderAndTracks(Output& out, MidiFile* file, long counts[9]) {
    out.text("header ");
    out.number(MidiFile_getFileFormat(file));
    out.space();
    out.number(MidiFile_getDivisionType(file));
    out.space();
    out.number(MidiFile_getResolution(file));
    out.space();
    out.number(MidiFile_getNumberOfTracks(file));
    out.endLine();
    for (MidiFileTrack* t = MidiFile_getFirstTrack(file); t != nullptr; t = MidiFileTrack_getNextTrack(t)) {
        long events = 0;
        for (MidiFileEvent* e = MidiFileTrack_getFirstEvent(t); e != nullptr; e = MidiFileEvent_getNextEventInTrack(e)) {
            ++events;
            if (counts != nullptr) ++counts[MidiFileEvent_getType(e)];
        }
        out.text("track ");
        out.number(MidiFileTrack_getNumber(t));
        out.space();
        out.number(MidiFileTrack_getEndTick(t));
        out.space();
        out.number(events);
        out.endLine();
    }
}

// The three kind fields of a channel event, as stored.
void channelFields(MidiFileEvent* e, int f[3]) {
    f[2] = 0;
    switch (MidiFileEvent_getType(e)) {
        case MidiFileEventType_NoteOff:
            f[0] = MidiFileNoteOffEvent_getChannel(e);
            f[1] = MidiFileNoteOffEvent_getNote(e);
            f[2] = MidiFileNoteOffEvent_getVelocity(e);
            break;
        case MidiFileEventType_NoteOn:
            f[0] = MidiFileNoteOnEvent_getChannel(e);
            f[1] = MidiFileNoteOnEvent_getNote(e);
            f[2] = MidiFileNoteOnEvent_getVelocity(e);
            break;
        case MidiFileEventType_KeyPressure:
            f[0] = MidiFileKeyPressureEvent_getChannel(e);
            f[1] = MidiFileKeyPressureEvent_getNote(e);
            f[2] = MidiFileKeyPressureEvent_getAmount(e);
            break;
        case MidiFileEventType_ControlChange:
            f[0] = MidiFileControlChangeEvent_getChannel(e);
            f[1] = MidiFileControlChangeEvent_getNumber(e);
            f[2] = MidiFileControlChangeEvent_getValue(e);
            break;
        case MidiFileEventType_ProgramChange:
            f[0] = MidiFileProgramChangeEvent_getChannel(e);
            f[1] = MidiFileProgramChangeEvent_getNumber(e);
            break;
        case MidiFileEventType_ChannelPressure:
            f[0] = MidiFileChannelPressureEvent_getChannel(e);
            f[1] = MidiFileChannelPressureEvent_getAmount(e);
            break;
        default:
            f[0] = MidiFilePitchWheelEvent_getChannel(e);
            f[1] = MidiFilePitchWheelEvent_getValue(e);
            break;
    }
}

void printEvents(Output& out, MidiFile* file) {
    for (MidiFileEvent* e = MidiFile_getFirstEvent(file); e != nullptr; e = MidiFileEvent_getNextEventInFile(e)) {
        const int type = MidiFileEvent_getType(e);
        out.number(MidiFileEvent_getTick(e));
        out.space();
        out.number(MidiFileTrack_getNumber(MidiFileEvent_getTrack(e)));
        out.space();
        out.number(type);
        out.space();
        if (type == MidiFileEventType_Sysex) {
            const int length = MidiFileSysexEvent_getDataLength(e);
            out.number(length);
            out.space();
            out.hex(MidiFileSysexEvent_getData(e), length);
        } else if (type == MidiFileEventType_Meta) {
            const int length = MidiFileMetaEvent_getDataLength(e);
            out.number(MidiFileMetaEvent_getNumber(e));
            out.space();
            out.number(length);
            out.space();
            out.hex(MidiFileMetaEvent_getData(e), length);
        } else {
            int f[3];
            channelFields(e, f);
            out.number(f[0]);
            out.space();
            out.number(f[1]);
            out.space();
            out.number(f[2]);
        }
        out.endLine();
    }
}

int usage() {
    std::fprintf(stderr, "usage: mididump FILE\n       mididump --stats FILE\n       mididump --save OUT FILE\n");
    return 2;
}

MidiFile* load(const char* name) {
    MidiFile* file = MidiFile_load(name);
    if (file == nullptr) {
        std::fprintf(stderr, "mididump: cannot load %s (missing, unreadable, not a MIDI file, or more events than the "
                             "library's load limit)\n", name);
    }
    return file;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && argv[1][0] != '-') {
        MidiFile* file = load(argv[1]);
        if (file == nullptr) return 1;
        {
            Output out;
            printHeaderAndTracks(out, file, nullptr);
            printEvents(out, file);
        }
        MidiFile_free(file);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--stats") == 0) {
        MidiFile* file = load(argv[2]);
        if (file == nullptr) return 1;
        long counts[9] = {};
        {
            Output out;
            printHeaderAndTracks(out, file, counts);
            for (int type = 0; type < 9; ++type) {
                out.text("type ");
                out.number(type);
                out.space();
                out.number(counts[type]);
                out.endLine();
            }
        }
        MidiFile_free(file);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--save") == 0) {
        MidiFile* file = load(argv[3]);
        if (file == nullptr) return 1;
        const int saved = MidiFile_save(file, argv[2]);
        MidiFile_free(file);
        if (saved != 0) {
            std::fprintf(stderr, "mididump: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    return usage();
}
