#pragma once
// The three commands of viduv-service. Each takes the words after its name
// and returns the exit status: 0 done, 1 refused or failed (the reason on
// stderr, nothing stored), 2 a usage error. Results go to stdout.
//
//   serve [--listen ADDR:PORT] [--db FILE] [--public-base URL]
//   admin --db FILE add-notice --title T --link URL --button TEXT --banner PICTURE [--width W --height H]
//   admin --db FILE list-notices | remove-notice ID
//   admin --db FILE publish-update --bid B --os OS --version V --title T --details D --link URL [--required]
//   admin --db FILE list-updates | withdraw-update ID
//   export DIR [--db FILE] [--public-base URL] [--bvrs V]...

#include <cstdint>
#include <string>
#include <vector>

namespace service {

using Words = std::vector<std::string>;

constexpr const char* kDefaultDb = "viduv-service.db";
constexpr const char* kDefaultListen = "127.0.0.1:8080";

int serveCommand(const Words& words);
int adminCommand(const Words& words);
int exportCommand(const Words& words);

// The usage text of the program.
const char* usage();

// --- the checks the commands share ------------------------------------------

// An absolute http or https address with a host and no spaces or control
// characters (any case of the scheme).
bool isWebLink(const std::string& text);
// A --public-base value: empty (none), or a web link without a query or
// fragment, whose trailing slashes are dropped here. False when refused.
bool checkPublicBase(std::string& base);
// Valid UTF-8 without control characters (tabs and line breaks allowed when
// `multiline`).
bool isCleanText(const std::string& text, bool multiline);
// A row id: 1 to 18 decimal digits, above 0.
bool parseRowId(const std::string& text, std::int64_t& id);
// A name usable as one path segment: letters, digits, '.', '_' and '-',
// not starting with '.'.
bool isPlainName(const std::string& text);

}  // namespace service
