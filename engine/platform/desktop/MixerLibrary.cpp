/*
 * Binds the SDL2_mixer functions at run time, so the engine can call them through a table of
 * function pointers instead of linking to the library. The table is filled by bindMixer() when the
 * shared object is built on first use, and both the table and the load error are read from that
 * one object.
 */
#include "engine/platform/desktop/MixerLibrary.h"

#include "engine/base/SharedLibrary.h"

namespace engine {
namespace {

// SDL2_mixer's soname since 2.0.
constexpr const char* kLibraryName = "libSDL2_mixer-2.0.so.0";

// The chain stops at the first symbol that does not bind and returns false, so true means that
// every pointer in the table was bound. A function added to the table needs its own link here.
bool bindMixer(SharedLibrary& so, MixerLibrary& l, std::string&) {
    return so.bind(l.Init, "Mix_Init") && so.bind(l.Quit, "Mix_Quit") && so.bind(l.OpenAudio, "Mix_OpenAudio") &&
           so.bind(l.CloseAudio, "Mix_CloseAudio") && so.bind(l.QuerySpec, "Mix_QuerySpec") &&
           so.bind(l.AllocateChannels, "Mix_AllocateChannels") && so.bind(l.LoadWAV_RW, "Mix_LoadWAV_RW") &&
           so.bind(l.FreeChunk, "Mix_FreeChunk") && so.bind(l.GroupAvailable, "Mix_GroupAvailable") &&
           so.bind(l.GroupOldest, "Mix_GroupOldest") && so.bind(l.SetPanning, "Mix_SetPanning") &&
           so.bind(l.PlayChannel, "Mix_PlayChannel") && so.bind(l.Playing, "Mix_Playing") &&
           so.bind(l.HaltChannel, "Mix_HaltChannel") && so.bind(l.Volume, "Mix_Volume") &&
           so.bind(l.LoadMUS, "Mix_LoadMUS") && so.bind(l.FreeMusic, "Mix_FreeMusic") &&
           so.bind(l.PlayMusic, "Mix_PlayMusic") && so.bind(l.HaltMusic, "Mix_HaltMusic") &&
           so.bind(l.PauseMusic, "Mix_PauseMusic") && so.bind(l.ResumeMusic, "Mix_ResumeMusic") &&
           so.bind(l.PlayingMusic, "Mix_PlayingMusic") && so.bind(l.PausedMusic, "Mix_PausedMusic");
}

// A function-local static is built once, even if several threads arrive together, and not before
// the first call.
const LoadedLibrary<MixerLibrary>& loaded() {
    static const LoadedLibrary<MixerLibrary> once(kLibraryName, bindMixer);
    return once;
}

}  // namespace

const MixerLibrary* MixerLibrary::get() { return loaded().get(); }

const std::string& MixerLibrary::loadError() { return loaded().error(); }

}  // namespace engine
