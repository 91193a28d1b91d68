// viduv-service admin: publishing notices and update offers. Every input is
// checked before the database is opened for writing, so a refused command
// stores nothing.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "engine/platform/Image.h"
#include "service/NoticeStore.h"
#include "service/ServiceCommands.h"
#include "service/ServiceReplies.h"
#include "web/MD5.h"

namespace service {
namespace {

// Keep this a whole number of MiB: readBounded divides it by 1024 * 1024 for its message, and a
// fraction would be cut off.
constexpr size_t kMaxBannerBytes = 4 * 1024 * 1024;
constexpr size_t kMaxTextBytes = 4096;

// Reports input or a request that was understood but cannot be carried out. Returns exit code 1,
// so callers can write "return refuse(...)"; usageError returns 2 for a malformed command line.
int refuse(const std::string& message) {
    std::fprintf(stderr, "viduv-service admin: %s\n", message.c_str());
    return 1;
}

int usageError(const std::string& message) {
    std::fprintf(stderr, "viduv-service admin: %s\n%s", message.c_str(), usage());
    return 2;
}

// "--name value" pairs and "--flag" switches after the subcommand.
struct Options {
    std::map<std::string, std::string> values;
    std::set<std::string> flags;
    std::vector<std::string> positional;
    // Empty while parsing succeeds. Callers must test it first, since parsing stops at the first
    // problem and leaves the other members half filled.
    std::string problem;

    bool has(const std::string& name) const { return values.count(name) != 0; }
    // Throws std::out_of_range for an option that was not given, so call it after missing() or
    // has() has confirmed the name. Names include the leading dashes.
    const std::string& get(const std::string& name) const { return values.at(name); }
};

// Sorts the words from index `from` on into options, switches and positional words. `valued` and
// `switches` hold the accepted names with their dashes. Whether a positional word or an absent
// option is an error is left to the caller.
Options parseOptions(const Words& words, size_t from, const std::set<std::string>& valued,
                     const std::set<std::string>& switches) {
    Options options;
    for (size_t i = from; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word.rfind("--", 0) != 0) {
            options.positional.push_back(word);
        } else if (switches.count(word) != 0) {
            options.flags.insert(word);
        } else if (valued.count(word) != 0) {
            if (i + 1 >= words.size()) {
                options.problem = word + " needs a value";
                return options;
            }
            if (options.has(word)) {
                options.problem = word + " is given twice";
                return options;
            }
            // Takes the next word as it stands, even one that begins with "--", so a title may
            // start with dashes. The increment keeps the loop from reading the value again as an
            // option.
            options.values[word] = words[++i];
        } else {
            options.problem = "unknown option " + word;
            return options;
        }
    }
    return options;
}

// Checks that every name is given; the first missing one, else empty.
std::string missing(const Options& options, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (!options.has(name)) return name;
    return {};
}

// Returns the complaint, or an empty string when the text is acceptable; checkLink follows the
// same convention, which lets callers chain checks and report the first failure. The limit counts
// bytes, not characters: at 3 bytes each, 1365 Chinese characters fit into 4096.
std::string checkText(const std::string& name, const std::string& text, bool multiline, bool mayBeEmpty) {
    if (!mayBeEmpty && text.empty()) return name + " must not be empty";
    if (text.size() > kMaxTextBytes) return name + " is longer than " + std::to_string(kMaxTextBytes) + " bytes";
    if (!isCleanText(text, multiline)) return name + " must be UTF-8 text without control characters";
    return {};
}

std::string checkLink(const std::string& link) {
    if (link.size() > kMaxTextBytes || !isWebLink(link))
        return "--link must be an http:// or https:// address with a host, not \"" + link + "\"";
    return {};
}

// A whole number from 1 to 8192; 0 when it is not one.
int parseSize(const std::string& text) {
    // Four digits hold the value to 9999, so the sum below cannot overflow. Leading zeros count
    // towards the four: "0800" gives 800, "00800" gives 0.
    if (text.empty() || text.size() > 4) return 0;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= engine::Image::kMaxDimension ? value : 0;
}

// Reads the file into `bytes`, or returns false with the reason in `problem`. An empty file is
// accepted here and left to the caller's picture check.
bool readBounded(const std::string& path, std::string& bytes, std::string& problem) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = "cannot read the banner " + path;
        return false;
    }
    // One byte more than the limit is requested, so an oversized file is noticed without reading
    // it to the end: a file of exactly 4194304 bytes passes, one that yields 4194305 is refused.
    bytes.assign(kMaxBannerBytes + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    // A file shorter than the buffer sets eofbit and failbit, which is the normal case here;
    // badbit alone tells of a real read error.
    if (in.bad()) {
        problem = "cannot read the banner " + path;
        return false;
    }
    if (bytes.size() > kMaxBannerBytes) {
        problem = "the banner " + path + " is larger than " + std::to_string(kMaxBannerBytes / (1024 * 1024)) + " MiB";
        return false;
    }
    return true;
}

// Prints the reason itself when the store cannot be opened, so callers just return 1 on null. Call
// it after the input checks, to keep a refused command away from the database.
std::unique_ptr<NoticeStore> openForWriting(const std::string& db) {
    std::string error;
    std::unique_ptr<NoticeStore> store = NoticeStore::open(db, NoticeStore::Mode::ReadWrite, error);
    if (!store) refuse(error);
    return store;
}

// Checks run from the cheap to the costly: command line, texts, sizes, then reading and decoding
// the banner. The store is opened last, and the new notice's id goes to stdout while errors go to
// stderr.
int addNotice(const std::string& db, const Words& words, size_t from) {
    const Options o = parseOptions(words, from, {"--title", "--link", "--button", "--banner", "--width", "--height"}, {});
    if (!o.problem.empty()) return usageError(o.problem);
    if (!o.positional.empty()) return usageError("unexpected argument " + o.positional.front());
    if (const std::string name = missing(o, {"--title", "--link", "--button", "--banner"}); !name.empty())
        return usageError("add-notice needs " + name);
    // A single side is refused because the fallback further down replaces both sides with the
    // picture's own size.
    if (o.has("--width") != o.has("--height")) return usageError("--width and --height go together");

    std::string problem = checkText("--title", o.get("--title"), false, false);
    if (problem.empty()) problem = checkText("--button", o.get("--button"), false, true);
    if (problem.empty()) problem = checkLink(o.get("--link"));
    if (!problem.empty()) return refuse(problem);

    Notice notice;
    notice.title = o.get("--title");
    notice.link = o.get("--link");
    notice.button = o.get("--button");
    if (o.has("--width")) {
        notice.width = parseSize(o.get("--width"));
        notice.height = parseSize(o.get("--height"));
        if (notice.width == 0 || notice.height == 0)
            return refuse("--width and --height must be whole numbers from 1 to 8192");
    }

    Banner banner;
    if (!readBounded(o.get("--banner"), banner.bytes, problem)) return refuse(problem);
    const auto* data = reinterpret_cast<const unsigned char*>(banner.bytes.data());
    const engine::Image::Format format = engine::Image::detectFormat(data, banner.bytes.size());
    engine::Image picture;
    // The picture is decoded in full, not just recognised by its format, so a damaged file is
    // refused before it is stored. The decoded size also serves as the default below.
    if (format == engine::Image::Format::UNKNOWN || !picture.initWithImageData(data, banner.bytes.size()))
        return refuse("the banner " + o.get("--banner") + " is not a PNG or JPEG picture that decodes");
    // The type follows from the bytes that were read; the file's name plays no part.
    banner.contentType = format == engine::Image::Format::PNG ? "image/png" : "image/jpeg";
    // Hashes the file's bytes as they are stored, not the decoded pixels.
    banner.md5 = MD5::md5(banner.bytes);
    // Sizes given as options were already refused if 0, so 0 here means that neither option was
    // used. This relies on a new Notice starting with width 0.
    if (notice.width == 0) {
        notice.width = picture.getWidth();
        notice.height = picture.getHeight();
    }

    std::unique_ptr<NoticeStore> store = openForWriting(db);
    if (!store) return 1;
    std::string error;
    const std::int64_t id = store->addNotice(notice, banner, error);
    // An id of 0 is the store's sign of failure, with the reason in `error`.
    if (id == 0) return refuse("the notice was not stored: " + error);
    std::printf("%lld\n", static_cast<long long>(id));
    return 0;
}

// Works like addNotice, without a file to read: the command line first, then the values, then the
// store. Malformed options end with code 2, unacceptable values with code 1.
int publishUpdate(const std::string& db, const Words& words, size_t from) {
    const Options o = parseOptions(words, from, {"--bid", "--os", "--version", "--title", "--details", "--link"},
                                   {"--required"});
    if (!o.problem.empty()) return usageError(o.problem);
    if (!o.positional.empty()) return usageError("unexpected argument " + o.positional.front());
    // --details must be present even when there is nothing to say; an empty value is accepted by
    // the text check below. --required is left out here because its absence has a meaning of its
    // own.
    if (const std::string name = missing(o, {"--bid", "--os", "--version", "--title", "--details", "--link"});
        !name.empty())
        return usageError("publish-update needs " + name);

    if (!isPlainName(o.get("--bid")))
        return refuse("--bid must be letters, digits, '.', '_' and '-', not \"" + o.get("--bid") + "\"");
    if (!isPlainName(o.get("--os")))
        return refuse("--os must be letters, digits, '.', '_' and '-', not \"" + o.get("--os") + "\"");
    if (versionParts(o.get("--version")).empty())
        return refuse("--version must be numbers separated by dots (like 1.3), not \"" + o.get("--version") + "\"");
    std::string problem = checkText("--title", o.get("--title"), false, false);
    // The one text that may span several lines.
    if (problem.empty()) problem = checkText("--details", o.get("--details"), true, true);
    if (problem.empty()) problem = checkLink(o.get("--link"));
    if (!problem.empty()) return refuse(problem);

    Update update;
    update.bid = o.get("--bid");
    update.os = o.get("--os");
    update.version = o.get("--version");
    update.title = o.get("--title");
    update.details = o.get("--details");
    update.link = o.get("--link");
    // A switch without a value: leaving it out publishes the update as optional.
    update.required = o.flags.count("--required") != 0;

    std::unique_ptr<NoticeStore> store = openForWriting(db);
    if (!store) return 1;
    std::string error;
    const std::int64_t id = store->publishUpdate(update, error);
    if (id == 0) return refuse("the update was not stored: " + error);
    std::printf("%lld\n", static_cast<long long>(id));
    return 0;
}

// remove-notice ID and withdraw-update ID.
int removeById(const std::string& db, const Words& words, size_t from, bool notice) {
    const char* what = notice ? "notice" : "update";
    // The words are counted directly, without parseOptions, so an option here is either one word
    // too many or an id that fails to parse.
    if (words.size() != from + 1) return usageError(std::string(notice ? "remove-notice" : "withdraw-update") + " takes one ID");
    std::int64_t id = 0;
    if (!parseRowId(words[from], id)) return refuse(std::string("the ") + what + " id must be a whole number, not \"" + words[from] + "\"");
    std::unique_ptr<NoticeStore> store = openForWriting(db);
    if (!store) return 1;
    const bool removed = notice ? store->removeNotice(id) : store->withdrawUpdate(id);
    if (!removed) return refuse(std::string("there is no ") + what + " " + std::to_string(id));
    return 0;
}

// Prints one tab-separated line per row, beginning with the id that removeById takes. An update's
// details are not shown.
int list(const std::string& db, const Words& words, size_t from, bool notices) {
    // `from` is at most words.size(), so a difference means there is an extra word and words[from]
    // exists.
    if (words.size() != from) return usageError("unexpected argument " + words[from]);
    std::unique_ptr<NoticeStore> store = openForWriting(db);
    if (!store) return 1;
    if (notices) {
        for (const Notice& n : store->notices()) {
            std::printf("%lld\t%s\t%s\t%s\t%dx%d\tbanner %lld\n", static_cast<long long>(n.id), n.title.c_str(),
                        n.button.c_str(), n.link.c_str(), n.width, n.height, static_cast<long long>(n.bannerId));
        }
    } else {
        for (const Update& u : store->updates()) {
            std::printf("%lld\t%s\t%s\t%s\t%s\t%s\t%s\n", static_cast<long long>(u.id), u.bid.c_str(), u.os.c_str(),
                        u.version.c_str(), u.required ? "required" : "optional", u.title.c_str(), u.link.c_str());
        }
    }
    return 0;
}

}  // namespace

// Expects "--db FILE", then the subcommand, then its arguments, and returns the process exit code
// of the handler it picks. For "--db a.db remove-notice 7", i is 2 at the subcommand and 3 when
// passed on, which is the index of "7".
int adminCommand(const Words& words) {
    std::string db;
    size_t i = 0;
    // The bound covers both the name and its value, so a lone "--db" leaves db empty and gets the
    // same message as a missing or empty one.
    if (i + 1 < words.size() && words[i] == "--db") {
        db = words[i + 1];
        i += 2;
    }
    if (db.empty()) return usageError("admin needs --db FILE first");
    if (i >= words.size()) return usageError("admin needs a subcommand");
    // The increment matters: handlers take i as the index of the first word after the subcommand.
    const std::string& sub = words[i++];
    if (sub == "add-notice") return addNotice(db, words, i);
    if (sub == "list-notices") return list(db, words, i, true);
    if (sub == "remove-notice") return removeById(db, words, i, true);
    if (sub == "publish-update") return publishUpdate(db, words, i);
    if (sub == "list-updates") return list(db, words, i, false);
    if (sub == "withdraw-update") return removeById(db, words, i, false);
    return usageError("unknown admin subcommand " + sub);
}

}  // namespace service
