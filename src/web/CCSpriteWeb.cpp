#include "web/CCSpriteWeb.h"

#include <algorithm>
#include <utility>

#include "engine/event/NotificationCenter.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Texture2D.h"
#include "engine/platform/TextureCache.h"
#include "engine/scene/ClippingNode.h"
#include "web/ImageEngine.h"
#include "web/MD5.h"

using engine::FileUtils;
using engine::NotificationCenter;
using engine::Size;
using engine::Texture2D;
using engine::Vec2;

namespace {

constexpr const char* kDownloadExt = ".png";
constexpr const char* kExtra = "server_token";

Texture2D* localPicture(const std::string& name) {
    return name.empty() ? nullptr : engine::TextureCache::getInstance()->addImage(name);
}

bool cacheFileExists(const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    return !path.empty() && files->isFileExist(files->fullPathForFilename(path));
}

std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void removeCacheFile(const std::string& path) { ImageEngine::shareInstance()->removeFile(fileNameOf(path)); }

}  // namespace

CCSpriteWeb* CCSpriteWeb::spriteWithFile(const char* placeholder) { return spriteWithFile(placeholder, ""); }

CCSpriteWeb* CCSpriteWeb::spriteWithFile(const char* placeholder, const char* cover) {
    auto* sprite = new CCSpriteWeb();
    if (placeholder == nullptr || !sprite->initWithFile(placeholder)) {
        sprite->release();
        return nullptr;
    }
    sprite->autorelease();
    if (cover != nullptr && *cover != '\0') {
        if (engine::Sprite* coverSprite = engine::Sprite::create(cover)) {
            const Size size = sprite->getContentSize();
            coverSprite->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
            coverSprite->setPosition(size.width / 2, size.height / 2);
            sprite->addChild(coverSprite);
        }
    }
    return sprite;
}

bool CCSpriteWeb::init() {
    if (!engine::Sprite::init()) return false;
    resize_ = false;
    return true;
}

void CCSpriteWeb::setShowSize(Size size) {
    showSize_ = size;
    fitToShowSize();
}

void CCSpriteWeb::fitToShowSize() {
    const Size content = getContentSize();
    if (content.width > 0) setScaleX(showSize_.width / content.width);
    if (content.height > 0) setScaleY(showSize_.height / content.height);
}

std::string CCSpriteWeb::fileTagFor(const std::string& url) { return MD5::md5(url); }

std::string CCSpriteWeb::cachePathFor(const std::string& url) {
    const std::string base = FileUtils::getInstance()->getWritablePath() + fileTagFor(url);
    const std::string png = base + ".png";
    if (cacheFileExists(png)) return png;
    return base + ".jpg";
}

void CCSpriteWeb::show(Texture2D* texture) {
    if (texture == nullptr) return;
    if (!maskPic_.empty()) {
        clipSprite(texture, maskPic_, framePic_);
        return;
    }
    // A picture of another size than the last one still appears at the show size.
    setTexture(texture);
    if (hasShowSize()) fitToShowSize();
}

void CCSpriteWeb::endWait() {
    if (!waiting_) return;
    const std::string tag = fileTagFor(url_);
    ImageEngine::shareInstance()->removeSceneOneInfo(kSceneTag, tag, this);
    NotificationCenter::getInstance()->removeObserver(this, tag);
    waiting_ = false;
}

void CCSpriteWeb::setImageWith(std::string url, std::string defaultPic, std::string failPic) {
    if (!defaultPic.empty()) show(localPicture(defaultPic));

    // A sprite given a new URL stops waiting for the old one.
    if (url != url_) {
        endWait();
        endDecodeWait();
    }
    url_ = std::move(url);
    failPic_ = failPic.empty() ? defaultPic : std::move(failPic);
    defaultPic_ = std::move(defaultPic);
    if (decodeWaiting_) return;  // the cached copy is being decoded for this sprite already
    takeCachedCopy(false);
}

void CCSpriteWeb::startDownload() {
    if (waiting_) return;  // this sprite already waits for that download
    const std::string tag = fileTagFor(url_);
    NotificationCenter::getInstance()->addObserver(this, &CCSpriteWeb::picDownload, tag, nullptr);
    waiting_ = true;
    ImageEngine::shareInstance()->downloadImage(url_, tag, kDownloadExt, kSceneTag, kExtra);
}

void CCSpriteWeb::showFailPicture() {
    if (!failPic_.empty()) show(localPicture(failPic_));
}

void CCSpriteWeb::takeCachedCopy(bool downloaded) {
    const std::string path = cachePathFor(url_);
    if (!cacheFileExists(path)) {
        // No copy: fetch one, or, after a failed download, the fail picture.
        if (downloaded) showFailPicture();
        else startDownload();
        return;
    }
    ImageEngine::Picture outcome = ImageEngine::Picture::Broken;
    Texture2D* texture = ImageEngine::shareInstance()->requestFileTexture(fileNameOf(path), showSize_, &outcome);
    if (outcome == ImageEngine::Picture::Pending) {
        // Decoded off the main thread: the rest follows in picDecoded.
        decodeWaiting_ = true;
        decodedFile_ = fileNameOf(path);
        decodedAfterDownload_ = downloaded;
        NotificationCenter::getInstance()->addObserver(this, &CCSpriteWeb::picDecoded,
                                                       ImageEngine::decodedName(decodedFile_), nullptr);
        return;
    }
    takeOutcome(texture, outcome, path, downloaded);
}

void CCSpriteWeb::takeOutcome(Texture2D* texture, ImageEngine::Picture outcome, const std::string& path,
                              bool downloaded) {
    if (texture != nullptr) {
        if (!downloaded) {
            endWait();
            show(texture);
        } else {
            showDownloaded(texture);
        }
        return;
    }
    if (outcome == ImageEngine::Picture::Broken) {
        // Not a picture: drop it, so that a download (now, or at the next
        // try after a failed one) fetches it again.
        removeCacheFile(path);
        if (!downloaded) {
            startDownload();
            return;
        }
    }
    // A picture too large (or without room in the budget) stays, and fails:
    // fetching it again would bring the same bytes.
    if (!downloaded) endWait();
    showFailPicture();
}

void CCSpriteWeb::picDecoded(engine::Ref* obj) {
    endDecodeWait();
    const ImageEngine::Picture outcome = ImageEngine::outcomeOf(obj);
    if (outcome == ImageEngine::Picture::Shown || outcome == ImageEngine::Picture::Pending) {
        // In the cache now (or a newer copy to decode): take it as a new look-up would.
        takeCachedCopy(decodedAfterDownload_);
        return;
    }
    takeOutcome(nullptr, outcome, FileUtils::getInstance()->getWritablePath() + decodedFile_, decodedAfterDownload_);
}

void CCSpriteWeb::endDecodeWait() {
    if (!decodeWaiting_) return;
    NotificationCenter::getInstance()->removeObserver(this, ImageEngine::decodedName(decodedFile_));
    decodeWaiting_ = false;
}

void CCSpriteWeb::showDownloaded(Texture2D* texture) {
    if (!maskPic_.empty()) {
        clipSprite(texture, maskPic_, framePic_);
    } else if (resize_ && hasShowSize()) {
        // The sprite takes the texture's size with it, so the show size
        // goes on after; the content is then drawn at that size as it is.
        setTexture(texture);
        setContentSize(showSize_);
        setScale(1.f);
    } else {
        show(texture);
    }
}

void CCSpriteWeb::setImageWith(std::string url, std::string defaultPic, std::string failPic, bool resize) {
    resize_ = resize;
    setImageWith(std::move(url), std::move(defaultPic), std::move(failPic));
}

void CCSpriteWeb::setImageWith(std::string url, std::string defaultPic, std::string failPic, std::string maskPic,
                               std::string framePic) {
    maskPic_ = std::move(maskPic);
    framePic_ = std::move(framePic);
    setImageWith(std::move(url), std::move(defaultPic), std::move(failPic));
}

void CCSpriteWeb::picDownload(engine::Ref* /*obj*/) {
    // The download engine's entry went with the download: only the
    // observation is left to end.
    NotificationCenter::getInstance()->removeObserver(this, fileTagFor(url_));
    waiting_ = false;
    takeCachedCopy(true);
}

void CCSpriteWeb::dropShowing() {
    for (engine::Node** child : {&clip_, &frame_}) {
        if (*child == nullptr) continue;
        if ((*child)->getParent() == this) removeChild(*child);
        (*child)->release();
        *child = nullptr;
    }
}

CCSpriteWeb::~CCSpriteWeb() {
    // The children go with the node; only this sprite's own references are given back.
    if (clip_ != nullptr) clip_->release();
    if (frame_ != nullptr) frame_->release();
}

void CCSpriteWeb::clipSprite(Texture2D* texture, std::string maskPic, std::string framePic) {
    if (texture == nullptr) return;
    setTexture(texture);
    if (maskPic.empty()) return;
    Texture2D* maskTexture = localPicture(maskPic);
    engine::Sprite* stencil = engine::Sprite::create(maskPic);
    if (maskTexture == nullptr || stencil == nullptr) return;  // no mask to cut with: shown whole
    setTexture(maskTexture);
    // The new showing takes the place of the last one.
    dropShowing();

    stencil->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    stencil->setPosition(0, 0);

    engine::ClippingNode* clipper = engine::ClippingNode::create(stencil);
    clipper->setInverted(false);
    clipper->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    clipper->setPosition(0, 0);
    clipper->setAlphaThreshold(0.5f);
    addChild(clipper);
    clip_ = clipper;
    clip_->retain();

    const Size mask = stencil->getContentSize();
    engine::Sprite* content = engine::Sprite::createWithTexture(texture);
    const Size picture = content->getContentSize();
    content->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    content->setPosition(0, 0);
    if (picture.width > 0 && picture.height > 0) {
        content->setScale(std::max(mask.width / picture.width, mask.height / picture.height));
    }
    content->setContentSize(mask);
    clipper->addChild(content);

    if (!framePic.empty()) {
        if (engine::Sprite* frame = engine::Sprite::create(framePic)) {
            frame->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
            frame->setPosition(mask.width / 2, mask.height / 2);
            addChild(frame);
            frame_ = frame;
            frame_->retain();
        }
    }
}

void CCSpriteWeb::onExit() {
    // Ends this sprite's own wait only: others of the same URL keep theirs.
    endWait();
    endDecodeWait();
    engine::Sprite::onExit();
}
