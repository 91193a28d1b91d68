/*
 * Turns stored updates and notices into the JSON bodies the service sends, and computes the tag
 * that identifies a body. A configuration request goes through offeredUpdate, which picks one row
 * with the version comparison, and then configReply writes it. Notices go straight to
 * noticesReply. Nothing here keeps state or reads the database, so equal arguments give equal
 * bytes and therefore equal tags.
 */
#include "service/ServiceReplies.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "web/MD5.h"

namespace service {
namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// The length is passed explicitly, so a zero byte inside the text does not cut it short. The
// writer does the JSON escaping.
void member(Writer& out, const char* key, const std::string& text) {
    out.Key(key);
    out.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

void member(Writer& out, const char* key, long long number) {
    out.Key(key);
    out.Int64(number);
}

}  // namespace

// Reads one character past the end as a '.', so the last part is closed by the same branch as the
// others. "1.10" pushes 1 at the real dot and 10 at the added one; "1." fails because the added
// dot finds no digits.
std::vector<unsigned> versionParts(const std::string& version) {
    std::vector<unsigned> parts;
    unsigned long long part = 0;
    size_t digits = 0;
    for (size_t i = 0; i <= version.size(); ++i) {
        const char c = i < version.size() ? version[i] : '.';
        if (c >= '0' && c <= '9') {
            part = part * 10 + static_cast<unsigned>(c - '0');
            // Counts digits, not value, so leading zeros count too: "0000000001" is refused. Nine
            // digits at most keep the part within a 32-bit unsigned.
            if (++digits > 9) return {};
            continue;
        }
        if (c != '.' || digits == 0) return {};
        parts.push_back(static_cast<unsigned>(part));
        part = 0;
        digits = 0;
    }
    return parts;
}

// Compares part by part as numbers, so "1.10" is newer than "1.9". Text that is not a version
// yields no parts and compares like "0".
int compareVersions(const std::string& a, const std::string& b) {
    const std::vector<unsigned> x = versionParts(a);
    const std::vector<unsigned> y = versionParts(b);
    for (size_t i = 0; i < x.size() || i < y.size(); ++i) {
        const unsigned p = i < x.size() ? x[i] : 0;
        const unsigned q = i < y.size() ? y[i] : 0;
        if (p != q) return p < q ? -1 : 1;
    }
    return 0;
}

std::optional<Update> offeredUpdate(const std::vector<Update>& published, const std::string& bid,
                                    const std::string& os, const std::string& bvrs) {
    // Without this check an unreadable `bvrs` would compare as 0 and be offered nearly any update.
    // A published row with an unreadable version needs no check: it is never newer than `bvrs`.
    if (versionParts(bvrs).empty()) return std::nullopt;
    std::optional<Update> best;
    for (const Update& update : published) {
        // With `bvrs` "1.2", a row "1.2.0" is skipped as equal. Rows 3 ("1.3") and 5 ("1.3.0")
        // tie, and 5 wins whatever the order of the list.
        if (update.bid != bid || update.os != os || compareVersions(update.version, bvrs) <= 0) continue;
        // The newest version wins; of two with the same version, the later published.
        if (!best || compareVersions(update.version, best->version) > 0 ||
            (compareVersions(update.version, best->version) == 0 && update.id > best->id)) {
            best = update;
        }
    }
    return best;
}

std::string configReply(const std::optional<Update>& update) {
    rapidjson::StringBuffer buffer;
    Writer out(buffer);
    out.StartObject();
    member(out, "errorCode", 0);
    out.Key("appConf");
    out.StartObject();
    member(out, "is_review", std::string("0"));
    out.EndObject();
    // Without an offer the "update" key is left out altogether, not written as null.
    if (update) {
        out.Key("update");
        out.StartObject();
        member(out, "title", update->title);
        member(out, "details", update->details);
        member(out, "link", update->link);
        member(out, "bvrs", update->version);
        member(out, "required", update->required ? 1 : 0);
        out.EndObject();
    }
    out.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string noticesReply(const std::vector<Notice>& notices, const std::string& publicBase) {
    rapidjson::StringBuffer buffer;
    Writer out(buffer);
    out.StartObject();
    // The game shows a notice entry with a badge for any list it takes, even
    // an empty one; without notices it gets a code that it does not take, and
    // asks again the next time its home scene shows.
    if (notices.empty()) {
        member(out, "errorCode", kNoNotices);
        member(out, "errorDetail", std::string("no notices"));
    } else {
        member(out, "errorCode", 0);
    }
    // Takes the first entry as the newest; the list is not sorted here, so the caller must pass it
    // newest first.
    member(out, "width", notices.empty() ? 0 : notices.front().width);
    member(out, "height", notices.empty() ? 0 : notices.front().height);
    out.Key("ads");
    out.StartArray();
    for (const Notice& notice : notices) {
        const std::string banner = std::to_string(notice.bannerId);
        out.StartObject();
        member(out, "ad_id", std::to_string(notice.id));
        member(out, "title", notice.title);
        member(out, "description", std::string());
        member(out, "banner", banner);
        member(out, "link", notice.link);
        member(out, "btn", notice.button);
        member(out, "width", notice.width);
        member(out, "height", notice.height);
        // `publicBase` must not end in a slash, or the address would get two.
        member(out, "banner_url", publicBase + "/attachment?id=" + banner);
        out.EndObject();
    }
    out.EndArray();
    out.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// The quotes are part of the tag: the server compares the whole string with the items of
// If-None-Match.
std::string entityTag(const std::string& body) { return "\"" + MD5::md5(body) + "\""; }

}  // namespace service
