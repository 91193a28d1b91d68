#pragma once
// The picture download engine: one process-wide object in front of the
// picture downloader. Scenes queue downloads with downloadImage(); one
// download runs per file tag however many scenes wait for it, and its end is
// relayed to each waiting scene under "<scene tag>_<file tag>", in the order
// the scenes were queued. Also small file operations on the writable
// directory, and the decoding of downloaded pictures: each file is decoded
// once, within a size bound, into a texture that every sprite showing it
// shares, under the texture cache's budget for outside pictures. Names and
// file tags must be plain file names (no '/', not "." or ".."); anything
// else is refused. Main thread only.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/RefDictionary.h"
#include "engine/base/Vector.h"

namespace engine {
class Image;
class Texture2D;
}  // namespace engine

class ImageEngine : public engine::Ref {
public:
    // The singleton, made (and emptied) on first use; lives until the process ends.
    static ImageEngine* shareInstance();

    // Empties the pending list and forgets the downloads on their way.
    void initInfos();

    // True when the name is a regular file that can be opened for reading in
    // the writable directory.
    bool imageIsDownload(std::string name);

    // What came of decoding a downloaded picture.
    enum class Picture {
        Shown,     // the texture is there
        Broken,    // missing, not a regular file, or not a picture: worth fetching again
        TooLarge,  // a picture, but larger than its bound: fetching again will not help
        NoRoom,    // a picture within bounds, but the budget is full of pictures in use
        Pending,   // being decoded off the main thread: decodedName(name) is posted when done
    };
    // Pictures of at most this many pixels are decoded at once, on the main
    // thread (a millisecond or two); larger ones on the picture decoder's thread.
    static constexpr long kDecodeInPlacePixels = 512L * 512L;
    // The notification posted (on the main thread) when a picture decoded off
    // the main thread is ready: a dictionary with "file" (the name) and
    // "outcome": "shown" (the texture is in the cache now), "broken",
    // "noroom", or "retry" (the file changed meanwhile: ask again).
    static std::string decodedName(const std::string& name) { return "decoded_" + name; }
    static Picture outcomeOf(engine::Ref* decodedNotice);
    // The largest picture decoded for a show size: four times the show size on
    // each axis (room for dense screens and for cropping), never more than
    // 2048 on an axis; 2048 x 2048 for an axis without a show size.
    static constexpr int kMaxPictureSide = 2048;
    static constexpr float kShowSizeHeadroom = 4.f;
    static void pictureBound(engine::Size showSize, int* maxWidth, int* maxHeight);

    // The texture of that file of the writable directory, shared: decoded
    // once (the size is read from the header first, and a picture larger than
    // pictureBound(showSize) is refused before any decoding), then found in
    // the texture cache until the file is removed or downloaded again through
    // this engine. Counts against the texture cache's budget. Null, with the
    // reason in `outcome` (may be null), when there is no texture.
    engine::Texture2D* getFileTexture(std::string name, engine::Size showSize, Picture* outcome = nullptr);
    // The same without a show size (bounded by 2048 x 2048).
    engine::Texture2D* getFileTexture(std::string name);
    // As getFileTexture, but a large picture (more than kDecodeInPlacePixels)
    // not yet decoded is decoded off the main thread: null with Pending, and
    // decodedName(name) is posted when it is done. A file already being
    // decoded is not decoded twice.
    engine::Texture2D* requestFileTexture(const std::string& name, engine::Size showSize, Picture* outcome);
    // Deletes that entry of the writable directory, whatever it is (a
    // directory goes with its contents), and forgets its texture.
    void removeFile(std::string name);
    // Forgets the decoded texture of that file (sprites showing it keep it).
    void forgetTexture(const std::string& name);

    // Queues a download of `url`, stored as fileTag + fileExt (".jpg" when the
    // body is a JPEG). Every call is one wait of (scene, file): a second call
    // with the same two tags keeps the one entry and adds a wait; a file tag
    // already on its way (even when nobody waits for it any more) is not
    // fetched again. `extra` is not used.
    void downloadImage(std::string url, std::string fileTag, std::string fileExt, std::string sceneTag,
                       std::string extra);
    // Handler of the downloader's notification (named by the file tag).
    void onDownloadImage(engine::Ref* obj);

    // Drops every pending entry of the scene; `observer` (may be null) stops
    // observing their relay names. The downloads themselves go on.
    void removeSceneInfos(std::string sceneTag, engine::Ref* observer);
    // Ends one wait of the pair: the entry goes with its last wait, so other
    // parties waiting under the same tags keep it. `observer` (may be null)
    // stops observing the relay name. Nothing when the pair is not pending.
    void removeSceneOneInfo(std::string sceneTag, std::string fileTag, engine::Ref* observer);

    // The pending entries (dictionaries of "file_tag", "scene_tag" and
    // "file_ext"), oldest first. A copy, made on each call.
    engine::Vector<engine::RefDictionary*> getPendingInfos() const;
    // How many waits the pair has; 0 when not pending.
    int waitCount(const std::string& sceneTag, const std::string& fileTag) const;
    // Whether a download of the file tag was started and not yet announced.
    bool isDownloading(const std::string& fileTag) const { return downloading_.count(fileTag) != 0; }

    // The relay name of one scene for one file: "<scene tag>_<file tag>".
    static std::string relayName(const std::string& sceneTag, const std::string& fileTag);
    // True for a name that may be joined to the writable directory: not
    // empty, not "." or "..", without '/', '\\' or control characters.
    static bool isPlainFileName(const std::string& name);
    // The writable directory followed by the name; empty for a name that is
    // not a plain file name.
    static std::string writablePathFor(const std::string& name);

private:
    ImageEngine() = default;

    struct Entry {
        engine::RefDictionary* info;  // retained
        std::string sceneTag;
        std::string fileTag;
        int waits;
    };
    using EntryMap = std::map<std::uint64_t, Entry>;  // by age: the key grows with each new entry

    void eraseEntry(EntryMap::iterator it);
    engine::Texture2D* loadFileTexture(const std::string& name, engine::Size showSize, bool mayDefer,
                                       Picture* outcome);
    void onDecoded(const std::string& name, std::uint64_t generation, engine::Image& image);

    EntryMap entries_;
    // file tag -> its entries (keys of entries_), oldest first; a file has few.
    std::unordered_map<std::string, std::vector<std::uint64_t>> byFile_;
    std::unordered_set<std::string> downloading_;
    std::unordered_set<std::string> decoding_;  // names being decoded off the main thread
    // Grows with every copy of a file forgotten, so that a decoding of an
    // earlier copy is not taken for the new one.
    std::unordered_map<std::string, std::uint64_t> fileGeneration_;
    std::uint64_t nextKey_ = 1;
};
