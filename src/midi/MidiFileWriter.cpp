// Writing a file object as a plain Standard MIDI File.

#include <cstdio>
#include <vector>

#include "midi/MidiFile.h"
#include "midi/MidiFileObjects.h"

namespace {

// Serialises an in-memory MIDI object into header and track chunks. ByteWriter collects the bytes,
// with multi-byte numbers most significant byte first, and writeDivision and writeEvent append
// their pieces to whichever writer they are given. MidiFile_save drives them: it writes the header
// to disk first, then walks the track list, building each track body in one reused writer and its
// chunk head in another. Event times are stored as differences from the preceding event, so the
// event list must run in ascending tick order.
class ByteWriter {
public:
    void byte(unsigned value) { bytes_.push_back(static_cast<unsigned char>(value)); }
    void bytes(const unsigned char* data, int length) {
        if (length > 0) bytes_.insert(bytes_.end(), data, data + length);
    }
    void text(const char* four) { bytes(reinterpret_cast<const unsigned char*>(four), 4); }
    void u16(unsigned value) {
        byte(value >> 8);
        byte(value);
    }
    void u32(unsigned value) {
        byte(value >> 24);
        byte(value >> 16);
        byte(value >> 8);
        byte(value);
    }
    // At most 4 bytes: the low 28 bits of the value.
    void variableLength(unsigned value) {
        value &= 0x0FFFFFFF;
        unsigned char groups[4];
        int n = 0;
        // Groups are collected lowest first and emitted in reverse, so only the final byte has bit
        // 7 clear. For 200 the groups are 0x48 and 0x81, written as 81 48. The mask above keeps
        // the count within the four-element array.
        groups[n++] = static_cast<unsigned char>(value & 0x7F);
        while ((value >>= 7) != 0) groups[n++] = static_cast<unsigned char>(0x80 | (value & 0x7F));
        while (n > 0) byte(groups[--n]);
    }
    size_t size() const { return bytes_.size(); }
    const unsigned char* data() const { return bytes_.data(); }
    void clear() { bytes_.clear(); }

private:
    std::vector<unsigned char> bytes_;
};

void writeDivision(ByteWriter& out, const MidiFile* file) {
    const unsigned resolution = static_cast<unsigned>(file->resolution);
    switch (file->divisionType) {
        case MidiFileDivisionType_Ppq: out.u16(resolution & 0xFFFF); break;
        // For the SMPTE types the high byte is the negative frame rate in two's complement (0xE8
        // is -24), and the low byte holds the ticks per frame.
        case MidiFileDivisionType_Smpte24: out.byte(0xE8); out.byte(resolution); break;
        case MidiFileDivisionType_Smpte25: out.byte(0xE7); out.byte(resolution); break;
        case MidiFileDivisionType_Smpte30Drop: out.byte(0xE3); out.byte(resolution); break;
        case MidiFileDivisionType_Smpte30: out.byte(0xE2); out.byte(resolution); break;
        // No division bytes exist for other types: ticks per quarter note,
        // kept below 0x8000 so that it reads back as such.
        default: out.u16(resolution & 0x7FFF); break;
    }
}

void writeEvent(ByteWriter& out, const MidiFileEvent* e) {
    const unsigned channel = static_cast<unsigned>(e->field1) & 0x0F;
    const unsigned a = static_cast<unsigned>(e->field2);
    switch (e->type) {
        case MidiFileEventType_NoteOff:
        case MidiFileEventType_NoteOn:
        case MidiFileEventType_KeyPressure:
        case MidiFileEventType_ControlChange:
            // The status byte is computed from the numeric value of the type, so these enumerators
            // must keep their order: type 1 on channel 2 gives 0x92.
            out.byte((0x80u + 0x10u * e->type) | channel);
            out.byte(a & 0x7F);
            out.byte(static_cast<unsigned>(e->field3) & 0x7F);
            break;
        case MidiFileEventType_ProgramChange:
        case MidiFileEventType_ChannelPressure:
            out.byte((0x80u + 0x10u * e->type) | channel);
            out.byte(a & 0x7F);
            break;
        case MidiFileEventType_PitchWheel:
            out.byte(0xE0 | channel);
            out.byte(a & 0x7F);
            // The 14-bit wheel value goes out low seven bits first: 8192 becomes 00 40.
            out.byte((a >> 7) & 0x7F);
            break;
        case MidiFileEventType_Sysex:
            out.byte(e->data[0]);
            // The first data byte has already gone out as the status byte, so the length counts
            // only the rest: a field1 of 6 writes a length of 5.
            out.variableLength(static_cast<unsigned>(e->field1 - 1));
            out.bytes(e->data + 1, e->field1 - 1);
            break;
        case MidiFileEventType_Meta:
            out.byte(0xFF);
            out.byte(static_cast<unsigned>(e->field1) & 0xFF);
            out.variableLength(static_cast<unsigned>(e->field2));
            out.bytes(e->data, e->field2);
            break;
        default: break;
    }
}

}  // namespace

int MidiFile_save(MidiFile* midi_file, const char* filename) {
    if (midi_file == nullptr || filename == nullptr) return -1;
    FILE* fp = std::fopen(filename, "wb");
    if (fp == nullptr) return -1;

    ByteWriter out;
    out.text("MThd");
    out.u32(6);
    out.u16(static_cast<unsigned>(midi_file->fileFormat) & 0xFFFF);
    // This count comes from a stored field while the loop below follows the linked list, so the
    // two must agree.
    out.u16(static_cast<unsigned>(midi_file->numberOfTracks) & 0xFFFF);
    writeDivision(out, midi_file);
    std::fwrite(out.data(), 1, out.size(), fp);

    // Each track is assembled in memory so that its length is known up front.
    for (const MidiFileTrack* track = midi_file->firstTrack; track != nullptr; track = track->next) {
        out.clear();
        unsigned previous = 0;
        for (const MidiFileEvent* e = track->first; e != nullptr; e = midi::nextInTrack(e)) {
            // Ticks 0, 480 and 720 are written as deltas 0, 480 and 240.
            out.variableLength(static_cast<unsigned>(e->tick) - previous);
            writeEvent(out, e);
            previous = static_cast<unsigned>(e->tick);
        }
        // The end-of-track event carries the gap from the last event to endTick, which preserves
        // trailing silence.
        out.variableLength(static_cast<unsigned>(track->endTick) - previous);
        out.byte(0xFF);
        out.byte(0x2F);
        out.byte(0x00);

        ByteWriter head;
        head.text("MTrk");
        head.u32(static_cast<unsigned>(out.size()));
        std::fwrite(head.data(), 1, head.size(), fp);
        std::fwrite(out.data(), 1, out.size(), fp);
    }
    std::fclose(fp);
    return 0;
}
