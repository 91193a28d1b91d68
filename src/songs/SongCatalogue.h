#pragma once
// The built-in song list: 39 titles and MIDI file names, indexed by song
// number (0 to 38), and the seven note-letter pictures of the board's tips.
// Constant for the whole run; texts are UTF-8 and live as long as the program.

namespace SongCatalogue {

constexpr int kSongCount = 39;
// The file table has room for 100 entries; those past the last song are empty.
constexpr int kFileTableCapacity = 100;
constexpr int kLetterCount = 7;

// Display title of song n; "" outside 0 to kSongCount - 1.
const char* title(int n);
// Bare MIDI file name of song n (found through the "Midi" search path);
// "" for the empty entries and outside 0 to kFileTableCapacity - 1.
const char* midiFileName(int n);
// Letter picture i in the order C, D, E, F, G, A, B; "" outside 0 to 6.
const char* letterPicture(int i);

}  // namespace SongCatalogue
