/*
 * Keeps settings in memory and mirrors them to a SQLite file. Opening loads the rows into values_;
 * getters read only that map, and setters change it and note the key in dirty_. flush(), or the
 * destructor, writes the dirty keys in one transaction. A damaged file is moved aside and
 * replaced, and when no database can be used db_ stays null and the settings live in memory only.
 */
#include "engine/platform/SettingsStore.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <sqlite3.h>

#include <climits>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace engine {
namespace {

constexpr const char* kFileName = "settings.sqlite";

// The kind column of a row: the index of the value's alternative plus one.
constexpr int kKindInt = 1;
constexpr int kKindFloat = 2;
constexpr int kKindBool = 3;
constexpr int kKindString = 4;

// Owns one prepared statement.
class Statement {
public:
    // A failed prepare leaves stmt_ null, so callers test get() before use; finalizing null does
    // nothing.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// The text is fetched before its length because the fetch may convert the value, and the byte
// count must be that of the converted text. Using the count keeps any zero bytes inside the
// string.
std::string columnText(sqlite3_stmt* stmt, int column) {
    const auto* text = sqlite3_column_text(stmt, column);
    const int bytes = sqlite3_column_bytes(stmt, column);
    if (text == nullptr || bytes <= 0) return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes));
}

}  // namespace

SettingsStore* SettingsStore::getInstance() {
    static SettingsStore store;
    return &store;
}

SettingsStore::SettingsStore() { open(FileUtils::getInstance()->getWritablePath()); }

SettingsStore::~SettingsStore() {
    // At exit the log may already be gone: write quietly.
    if (!dirty_.empty()) write(/*quiet=*/true);
    close();
}

// Changes not yet flushed are dropped, not written to the old file; call flush() first to keep
// them. An empty directory means the default one.
void SettingsStore::reload(const std::string& directory) {
    close();
    values_.clear();
    dirty_.clear();
    open(directory.empty() ? FileUtils::getInstance()->getWritablePath() : directory);
}

void SettingsStore::open(const std::string& directory) {
    std::string dir = directory;
    if (!dir.empty() && dir.back() != '/') dir.push_back('/');
    std::error_code ec;
    // An error here is not checked: if the directory is missing, the open in tryOpen() fails and
    // is logged there.
    std::filesystem::create_directories(dir, ec);
    path_ = dir + kFileName;

    std::string damage;
    // tryOpen() has three outcomes: true; false with an empty `damage`, already logged, where the
    // file must stay where it is; and false with a reason, which alone leads on to moving the
    // file.
    if (tryOpen(damage) || damage.empty()) return;

    // A damaged store would lose every later record too: keep its bytes for
    // whoever wants to look at them, and start a new one in its place.
    const std::string aside = moveAside();
    if (aside.empty()) {
        log("SettingsStore: %s is damaged (%s) and cannot be moved aside; settings are kept in memory only",
            path_.c_str(), damage.c_str());
        return;
    }
    log("SettingsStore: %s was damaged (%s); moved it to %s and started a new store", path_.c_str(), damage.c_str(),
        aside.c_str());
    std::string again;
    if (!tryOpen(again) && !again.empty()) {
        log("SettingsStore: the new %s is damaged too (%s); settings are kept in memory only", path_.c_str(),
            again.c_str());
    }
}

// Leaves db_ open and values_ filled on success, and db_ null on failure. That makes it possible
// for open() to rename the file without a connection still holding it.
bool SettingsStore::tryOpen(std::string& damage) {
    damage.clear();
    std::error_code ec;
    // symlink_status does not follow links, so a symbolic link in place of the file counts as not
    // regular. A path that does not exist passes, and SQLite creates the file.
    const auto status = std::filesystem::symlink_status(path_, ec);
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        damage = "not a regular file";
        return false;
    }

    // Only a file that SQLite says is no database, or a corrupt one, is
    // damage; anything else (no access, a full disk, a lock) is left alone.
    auto unusable = [&](const char* what) {
        // The low byte of an extended code is the primary one: SQLITE_CORRUPT_INDEX is 779, and
        // 779 & 0xff gives 11, SQLITE_CORRUPT. The message is copied before close() because it
        // belongs to the connection.
        const int code = db_ != nullptr ? (sqlite3_extended_errcode(db_) & 0xff) : SQLITE_ERROR;
        if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) {
            damage = sqlite3_errmsg(db_);
        } else {
            log("SettingsStore: cannot %s %s (%s); settings are kept in memory only", what, path_.c_str(),
                db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory");
        }
        // loadAll() may have stored some rows before it failed.
        values_.clear();
        close();
        return false;
    };

    // SQLite may put off reading the file, so a file that is no database can pass here and fail
    // only in the statements below. A failed open can still leave a handle, which unusable()
    // closes.
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        return unusable("open");
    }
    // Waits up to 2000 ms for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db_, 2000);
    // A committed transaction must also survive a power cut, not just a crash.
    if (sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK) return unusable("use");

    std::string verdict;
    {
        Statement check(db_, "PRAGMA quick_check");
        if (check.get() != nullptr && sqlite3_step(check.get()) == SQLITE_ROW) verdict = columnText(check.get(), 0);
    }
    // No row at all means the check could not run, so the error code decides whether this is
    // damage. A row other than "ok" is a finding of the check itself and is always damage.
    if (verdict.empty()) return unusable("use");
    if (verdict != "ok") {
        // Cut to 200 characters and put on one line, to suit the log.
        damage = "quick_check: " + verdict.substr(0, 200);
        for (char& c : damage) {
            if (c == '\n') c = ' ';
        }
        close();
        return false;
    }
    const char* setup =
        "CREATE TABLE IF NOT EXISTS settings ("
        " key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)";
    if (sqlite3_exec(db_, setup, nullptr, nullptr, nullptr) != SQLITE_OK || !loadAll()) return unusable("use");
    return true;
}

// Finds a free name first so that an earlier damaged copy is not overwritten: if the time is 100,
// it tries ".damaged-100", then ".damaged-100-2", then ".damaged-100-3". Returns an empty string
// when the rename fails, and then the companion files stay put too.
std::string SettingsStore::moveAside() {
    const std::string base = path_ + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::error_code ec;
    std::string aside = base;
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(aside, ec)); ++n) {
        aside = base + "-" + std::to_string(n);
    }
    std::filesystem::rename(path_, aside, ec);
    if (ec) return {};
    // A journal left beside the damaged file belongs to it, not to the new store.
    for (const char* companion : {"-journal", "-wal", "-shm"}) {
        std::error_code ignored;
        if (std::filesystem::exists(std::filesystem::symlink_status(path_ + companion, ignored))) {
            std::filesystem::rename(path_ + companion, aside + companion, ignored);
        }
    }
    return aside;
}

void SettingsStore::close() {
    // _v2: closes even while a statement is still unfinalized.
    if (db_ != nullptr) sqlite3_close_v2(db_);
    // Makes a second close() harmless, and a null db_ is also how write() knows there is no store.
    db_ = nullptr;
}

// Returns true only if the rows were read to the end; an error midway gives false, and unusable()
// then clears what was loaded.
bool SettingsStore::loadAll() {
    Statement select(db_, "SELECT key, kind, value FROM settings");
    if (select.get() == nullptr) return false;
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        sqlite3_stmt* row = select.get();
        std::string key = columnText(row, 0);
        // Read before the value is fetched, because the column type is no longer defined once a
        // fetch has converted it.
        const int type = sqlite3_column_type(row, 2);
        // Rows that do not fit their kind (a file edited by hand) are skipped.
        switch (sqlite3_column_int(row, 1)) {
            case kKindInt: {
                const sqlite3_int64 v = sqlite3_column_int64(row, 2);
                if (type == SQLITE_INTEGER && v >= INT_MIN && v <= INT_MAX) values_[key] = static_cast<int>(v);
                break;
            }
            case kKindFloat:
                // Whole numbers are accepted as well, so a 2 typed in by hand loads as 2.0.
                if (type == SQLITE_FLOAT || type == SQLITE_INTEGER)
                    values_[key] = static_cast<float>(sqlite3_column_double(row, 2));
                break;
            case kKindBool:
                if (type == SQLITE_INTEGER) values_[key] = sqlite3_column_int64(row, 2) != 0;
                break;
            case kKindString:
                if (type == SQLITE_TEXT) values_[key] = columnText(row, 2);
                break;
            default:
                break;
        }
    }
    return rc == SQLITE_DONE;
}

// The pointer leads into values_, so it must not be kept across a change to the map.
const SettingsStore::Value* SettingsStore::find(const std::string& key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

bool SettingsStore::hasKey(const std::string& key) const { return find(key) != nullptr; }

// The getters do not convert: a key stored as a float gives the default here, just like a missing
// key.
int SettingsStore::getInt(const std::string& key, int defaultValue) const {
    const Value* v = find(key);
    return v != nullptr && std::holds_alternative<int>(*v) ? std::get<int>(*v) : defaultValue;
}

float SettingsStore::getFloat(const std::string& key, float defaultValue) const {
    const Value* v = find(key);
    return v != nullptr && std::holds_alternative<float>(*v) ? std::get<float>(*v) : defaultValue;
}

bool SettingsStore::getBool(const std::string& key, bool defaultValue) const {
    const Value* v = find(key);
    return v != nullptr && std::holds_alternative<bool>(*v) ? std::get<bool>(*v) : defaultValue;
}

std::string SettingsStore::getString(const std::string& key, const std::string& defaultValue) const {
    const Value* v = find(key);
    return v != nullptr && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : defaultValue;
}

// The setter used fixes the type held in the variant, and so the kind written to the file. Setting
// a key with another type replaces the old value.
void SettingsStore::setInt(const std::string& key, int value) { set(key, value); }
void SettingsStore::setFloat(const std::string& key, float value) { set(key, value); }
void SettingsStore::setBool(const std::string& key, bool value) { set(key, value); }
void SettingsStore::setString(const std::string& key, const std::string& value) { set(key, value); }

// A removed key stays in dirty_ while absent from values_, which is how write() knows to delete
// its row. A key that was not there leaves nothing to write.
void SettingsStore::remove(const std::string& key) {
    if (values_.erase(key) != 0) dirty_.insert(key);
}

void SettingsStore::set(const std::string& key, Value value) {
    values_[key] = std::move(value);
    dirty_.insert(key);
}

bool SettingsStore::flush() { return write(/*quiet=*/false); }

// Writes all dirty keys or none of them. With no database it returns false even when nothing has
// changed.
bool SettingsStore::write(bool quiet) {
    if (db_ == nullptr) return false;
    if (dirty_.empty()) return true;

    // The message is logged before the rollback, which would replace it. dirty_ is left as it was,
    // so the next flush tries the same keys again.
    auto fail = [&](const char* step) {
        if (!quiet) log("SettingsStore: %s failed for %s (%s)", step, path_.c_str(), sqlite3_errmsg(db_));
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };
    // IMMEDIATE takes the write lock at once, so any wait for another writer happens here and not
    // halfway through the changes.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("begin");
    {
        Statement insert(db_, "INSERT OR REPLACE INTO settings (key, kind, value) VALUES (?1, ?2, ?3)");
        Statement erase(db_, "DELETE FROM settings WHERE key = ?1");
        sqlite3_stmt* stmt = insert.get();
        if (stmt == nullptr || erase.get() == nullptr) return fail("prepare");
        for (const std::string& key : dirty_) {
            const auto found = values_.find(key);
            if (found == values_.end()) {
                sqlite3_reset(erase.get());
                // SQLITE_STATIC makes SQLite use the bytes in place; the key stays in dirty_
                // unchanged until the statement has run.
                sqlite3_bind_text64(erase.get(), 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
                if (sqlite3_step(erase.get()) != SQLITE_DONE) return fail("write");
                continue;
            }
            const Value& value = found->second;
            // A statement that has been stepped must be reset before it takes new bindings.
            sqlite3_reset(stmt);
            sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
            // A string has variant index 3 and is stored as kind 4. Reordering the alternatives
            // would change the meaning of rows already on disk.
            sqlite3_bind_int(stmt, 2, static_cast<int>(value.index()) + 1);
            if (const int* i = std::get_if<int>(&value)) {
                sqlite3_bind_int(stmt, 3, *i);
            } else if (const float* f = std::get_if<float>(&value)) {
                // Widening a float to double is exact, so the cast back in loadAll() gives the
                // same number.
                sqlite3_bind_double(stmt, 3, static_cast<double>(*f));
            } else if (const bool* b = std::get_if<bool>(&value)) {
                sqlite3_bind_int(stmt, 3, *b ? 1 : 0);
            } else {
                const std::string& s = std::get<std::string>(value);
                sqlite3_bind_text64(stmt, 3, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
            }
            if (sqlite3_step(stmt) != SQLITE_DONE) return fail("write");
        }
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("commit");
    // Only after the commit has succeeded are the keys known to be stored.
    dirty_.clear();
    return true;
}

}  // namespace engine
