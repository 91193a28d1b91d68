/*
 * Turns each store operation into SQLite statements on one connection, which open() creates and
 * the destructor closes. A read-write open runs the migrations, while a read-only open just
 * compares the schema version, so the queries can count on the tables being there. Changes that
 * span two tables run between BEGIN IMMEDIATE and COMMIT, and a failing insert or delete rolls
 * them back. Reads copy columns into plain structs that do not depend on the connection
 * afterwards.
 */
#include "service/NoticeStore.h"

#include <sqlite3.h>

#include <utility>

namespace service {
namespace {

// The migrations, in order: entry i brings the schema from version i to i + 1.
const char* const kMigrations[] = {
    "CREATE TABLE banners ("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  content_type TEXT NOT NULL,"
    "  md5 TEXT NOT NULL,"
    "  bytes BLOB NOT NULL);"
    "CREATE TABLE notices ("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  title TEXT NOT NULL,"
    "  link TEXT NOT NULL,"
    "  button TEXT NOT NULL,"
    "  banner_id INTEGER NOT NULL REFERENCES banners(id),"
    "  width INTEGER NOT NULL,"
    "  height INTEGER NOT NULL);"
    "CREATE TABLE updates ("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  bid TEXT NOT NULL,"
    "  os TEXT NOT NULL,"
    "  version TEXT NOT NULL,"
    "  title TEXT NOT NULL,"
    "  details TEXT NOT NULL,"
    "  link TEXT NOT NULL,"
    "  required INTEGER NOT NULL);"
    "CREATE INDEX updates_by_target ON updates(bid, os);",
};
// migrate() indexes kMigrations by version up to kSchemaVersion, so a constant raised without a
// new entry would read past the array. This stops the build when the two differ.
static_assert(sizeof(kMigrations) / sizeof(kMigrations[0]) == NoticeStore::kSchemaVersion);

// One prepared statement, finalized when it goes out of scope.
class Statement {
public:
    // A failed prepare leaves stmt_ null. Binding to a null statement only returns an error code,
    // ignored here, so the failure shows up at step().
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    // Finalizing a null statement does nothing, so a failed prepare needs no special case.
    ~Statement() { sqlite3_finalize(stmt_); }
    // A copy would finalize the same handle twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    // Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the text, so the argument may be
    // gone before step(). Empty text still has a non-null pointer and is stored as empty, not
    // NULL, which the NOT NULL columns would refuse.
    Statement& bind(int index, const std::string& text) {
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bindBlob(int index, const std::string& bytes) {
        sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int index, std::int64_t value) {
        sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return stmt_ != nullptr ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    // Columns count from 0, unlike the parameters of bind().
    std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    // Serves text and blob columns alike: the length comes from SQLite, so zero bytes are kept.
    // The copy is needed because the pointer is invalid after the next step or finalize. NULL and
    // an empty blob both give a null pointer, hence an empty string.
    std::string text(int column) const {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
        return data != nullptr ? std::string(data, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
                               : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

// Opens the connection, then makes the schema usable: by migrating in read-write mode, by refusing
// any other version in read-only mode.
std::unique_ptr<NoticeStore> NoticeStore::open(const std::string& path, Mode mode, std::string& error) {
    sqlite3* db = nullptr;
    const int flags = mode == Mode::ReadWrite ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    // NOMUTEX turns off SQLite's own lock on the connection, so two threads must not use it at
    // once.
    if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // SQLite usually returns a handle even on failure. It holds the message, so it is read
        // first and closed after.
        error = "cannot open the database " + path + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    // From here the store owns the handle, and each early return closes it.
    std::unique_ptr<NoticeStore> store(new NoticeStore(db));
    sqlite3_busy_timeout(db, 5000);
    if (mode == Mode::ReadWrite) {
        if (!store->exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;", error) ||
            !store->migrate(error)) {
            error = path + ": " + error;
            return nullptr;
        }
        return store;
    }
    // Opening does not read the file's content, so this first query is what finds a file that is
    // no database.
    const int version = store->schemaVersion();
    if (version < 0) {
        error = path + ": not a notices database (" + sqlite3_errmsg(db) + ")";
        return nullptr;
    }
    if (version != kSchemaVersion) {
        error = path + ": schema version " + std::to_string(version) + ", this program reads " +
                std::to_string(kSchemaVersion) + " (run an admin command on it to migrate)";
        return nullptr;
    }
    return store;
}

NoticeStore::~NoticeStore() { sqlite3_close(db_); }

// Runs one or more statements separated by semicolons and stops at the first that fails. SQLite
// allocates the message, so it is copied into error before being freed; on success error is left
// alone.
bool NoticeStore::exec(const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message != nullptr ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    return false;
}

// A new database answers 0; -1 means the version could not be read.
int NoticeStore::schemaVersion() const {
    Statement read(db_, "PRAGMA user_version");
    if (read.step() != SQLITE_ROW) return -1;
    return static_cast<int>(read.integer(0));
}

bool NoticeStore::migrate(std::string& error) {
    // Takes the write lock before the version is read. Otherwise two programs opening a new file
    // could both see 0 and both create the tables; now the second waits, reads 1 and runs no
    // migration.
    if (!exec("BEGIN IMMEDIATE", error)) return false;
    const int from = schemaVersion();
    if (from < 0 || from > kSchemaVersion) {
        exec("ROLLBACK", error);
        // Set after the rollback, which may itself write to error.
        error = from < 0 ? std::string("not a notices database")
                         : "schema version " + std::to_string(from) + " is newer than this program's " +
                               std::to_string(kSchemaVersion);
        return false;
    }
    for (int version = from; version < kSchemaVersion; ++version) {
        if (!exec(kMigrations[version], error)) {
            // A separate string keeps a failing rollback from replacing the first error.
            std::string ignored;
            exec("ROLLBACK", ignored);
            error = "migration to schema version " + std::to_string(version + 1) + " failed: " + error;
            return false;
        }
    }
    // PRAGMA takes no bound parameter; the value is our own constant.
    const std::string setVersion = "PRAGMA user_version=" + std::to_string(kSchemaVersion);
    // The version number is part of the transaction, so it and the new tables are committed
    // together or not at all.
    if (!exec(setVersion.c_str(), error) || !exec("COMMIT", error)) {
        std::string ignored;
        exec("ROLLBACK", ignored);
        return false;
    }
    return true;
}

// The notice is taken by value because its bannerId is filled in here; the ids the caller set in
// either struct are not used.
std::int64_t NoticeStore::addNotice(Notice notice, const Banner& banner, std::string& error) {
    if (!exec("BEGIN IMMEDIATE", error)) return 0;
    Statement addBanner(db_, "INSERT INTO banners(content_type, md5, bytes) VALUES(?1, ?2, ?3)");
    addBanner.bind(1, banner.contentType).bind(2, banner.md5).bindBlob(3, banner.bytes);
    if (addBanner.step() != SQLITE_DONE) {
        error = sqlite3_errmsg(db_);
        std::string ignored;
        exec("ROLLBACK", ignored);
        return 0;
    }
    // Must be read before the next INSERT, which replaces it. The banner goes in first because the
    // notice row refers to it.
    notice.bannerId = sqlite3_last_insert_rowid(db_);
    Statement add(db_, "INSERT INTO notices(title, link, button, banner_id, width, height) "
                       "VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    add.bind(1, notice.title).bind(2, notice.link).bind(3, notice.button).bind(4, notice.bannerId);
    add.bind(5, std::int64_t{notice.width}).bind(6, std::int64_t{notice.height});
    if (add.step() != SQLITE_DONE) {
        error = sqlite3_errmsg(db_);
        std::string ignored;
        exec("ROLLBACK", ignored);
        return 0;
    }
    const std::int64_t id = sqlite3_last_insert_rowid(db_);
    if (!exec("COMMIT", error)) return 0;
    return id;
}

std::vector<Notice> NoticeStore::notices() const {
    std::vector<Notice> found;
    // AUTOINCREMENT ids rise, so descending id gives the newest first.
    Statement list(db_, "SELECT id, title, link, button, banner_id, width, height FROM notices ORDER BY id DESC");
    while (list.step() == SQLITE_ROW) {
        Notice notice;
        notice.id = list.integer(0);
        notice.title = list.text(1);
        notice.link = list.text(2);
        notice.button = list.text(3);
        notice.bannerId = list.integer(4);
        notice.width = static_cast<int>(list.integer(5));
        notice.height = static_cast<int>(list.integer(6));
        found.push_back(std::move(notice));
    }
    return found;
}

bool NoticeStore::removeNotice(std::int64_t id) {
    std::string error;
    if (!exec("BEGIN IMMEDIATE", error)) return false;
    // The banner's id has to be fetched before the notice row that holds it is deleted.
    Statement find(db_, "SELECT banner_id FROM notices WHERE id = ?1");
    find.bind(1, id);
    if (find.step() != SQLITE_ROW) {
        exec("ROLLBACK", error);
        return false;
    }
    const std::int64_t bannerId = find.integer(0);
    Statement removeNotice(db_, "DELETE FROM notices WHERE id = ?1");
    Statement removeBanner(db_, "DELETE FROM banners WHERE id = ?1");
    removeNotice.bind(1, id);
    removeBanner.bind(1, bannerId);
    // The notice goes first: with foreign keys on, a banner still referred to cannot be deleted.
    // The || skips the second delete if the first fails.
    if (removeNotice.step() != SQLITE_DONE || removeBanner.step() != SQLITE_DONE) {
        exec("ROLLBACK", error);
        return false;
    }
    return exec("COMMIT", error);
}

std::optional<Banner> NoticeStore::banner(std::int64_t id) const {
    Statement read(db_, "SELECT id, content_type, md5, bytes FROM banners WHERE id = ?1");
    read.bind(1, id);
    if (read.step() != SQLITE_ROW) return std::nullopt;
    Banner banner;
    banner.id = read.integer(0);
    banner.contentType = read.text(1);
    banner.md5 = read.text(2);
    // text() copies by length, so it also suits the binary picture.
    banner.bytes = read.text(3);
    return banner;
}

// A single INSERT is its own transaction, so no BEGIN is needed. Nothing is unique but the id:
// publishing the same target and version twice gives two rows.
std::int64_t NoticeStore::publishUpdate(const Update& update, std::string& error) {
    Statement add(db_, "INSERT INTO updates(bid, os, version, title, details, link, required) "
                       "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    add.bind(1, update.bid).bind(2, update.os).bind(3, update.version).bind(4, update.title);
    add.bind(5, update.details).bind(6, update.link).bind(7, std::int64_t{update.required ? 1 : 0});
    if (add.step() != SQLITE_DONE) {
        error = sqlite3_errmsg(db_);
        return 0;
    }
    return sqlite3_last_insert_rowid(db_);
}

std::vector<Update> NoticeStore::updates() const {
    std::vector<Update> found;
    Statement list(db_, "SELECT id, bid, os, version, title, details, link, required FROM updates ORDER BY id DESC");
    while (list.step() == SQLITE_ROW) {
        Update update;
        update.id = list.integer(0);
        update.bid = list.text(1);
        update.os = list.text(2);
        update.version = list.text(3);
        update.title = list.text(4);
        update.details = list.text(5);
        update.link = list.text(6);
        update.required = list.integer(7) != 0;
        found.push_back(std::move(update));
    }
    return found;
}

bool NoticeStore::withdrawUpdate(std::int64_t id) {
    Statement remove(db_, "DELETE FROM updates WHERE id = ?1");
    remove.bind(1, id);
    // A DELETE that matches no row also ends in SQLITE_DONE, so the change count decides. It is
    // read only after success, since a failed statement would leave an earlier count there.
    return remove.step() == SQLITE_DONE && sqlite3_changes(db_) > 0;
}

}  // namespace service
