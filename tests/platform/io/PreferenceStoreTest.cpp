/*
 * Tests a preference store that keeps integers and strings under keys in an SQLite file, and what
 * it does when that file cannot be used. Several tests write through one PreferenceStore, then
 * open another on the same path and read the values back, which shows that they reached the disk.
 * Damaged or foreign files must be moved aside under numbered names, while a place that cannot be
 * written must leave the store working in memory with a single warning. Two tests fork a child,
 * one to be killed while writing and one to run without write permission.
 */
#include "platform/io/PreferenceStore.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <thread>

#include "platform/io/Files.h"
#include "support/DiskLimit.h"
#include "support/LogLines.h"
#include "support/TempDir.h"

namespace platform {
namespace {

using pomtik::test::TempDir;

class PreferenceStoreTest : public ::testing::Test {
  protected:
    // Must stay declared before path: members are initialised in declaration order, and path is
    // built from dir.
    TempDir dir;
    std::string path = dir.file("preferences.sqlite");
};

TEST_F(PreferenceStoreTest, StoresIntsAndStringsUnderKeys) {
    PreferenceStore store(path);
    ASSERT_TRUE(store.isOpen());
    EXPECT_FALSE(store.hasKey("bg_music"));
    EXPECT_EQ(store.getInt("bg_music", 7), 7);
    EXPECT_EQ(store.getString("language", "none"), "none");

    EXPECT_TRUE(store.setInt("bg_music", 2));
    EXPECT_TRUE(store.setString("language", "es"));
    EXPECT_TRUE(store.setString("empty", ""));
    EXPECT_TRUE(store.hasKey("bg_music"));
    EXPECT_TRUE(store.hasKey("empty"));
    EXPECT_EQ(store.getInt("bg_music"), 2);
    EXPECT_EQ(store.getString("language"), "es");
    // An empty string is a stored value, so the fallback must not replace it.
    EXPECT_EQ(store.getString("empty", "fallback"), "");

    EXPECT_TRUE(store.setInt("bg_music", -5));
    EXPECT_EQ(store.getInt("bg_music"), -5);
    EXPECT_TRUE(store.deleteKey("bg_music"));
    EXPECT_FALSE(store.hasKey("bg_music"));
    EXPECT_EQ(store.getInt("bg_music", 1), 1);
    // Deleting an absent key also returns true, so the result does not tell whether anything was
    // removed.
    EXPECT_TRUE(store.deleteKey("never-set"));
}

TEST_F(PreferenceStoreTest, AKeyHoldsOneKindOfValue) {
    PreferenceStore store(path);
    store.setString("sound_effects", "1");
    // The text "1" is not converted to a number: for getInt a key of the other kind counts as
    // unset, which gives the fallback -1.
    EXPECT_EQ(store.getInt("sound_effects", -1), -1);
    // Writing the other kind replaces what the key held, so getString then falls back.
    store.setInt("sound_effects", 1);
    EXPECT_EQ(store.getString("sound_effects", "fallback"), "fallback");
    EXPECT_EQ(store.getInt("sound_effects", -1), 1);
}

TEST_F(PreferenceStoreTest, KeysAndValuesAreDataNeverSql) {
    PreferenceStore store(path);
    const std::string nasty = "x'); DROP TABLE preferences; --";
    // The explicit length 6 keeps the bytes after the embedded NUL; built from the pointer alone,
    // the string would end after "a". The 0xff byte is not valid UTF-8, so this also checks that
    // values come back byte for byte.
    const std::string binary("a\0b\xff\"'", 6);
    ASSERT_TRUE(store.setString(nasty, nasty));
    ASSERT_TRUE(store.setString("binary", binary));
    store.setString("other", "kept");
    EXPECT_EQ(store.getString(nasty), nasty);
    EXPECT_EQ(store.getString("binary"), binary);
    EXPECT_EQ(store.getString("other"), "kept");
}

TEST_F(PreferenceStoreTest, ValuesOutliveTheProcessThatWroteThem) {
    {
        PreferenceStore store(path);
        store.setString("user_json", R"({"availableColections":[],"favoriteEpisodes":[]})");
        store.setInt("bg_music", 0);
    }
    // The first store was destroyed with its block, so these values can only come from the file.
    // The stored 0 is read with fallback 1, which tells a saved zero from a missing key.
    PreferenceStore reopened(path);
    EXPECT_EQ(reopened.getString("user_json"),
              R"({"availableColections":[],"favoriteEpisodes":[]})");
    EXPECT_EQ(reopened.getInt("bg_music", 1), 0);
    EXPECT_TRUE(reopened.deleteAll());
    EXPECT_FALSE(reopened.hasKey("user_json"));
}

TEST_F(PreferenceStoreTest, TheProcessWideStoreIsTheOneOpenedLast) {
    ASSERT_TRUE(PreferenceStore::open(path));
    EXPECT_EQ(PreferenceStore::instance().path(), path);
    PreferenceStore::instance().setString("language", "pt");
    // A separate store on the same path sees the value while the shared one is still open, so
    // setString must have written it to the file by the time it returns.
    EXPECT_EQ(PreferenceStore(path).getString("language"), "pt");

    const auto second = dir.file("second.sqlite");
    ASSERT_TRUE(PreferenceStore::open(second));
    EXPECT_FALSE(PreferenceStore::instance().hasKey("language"));
}

// Nothing can be written where the store should be (here: its folder does
// not exist yet). The app runs on in memory, and the file gets every value as
// soon as it can be written.
TEST_F(PreferenceStoreTest, AStoreThatCannotBeWrittenKeepsValuesInMemoryUntilItCan) {
    const std::string later = dir.file("later/preferences.sqlite");
    // Declared before the store, so that what the store logs while opening is captured too.
    pomtik::test::LogLines capture;
    PreferenceStore store(later);
    ASSERT_TRUE(store.isOpen());
    EXPECT_FALSE(store.persistent());
    EXPECT_EQ(capture.count("Warning: preferences cannot be written"), 1) << capture.text();
    EXPECT_FALSE(store.hasKey("bg_music"));
    EXPECT_EQ(store.getInt("bg_music", 3), 3);
    EXPECT_TRUE(store.setInt("bg_music", 0));
    EXPECT_TRUE(store.setString("language", "es"));
    EXPECT_EQ(store.getInt("bg_music", 3), 0);
    EXPECT_EQ(store.getString("language"), "es");
    EXPECT_EQ(capture.count("Warning"), 1) << "one warning, not one per write";

    ASSERT_TRUE(createDirectory(dir.file("later")));
    // This write finds the folder in place and must take the two values held in memory to the file
    // along with its own; the reopened store below checks all three.
    EXPECT_TRUE(store.setInt("sound_effects", 1));
    EXPECT_TRUE(store.persistent());
    PreferenceStore reopened(later);
    ASSERT_TRUE(reopened.persistent());
    EXPECT_EQ(reopened.getInt("bg_music", 3), 0);
    EXPECT_EQ(reopened.getString("language"), "es");
    EXPECT_EQ(reopened.getInt("sound_effects", 3), 1);
}

// A value of `size` bytes that says which write it came from and is easy to
// check for tearing: every byte is the same letter.
std::string generation(int n, std::size_t size) {
    // The letter repeats after 26 writes: 0 gives 'a', 1 gives 'b', 26 gives 'a' again.
    // Consecutive writes always differ, so a mix of the two is visible.
    return std::string(size, static_cast<char>('a' + n % 26));
}

// The size check catches truncated values, and the letter range catches a block of zero bytes,
// which would otherwise pass because its bytes are all alike.
bool isWholeGeneration(const std::string& value, std::size_t size) {
    if (value.size() != size || value[0] < 'a' || value[0] > 'z')
        return false;
    return value.find_first_not_of(value[0]) == std::string::npos;
}

TEST_F(PreferenceStoreTest, AProcessKilledMidWriteLeavesTheOldOrTheNewValue) {
    // 4 MiB (4,194,304 bytes) makes each write long enough for a kill to land inside it.
    constexpr std::size_t kSize = 4 << 20;
    {
        PreferenceStore store(path);
        ASSERT_TRUE(store.setString("user_json", generation(0, kSize)));
        ASSERT_TRUE(store.setInt("counter", 0));
    }
    std::mt19937 random(12345);
    for (int round = 0; round < 6; ++round) {
        // The child reports through this pipe once its first pair of writes is done, so the kill
        // never comes before the writer is at work.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            // The child opens a store of its own, because an SQLite connection must not be carried
            // across fork(). The parent's store above was closed with its block for the same
            // reason.
            PreferenceStore store(path);
            for (int n = 1; n < 100000; ++n) {
                store.setString("user_json", generation(n, kSize));
                store.setInt("counter", n);
                if (n == 1)
                    (void)!::write(ready[1], "w", 1);
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        char byte;
        // The parent has closed its own write end, so if the child dies early, read() returns 0
        // instead of blocking forever.
        ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the writer never committed";
        ::close(ready[0]);
        // A delay of 0 to 39 ms makes the kills land at different points of the write loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 40));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Fails if the child ended by itself, because then no write was interrupted.
        ASSERT_TRUE(WIFSIGNALED(status));

        PreferenceStore store(path);
        ASSERT_TRUE(store.isOpen());
        const std::string value = store.getString("user_json");
        EXPECT_TRUE(isWholeGeneration(value, kSize))
            << "round " << round << ": torn value of " << value.size() << " bytes";
        // A result of -1 would mean the key is gone, for instance because a fresh store had taken
        // the place of the old one.
        EXPECT_GE(store.getInt("counter", -1), 0);
        // The store stays writable after the crash.
        EXPECT_TRUE(store.setString("user_json", generation(0, kSize)));
    }
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// Gives an empty string when the file cannot be opened, so a comparison proves something only if
// the expected content is not empty.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before a
// store opens it.
void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A file that is not a database at all, and one whose header is fine but
// whose pages are not: both start afresh, each kept aside under a name of
// its own.
TEST_F(PreferenceStoreTest, ADamagedFileIsKeptAsideAndAFreshStoreStarts) {
    writeAll(path, std::string(4096, 'x'));
    {
        pomtik::test::LogLines capture;
        PreferenceStore store(path);
        std::string log = capture.text();
        ASSERT_TRUE(store.isOpen());
        EXPECT_FALSE(store.hasKey("language"));
        EXPECT_TRUE(store.setString("language", "pt"));
        EXPECT_NE(log.find("damaged"), std::string::npos) << log;
    }
    EXPECT_EQ(readAll(path + ".damaged-1"), std::string(4096, 'x'));

    // Enough keys for several pages, then the middle of the table overwritten.
    {
        PreferenceStore store(path);
        for (int i = 0; i < 150; ++i)
            store.setString("key" + std::to_string(i), std::string(150, 'a' + i % 26));
    }
    std::string bytes = readAll(path);
    // 150 values of 150 bytes are 22,500 bytes, more than the 16,384 required here. Bytes 8192 to
    // 12287 are then overwritten, while the header at the start stays intact.
    ASSERT_GT(bytes.size(), 4 * 4096u);
    for (size_t i = 2 * 4096; i < 3 * 4096; ++i)
        bytes[i] = static_cast<char>(0xA5);
    writeAll(path, bytes);
    {
        PreferenceStore store(path);
        ASSERT_TRUE(store.isOpen());
        EXPECT_FALSE(store.hasKey("key1"));
        EXPECT_TRUE(store.setInt("bg_music", 1));
        EXPECT_EQ(store.getInt("bg_music"), 1);
    }
    EXPECT_EQ(readAll(path + ".damaged-1"), std::string(4096, 'x')) << "never overwritten";
    EXPECT_EQ(readAll(path + ".damaged-2"), bytes);
}

// Returns void because the ASSERT macros require it. A failed one ends only this helper, and the
// calling test goes on.
void runSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Things a device collects in place of the store: none can hold the values,
// so each is kept aside as it is and a fresh store starts.
TEST_F(PreferenceStoreTest, WhatStandsInTheStoresPlaceIsKeptAsideAndAFreshStoreStarts) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    // SQLite ignores case in table names, so "Preferences" clashes with the store's own table. The
    // view offers a 'language' row, which must not be taken for a stored value.
    const Case cases[] = {
        {"a table of other columns",
         [](const std::string& p) { runSql(p, "CREATE TABLE preferences(a, b, c)"); }},
        {"a key that is no primary key",
         [](const std::string& p) { runSql(p, "CREATE TABLE Preferences(key TEXT, value)"); }},
        {"a view",
         [](const std::string& p) {
             runSql(p, "CREATE VIEW preferences AS SELECT 'language' AS key, 'pt' AS value");
         }},
        {"a folder", [](const std::string& p) { ASSERT_TRUE(createDirectory(p + "/inside")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory for each case keeps the expected suffix at .damaged-1.
        TempDir here;
        const std::string store = here.file("preferences.sqlite");
        c.make(store);
        // Noted before the store opens, since afterwards the path holds the new database. A folder
        // has no bytes to compare, so its inner directory is looked for instead.
        const bool folder = std::filesystem::is_directory(store);
        const std::string before = folder ? "" : readAll(store);
        {
            pomtik::test::LogLines capture;
            PreferenceStore opened(store);
            ASSERT_TRUE(opened.persistent());
            EXPECT_FALSE(opened.hasKey("language"));
            EXPECT_TRUE(opened.setString("language", "pt"));
            EXPECT_EQ(capture.count("kept aside as " + store + ".damaged-1"), 1) << capture.text();
        }
        EXPECT_EQ(PreferenceStore(store).getString("language"), "pt");
        if (folder)
            EXPECT_TRUE(std::filesystem::is_directory(store + ".damaged-1/inside"));
        else
            EXPECT_TRUE(readAll(store + ".damaged-1") == before) << "kept as it was";
    }
}

// A full disk before there is any store, and a folder that only lets the
// store be read (the way the app's folder looks to a user who may not write
// it): the app runs on in memory, the readable values included.
TEST_F(PreferenceStoreTest, AFullDiskStartsInMemoryWithTheDefaults) {
    {
        // Declared first and so destroyed last: the limit still holds while the store closes.
        pomtik::test::DiskLimit full(0);
        pomtik::test::LogLines capture;
        PreferenceStore store(path);
        EXPECT_FALSE(store.persistent());
        EXPECT_TRUE(store.setString("language", "en"));
        EXPECT_EQ(store.getString("language"), "en");
        EXPECT_EQ(capture.count("Warning"), 1) << capture.text();
    }
    PreferenceStore store(path);
    EXPECT_TRUE(store.persistent());
}

// Run in a child process without the right to write the folder: as root the
// child drops to an unprivileged user, since root may write anywhere.
TEST_F(PreferenceStoreTest, AReadOnlyFolderIsReadAndNeverWritten) {
    {
        PreferenceStore store(path);
        store.setString("user_json", R"({"availableColections":[],"favoriteEpisodes":["f1"]})");
        store.setInt("bg_music", 0);
    }
    const std::string before = readAll(path);
    // With an empty string here, the final comparison would also pass for a file that is missing.
    ASSERT_FALSE(before.empty());
    // Mode 0555 stops new files in the folder, including the journal SQLite creates beside a
    // database, while 0644 below lets another user read the file.
    ASSERT_EQ(::chmod(dir.str().c_str(), 0555), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Groups and group id are dropped first, because without the root user id the process
        // could no longer change them.
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
             ::setresuid(65534, 65534, 65534) != 0))
            ::_exit(10);
        pomtik::test::LogLines capture;
        PreferenceStore store(path);
        // A failed assertion in the child would not reach the parent's test result, so each check
        // sets one bit of the exit status: 6 means neither value was read. The highest sum, 31,
        // fits the 8 bits a status carries.
        int faults = 0;
        faults |= store.persistent() ? 1 : 0;
        faults |= store.getInt("bg_music", 1) != 0 ? 2 : 0;
        faults |= store.getString("user_json").find("f1") == std::string::npos ? 4 : 0;
        faults |= !store.setInt("bg_music", 1) || store.getInt("bg_music") != 1 ? 8 : 0;
        // Counted after setInt, so a second warning caused by the write would show.
        faults |= capture.count("Warning") != 1 ? 16 : 0;
        ::_exit(faults);
    }
    // The folder becomes writable again right after the wait, before a failing assertion can end
    // the test.
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod(dir.str().c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1 written, 2/4 not read, 8 no memory write, 16 log";
    EXPECT_EQ(readAll(path), before);
}

}  // namespace
}  // namespace platform
