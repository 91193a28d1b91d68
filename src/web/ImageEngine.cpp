/*
 * Turns picture files in the writable directory into budgeted textures, and tracks which parties
 * wait for which download. A download request becomes one entry per pair of file tag and scene
 * tag; the first entry of a file tag starts the HTTP request, whose end arrives as a notification
 * named by that tag and is relayed once per entry. A texture request goes from the shared cache
 * through checks on file size and picture header to a decode, in place or deferred; a deferred one
 * ends in onDecoded, which posts the outcome. entries_ and byFile_ describe the same entries and
 * must change together, while fileGeneration_ tells a deferred decode whether its file was
 * replaced meanwhile.
 */
#include "web/ImageEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/RefDictionary.h"
#include "engine/base/RefString.h"
#include "engine/event/NotificationCenter.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/platform/ImageDecoder.h"
#include "engine/platform/Texture2D.h"
#include "engine/platform/TextureCache.h"
#include "web/MyCCGetPictureHttpRequest.h"

using engine::NotificationCenter;
using engine::RefDictionary;
using engine::RefString;

namespace {

// These keys are both read from the finished-download notification and written to the relays, so
// its poster and the relay handlers must spell them the same way.
constexpr const char* kFileTag = "file_tag";
constexpr const char* kSceneTag = "scene_tag";
constexpr const char* kFileExt = "file_ext";
constexpr const char* kIsSuccess = "isSuccess";
constexpr const char* kFile = "file";
constexpr const char* kOutcome = "outcome";
// A downloaded file larger than any body the HTTP client accepts is no picture of ours.
constexpr std::uintmax_t kMaxPictureFileBytes = std::uintmax_t{32} << 20;

}  // namespace

ImageEngine* ImageEngine::shareInstance() {
    // Built on the first call and never deleted, so the observer registrations made with this
    // pointer and the decode callbacks keep a valid target.
    static ImageEngine* instance = [] {
        auto* engineInstance = new ImageEngine();
        engineInstance->initInfos();
        return engineInstance;
    }();
    return instance;
}

void ImageEngine::initInfos() {
    // Each entry owns one reference to its info, taken in downloadImage, which clearing the map
    // alone would not give back.
    for (auto& [key, entry] : entries_) entry.info->release();
    entries_.clear();
    byFile_.clear();
    downloading_.clear();
    decoding_.clear();
}

bool ImageEngine::isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        // Without the cast, bytes from 0x80 up (UTF-8 names) would be negative where char is
        // signed, and the test for control characters would refuse them.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f) return false;
    }
    return true;
}

// An empty result means the name was refused. Callers test for it before touching the disk, so a
// name with a separator or ".." never becomes a path.
std::string ImageEngine::writablePathFor(const std::string& name) {
    if (!isPlainFileName(name)) return {};
    return engine::FileUtils::getInstance()->getWritablePath() + name;
}

// The name a waiting party observes: scene tag "shop" and file tag "ab12" give "shop_ab12".
// Posting and removing observers both build it here, so they stay in step.
std::string ImageEngine::relayName(const std::string& sceneTag, const std::string& fileTag) {
    return sceneTag + "_" + fileTag;
}

// Tells only that a regular file can be opened for reading; its content may still fail to decode.
bool ImageEngine::imageIsDownload(std::string name) {
    const std::string path = writablePathFor(name);
    if (path.empty()) return false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;  // a directory opens too
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (fp == nullptr) return false;
    std::fclose(fp);
    return true;
}

void ImageEngine::pictureBound(engine::Size showSize, int* maxWidth, int* maxHeight) {
    const auto side = [](float shown) {
        // Written as a negation so that NaN, like zero and negative sizes, gets the general limit.
        // Each axis is bounded on its own.
        if (!(shown > 0.f)) return kMaxPictureSide;
        const double bound = std::ceil(static_cast<double>(shown) * kShowSizeHeadroom);
        // The comparison is made in double, before the cast, because converting a value beyond
        // int's range is undefined.
        return bound >= kMaxPictureSide ? kMaxPictureSide : std::max(1, static_cast<int>(bound));
    };
    *maxWidth = side(showSize.width);
    *maxHeight = side(showSize.height);
}

engine::Texture2D* ImageEngine::getFileTexture(std::string name) { return getFileTexture(std::move(name), {}); }

// Decodes in place whatever the picture's size, so the outcome is final on return and never
// Pending.
engine::Texture2D* ImageEngine::getFileTexture(std::string name, engine::Size showSize, Picture* outcome) {
    return loadFileTexture(name, showSize, false, outcome);
}

// A null return with Pending is no failure: the caller should observe decodedName(name) and ask
// again when the notice comes.
engine::Texture2D* ImageEngine::requestFileTexture(const std::string& name, engine::Size showSize, Picture* outcome) {
    return loadFileTexture(name, showSize, true, outcome);
}

// The strings must match those set in onDecoded. A missing dictionary or unknown string reads as
// Broken, on which CCSpriteWeb deletes the cached file, so a new outcome needs a case here.
// "retry" becomes Pending, which makes the receiver look the file up again.
ImageEngine::Picture ImageEngine::outcomeOf(engine::Ref* decodedNotice) {
    auto* dict = dynamic_cast<RefDictionary*>(decodedNotice);
    const std::string outcome = dict != nullptr ? dict->stringForKey(kOutcome) : std::string();
    if (outcome == "shown") return Picture::Shown;
    if (outcome == "noroom") return Picture::NoRoom;
    if (outcome == "retry") return Picture::Pending;
    return Picture::Broken;
}

void ImageEngine::onDecoded(const std::string& name, std::uint64_t generation, engine::Image& image) {
    // Erased before the notice is posted, so that a handler asking for the same file again can
    // start a fresh decode.
    decoding_.erase(name);
    const std::string path = writablePathFor(name);
    const char* outcome = "broken";
    std::error_code ec;
    if (fileGeneration_[name] != generation) {
        outcome = "retry";  // a new copy came meanwhile; this one is stale
    } else if (image.isValid() && std::filesystem::is_regular_file(path, ec)) {
        // The file must still exist, or a texture would be cached for a removed picture. The
        // budget is asked again because the room made before decoding may have been used since.
        outcome = engine::TextureCache::getInstance()->addBudgetedImage(image, path) != nullptr ? "shown" : "noroom";
    }
    RefDictionary* notice = RefDictionary::create();
    notice->setObject(RefString::create(name), kFile);
    notice->setObject(RefString::create(outcome), kOutcome);
    NotificationCenter::getInstance()->postNotification(decodedName(name), notice);
}

engine::Texture2D* ImageEngine::loadFileTexture(const std::string& name, engine::Size showSize, bool mayDefer,
                                                Picture* outcome) {
    Picture ignored;
    Picture& result = outcome != nullptr ? *outcome : ignored;
    // Every early return below that sets no other outcome therefore reports Broken.
    result = Picture::Broken;
    const std::string path = writablePathFor(name);
    if (path.empty()) return nullptr;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    // A texture already in the cache is returned before the size check, so a picture loaded for a
    // large show size is also given to a caller with a smaller one.
    if (engine::Texture2D* shared = cache->getTextureForKey(path)) {
        result = Picture::Shown;
        return shared;
    }
    // The size is checked before reading, since getFileData takes the whole file into memory.
    const std::uintmax_t fileBytes = std::filesystem::file_size(path, ec);
    if (ec || fileBytes == 0 || fileBytes > kMaxPictureFileBytes) return nullptr;

    bool ok = false;
    std::vector<unsigned char> data = engine::FileUtils::getInstance()->getFileData(path, &ok);
    if (!ok || data.empty()) return nullptr;
    // The header first: a tiny file can claim a picture of gigabytes.
    int width = 0, height = 0;
    if (!engine::Image::readSize(data.data(), data.size(), &width, &height)) return nullptr;
    int maxWidth = 0, maxHeight = 0;
    pictureBound(showSize, &maxWidth, &maxHeight);
    if (width > maxWidth || height > maxHeight) {
        engine::log("ImageEngine: refused %s: %d x %d is larger than %d x %d", name.c_str(), width, height, maxWidth,
                    maxHeight);
        result = Picture::TooLarge;
        return nullptr;
    }
    // Four bytes per pixel: 1024 x 512 needs 2,097,152 bytes. The factors are widened first so
    // that the product is not computed in int.
    if (!cache->makeRoomInBudget(std::size_t(width) * std::size_t(height) * 4)) {
        engine::log("ImageEngine: no room for %s (%d x %d): the pictures in use fill the budget", name.c_str(), width,
                    height);
        result = Picture::NoRoom;
        return nullptr;
    }
    if (mayDefer && long(width) * long(height) > kDecodeInPlacePixels) {
        result = Picture::Pending;
        // A second request joins the running decode: it gets Pending too, and the one notice
        // serves both.
        if (!decoding_.insert(name).second) return nullptr;  // on its way already
        const std::uint64_t generation = fileGeneration_[name];
        // The callback copies the name and generation, because the caller's string may be gone
        // when it runs.
        engine::ImageDecoder::getInstance()->decode(
            std::move(data), [name, generation](engine::Image& image) {
                ImageEngine::shareInstance()->onDecoded(name, generation, image);
            });
        return nullptr;
    }
    engine::Image image;
    if (!image.initWithImageData(data.data(), data.size())) return nullptr;
    engine::Texture2D* texture = cache->addBudgetedImage(image, path);
    if (texture != nullptr) result = Picture::Shown;
    return texture;
}

void ImageEngine::forgetTexture(const std::string& name) {
    const std::string path = writablePathFor(name);
    if (path.empty()) return;
    // Counted up even when no texture is cached, as a decode may be under way. One started at
    // generation 0 then finds 1 in onDecoded and reports "retry" instead of caching the old
    // picture.
    ++fileGeneration_[name];
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    if (cache->getTextureForKey(path) != nullptr) cache->removeTextureForKey(path);
}

void ImageEngine::removeFile(std::string name) {
    const std::string path = writablePathFor(name);
    if (path.empty()) return;
    forgetTexture(name);
    std::error_code ec;
    // symlink_status looks at the link itself, so a link to a directory does not count as a
    // directory here.
    const auto status = std::filesystem::symlink_status(path, ec);
    if (!ec && std::filesystem::is_directory(status)) {
        // A directory in a picture's place would stop every later copy: it goes whole.
        std::filesystem::remove_all(path, ec);
        if (ec) engine::log("ImageEngine: cannot remove the directory %s", path.c_str());
    }
    engine::FileUtils::getInstance()->removeFile(path);
}

void ImageEngine::downloadImage(std::string url, std::string fileTag, std::string fileExt, std::string sceneTag,
                                std::string extra) {
    if (!isPlainFileName(fileTag) || !isPlainFileName(fileTag + fileExt)) {
        engine::log("ImageEngine: refused the file tag \"%s\" with \"%s\" (not a plain file name)", fileTag.c_str(),
                    fileExt.c_str());
        return;
    }
    std::vector<std::uint64_t>& keys = byFile_[fileTag];
    for (const std::uint64_t key : keys) {
        Entry& entry = entries_.at(key);
        if (entry.sceneTag == sceneTag) {
            // Two sprites of one URL share an entry with waits 2; the first to leave brings it to
            // 1, and only the second removes it.
            ++entry.waits;  // the same pair again: one more party waits on the entry
            return;
        }
    }

    RefDictionary* info = RefDictionary::create();
    info->setObject(RefString::create(fileTag), kFileTag);
    info->setObject(RefString::create(sceneTag), kSceneTag);
    info->setObject(RefString::create(fileExt), kFileExt);
    // This reference belongs to the entry and is given back in eraseEntry or initInfos.
    info->retain();
    const std::uint64_t key = nextKey_++;
    entries_.emplace(key, Entry{info, sceneTag, fileTag, 1});
    keys.push_back(key);

    // A tag stays in downloading_ until its download ends, even if all its entries were removed,
    // so a late request joins it too. The URL and extra of a joining call are not used.
    if (!downloading_.insert(fileTag).second) return;  // the download on its way serves this entry too
    // Observed before the request is made, so that an end reported at once is not missed.
    NotificationCenter::getInstance()->addObserver(this, &ImageEngine::onDownloadImage, fileTag, nullptr);
    MyCCGetPictureHttpRequest::sharedCCRequest()->newGetRequest(RefString::create(url), fileTag, fileExt,
                                                                std::move(extra));
}

// Drops the entry from both maps and releases its info. It changes the key list in byFile_ and may
// destroy it, so a caller looping over that list must work on a copy or stop right after.
void ImageEngine::eraseEntry(EntryMap::iterator it) {
    auto file = byFile_.find(it->second.fileTag);
    if (file != byFile_.end()) {
        std::erase(file->second, it->first);
        if (file->second.empty()) byFile_.erase(file);
    }
    it->second.info->release();
    entries_.erase(it);
}

void ImageEngine::onDownloadImage(engine::Ref* obj) {
    auto* done = dynamic_cast<RefDictionary*>(obj);
    if (done == nullptr) return;
    const std::string fileTag = done->stringForKey(kFileTag);
    engine::Ref* isSuccess = done->objectForKey(kIsSuccess);

    // Take the entries out before relaying: a relay handler may queue the same
    // file again, and that must start a new download rather than join this
    // finished one.
    engine::Vector<RefDictionary*> served;
    if (auto file = byFile_.find(fileTag); file != byFile_.end()) {
        // A copy, because eraseEntry shrinks the original list and removes it with the last key.
        const std::vector<std::uint64_t> keys = file->second;
        for (const std::uint64_t key : keys) {
            auto it = entries_.find(key);
            served.pushBack(it->second.info);
            eraseEntry(it);
        }
    }
    downloading_.erase(fileTag);
    // Done before the relays: a handler that queues the file again registers a new observer under
    // this name, which a later removal would take away.
    NotificationCenter::getInstance()->removeObserver(this, fileTag);

    for (RefDictionary* entry : served) {
        RefDictionary* relay = RefDictionary::create();
        relay->setObject(entry->objectForKey(kFileTag), kFileTag);
        relay->setObject(entry->objectForKey(kFileExt), kFileExt);
        relay->setObject(entry->objectForKey(kSceneTag), kSceneTag);
        if (isSuccess != nullptr) relay->setObject(isSuccess, kIsSuccess);
        // One relay per entry, whatever its waits count, since parties of the same pair observe
        // the same name.
        NotificationCenter::getInstance()->postNotification(relayName(entry->stringForKey(kSceneTag), fileTag), relay);
    }
}

// Removes the scene's entries outright, ignoring their waits counts. Running downloads go on, but
// their end is no longer relayed to this scene.
void ImageEngine::removeSceneInfos(std::string sceneTag, engine::Ref* observer) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        // Taken before the erase, which invalidates the current iterator.
        auto next = std::next(it);
        if (it->second.sceneTag == sceneTag) {
            if (observer != nullptr) {
                NotificationCenter::getInstance()->removeObserver(observer, relayName(sceneTag, it->second.fileTag));
            }
            eraseEntry(it);
        }
        it = next;
    }
}

// Ends one party's wait. The observer is removed even while others keep the entry alive; an
// unknown pair changes nothing.
void ImageEngine::removeSceneOneInfo(std::string sceneTag, std::string fileTag, engine::Ref* observer) {
    auto file = byFile_.find(fileTag);
    if (file == byFile_.end()) return;
    for (const std::uint64_t key : file->second) {
        auto it = entries_.find(key);
        if (it->second.sceneTag != sceneTag) continue;
        if (--it->second.waits == 0) eraseEntry(it);
        if (observer != nullptr) NotificationCenter::getInstance()->removeObserver(observer, relayName(sceneTag, fileTag));
        return;
    }
}

engine::Vector<RefDictionary*> ImageEngine::getPendingInfos() const {
    engine::Vector<RefDictionary*> out;
    for (const auto& [key, entry] : entries_) out.pushBack(entry.info);
    return out;
}

int ImageEngine::waitCount(const std::string& sceneTag, const std::string& fileTag) const {
    auto file = byFile_.find(fileTag);
    if (file == byFile_.end()) return 0;
    for (const std::uint64_t key : file->second) {
        const Entry& entry = entries_.at(key);
        if (entry.sceneTag == sceneTag) return entry.waits;
    }
    return 0;
}
