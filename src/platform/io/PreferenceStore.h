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
    // Opens (creating if needed) the store at `path`. Whatever is found
    // there, the store is usable afterwards:
    // - a file that is not a database, whose body is damaged, whose table
    //   has another shape or is a view, or a folder in its place, is renamed
    //   to `path`.damaged-N (the first N free) and a fresh store starts;
    // - when nothing can be written there (a read-only folder, a full disk),
    //   the values are kept in memory, seeded with what the file still gives
    //   to read, with one warning in the log; every later write tries the
    //   file again and, once it takes writes, everything held moves there.
    explicit PreferenceStore(const std::string& path);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // The store the app uses: the one given to open() (the --prefs option),
    // else "preferences.sqlite" in the data folder, opened on first use.
    // open() replaces the store, so it belongs to start-up (and test set-up),
    // before anything keeps the reference instance() returns; a reset of the
    // services (resetServices()) closes it. It gives whether the values are
    // kept in the file (see persistent()).
    static PreferenceStore& instance();
    static bool open(const std::string& path);

    bool isOpen() const { return c_.db != nullptr; }
    // Whether the values are in the file at path(), not only in memory.
    bool persistent() const { return c_.db != nullptr && !inMemory_; }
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
    enum class Opened { Ready, Unwritable, Damaged };
    // One open database with the statements every call uses.
    struct Connection {
        sqlite3* db = nullptr;
        sqlite3_stmt* select = nullptr;
        sqlite3_stmt* upsert = nullptr;
        sqlite3_stmt* erase = nullptr;
        sqlite3_stmt* eraseAll = nullptr;
    };

    Opened openFile();
    // openFile(), with a damaged store set aside and a fresh one opened.
    Opened openOrMend();
    Opened failed(int code);
    int intact();
    int wellShaped(bool& hasTable);
    int prepareAll();
    void close();
    std::string setAside(const std::string& path);
    bool openInMemory();
    bool seedFrom(const std::string& uri);
    // While in memory, after each write: moves everything to the file once
    // it takes writes.
    void writeThrough();
    bool copyInto(Connection& file);
    bool prepare(sqlite3_stmt*& statement, const char* sql);
    bool execute(sqlite3_stmt* statement, const char* what);
    bool written(bool ok);
    // A statement used too rarely to keep prepared, with two keys bound.
    bool runOnce(const char* sql, const std::string& first, const std::string& second,
                 bool wantRow);
    void logError(const char* what);

    std::string path_;
    Connection c_;
    bool damaged_ = false;
    bool inMemory_ = false;
    // Whether the values in memory began as the file's own.
    bool seeded_ = false;
    // Why the file took no writes, for the one warning.
    std::string problem_;
};

}  // namespace platform
