/*
 * Returns a fixed string literal, valid for the whole process.
 */
#include "engine/base/EngineVersion.h"

namespace engine {
const char* engineVersion() { return "viduv-engine 0.1"; }
}
