/*
 * Fetches pictures over HTTP into the writable directory and announces how each request ended.
 * newGetRequest() checks the names and builds the request, and send() passes it to the client or
 * queues it. On completion the wrapper made in send() frees the slot, starts the next queued
 * request and then lets onRequestComplete() store the body and post the notification. The running
 * count and the queue belong to the current client, and the generation number tells its
 * completions from those of an earlier one.
 */
#include "web/MyCCGetPictureHttpRequest.h"

#include <filesystem>
#include <memory>
#include <system_error>
#include <string>
#include <vector>
#include <utility>

#include "engine/base/Log.h"
#include "engine/base/RefDictionary.h"
#include "engine/base/RefString.h"
#include "engine/event/NotificationCenter.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpClient.h"
#include "web/ImageEngine.h"

namespace {

// The first bytes of a body as log text: printable ASCII as is, anything
// else as \xHH (a picture's bytes must not reach the log raw).
std::string printableHead(const std::vector<unsigned char>& body, std::size_t count) {
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < count && i < body.size(); ++i) {
        const unsigned char byte = body[i];
        // The backslash is escaped as well, so that one in the body cannot be mistaken for the
        // start of an escape.
        if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            out += static_cast<char>(byte);
        } else {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0f];
        }
    }
    return out;
}

// Makes the picture's place ready for a new copy: whatever is there that is
// not a regular file (a directory, say) is removed, and the texture decoded
// from an earlier copy is forgotten.
bool clearPlace(const std::string& name) {
    const std::string path = ImageEngine::writablePathFor(name);
    std::error_code ec;
    // symlink_status does not follow links, so a link counts as something other than a regular
    // file and is removed instead of being written through.
    const auto status = std::filesystem::symlink_status(path, ec);
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        ImageEngine::shareInstance()->removeFile(name);
    }
    ImageEngine::shareInstance()->forgetTexture(name);
    // Looks at the disk again, because the removal may have failed; false then keeps the caller
    // from writing.
    return !std::filesystem::exists(std::filesystem::symlink_status(path, ec)) ||
           std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec));
}

// FF D8 is the marker that opens a JPEG stream; a body shorter than two bytes does not count as
// one.
bool startsLikeJpeg(const std::vector<unsigned char>& body) {
    return body.size() >= 2 && body[0] == 0xFF && body[1] == 0xD8;
}

}  // namespace

MyCCGetPictureHttpRequest* MyCCGetPictureHttpRequest::sharedCCRequest() {
    static MyCCGetPictureHttpRequest* instance = new MyCCGetPictureHttpRequest();
    return instance;
}

engine::HttpClient* MyCCGetPictureHttpRequest::client() const {
    return client_ != nullptr ? client_ : engine::HttpClient::getInstance();
}

// The new generation must go with the zeroed count: a late completion from the earlier client
// would otherwise take running_ below zero. Queued requests are dropped without running their
// callbacks, so nothing is announced for them.
void MyCCGetPictureHttpRequest::setHttpClient(engine::HttpClient* client) {
    client_ = client;
    ++generation_;
    running_ = 0;
    queued_.clear();
}

void MyCCGetPictureHttpRequest::send(engine::HttpRequest request) {
    if (running_ >= kMaxRunning) {
        queued_.push_back(std::move(request));
        return;
    }
    ++running_;
    // The request's own callback is taken out first, since the wrapper that replaces it has to
    // call it at the end.
    auto callback = std::move(request.callback);
    request.callback = [this, callback, generation = generation_](const engine::HttpResponse& response) {
        // The next one goes out first, so that a long queue keeps the pipe full.
        if (generation == generation_) {
            // The slot is freed before send() is called again, or send() would find the limit
            // reached and put the request at the back of the queue. With 4 running and 2 queued, a
            // completion goes to 3, then back to 4 with 1 queued.
            --running_;
            if (!queued_.empty()) {
                engine::HttpRequest next = std::move(queued_.front());
                queued_.pop_front();
                send(std::move(next));
            }
        }
        // Runs for an earlier client's completions too: they are left out of the count, but their
        // body is still stored and announced.
        callback(response);
    };
    client()->send(std::move(request));
}

void MyCCGetPictureHttpRequest::newGetRequest(engine::RefString* url, std::string fileTag, std::string fileExt,
                                              std::string /*extra*/) {
    // Both forms are checked because joining can hide a bad tag: ".." with ".png" gives "...png",
    // which is a plain name. A refusal posts no notification.
    if (!ImageEngine::isPlainFileName(fileTag) || !ImageEngine::isPlainFileName(fileTag + fileExt)) {
        engine::log("MyCCGetPictureHttpRequest: refused the file tag \"%s\" (not a plain file name)",
                    fileTag.c_str());
        return;
    }
    engine::HttpRequest request;
    request.method = engine::HttpMethod::Get;
    request.url = url != nullptr ? url->getString() : std::string();
    request.tag = fileTag;
    // The extension lives as long as the completion callback, which the client
    // drops after running it or when the request is cancelled: nothing leaks.
    auto extension = std::make_shared<std::string>(std::move(fileExt));
    request.userData = extension.get();
    request.callback = [this, extension](const engine::HttpResponse& response) {
        onRequestComplete(client(), &response);
    };
    send(std::move(request));
}

void MyCCGetPictureHttpRequest::onRequestComplete(engine::HttpClient* /*client*/, const engine::HttpResponse* response) {
    // Without a response there is no tag to post under, so this is the one path that announces
    // nothing.
    if (response == nullptr) {
        engine::log("Response is NULL!");
        return;
    }
    const std::string& tag = response->tag;
    if (!tag.empty()) engine::log("%s completed", tag.c_str());
    engine::log("HTTP Status Code = %d, tag = %s", response->responseCode, tag.c_str());

    // Stays false on every failing branch below, so the single post at the end covers success and
    // failure alike.
    bool written = false;
    if (!response->succeeded) {
        engine::log("HTTP Request Failed! statucCode = %d", response->responseCode);
    } else {
        const std::string extension =
            response->userData != nullptr ? *static_cast<const std::string*>(response->userData) : std::string();
        const std::string path = engine::FileUtils::getInstance()->getWritablePath() + tag;
        engine::log("path = %s", path.c_str());
        engine::log("fileHeadStr = %s , url = %s", printableHead(response->body, 2).c_str(), response->url.c_str());
        // The body's first bytes win over the requested extension: tag "abc" with ".png" and a
        // JPEG body is stored as "abc.jpg".
        const std::string suffix = startsLikeJpeg(response->body) ? ".jpg" : extension;
        engine::log("path = %s %s", path.c_str(), suffix.c_str());
        // Checked again because the suffix may have changed and this method can be called
        // directly. It has to come before clearPlace(), which may delete what is at that path.
        if (!ImageEngine::isPlainFileName(tag) || !ImageEngine::isPlainFileName(tag + suffix)) {
            engine::log("MyCCGetPictureHttpRequest: refused to store \"%s\" (not a plain file name)",
                        (tag + suffix).c_str());
        } else if (!clearPlace(tag + suffix)) {
            engine::log("MyCCGetPictureHttpRequest: cannot clear %s%s", path.c_str(), suffix.c_str());
        } else if (!engine::FileUtils::getInstance()->writeDataToFile(response->body, path + suffix)) {
            engine::log("MyCCGetPictureHttpRequest: cannot write %s%s", path.c_str(), suffix.c_str());
        } else {
            written = true;
        }
    }

    // Posted after the write has ended, so an observer told "1" can open the file at once.
    engine::RefDictionary* done = engine::RefDictionary::create();
    done->setObject(engine::RefString::create(tag), "file_tag");
    done->setObject(engine::RefString::create(written ? "1" : "0"), "isSuccess");
    engine::NotificationCenter::getInstance()->postNotification(tag, done);
}
