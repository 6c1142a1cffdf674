#include "platform/io/PreferenceStore.h"

#include <sqlite3.h>

#include <mutex>

#include "platform/core/Log.h"
#include "platform/io/Files.h"

namespace platform {
namespace {

struct ProcessStore {
    std::mutex mutex;
    std::unique_ptr<PreferenceStore> store;
};

ProcessStore& processStore() {
    static ProcessStore s;
    return s;
}

// Leaves a shared statement ready for its next use, whatever path the call took.
class Use {
  public:
    explicit Use(sqlite3_stmt* statement) : statement_(statement) {}
    ~Use() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

    bool bindKey(const std::string& key) {
        return sqlite3_bind_text(statement_, 1, key.data(), static_cast<int>(key.size()),
                                 SQLITE_STATIC) == SQLITE_OK;
    }

  private:
    sqlite3_stmt* statement_;
};

}  // namespace

PreferenceStore::PreferenceStore(const std::string& path) : path_(path) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        logError("open");
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    // Another process (a second instance of the app, a test) may hold the
    // write lock for a moment; wait for it rather than fail the write.
    sqlite3_busy_timeout(db_, 5000);
    // WAL keeps a commit atomic when the process dies mid-write; FULL adds
    // an fsync per commit so a power cut cannot undo an acknowledged write.
    const bool ready =
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_exec(db_,
                     "CREATE TABLE IF NOT EXISTS preferences ("
                     "key TEXT PRIMARY KEY NOT NULL, value)",
                     nullptr, nullptr, nullptr) == SQLITE_OK &&
        prepare(select_, "SELECT value FROM preferences WHERE key = ?1") &&
        prepare(upsert_,
                "INSERT INTO preferences (key, value) VALUES (?1, ?2) "
                "ON CONFLICT (key) DO UPDATE SET value = excluded.value") &&
        prepare(delete_, "DELETE FROM preferences WHERE key = ?1") &&
        prepare(deleteAll_, "DELETE FROM preferences");
    if (!ready) {
        logError("set up");
        for (auto* statement : {select_, upsert_, delete_, deleteAll_})
            sqlite3_finalize(statement);
        select_ = upsert_ = delete_ = deleteAll_ = nullptr;
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

PreferenceStore::~PreferenceStore() {
    for (auto* statement : {select_, upsert_, delete_, deleteAll_})
        sqlite3_finalize(statement);
    sqlite3_close(db_);
}

PreferenceStore& PreferenceStore::instance() {
    auto& process = processStore();
    std::lock_guard lock(process.mutex);
    if (!process.store) {
        process.store =
            std::make_unique<PreferenceStore>(pathJoin(dataFolder(), "preferences.sqlite"));
    }
    return *process.store;
}

bool PreferenceStore::open(const std::string& path) {
    auto store = std::make_unique<PreferenceStore>(path);
    const bool opened = store->isOpen();
    auto& process = processStore();
    std::lock_guard lock(process.mutex);
    process.store = std::move(store);
    return opened;
}

bool PreferenceStore::hasKey(const std::string& key) {
    if (!db_)
        return false;
    Use use(select_);
    if (!use.bindKey(key))
        return false;
    return sqlite3_step(select_) == SQLITE_ROW;
}

int PreferenceStore::getInt(const std::string& key, int fallback) {
    if (!db_)
        return fallback;
    Use use(select_);
    if (!use.bindKey(key) || sqlite3_step(select_) != SQLITE_ROW)
        return fallback;
    if (sqlite3_column_type(select_, 0) != SQLITE_INTEGER)
        return fallback;
    return sqlite3_column_int(select_, 0);
}

std::string PreferenceStore::getString(const std::string& key, const std::string& fallback) {
    if (!db_)
        return fallback;
    Use use(select_);
    if (!use.bindKey(key) || sqlite3_step(select_) != SQLITE_ROW)
        return fallback;
    if (sqlite3_column_type(select_, 0) != SQLITE_TEXT)
        return fallback;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select_, 0));
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(select_, 0)));
}

bool PreferenceStore::setInt(const std::string& key, int value) {
    if (!db_)
        return false;
    Use use(upsert_);
    if (!use.bindKey(key) || sqlite3_bind_int(upsert_, 2, value) != SQLITE_OK)
        return false;
    return execute(upsert_, "write");
}

bool PreferenceStore::setString(const std::string& key, const std::string& value) {
    if (!db_)
        return false;
    Use use(upsert_);
    if (!use.bindKey(key) || sqlite3_bind_text64(upsert_, 2, value.data(), value.size(),
                                                 SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK) {
        return false;
    }
    return execute(upsert_, "write");
}

bool PreferenceStore::deleteKey(const std::string& key) {
    if (!db_)
        return false;
    Use use(delete_);
    if (!use.bindKey(key))
        return false;
    return execute(delete_, "delete");
}

bool PreferenceStore::deleteAll() {
    if (!db_)
        return false;
    Use use(deleteAll_);
    return execute(deleteAll_, "delete");
}

bool PreferenceStore::prepare(sqlite3_stmt*& statement, const char* sql) {
    return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) ==
           SQLITE_OK;
}

bool PreferenceStore::execute(sqlite3_stmt* statement, const char* what) {
    if (sqlite3_step(statement) == SQLITE_DONE)
        return true;
    logError(what);
    return false;
}

void PreferenceStore::logError(const char* what) {
    logLine(std::string("Preference store ") + what + " failed (" + path_ +
            "): " + (db_ ? sqlite3_errmsg(db_) : "out of memory"));
}

}  // namespace platform
