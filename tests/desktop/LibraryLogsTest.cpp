// The libraries' own messages (SDL's log, ALSA's errors) reach engine::log as
// debug lines once routed, instead of the terminal.

#include <gtest/gtest.h>

#include <SDL.h>
#include <alsa/asoundlib.h>

#include "desktop/LibraryLogs.h"
#include "engine/base/Log.h"

namespace {

TEST(LibraryLogs, SdlAndAlsaMessagesBecomeLogLinesAfterRouting) {
    desktop::routeLibraryLogs();
    engine::LogCapture capture;
    SDL_Log("no audio device %d", 0);
    // What ALSA's SNDERR does on a machine without a sound card.
    snd_lib_error("confmisc.c", 855, "parse_card", 0, "cannot find card '%s'", "0");
    snd_lib_error("conf.c", 5180, "_snd_config_evaluate", -ENODEV, "function %s returned error", "snd_func_card_inum");
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{
                  "SDL: no audio device 0",
                  "alsa: confmisc.c:855 (parse_card) cannot find card '0'",
                  "alsa: conf.c:5180 (_snd_config_evaluate) function snd_func_card_inum returned error: No such device",
              }));
}

}  // namespace
