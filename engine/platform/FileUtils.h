#pragma once
// Files of the application: resources found through search paths, and the
// per-user writable directory. Main thread only.
//
// A resource name is looked up on disk once: where it was found is
// remembered until the resource root or the search paths change, or a file
// is written or removed through this class (names not found are looked up
// again every time). Code that changes files some other way calls
// purgeCachedEntries() before it asks again.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class FileUtils {
public:
    // The process-wide instance, created on first use.
    static FileUtils* getInstance();

    // Directory that relative search paths are taken from (default: the current
    // directory). Stored with a trailing '/'.
    void setResourceRoot(const std::string& dir);
    const std::string& getResourceRoot() const { return resourceRoot_; }

    // Search paths are tried in order, then the resource root itself. A relative
    // path is taken below the resource root; each is stored with a trailing '/'.
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // Full path of a resource name: an absolute name that exists is returned as
    // is; otherwise the first search path holding the name wins. Empty when the
    // file is found nowhere.
    std::string fullPathForFilename(const std::string& name) const;

    // Forgets where names were found.
    void purgeCachedEntries();
    // Changes whenever the remembered lookups are forgotten, so that caches
    // keyed by resource name (textures, particle lists) know to start again.
    std::uint64_t getLookupGeneration() const { return lookupGeneration_; }

    // Whole content of a file (resolved as above). Empty when the file cannot be
    // read; `ok`, when given, tells an empty file from a missing one.
    std::vector<unsigned char> getFileData(const std::string& name, bool* ok = nullptr) const;
    std::string getStringFromFile(const std::string& name) const;

    // True when the name resolves to a regular file.
    bool isFileExist(const std::string& name) const;

    // Deletes a file given by full path; true when it is gone afterwards.
    bool removeFile(const std::string& path) const;

    // Writes a whole file (by full path) through a temporary name and a rename,
    // so a reader never sees half of it. True on success.
    bool writeDataToFile(const std::vector<unsigned char>& data, const std::string& path) const;

    // The writable directory, ending with '/': VIDUV_WRITABLE_DIR when set,
    // else $XDG_DATA_HOME/viduv/, else ~/.local/share/viduv/ ($HOME, else the
    // user's home in the password database). Created on first use, mode 0700.
    // Without any home: a private directory made for this run (mkdtemp, 0700,
    // named in a warning), never a shared fixed path; empty if even that
    // cannot be made. setWritablePath() overrides all of these (an empty path
    // restores them).
    std::string getWritablePath() const;
    void setWritablePath(const std::string& dir);

    // The cache directory (files that may be lost), ending with '/':
    // $XDG_CACHE_HOME/viduv/, else ~/.cache/viduv/, else "cache/" in the
    // run's private directory. A writable directory chosen for the run
    // (VIDUV_WRITABLE_DIR or setWritablePath) holds the cache too, so a test
    // keeps all its files in one place. setCachePath() overrides all of these.
    std::string getCachePath() const;
    void setCachePath(const std::string& dir);

private:
    FileUtils();

    // Called by every change that may move a name to another file.
    void forgetLookups() const;

    std::string resourceRoot_;
    std::vector<std::string> searchPaths_;
    std::string writableOverride_;
    std::string cacheOverride_;
    // Made on first need, for the whole run.
    std::string privateDirectory() const;
    mutable std::string privateDirectory_;
    mutable bool privateDirectoryFailed_ = false;
    mutable std::unordered_map<std::string, std::string> foundPaths_;  // relative name -> full path
    mutable std::uint64_t lookupGeneration_ = 1;
};

}  // namespace engine
