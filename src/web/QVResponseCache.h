#pragma once
// Stored JSON replies of the desktop request service, one file per URL in a
// directory (by default "http-cache/" in the cache directory,
// ~/.cache/viduv/), named by
// the MD5 of the URL. Files are written whole through a temporary name, so a
// crash leaves the old reply or the new one. A reply's age is its file's
// modification time. Main thread only.

#include <string>

class QVResponseCache {
public:
    // The cache under the engine's cache directory.
    QVResponseCache();
    // A cache in a directory of its own (created on the first store).
    explicit QVResponseCache(std::string directory);

    // Replaces the stored reply of the URL. False when it cannot be written.
    bool store(const std::string& url, const std::string& body);
    // The stored reply, if there is one and it is not older than
    // `maxAgeSeconds` (0 or less: any age).
    bool load(const std::string& url, double maxAgeSeconds, std::string& body) const;
    // Drops the stored reply; true when none is left.
    bool remove(const std::string& url);

    // Full path of the file that holds the URL's reply.
    std::string pathFor(const std::string& url) const;
    const std::string& getDirectory() const { return directory_; }

private:
    std::string directory_;  // ends with '/'
};
