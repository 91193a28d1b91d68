#pragma once
// Helpers for the MIDI library's tests: literal files on disk, a readable
// description of a file object, and a check of the list invariants.

#include <initializer_list>
#include <string>
#include <vector>

#include "midi/MidiFile.h"

namespace miditest {

using Bytes = std::vector<unsigned char>;

// Concatenates pieces of literal bytes.
Bytes join(std::initializer_list<Bytes> parts);
// "MThd" chunk: format, number of tracks, two division bytes.
Bytes header(int format, int tracks, unsigned char division0 = 0x01, unsigned char division1 = 0xE0);
// A chunk with the given id and content; the length field is the content's
// size unless `length` is given.
Bytes chunk(const char* id, const Bytes& content, long length = -1);
Bytes track(const Bytes& events);

// Writes bytes to a file of that name in a scratch directory and returns its
// full path.
std::string writeFile(const std::string& name, const Bytes& bytes);
Bytes readFile(const std::string& path);
// A path in the scratch directory, with nothing there (a file an earlier
// run left under that name is removed).
std::string scratchPath(const std::string& name);

// One line per event in whole-file order, as mididump prints them:
// "tick track type f1 f2 f3", "tick track 7 length hex", "tick track 8 number
// length hex".
std::vector<std::string> describeEvents(MidiFile* file);
// The same for one track's list.
std::vector<std::string> describeTrack(MidiFileTrack* track);
std::string describeEvent(MidiFileEvent* event);

// Empty when every invariant holds: links agree both ways, ticks never
// decrease, each event is in its track's list and the file's, end ticks cover
// the last events, tracks are numbered 0, 1, 2 ...; else what is wrong.
std::string checkInvariants(MidiFile* file);

}  // namespace miditest
