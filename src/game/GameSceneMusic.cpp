// GameScene: the melody of the song, read from its MIDI file.

#include <cstddef>
#include <string>

#include "engine/base/Log.h"
#include "game/GameScene.h"
#include "midi/MidiFile.h"
#include "songs/SongCatalogue.h"

void GameScene::loadMusic() {
    const std::string name = SongCatalogue::midiFileName(songIndex);
    // Built-in songs come from the package, imported ones from the song library.
    const std::string path = SongCatalogue::midiFilePath(songIndex);
    MidiFile* file = path.empty() ? nullptr : MidiFile_load(path.c_str());
    if (!file) engine::log("GameScene::loadMusic: \"%s\" cannot be loaded", name.c_str());

    minNote = 1000;
    maxNote = 0;
    bool tooManyNotes = false;
    for (MidiFileTrack* track = MidiFile_getFirstTrack(file); track && !tooManyNotes;
         track = MidiFileTrack_getNextTrack(track)) {
        for (MidiFileEvent* event = MidiFileTrack_getFirstEvent(track); event;
             event = MidiFileEvent_getNextEventInTrack(event)) {
            if (MidiFileEvent_isNoteStartEvent(event)) {
                if (notes.size() == static_cast<std::size_t>(SongCatalogue::kMaxSongNotes)) {
                    tooManyNotes = true;
                    break;
                }
                const int note = MidiFileNoteStartEvent_getNote(event);
                if (note < minNote) minNote = note;
                if (note > maxNote) maxNote = note;
                SoundSprite* record = SoundSprite::create();
                if (!record) continue;
                record->setTick(MidiFileEvent_getTick(event));
                record->setChannel(MidiFileNoteStartEvent_getChannel(event));
                record->setNote(note);
                record->setVelocity(MidiFileNoteStartEvent_getVelocity(event));
                notes.pushBack(record);
            } else if (MidiFileEvent_isNoteEndEvent(event)) {
                // nothing to do
            } else if (MidiFileEvent_isTempoEvent(event)) {
                engine::log("Tempo tick=%ld,tempo=%f", static_cast<long>(MidiFileEvent_getTick(event)),
                            static_cast<double>(MidiFileTempoEvent_getTempo(event)));
            } else if (MidiFileEvent_isTimeSignatureEvent(event) || MidiFileEvent_isLyricEvent(event) ||
                       MidiFileEvent_isMarkerEvent(event)) {
                // not used by the game
            } else if (MidiFileEvent_getType(event) == MidiFileEventType_Meta &&
                       MidiFileMetaEvent_getNumber(event) == 89) {
                // The key signature is read but the game has no use for it yet.
                (void)MidiFileMetaEvent_getData(event);
            }
        }
    }
    if (file) MidiFile_free(file);
    if (tooManyNotes) {
        // Unplayable, like a song without notes: the tip says so.
        engine::log("GameScene::loadMusic: \"%s\" has more than %d notes", name.c_str(), SongCatalogue::kMaxSongNotes);
        notes.clear();
        minNote = 1000;
        maxNote = 0;
    }

    lastNoteIndex = static_cast<int>(notes.size()) - 1;
    minNote = minNote / 12 * 12;
    maxNote = maxNote + 11;
}
