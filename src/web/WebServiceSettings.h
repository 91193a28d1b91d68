#pragma once
// The two addresses the system talks to: the API base URL (scheme and host of
// the web service) and the web-site base URL (scheme and host of the product's
// web site), both without a trailing slash. The built-in values are chosen
// when the project is configured; the desktop program can change them from its
// configuration file and command line. Main thread only.
//
// Configuration file: UTF-8 text, one "key = value" per line, '#' starts a
// comment line; keys "api_base" and "site_base" (the desktop program reads
// "keyboard_piano", "midi_in" and "midi_out" from the same file). Unknown keys
// and unusable values are logged and skipped.

#include <functional>
#include <string>

namespace WebServiceSettings {

// Built in at configure time (CMake cache variables VIDUV_API_BASE_URL and
// VIDUV_SITE_BASE_URL); a local development server unless set.
#ifndef VIDUV_API_BASE_URL
#define VIDUV_API_BASE_URL "http://127.0.0.1:8080"
#endif
#ifndef VIDUV_SITE_BASE_URL
#define VIDUV_SITE_BASE_URL "http://127.0.0.1:8080"
#endif
constexpr const char* kDefaultApiBaseUrl = VIDUV_API_BASE_URL;
constexpr const char* kDefaultSiteBaseUrl = VIDUV_SITE_BASE_URL;

const std::string& apiBaseUrl();
const std::string& siteBaseUrl();

// What checkBaseUrl makes of a base URL: the URL to store, or why it is refused.
struct BaseUrlCheck {
    std::string url;      // the URL without its trailing slashes; empty when refused
    std::string problem;  // empty when accepted, else e.g. "has no host"
    bool ok() const { return problem.empty(); }
};

// The one rule for base URLs, wherever they come from: "http://" or
// "https://" (in any case), a host (a name of letters, digits, '.' and '-',
// or an IPv6 address in brackets), an optional port from 1 to 65535 and an
// optional path; no query, fragment, spaces or control characters. Trailing
// slashes are dropped; the rest is kept as given.
BaseUrlCheck checkBaseUrl(const std::string& url);

// Sets a base URL that checkBaseUrl accepts, without its trailing slashes.
// False, with the setting unchanged (and a log line), for anything else.
bool setApiBaseUrl(const std::string& url);
bool setSiteBaseUrl(const std::string& url);

// Reads a configuration file. False when it cannot be read (settings
// unchanged); a readable file with bad lines still counts as read.
bool loadFile(const std::string& path);
// The file's "key = value" lines (both trimmed; comments, blank lines and
// lines without '=' skipped, the last logged), with their line numbers, for
// every reader of the file. False when it cannot be read.
bool readSettingLines(const std::string& path,
                      const std::function<void(const std::string& key, const std::string& value, int line)>& take);
// $XDG_CONFIG_HOME/viduv/viduv.conf, else ~/.config/viduv/viduv.conf; empty
// when neither variable is set.
std::string defaultConfigPath();

// The desktop program's order: the configuration file at `configPath`
// (defaultConfigPath() when empty; a missing file is fine), then the command
// line's values, each only when given (not empty). False when a given value
// is refused (the setting then keeps what the file or default gave).
bool configure(const std::string& apiBaseFlag, const std::string& siteBaseFlag, const std::string& configPath = {});

// Back to the defaults (tests).
void reset();

}  // namespace WebServiceSettings
