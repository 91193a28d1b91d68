/*
 * Writes debug lines to stderr and hands them to one replaceable, process-wide sink.
 */
#include "host/AndroidLog.h"

#include <cstdio>

namespace {
AndroidLog::Sink& sink() {
    static AndroidLog::Sink installed;
    return installed;
}
}  // namespace

void AndroidLog::debug(const char* tag, const char* text) {
    // Null is not valid for %s or for the sink's std::string parameters.
    const char* t = tag != nullptr ? tag : "";
    const char* s = text != nullptr ? text : "";
    std::fprintf(stderr, "D/%s: %s\n", t, s);
    if (sink()) sink()(t, s);
}

AndroidLog::Sink AndroidLog::setSink(Sink replacement) {
    Sink previous = std::move(sink());
    sink() = std::move(replacement);
    return previous;
}
