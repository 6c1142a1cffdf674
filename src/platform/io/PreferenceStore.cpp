#include "platform/io/PreferenceStore.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/Services.h"
#include "platform/io/Files.h"

namespace platform {
namespace {

// Leaves a shared statement ready for its next use, whatever path the call took.
class Use {
  public:
    explicit Use(sqlite3_stmt* statement) : statement_(statement) {}
    // Without the reset, a SELECT stopped on its row would keep its read transaction open and
    // refuse new bindings. Clearing the bindings drops pointers to the caller's strings, which may
    // be gone by the next call.
    ~Use() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

    // SQLITE_STATIC makes SQLite keep the pointer instead of copying, so `key` must outlive the
    // step. Parameter 1 is the key in each statement this is used with.
    bool bindKey(const std::string& key) {
        return sqlite3_bind_text(statement_, 1, key.data(), static_cast<int>(key.size()),
                                 SQLITE_STATIC) == SQLITE_OK;
    }

  private:
    sqlite3_stmt* statement_;
};

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY NOT NULL, value)";

bool damagedCode(int code) {
    code &= 0xff;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

// The file as a URI, so that it can be opened read-only without the files
// SQLite would otherwise make beside it; these three characters would change
// what the URI names.
std::string fileUri(const std::string& path, const char* query) {
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        } else {
            uri.push_back(static_cast<char>(c));
        }
    }
    return uri + "?" + query;
}

// The single value a statement of one column gives, or empty.
std::string firstText(sqlite3* db, const char* sql, int& code) {
    sqlite3_stmt* statement = nullptr;
    code = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    std::string text;
    if (code == SQLITE_OK) {
        code = sqlite3_step(statement);
        if (code == SQLITE_ROW) {
            if (const unsigned char* value = sqlite3_column_text(statement, 0))
                text = reinterpret_cast<const char*>(value);
            code = SQLITE_OK;
        } else if (code == SQLITE_DONE) {
            code = SQLITE_OK;
        }
    }
    sqlite3_finalize(statement);
    return text;
}

}  // namespace

PreferenceStore::PreferenceStore(const std::string& path) : path_(path) {
    if (openOrMend() == Opened::Ready)
        return;
    // A child's app must start whatever its folder allows: the values live in
    // memory for now, and every write tries the file again.
    if (openInMemory())
        logLine(LogLevel::warning, "preferences",
                "Warning: preferences cannot be written to " + path + " (" + problem_ +
                    "); they are kept in memory until they can");
}

PreferenceStore::Opened PreferenceStore::openOrMend() {
    const Opened first = openFile();
    if (first != Opened::Damaged)
        return first;
    // The damaged store is kept aside for whoever wants to look at it, never
    // overwritten, and a fresh store starts with the first-start defaults.
    const std::string aside = setAside(path_);
    if (aside.empty()) {
        problem_ = "it is damaged and cannot be set aside";
        return Opened::Unwritable;
    }
    logLine(
        LogLevel::warning, "preferences",
        "Preference store " + path_ + " is damaged; kept aside as " + aside + ", starting afresh");
    const Opened fresh = openFile();
    return fresh == Opened::Ready ? fresh : Opened::Unwritable;
}

PreferenceStore::Opened PreferenceStore::openFile() {
    namespace fs = std::filesystem;
    damaged_ = false;
    std::error_code ec;
    const fs::file_status status = fs::status(path_, ec);
    if (fs::is_directory(status)) {
        damaged_ = true;
        return Opened::Damaged;
    }
    // A device or a pipe under that name is not ours to move away.
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        problem_ = "it is not a plain file";
        return Opened::Unwritable;
    }
    int code =
        sqlite3_open_v2(path_.c_str(), &c_.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK)
        return failed(code);
    // SQLite opens a file it may not write read-only without a word.
    if (sqlite3_db_readonly(c_.db, "main") == 1)
        return failed(SQLITE_READONLY);
    // Another process (a second instance of the app, a test) may hold the
    // write lock for a moment; wait for it rather than fail the write.
    sqlite3_busy_timeout(c_.db, 5000);
    // Checked before anything is written, so a store set aside is kept
    // exactly as it was found.
    code = intact();
    bool hasTable = false;
    if (code == SQLITE_OK)
        code = wellShaped(hasTable);
    // WAL keeps a commit atomic when the process dies mid-write; FULL adds
    // an fsync per commit so a power cut cannot undo an acknowledged write.
    // A folder that refuses the journal file leaves the old mode in place,
    // and every write would fail later, so that is found here.
    if (code == SQLITE_OK) {
        const std::string mode = firstText(c_.db, "PRAGMA journal_mode=WAL", code);
        if (code == SQLITE_OK && mode != "wal")
            code = SQLITE_CANTOPEN;
    }
    if (code == SQLITE_OK)
        code = sqlite3_exec(c_.db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (code == SQLITE_OK && !hasTable)
        code = sqlite3_exec(c_.db, kCreateTable, nullptr, nullptr, nullptr);
    if (code == SQLITE_OK)
        code = prepareAll();
    return code == SQLITE_OK ? Opened::Ready : failed(code);
}

PreferenceStore::Opened PreferenceStore::failed(int code) {
    const bool damaged = damaged_ || damagedCode(code);
    if (!damaged) {
        const int own = c_.db ? sqlite3_errcode(c_.db) : SQLITE_OK;
        problem_ = own != SQLITE_OK && own != SQLITE_ROW && own != SQLITE_DONE
                       ? sqlite3_errmsg(c_.db)
                       : sqlite3_errstr(code);
    }
    close();
    return damaged ? Opened::Damaged : Opened::Unwritable;
}

// A damaged body can open and answer its first statements; the quick check
// reads every page once, so the damage is found at start and not at the
// first write that happens to reach it.
int PreferenceStore::intact() {
    int code = SQLITE_OK;
    const std::string verdict = firstText(c_.db, "PRAGMA quick_check", code);
    if (code == SQLITE_OK && verdict != "ok")
        damaged_ = true;
    return damaged_ ? SQLITE_CORRUPT : code;
}

// The table must be the one this class makes: a view, or a table of other
// columns, cannot hold the values, so such a file is as good as damaged.
int PreferenceStore::wellShaped(bool& hasTable) {
    int code = SQLITE_OK;
    const std::string type = firstText(
        c_.db, "SELECT type FROM sqlite_master WHERE name = 'preferences' COLLATE NOCASE", code);
    if (code != SQLITE_OK)
        return code;
    hasTable = !type.empty();
    if (!hasTable)
        return SQLITE_OK;
    sqlite3_stmt* columns = nullptr;
    code = sqlite3_prepare_v2(c_.db, "SELECT name, pk FROM pragma_table_info('preferences')", -1,
                              &columns, nullptr);
    std::string shape;
    while (code == SQLITE_OK && sqlite3_step(columns) == SQLITE_ROW) {
        const unsigned char* name = sqlite3_column_text(columns, 0);
        shape += std::string(name ? reinterpret_cast<const char*>(name) : "") + ":" +
                 std::to_string(sqlite3_column_int(columns, 1)) + " ";
    }
    sqlite3_finalize(columns);
    if (code != SQLITE_OK)
        return code;
    if (type != "table" || shape != "key:1 value:0 ")
        damaged_ = true;
    return damaged_ ? SQLITE_CORRUPT : SQLITE_OK;
}

int PreferenceStore::prepareAll() {
    const bool ready = prepare(c_.select, "SELECT value FROM preferences WHERE key = ?1") &&
                       prepare(c_.upsert,
                               "INSERT INTO preferences (key, value) VALUES (?1, ?2) "
                               "ON CONFLICT (key) DO UPDATE SET value = excluded.value") &&
                       prepare(c_.erase, "DELETE FROM preferences WHERE key = ?1") &&
                       prepare(c_.eraseAll, "DELETE FROM preferences");
    return ready ? SQLITE_OK : sqlite3_errcode(c_.db);
}

void PreferenceStore::close() {
    for (auto* statement : {c_.select, c_.upsert, c_.erase, c_.eraseAll})
        sqlite3_finalize(statement);
    sqlite3_close(c_.db);
    c_ = Connection{};
}

// The first free `path`.damaged-N, with the journal beside it; empty when
// the file cannot be moved.
std::string PreferenceStore::setAside(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string aside;
    for (int n = 1;; ++n) {
        aside = path + ".damaged-" + std::to_string(n);
        if (!fs::exists(fs::symlink_status(aside, ec)) && !fs::exists(aside + "-wal", ec))
            break;
    }
    fs::rename(path, aside, ec);
    if (ec)
        return {};
    // The journal beside it belongs to the damaged file, not to the fresh one.
    for (const char* suffix : {"-wal", "-shm"})
        if (fs::exists(path + suffix, ec))
            fs::rename(path + suffix, aside + suffix, ec);
    damaged_ = false;
    return aside;
}

bool PreferenceStore::openInMemory() {
    close();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI;
    if (sqlite3_open_v2(":memory:", &c_.db, flags, nullptr) != SQLITE_OK ||
        sqlite3_exec(c_.db, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK ||
        prepareAll() != SQLITE_OK) {
        close();
        return false;
    }
    inMemory_ = true;
    // Read-only first; when the folder will not even take the small files a
    // reader keeps beside the store, as a file nothing else changes.
    seeded_ = seedFrom(fileUri(path_, "mode=ro")) || seedFrom(fileUri(path_, "immutable=1"));
    return true;
}

bool PreferenceStore::seedFrom(const std::string& uri) {
    sqlite3_stmt* attach = nullptr;
    bool ok = sqlite3_prepare_v2(c_.db, "ATTACH DATABASE ?1 AS disk", -1, &attach, nullptr) ==
                  SQLITE_OK &&
              sqlite3_bind_text(attach, 1, uri.c_str(), -1, SQLITE_STATIC) == SQLITE_OK &&
              sqlite3_step(attach) == SQLITE_DONE;
    sqlite3_finalize(attach);
    if (!ok)
        return false;
    ok = sqlite3_exec(c_.db,
                      "BEGIN; INSERT INTO main.preferences (key, value) "
                      "SELECT key, value FROM disk.preferences WHERE key IS NOT NULL; COMMIT",
                      nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok)
        sqlite3_exec(c_.db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_exec(c_.db, "DETACH DATABASE disk", nullptr, nullptr, nullptr);
    return ok;
}

void PreferenceStore::writeThrough() {
    Connection memory = std::exchange(c_, Connection{});
    if (openOrMend() == Opened::Ready && copyInto(memory)) {
        const Connection file = std::exchange(c_, memory);
        close();
        c_ = file;
        inMemory_ = false;
        logLine(LogLevel::info, "preferences",
                "Preference store " + path_ +
                    " takes writes again; the values kept in memory are in it now");
        return;
    }
    close();
    c_ = memory;
}

// Everything held in memory into the file, in one transaction. Values that
// began as the file's own replace it whole; otherwise the file was never
// read, and what it holds is not overwritten.
bool PreferenceStore::copyInto(Connection& memory) {
    sqlite3_stmt* rows = nullptr;
    sqlite3_stmt* insert = nullptr;
    bool ok = sqlite3_prepare_v2(memory.db, "SELECT key, value FROM preferences", -1, &rows,
                                 nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(
                  c_.db,
                  seeded_ ? "INSERT OR REPLACE INTO preferences (key, value) VALUES (?1, ?2)"
                          : "INSERT OR IGNORE INTO preferences (key, value) VALUES (?1, ?2)",
                  -1, &insert, nullptr) == SQLITE_OK &&
              sqlite3_exec(c_.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (ok && seeded_)
        ok = sqlite3_exec(c_.db, "DELETE FROM preferences", nullptr, nullptr, nullptr) == SQLITE_OK;
    while (ok && sqlite3_step(rows) == SQLITE_ROW) {
        ok = sqlite3_bind_value(insert, 1, sqlite3_column_value(rows, 0)) == SQLITE_OK &&
             sqlite3_bind_value(insert, 2, sqlite3_column_value(rows, 1)) == SQLITE_OK &&
             sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    ok = ok && sqlite3_exec(c_.db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok && c_.db && !sqlite3_get_autocommit(c_.db))
        sqlite3_exec(c_.db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_finalize(rows);
    sqlite3_finalize(insert);
    return ok;
}

PreferenceStore::~PreferenceStore() {
    close();
}

PreferenceStore& PreferenceStore::instance() {
    if (PreferenceStore* store = installed<PreferenceStore>())
        return *store;
    return install(std::make_unique<PreferenceStore>(pathJoin(dataFolder(), "preferences.sqlite")));
}

bool PreferenceStore::open(const std::string& path) {
    return install(std::make_unique<PreferenceStore>(path)).persistent();
}

bool PreferenceStore::hasKey(const std::string& key) {
    if (!c_.db)
        return false;
    Use use(c_.select);
    if (!use.bindKey(key))
        return false;
    return sqlite3_step(c_.select) == SQLITE_ROW;
}

int PreferenceStore::getInt(const std::string& key, int fallback) {
    if (!c_.db)
        return fallback;
    Use use(c_.select);
    if (!use.bindKey(key) || sqlite3_step(c_.select) != SQLITE_ROW)
        return fallback;
    if (sqlite3_column_type(c_.select, 0) != SQLITE_INTEGER)
        return fallback;
    return sqlite3_column_int(c_.select, 0);
}

std::string PreferenceStore::getString(const std::string& key, const std::string& fallback) {
    if (!c_.db)
        return fallback;
    Use use(c_.select);
    if (!use.bindKey(key) || sqlite3_step(c_.select) != SQLITE_ROW)
        return fallback;
    if (sqlite3_column_type(c_.select, 0) != SQLITE_TEXT)
        return fallback;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(c_.select, 0));
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(c_.select, 0)));
}

bool PreferenceStore::setInt(const std::string& key, int value) {
    if (!c_.db)
        return false;
    bool ok;
    {
        Use use(c_.upsert);
        ok = use.bindKey(key) && sqlite3_bind_int(c_.upsert, 2, value) == SQLITE_OK &&
             execute(c_.upsert, "write");
    }
    return written(ok);
}

bool PreferenceStore::setString(const std::string& key, const std::string& value) {
    if (!c_.db)
        return false;
    bool ok;
    {
        Use use(c_.upsert);
        ok = use.bindKey(key) &&
             sqlite3_bind_text64(c_.upsert, 2, value.data(), value.size(), SQLITE_STATIC,
                                 SQLITE_UTF8) == SQLITE_OK &&
             execute(c_.upsert, "write");
    }
    return written(ok);
}

bool PreferenceStore::deleteKey(const std::string& key) {
    if (!c_.db)
        return false;
    bool ok;
    {
        Use use(c_.erase);
        ok = use.bindKey(key) && execute(c_.erase, "delete");
    }
    return written(ok);
}

bool PreferenceStore::deleteAll() {
    if (!c_.db)
        return false;
    bool ok;
    {
        Use use(c_.eraseAll);
        ok = execute(c_.eraseAll, "delete");
    }
    return written(ok);
}

// A write held in memory is the store's value for this run, so it counts as
// done; the file gets it as soon as it takes writes.
bool PreferenceStore::written(bool ok) {
    if (ok && inMemory_)
        writeThrough();
    return ok;
}

bool PreferenceStore::prepare(sqlite3_stmt*& statement, const char* sql) {
    return sqlite3_prepare_v3(c_.db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) ==
           SQLITE_OK;
}

bool PreferenceStore::execute(sqlite3_stmt* statement, const char* what) {
    // No explicit transaction is open, so SQLITE_DONE means the write is committed. A lock held by
    // another process beyond the 5000 ms timeout ends here as a failure.
    if (sqlite3_step(statement) == SQLITE_DONE)
        return true;
    logError(what);
    return false;
}

bool PreferenceStore::copyValue(const std::string& from, const std::string& to) {
    return written(
        runOnce("INSERT INTO preferences (key, value) "
                "SELECT ?2, value FROM preferences WHERE key = ?1 "
                "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                from, to, false));
}

// IS lets two NULLs match, where = would not. The typeof test separates integer 1 from real 1.0,
// which compare equal.
bool PreferenceStore::sameValue(const std::string& a, const std::string& b) {
    return runOnce(
        "SELECT 1 FROM preferences p, preferences q "
        "WHERE p.key = ?1 AND q.key = ?2 AND p.value IS q.value "
        "AND typeof(p.value) = typeof(q.value)",
        a, b, true);
}

bool PreferenceStore::runOnce(const char* sql, const std::string& first, const std::string& second,
                              bool wantRow) {
    if (!c_.db)
        return false;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(c_.db, sql, -1, &statement, nullptr) != SQLITE_OK)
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
                "): " + (c_.db ? sqlite3_errmsg(c_.db) : "out of memory"));
}

}  // namespace platform
