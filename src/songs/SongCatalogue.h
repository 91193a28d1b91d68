#pragma once
// The song list: the 39 built-in songs (song numbers 0 to 38; titles and MIDI
// file names), then the player's imported songs of the SongLibrary in import
// order (song numbers from 39 on), and the seven note-letter pictures of the
// board's tips. Built-in texts are UTF-8 and live as long as the program;
// texts of imported songs stay valid until the library next changes.

#include <string>

namespace SongCatalogue {

constexpr int kSongCount = 39;
// The file table has room for 100 entries, or for every song when there are
// more; those past the last song are empty.
constexpr int kFileTableCapacity = 100;
constexpr int kLetterCount = 7;
// More notes than any song a player can finish: the game refuses a bigger
// song, so an import does too.
constexpr int kMaxSongNotes = 20000;

// Built-in and imported songs together.
int songCount();
// kFileTableCapacity, or songCount() when that is larger.
int fileTableSize();
// Whether song n is one of the player's imported songs.
bool isImported(int n);

// Display title of song n; "" outside 0 to songCount() - 1.
const char* title(int n);
// Bare MIDI file name of song n (built-in: found through the "Midi" search
// path; imported: the melody file in the library's directory); "" for the
// empty entries and outside 0 to fileTableSize() - 1. Best records are keyed
// by it.
const char* midiFileName(int n);
// Full path of song n's MIDI file, or "" when there is none.
std::string midiFilePath(int n);
// Letter picture i in the order C, D, E, F, G, A, B; "" outside 0 to 6.
const char* letterPicture(int i);

}  // namespace SongCatalogue
