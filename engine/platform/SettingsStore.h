#pragma once
// The key-value settings store: ints, floats, bools and strings under UTF-8
// keys, kept in an SQLite file "settings.sqlite" in the writable directory.
//
// Every value is held in memory; set...() changes only memory, flush() writes
// all changes since the last flush in one transaction, after which they
// survive a crash of the process. Unflushed changes are also written, as a
// best effort, when the store is destroyed at a normal process exit.
//
// Each key has one type, the type of its last set. A get with another type (or
// of a missing key) returns the default: getInt("k") after setFloat("k", 2.5f)
// is the default, not 2. A damaged database file (no database, corrupt, or
// anything but a regular file in its place) is moved aside as
// "settings.sqlite.damaged-<unix time>" and a new store starts, with one log
// line. A file that cannot be used for other reasons (no access, a lock) is
// logged and left alone; the store then works from memory and flush() fails.
// Main thread only.

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>

struct sqlite3;

namespace engine {

class SettingsStore {
public:
    // The process-wide store, opened on first use from the writable directory
    // (FileUtils::getWritablePath()).
    static SettingsStore* getInstance();

    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    int getInt(const std::string& key, int defaultValue = 0) const;
    float getFloat(const std::string& key, float defaultValue = 0.0f) const;
    bool getBool(const std::string& key, bool defaultValue = false) const;
    std::string getString(const std::string& key, const std::string& defaultValue = {}) const;

    void setInt(const std::string& key, int value);
    // A NaN is kept in memory but does not survive a reload (SQLite stores no NaN).
    void setFloat(const std::string& key, float value);
    void setBool(const std::string& key, bool value);
    void setString(const std::string& key, const std::string& value);

    // True when a value of any type is stored under the key.
    bool hasKey(const std::string& key) const;
    // Forgets the key (any type); like a set, it reaches the file at the next flush.
    void remove(const std::string& key);

    // Writes every change since the last flush in one transaction. True when
    // they are on disk (also when there was nothing to write); false when
    // working from memory or when the write failed (the changes stay pending).
    bool flush();

    // Drops every unflushed change and reopens the database from `directory`
    // (empty: the current writable directory). Tests use it to read back what
    // is on disk and to switch to a fresh directory.
    void reload(const std::string& directory = {});

    // Full path of the database file; empty before the first open.
    const std::string& getDatabasePath() const { return path_; }
    // False while working from memory only.
    bool isPersistent() const { return db_ != nullptr; }

private:
    // Stored with kind = index() + 1 (1 int, 2 float, 3 bool, 4 string).
    using Value = std::variant<int, float, bool, std::string>;

    SettingsStore();
    void open(const std::string& directory);
    // Opens and reads path_. False when it cannot; `damage` then says what is
    // wrong with a damaged file, or is empty when the file was left alone.
    bool tryOpen(std::string& damage);
    // Renames path_ (and its journal) aside; the new name, or empty on failure.
    std::string moveAside();
    void close();
    bool loadAll();
    bool write(bool quiet);
    void set(const std::string& key, Value value);
    const Value* find(const std::string& key) const;

    sqlite3* db_ = nullptr;
    std::string path_;
    std::unordered_map<std::string, Value> values_;
    std::unordered_set<std::string> dirty_;
};

}  // namespace engine
