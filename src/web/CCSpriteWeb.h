#pragma once
// A sprite that shows a picture from the web. It shows a local placeholder,
// then the cached copy of the web picture (<md5 of the URL>.png, else .jpg,
// in the writable directory) or, when there is none, asks ImageEngine for a
// download and swaps the picture in when it ends (the fail picture when it
// failed). A cached file that does not decode is deleted, so the next try
// downloads it again; a picture too large for the show size (or without room
// in the pictures' budget) shows the fail picture. Sprites of one URL share
// one decoded texture; a large copy is decoded off the main thread and shown
// on a later frame (the last picture stays until then). With a mask picture the picture shown is cut to the
// mask's shape, a frame picture on top; a new showing replaces the last.
// Leaving the stage ends this sprite's wait (other sprites of the URL keep
// theirs): a later download does not touch it. Main thread only.

#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/Sprite.h"
#include "web/ImageEngine.h"

namespace engine {
class Texture2D;
}

class CCSpriteWeb : public engine::Sprite {
public:
    // The scene tag of every web sprite's downloads.
    static constexpr const char* kSceneTag = "spriteWebs";

    // A web sprite showing the placeholder picture, autoreleased; null when
    // the picture cannot be loaded. A non-empty cover is added as a child
    // sprite centred on the placeholder.
    static CCSpriteWeb* spriteWithFile(const char* placeholder);
    static CCSpriteWeb* spriteWithFile(const char* placeholder, const char* cover);

    bool init() override;

    // Stores the size the pictures should appear at and scales the sprite so
    // that its content appears at it (an axis whose content size is 0 keeps
    // its scale). A show size without width counts as none.
    void setShowSize(engine::Size size);
    const engine::Size& getShowSize() const { return showSize_; }

    // Starts showing the picture at `url`; defaultPic (when not empty) shows
    // until it is ready, failPic (defaultPic when empty) after a failed
    // download. Once a show size is set, every unmasked picture appears at
    // it: with `resize` a downloaded picture takes the show size as its
    // content size at scale 1, any other picture keeps its own content size
    // and is scaled to the show size. Without a show size the pictures keep
    // their own size and the sprite its scale. Masked pictures are not sized.
    void setImageWith(std::string url, std::string defaultPic, std::string failPic);
    void setImageWith(std::string url, std::string defaultPic, std::string failPic, bool resize);
    void setImageWith(std::string url, std::string defaultPic, std::string failPic, std::string maskPic,
                      std::string framePic);

    // Handler of the download notification (named by the file tag).
    void picDownload(engine::Ref* obj);
    // Handler of the notification of a copy decoded off the main thread.
    void picDecoded(engine::Ref* obj);
    // Shows the texture cut to maskPic's shape, framePic on top, in place of
    // the clipping node and frame sprite of the last call. Null texture: nothing.
    void clipSprite(engine::Texture2D* texture, std::string maskPic, std::string framePic);

    void onExit() override;

    bool isResize() const { return resize_; }
    const std::string& getUrl() const { return url_; }
    const std::string& getDefaultPic() const { return defaultPic_; }
    const std::string& getFailPic() const { return failPic_; }
    // True between a download request and its end (or leaving the stage).
    bool isWaiting() const { return waiting_; }
    // True while a large cached copy is decoded off the main thread for it.
    bool isWaitingForDecoding() const { return decodeWaiting_; }

    // The file tag of a URL: its MD5 digest in 32 lower-case hex digits.
    static std::string fileTagFor(const std::string& url);
    // The cache file of a URL: <writable dir><tag>.png when it exists, else
    // the same with .jpg (whether or not that exists).
    static std::string cachePathFor(const std::string& url);

protected:
    CCSpriteWeb() = default;
    ~CCSpriteWeb() override;

private:
    void show(engine::Texture2D* texture);
    // Ends the wait for the stored URL's download, if any.
    void endWait();
    void endDecodeWait();
    void startDownload();
    void showFailPicture();
    // Looks for the cached copy of the URL and shows it, fetches it, or waits
    // for its decoding; `downloaded` after the download ended.
    void takeCachedCopy(bool downloaded);
    void takeOutcome(engine::Texture2D* texture, ImageEngine::Picture outcome, const std::string& path,
                     bool downloaded);
    // A freshly downloaded picture, with the resize flag applied.
    void showDownloaded(engine::Texture2D* texture);
    // Takes the last masked showing's clipping node and frame off the sprite.
    void dropShowing();
    bool hasShowSize() const { return showSize_.width > 0; }
    // Scales the sprite from its content size to the show size.
    void fitToShowSize();

    bool resize_ = false;
    bool waiting_ = false;
    bool decodeWaiting_ = false;
    bool decodedAfterDownload_ = false;
    std::string decodedFile_;  // the cache file being decoded for this sprite
    engine::Size showSize_;
    std::string url_;
    std::string defaultPic_;
    std::string failPic_;
    std::string maskPic_;
    std::string framePic_;
    engine::Node* clip_ = nullptr;   // retained: the last masked showing
    engine::Node* frame_ = nullptr;  // retained
};
