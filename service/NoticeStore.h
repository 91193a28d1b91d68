#pragma once
// The service's database: notices with their banner pictures, and update
// offers, in one SQLite file. Writers (the admin commands) open it read-write:
// WAL journal, synchronous=FULL, the schema brought to kSchemaVersion by the
// migrations in order. The server opens it read-only, so several servers can
// share one file. Every statement binds its values; no text is ever spliced
// into SQL. One NoticeStore per thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace service {

struct Banner {
    std::int64_t id = 0;
    std::string contentType;  // "image/png" or "image/jpeg"
    std::string md5;          // 32 lower-case hex digits of the bytes
    std::string bytes;
};

struct Notice {
    std::int64_t id = 0;
    std::string title;
    std::string link;
    std::string button;
    std::int64_t bannerId = 0;
    int width = 0;   // banner size in pixels
    int height = 0;
};

struct Update {
    std::int64_t id = 0;
    std::string bid;      // bundle id, e.g. "com.cindraval.viduv"
    std::string os;       // e.g. "Android"
    std::string version;  // dotted decimal, e.g. "1.3"
    std::string title;
    std::string details;
    std::string link;
    bool required = false;
};

class NoticeStore {
public:
    static constexpr int kSchemaVersion = 1;
    enum class Mode { ReadWrite, ReadOnly };

    // Opens (read-write: creates and migrates) the database; null with
    // `error` set when it cannot be opened or is newer than this program.
    static std::unique_ptr<NoticeStore> open(const std::string& path, Mode mode, std::string& error);
    ~NoticeStore();
    NoticeStore(const NoticeStore&) = delete;
    NoticeStore& operator=(const NoticeStore&) = delete;

    int schemaVersion() const;

    // Stores the banner and the notice in one transaction; the new notice's
    // id, or 0 (with `error`) when nothing was stored.
    std::int64_t addNotice(Notice notice, const Banner& banner, std::string& error);
    // Newest first.
    std::vector<Notice> notices() const;
    // Removes the notice and its banner; false when there is no such notice.
    bool removeNotice(std::int64_t id);
    std::optional<Banner> banner(std::int64_t id) const;

    std::int64_t publishUpdate(const Update& update, std::string& error);
    // Newest first.
    std::vector<Update> updates() const;
    bool withdrawUpdate(std::int64_t id);

private:
    explicit NoticeStore(sqlite3* db) : db_(db) {}
    bool migrate(std::string& error);
    bool exec(const char* sql, std::string& error);

    sqlite3* db_ = nullptr;
};

}  // namespace service
