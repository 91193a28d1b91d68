#pragma once
// What the service answers, built from the database: the same bytes for the
// running server and for the static export, so that both serve one thing.

#include <optional>
#include <string>
#include <vector>

#include "service/NoticeStore.h"

namespace service {

// The parts of a dotted decimal version ("1.10.2" -> {1, 10, 2}); empty
// when it is not one (empty, a part without digits, other characters, a
// part above 999999999).
std::vector<unsigned> versionParts(const std::string& version);
// Negative, 0 or positive as a is older than, the same as or newer than b;
// missing parts count as 0 ("1.2" == "1.2.0"). Both must be versions.
int compareVersions(const std::string& a, const std::string& b);

// The newest published update for this bundle and system that is newer than
// `bvrs`; none when `bvrs` is not a version.
std::optional<Update> offeredUpdate(const std::vector<Update>& published, const std::string& bid,
                                    const std::string& os, const std::string& bvrs);

// The configuration reply: {"errorCode":0,"appConf":{"is_review":"0"}} and,
// when an update is offered, "update" with title, details, link, bvrs and
// required (0 or 1).
std::string configReply(const std::optional<Update>& update);

// The notices reply's errorCode when there is no notice.
constexpr int kNoNotices = 1;

// The notices reply, newest first: errorCode 0 (kNoNotices, with an
// "errorDetail", when there is none), the newest notice's banner
// "width" and "height", and "ads" with each notice's "ad_id", "title",
// "description" (empty), "banner" (its attachment id), "link", "btn" and its
// own banner "width", "height" and "banner_url" (publicBase +
// "/attachment?id=" + id).
std::string noticesReply(const std::vector<Notice>& notices, const std::string& publicBase);

// The device page: how to connect the light-up piano or a MIDI keyboard, in
// Chinese, one self-contained HTML document (no outside assets).
const std::string& devicePage();

// The entity tag of a reply body: its MD5 in quotes.
std::string entityTag(const std::string& body);

}  // namespace service
