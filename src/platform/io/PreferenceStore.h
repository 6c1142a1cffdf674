#pragma once
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// What the app remembers between runs: ints and strings under string keys,
// in one SQLite table. Every call is one statement against the file (nothing
// is cached), and every write is its own transaction, so a process killed at
// any point leaves each key with its old value or its new one.
//
// A key holds one kind of value: getInt() on a key that holds a string gives
// the fallback, and so does getString() on an int.
//
// All calls are meant for the main thread.
class PreferenceStore {
  public:
    // Opens (creating if needed) the store at `path`; a store that could not
    // be opened reads every key as absent and fails every write. A file that
    // is not a database, or whose body is damaged, is renamed to
    // `path`.damaged-N (the first N free) and a fresh store takes its place.
    explicit PreferenceStore(const std::string& path);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // The store the app uses: the one given to open() (the --prefs option),
    // else "preferences.sqlite" in the data folder, opened on first use.
    // open() replaces the store, so it belongs to start-up (and test set-up),
    // before anything keeps the reference instance() returns.
    static PreferenceStore& instance();
    static bool open(const std::string& path);

    bool isOpen() const { return db_ != nullptr; }
    const std::string& path() const { return path_; }

    bool hasKey(const std::string& key);
    int getInt(const std::string& key, int fallback = 0);
    std::string getString(const std::string& key, const std::string& fallback = {});

    bool setInt(const std::string& key, int value);
    bool setString(const std::string& key, const std::string& value);
    bool deleteKey(const std::string& key);
    // Copies the value under `from` to `to` as it is stored, whatever its
    // kind (for keeping aside a value the app cannot read).
    bool copyValue(const std::string& from, const std::string& to);
    // Whether both keys exist and hold the same stored value.
    bool sameValue(const std::string& a, const std::string& b);
    bool deleteAll();

  private:
    enum class Opened { Ready, Failed, Damaged };
    Opened openAt(const std::string& path);
    bool intact();
    void close();
    std::string setAside(const std::string& path);
    bool prepare(sqlite3_stmt*& statement, const char* sql);
    bool execute(sqlite3_stmt* statement, const char* what);
    // A statement used too rarely to keep prepared, with two keys bound.
    bool runOnce(const char* sql, const std::string& first, const std::string& second,
                 bool wantRow);
    void logError(const char* what);

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    bool damaged_ = false;
};

}  // namespace platform
