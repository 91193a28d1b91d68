/*
 * Holds the two base URLs in one process-wide object and guards changes to them. Addresses from
 * the file and from the command line both go through set, which stores only what checkBaseUrl
 * accepts; the built-in defaults skip that check. At start configure calls loadFile, which passes
 * the lines found by readSettingLines to the setters, and then applies the flags, so a later
 * accepted value replaces an earlier one.
 */
#include "web/WebServiceSettings.h"

#include <cstdlib>
#include <fstream>
#include <utility>

#include "engine/base/Log.h"

namespace WebServiceSettings {
namespace {

struct Values {
    std::string api = kDefaultApiBaseUrl;
    std::string site = kDefaultSiteBaseUrl;
};

Values& values() {
    static Values v;
    return v;
}

// The prefix must be in lower case, as only the text is folded.
bool hasPrefixNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isNameChar(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-';
}

// ":" followed by 1 to 65535 in decimal.
bool isGoodPort(const std::string& tail) {
    // At most five digits follow the colon, so the number stays below 100000 and cannot overflow.
    // ":8080" gives 8080; ":" alone, ":0" and ":65536" are refused.
    if (tail.size() < 2 || tail.size() > 6 || tail[0] != ':') return false;
    long port = 0;
    for (size_t i = 1; i < tail.size(); ++i) {
        if (!isDigit(tail[i])) return false;
        port = port * 10 + (tail[i] - '0');
    }
    return port >= 1 && port <= 65535;
}

// Checks "host[:port]"; empty when it is good, else the problem.
std::string authorityProblem(const std::string& authority) {
    std::string host = authority;
    std::string tail;  // empty or ":port"
    // Brackets are handled first because an IPv6 address has colons of its own: "[::1]:8080"
    // splits into host "[::1]" and tail ":8080". A closing bracket at index 1 means empty
    // brackets, which are refused.
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string::npos || close < 2) return "has a bad host";
        for (size_t i = 1; i < close; ++i)
            if (!isHexDigit(authority[i]) && authority[i] != ':' && authority[i] != '.') return "has a bad host";
        host = authority.substr(0, close + 1);
        tail = authority.substr(close + 1);
    } else if (const size_t colon = authority.find(':'); colon != std::string::npos) {
        // Splits at the first colon, so an IPv6 address without brackets ends up with a bad port
        // or no host.
        host = authority.substr(0, colon);
        tail = authority.substr(colon);
    }
    if (host.empty()) return "has no host";
    if (!tail.empty() && !isGoodPort(tail)) return "has a bad port";
    if (host.front() != '[') {
        for (const char c : host)
            if (!isNameChar(c)) return "has a bad host";
    }
    return {};
}

bool set(std::string& slot, const std::string& url, const char* name) {
    // The slot is written only after the check passes, so a refused URL leaves the setting in use.
    const BaseUrlCheck check = checkBaseUrl(url);
    if (!check.ok()) {
        engine::log("WebServiceSettings: %s \"%s\" is not an http or https base URL (it %s); keeping %s", name,
                    url.c_str(), check.problem.c_str(), slot.c_str());
        return false;
    }
    slot = check.url;
    return true;
}

std::string trimmed(const std::string& text) {
    // Carriage returns count as white space, so files with Windows line ends read the same.
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

BaseUrlCheck checkBaseUrl(const std::string& url) {
    BaseUrlCheck check;
    size_t hostStart = 0;
    if (hasPrefixNoCase(url, "https://")) hostStart = 8;
    else if (hasPrefixNoCase(url, "http://")) hostStart = 7;
    // Still 0 when neither scheme matched; otherwise the index of the first host character.
    if (hostStart == 0) {
        check.problem = "must start with http:// or https://";
        return check;
    }
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) {
            check.problem = "must not contain spaces or control characters";
            return check;
        }
    }
    if (url.find_first_of("?#") != std::string::npos) {
        check.problem = "must not carry a query or fragment";
        return check;
    }
    std::string trimmedUrl = url;
    while (trimmedUrl.size() > hostStart && trimmedUrl.back() == '/') trimmedUrl.pop_back();
    // Without a path this is npos, and the length below is then large enough for substr to take
    // all that remains.
    const size_t pathStart = trimmedUrl.find('/', hostStart);
    check.problem = authorityProblem(trimmedUrl.substr(hostStart, pathStart - hostStart));
    if (check.ok()) check.url = std::move(trimmedUrl);
    return check;
}

// The reference is to the live setting: a later set or reset changes what it shows, so copy the
// string to keep a value.
const std::string& apiBaseUrl() { return values().api; }
const std::string& siteBaseUrl() { return values().site; }

bool setApiBaseUrl(const std::string& url) { return set(values().api, url, "api_base"); }
bool setSiteBaseUrl(const std::string& url) { return set(values().site, url, "site_base"); }

bool readSettingLines(const std::string& path,
                      const std::function<void(const std::string& key, const std::string& value, int line)>& take) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string content = trimmed(line);
        // '#' starts a comment only as the first character of the trimmed line; after a value it
        // is part of the value.
        if (content.empty() || content[0] == '#') continue;
        // The first '=' splits the line, so a value may contain more of them.
        const size_t equals = content.find('=');
        if (equals == std::string::npos) {
            engine::log("WebServiceSettings: %s:%d: expected \"key = value\"", path.c_str(), number);
            continue;
        }
        take(trimmed(content.substr(0, equals)), trimmed(content.substr(equals + 1)), number);
    }
    return true;
}

bool loadFile(const std::string& path) {
    // The setters' results are ignored: a refused address is logged by set and reading goes on.
    // When a key occurs twice, the last accepted value stays.
    return readSettingLines(path, [&path](const std::string& key, const std::string& value, int number) {
        if (key == "api_base") setApiBaseUrl(value);
        else if (key == "site_base") setSiteBaseUrl(value);
        else if (key == "keyboard_piano" || key == "midi_in" || key == "midi_out") return;  // the desktop's pianos
        else engine::log("WebServiceSettings: %s:%d: unknown key \"%s\"", path.c_str(), number, key.c_str());
    });
}

std::string defaultConfigPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is passed over, as the XDG rules ask, and HOME is tried instead.
    if (config != nullptr && config[0] == '/') return std::string(config) + "/viduv/viduv.conf";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/viduv/viduv.conf";
    return {};
}

bool configure(const std::string& apiBaseFlag, const std::string& siteBaseFlag, const std::string& configPath) {
    const std::string path = configPath.empty() ? defaultConfigPath() : configPath;
    if (!path.empty()) loadFile(path);
    bool ok = true;
    // The setter stands before "&& ok" so that it runs even after an earlier refusal; with the
    // operands swapped, a bad API flag would leave a good site flag unapplied.
    if (!apiBaseFlag.empty()) ok = setApiBaseUrl(apiBaseFlag) && ok;
    if (!siteBaseFlag.empty()) ok = setSiteBaseUrl(siteBaseFlag) && ok;
    return ok;
}

void reset() { values() = Values{}; }

}  // namespace WebServiceSettings
