#include "web/ImageEngine.h"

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
#include "engine/platform/Texture2D.h"
#include "web/MyCCGetPictureHttpRequest.h"

using engine::NotificationCenter;
using engine::RefDictionary;
using engine::RefString;

namespace {

constexpr const char* kFileTag = "file_tag";
constexpr const char* kSceneTag = "scene_tag";
constexpr const char* kFileExt = "file_ext";
constexpr const char* kIsSuccess = "isSuccess";

}  // namespace

ImageEngine* ImageEngine::shareInstance() {
    static ImageEngine* instance = [] {
        auto* engineInstance = new ImageEngine();
        engineInstance->initInfos();
        return engineInstance;
    }();
    return instance;
}

void ImageEngine::initInfos() { pending_.clear(); }

bool ImageEngine::isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f) return false;
    }
    return true;
}

std::string ImageEngine::writablePathFor(const std::string& name) {
    if (!isPlainFileName(name)) return {};
    return engine::FileUtils::getInstance()->getWritablePath() + name;
}

std::string ImageEngine::relayName(const std::string& sceneTag, const std::string& fileTag) {
    return sceneTag + "_" + fileTag;
}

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

engine::Texture2D* ImageEngine::getFileTexture(std::string name) {
    const std::string path = writablePathFor(name);
    if (path.empty()) return nullptr;
    bool ok = false;
    const std::vector<unsigned char> data = engine::FileUtils::getInstance()->getFileData(path, &ok);
    if (!ok || data.empty()) return nullptr;
    engine::Image image;
    if (!image.initWithImageData(data.data(), data.size())) return nullptr;
    return engine::Texture2D::createWithImage(image);
}

void ImageEngine::removeFile(std::string name) {
    const std::string path = writablePathFor(name);
    if (path.empty()) return;
    engine::FileUtils::getInstance()->removeFile(path);
}

void ImageEngine::downloadImage(std::string url, std::string fileTag, std::string fileExt, std::string sceneTag,
                                std::string extra) {
    if (!isPlainFileName(fileTag) || !isPlainFileName(fileTag + fileExt)) {
        engine::log("ImageEngine: refused the file tag \"%s\" with \"%s\" (not a plain file name)", fileTag.c_str(),
                    fileExt.c_str());
        return;
    }
    bool onItsWay = false;
    for (RefDictionary* entry : pending_) {
        if (entry->stringForKey(kFileTag) != fileTag) continue;
        onItsWay = true;
        if (entry->stringForKey(kSceneTag) == sceneTag) return;  // the same request again
    }

    RefDictionary* entry = RefDictionary::create();
    entry->setObject(RefString::create(fileTag), kFileTag);
    entry->setObject(RefString::create(sceneTag), kSceneTag);
    entry->setObject(RefString::create(fileExt), kFileExt);
    pending_.pushBack(entry);

    if (onItsWay) return;  // the earlier download serves this entry too
    NotificationCenter::getInstance()->addObserver(this, &ImageEngine::onDownloadImage, fileTag, nullptr);
    MyCCGetPictureHttpRequest::sharedCCRequest()->newGetRequest(RefString::create(url), fileTag, fileExt,
                                                                std::move(extra));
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
    engine::Vector<RefDictionary*> waiting;
    for (RefDictionary* entry : pending_) {
        if (entry->stringForKey(kFileTag) == fileTag) served.pushBack(entry);
        else waiting.pushBack(entry);
    }
    pending_.swap(waiting);
    NotificationCenter::getInstance()->removeObserver(this, fileTag);

    for (RefDictionary* entry : served) {
        RefDictionary* relay = RefDictionary::create();
        relay->setObject(entry->objectForKey(kFileTag), kFileTag);
        relay->setObject(entry->objectForKey(kFileExt), kFileExt);
        relay->setObject(entry->objectForKey(kSceneTag), kSceneTag);
        if (isSuccess != nullptr) relay->setObject(isSuccess, kIsSuccess);
        NotificationCenter::getInstance()->postNotification(relayName(entry->stringForKey(kSceneTag), fileTag), relay);
    }
}

void ImageEngine::removeSceneInfos(std::string sceneTag, engine::Ref* observer) {
    engine::Vector<RefDictionary*> kept;
    for (RefDictionary* entry : pending_) {
        if (entry->stringForKey(kSceneTag) != sceneTag) {
            kept.pushBack(entry);
            continue;
        }
        if (observer != nullptr) {
            NotificationCenter::getInstance()->removeObserver(observer,
                                                              relayName(sceneTag, entry->stringForKey(kFileTag)));
        }
    }
    pending_.swap(kept);
}

void ImageEngine::removeSceneOneInfo(std::string sceneTag, std::string fileTag, engine::Ref* observer) {
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        RefDictionary* entry = pending_[i];
        if (entry->stringForKey(kSceneTag) != sceneTag || entry->stringForKey(kFileTag) != fileTag) continue;
        pending_.erase(i);
        if (observer != nullptr) {
            NotificationCenter::getInstance()->removeObserver(observer, relayName(sceneTag, fileTag));
        }
        return;
    }
}
