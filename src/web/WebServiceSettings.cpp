#include "web/WebServiceSettings.h"

#include <cstdlib>
#include <fstream>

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

bool hasPrefixNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// The base URL without trailing slashes, or empty when it is not usable.
std::string normalised(std::string url) {
    size_t host = 0;
    if (hasPrefixNoCase(url, "https://")) host = 8;
    else if (hasPrefixNoCase(url, "http://")) host = 7;
    else return {};
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f || c == '?' || c == '#') return {};
    }
    while (url.size() > host && url.back() == '/') url.pop_back();
    if (url.size() == host || url[host] == '/') return {};
    return url;
}

bool set(std::string& slot, const std::string& url, const char* name) {
    const std::string value = normalised(url);
    if (value.empty()) {
        engine::log("WebServiceSettings: %s \"%s\" is not an http or https base URL; keeping %s", name, url.c_str(),
                    slot.c_str());
        return false;
    }
    slot = value;
    return true;
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

const std::string& apiBaseUrl() { return values().api; }
const std::string& siteBaseUrl() { return values().site; }

bool setApiBaseUrl(const std::string& url) { return set(values().api, url, "api_base"); }
bool setSiteBaseUrl(const std::string& url) { return set(values().site, url, "site_base"); }

bool loadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string content = trimmed(line);
        if (content.empty() || content[0] == '#') continue;
        const size_t equals = content.find('=');
        if (equals == std::string::npos) {
            engine::log("WebServiceSettings: %s:%d: expected \"key = value\"", path.c_str(), number);
            continue;
        }
        const std::string key = trimmed(content.substr(0, equals));
        const std::string value = trimmed(content.substr(equals + 1));
        if (key == "api_base") setApiBaseUrl(value);
        else if (key == "site_base") setSiteBaseUrl(value);
        else engine::log("WebServiceSettings: %s:%d: unknown key \"%s\"", path.c_str(), number, key.c_str());
    }
    return true;
}

std::string defaultConfigPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return std::string(config) + "/viduv/viduv.conf";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/viduv/viduv.conf";
    return {};
}

bool configure(const std::string& apiBaseFlag, const std::string& siteBaseFlag, const std::string& configPath) {
    const std::string path = configPath.empty() ? defaultConfigPath() : configPath;
    if (!path.empty()) loadFile(path);
    bool ok = true;
    if (!apiBaseFlag.empty()) ok = setApiBaseUrl(apiBaseFlag) && ok;
    if (!siteBaseFlag.empty()) ok = setSiteBaseUrl(siteBaseFlag) && ok;
    return ok;
}

void reset() { values() = Values{}; }

}  // namespace WebServiceSettings
