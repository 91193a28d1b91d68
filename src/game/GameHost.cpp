/*
 * Keeps an override pointer that getInstance checks before its lazily built static backend host.
 */
#include "game/GameHost.h"

namespace {

GameHost* installed = nullptr;

}  // namespace

GameHost* GameHost::getInstance() {
    if (installed) return installed;
    static GameHost* platform = createGameHost();
    return platform;
}

void GameHost::setInstance(GameHost* host) { installed = host; }
