#pragma once
// The picture download engine: one process-wide object in front of the
// picture downloader. Scenes queue downloads with downloadImage(); one
// download runs per file tag however many scenes wait for it, and its end is
// relayed to each waiting scene under "<scene tag>_<file tag>", in the order
// the scenes were queued. Also small file operations on the writable
// directory. Names and file tags must be plain file names (no '/', not "."
// or ".."); anything else is refused. Main thread only.

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Vector.h"

namespace engine {
class RefDictionary;
class Texture2D;
}  // namespace engine

class ImageEngine : public engine::Ref {
public:
    // The singleton, made (and emptied) on first use; lives until the process ends.
    static ImageEngine* shareInstance();

    // Empties the pending list.
    void initInfos();

    // True when the file can be opened for reading in the writable directory.
    bool imageIsDownload(std::string name);
    // A new autoreleased texture decoded from that file of the writable
    // directory; null when the file cannot be read or does not decode. Not cached.
    engine::Texture2D* getFileTexture(std::string name);
    // Deletes that file of the writable directory.
    void removeFile(std::string name);

    // Queues a download of `url`, stored as fileTag + fileExt (".jpg" when the
    // body is a JPEG). A second call with the same two tags changes nothing;
    // a new scene for a file tag already on its way waits for that download.
    // `extra` is not used.
    void downloadImage(std::string url, std::string fileTag, std::string fileExt, std::string sceneTag,
                       std::string extra);
    // Handler of the downloader's notification (named by the file tag).
    void onDownloadImage(engine::Ref* obj);

    // Drops every pending entry of the scene; `observer` (may be null) stops
    // observing their relay names. The downloads themselves go on.
    void removeSceneInfos(std::string sceneTag, engine::Ref* observer);
    // Drops the first pending entry with both tags; nothing when there is none.
    void removeSceneOneInfo(std::string sceneTag, std::string fileTag, engine::Ref* observer);

    // The pending entries (dictionaries of "file_tag", "scene_tag" and
    // "file_ext"), oldest first.
    const engine::Vector<engine::RefDictionary*>& getPendingInfos() const { return pending_; }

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

    engine::Vector<engine::RefDictionary*> pending_;
};
