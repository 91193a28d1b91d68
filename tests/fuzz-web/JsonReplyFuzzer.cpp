// Reply bodies as the web service (or anyone on the way) may send them: the
// reader must accept or refuse every byte string without crashing, and what
// it accepts must write back as text that it accepts again. (Doubles may move
// by a unit in the last place on the way, so the texts are not compared.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "web/QVJsonReply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    rapidjson::Document document;
    if (!QVJsonReply::parse(body, document)) return 0;
    const std::string compact = QVJsonReply::compact(document);
    rapidjson::Document again;
    if (!QVJsonReply::parse(compact, again)) std::abort();
    return 0;
}
