/*
 * Checks links, texts, ids and names character by character, keeping no state between calls. Both
 * commands pass their public base through checkPublicBase, which builds on isWebLink, and
 * exportCommand uses isPlainName for path segments.
 */
#include <strings.h>

#include <rapidjson/encodings.h>
#include <rapidjson/stringbuffer.h>

#include "service/ServiceCommands.h"

namespace service {

bool isWebLink(const std::string& text) {
    size_t hostStart = 0;
    if (strncasecmp(text.c_str(), "https://", 8) == 0) hostStart = 8;
    else if (strncasecmp(text.c_str(), "http://", 7) == 0) hostStart = 7;
    else return false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) return false;
    }
    const size_t hostEnd = text.find_first_of("/?#", hostStart);
    std::string authority = text.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
    if (const size_t at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
    return !authority.empty() && authority[0] != ':';
}

bool checkPublicBase(std::string& base) {
    if (base.empty()) return true;
    if (!isWebLink(base) || base.find_first_of("?#") != std::string::npos) return false;
    while (base.back() == '/') base.pop_back();
    return true;
}

bool isCleanText(const std::string& text, bool multiline) {
    rapidjson::StringStream in(text.c_str());
    rapidjson::StringBuffer ignored;
    while (in.Tell() < text.size()) {
        const auto byte = static_cast<unsigned char>(text[in.Tell()]);
        const bool allowedControl = multiline && (byte == '\n' || byte == '\t' || byte == '\r');
        if ((byte < 0x20 && !allowedControl) || byte == 0x7f) return false;
        // Advances by one whole UTF-8 character, so the control test sees first bytes only.
        if (!rapidjson::UTF8<>::Validate(in, ignored)) return false;
    }
    return true;
}

bool parseRowId(const std::string& text, std::int64_t& id) {
    // Eighteen digits cannot overflow 64 bits. "007" gives 7; "0" is refused below.
    if (text.empty() || text.size() > 18) return false;
    id = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        id = id * 10 + (c - '0');
    }
    return id > 0;
}

bool isPlainName(const std::string& text) {
    // Refusing a leading dot rules out "." and ".." as path segments.
    if (text.empty() || text[0] == '.' || text.size() > 128) return false;
    for (const char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

}  // namespace service
