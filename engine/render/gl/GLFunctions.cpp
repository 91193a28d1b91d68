/*
 * Fills the table by asking the loader for each listed name, and reports whether all were found.
 */
#include "engine/render/gl/GLFunctions.h"

#include "engine/base/Log.h"

namespace engine {

bool GLFunctions::load(ProcLoader loader) {
    if (!loader) return false;
    bool ok = true;
#define VIDUV_GL_LOAD(type, name)                                         \
    name = reinterpret_cast<type>(loader(#name));                         \
    if (!name && ok) {                                                    \
        log("GLFunctions: the GL context has no %s", #name);              \
        ok = false;                                                       \
    }
    // A miss does not stop the loop: later pointers are still filled, unlogged.
    VIDUV_GL_FUNCTIONS(VIDUV_GL_LOAD)
#undef VIDUV_GL_LOAD
    return ok;
}

}  // namespace engine
