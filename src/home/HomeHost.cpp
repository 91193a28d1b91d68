/*
 * Chooses the home host anew on each lookup, an installed one first.
 */
#include "home/HomeHost.h"

namespace {

HomeHost* installed = nullptr;

}  // namespace

HomeHost* HomeHost::getInstance() {
    if (installed) return installed;
    static HomeHost* platform = createHomeHost();
    return platform;
}

// Clear or replace a host here before deleting it.
void HomeHost::setInstance(HomeHost* host) { installed = host; }
