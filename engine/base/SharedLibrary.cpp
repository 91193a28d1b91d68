/*
 * Opens a library with dlopen() and looks up its symbols; failures are kept as text in error_
 * instead of being thrown.
 */
#include "engine/base/SharedLibrary.h"

#include <dlfcn.h>

namespace engine {

SharedLibrary::SharedLibrary(const char* name) : name_(name) {
    handle_ = dlopen(name, RTLD_LAZY | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = dlerror();
        error_ = why != nullptr ? why : name_ + " cannot be loaded";
    }
}

void* SharedLibrary::find(const char* symbol) {
    if (handle_ == nullptr) return nullptr;
    void* found = dlsym(handle_, symbol);
    // Keeps the first missing name, not later ones.
    if (found == nullptr && error_.empty()) error_ = name_ + " has no " + symbol;
    return found;
}

}  // namespace engine
