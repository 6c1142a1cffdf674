#include "platform/io/PreferenceStore.h"

#include <sqlite3.h>

#include <filesystem>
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
    if (openAt(path) == Opened::Damaged) {
        // A child's app must start whatever happened to its file: the damaged
        // one is kept aside for whoever wants to look at it, never
        // overwritten, and a fresh store starts with the first-start defaults.
        std::string aside = setAside(path);
        logLine(LogLevel::warning, "preferences",
                "Preference store " + path + " is damaged; kept aside as " + aside +
                    ", starting afresh");
        openAt(path);
    }
}

PreferenceStore::Opened PreferenceStore::openAt(const std::string& path) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        logError("open");
        close();
        return Opened::Failed;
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
        intact() && prepare(select_, "SELECT value FROM preferences WHERE key = ?1") &&
        prepare(upsert_,
                "INSERT INTO preferences (key, value) VALUES (?1, ?2) "
                "ON CONFLICT (key) DO UPDATE SET value = excluded.value") &&
        prepare(delete_, "DELETE FROM preferences WHERE key = ?1") &&
        prepare(deleteAll_, "DELETE FROM preferences");
    if (ready)
        return Opened::Ready;
    const int code = sqlite3_errcode(db_);
    const bool damaged = code == SQLITE_NOTADB || code == SQLITE_CORRUPT || damaged_;
    if (!damaged)
        logError("set up");
    close();
    return damaged ? Opened::Damaged : Opened::Failed;
}

// A damaged body can open and answer its first statements; the quick check
// reads every page once, so the damage is found at start and not at the
// first write that happens to reach it.
bool PreferenceStore::intact() {
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK)
        return false;
    const int step = sqlite3_step(check);
    const unsigned char* first = step == SQLITE_ROW ? sqlite3_column_text(check, 0) : nullptr;
    const bool ok = first && std::string(reinterpret_cast<const char*>(first)) == "ok";
    sqlite3_finalize(check);
    if (!ok)
        damaged_ = true;
    return ok;
}

void PreferenceStore::close() {
    for (auto* statement : {select_, upsert_, delete_, deleteAll_})
        sqlite3_finalize(statement);
    select_ = upsert_ = delete_ = deleteAll_ = nullptr;
    sqlite3_close(db_);
    db_ = nullptr;
}

std::string PreferenceStore::setAside(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string aside;
    for (int n = 1;; ++n) {
        aside = path + ".damaged-" + std::to_string(n);
        if (!fs::exists(aside, ec) && !fs::exists(aside + "-wal", ec))
            break;
    }
    fs::rename(path, aside, ec);
    // The journal beside it belongs to the damaged file, not to the fresh one.
    for (const char* suffix : {"-wal", "-shm"})
        if (fs::exists(path + suffix, ec))
            fs::rename(path + suffix, aside + suffix, ec);
    damaged_ = false;
    return aside;
}

PreferenceStore::~PreferenceStore() {
    close();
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

bool PreferenceStore::copyValue(const std::string& from, const std::string& to) {
    return runOnce(
        "INSERT INTO preferences (key, value) "
        "SELECT ?2, value FROM preferences WHERE key = ?1 "
        "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
        from, to, false);
}

bool PreferenceStore::sameValue(const std::string& a, const std::string& b) {
    return runOnce(
        "SELECT 1 FROM preferences p, preferences q "
        "WHERE p.key = ?1 AND q.key = ?2 AND p.value IS q.value "
        "AND typeof(p.value) = typeof(q.value)",
        a, b, true);
}

bool PreferenceStore::runOnce(const char* sql, const std::string& first, const std::string& second,
                              bool wantRow) {
    if (!db_)
        return false;
    sqlite3_stmt* statement = nullptr;
    if (!prepare(statement, sql))
        return false;
    bool ok = sqlite3_bind_text(statement, 1, first.data(), static_cast<int>(first.size()),
                                SQLITE_STATIC) == SQLITE_OK &&
              sqlite3_bind_text(statement, 2, second.data(), static_cast<int>(second.size()),
                                SQLITE_STATIC) == SQLITE_OK;
    const int step = ok ? sqlite3_step(statement) : SQLITE_ERROR;
    ok = wantRow ? step == SQLITE_ROW : step == SQLITE_DONE;
    if (!wantRow && !ok)
        logError("copy");
    sqlite3_finalize(statement);
    return ok;
}

void PreferenceStore::logError(const char* what) {
    logLine(LogLevel::error, "preferences",
            std::string("Preference store ") + what + " failed (" + path_ +
                "): " + (db_ ? sqlite3_errmsg(db_) : "out of memory"));
}

}  // namespace platform
