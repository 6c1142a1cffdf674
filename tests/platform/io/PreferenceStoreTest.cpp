/*
 * Exercises a key-value store kept in one SQLite file, from plain reads and writes to recovery
 * from a damaged file. Each test works on a path inside its own temporary directory, and
 * persistence is shown by closing one store and opening another on the same path. The crash test
 * forks a writer, kills it while it is replacing a large value, and then reads the file from the
 * parent. The damage test overwrites the file directly between stores and expects the old bytes to
 * be set aside under numbered names.
 */
#include "platform/io/PreferenceStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "support/LogLines.h"
#include "support/TempDir.h"

namespace platform {
namespace {

using pomtik::test::TempDir;

class PreferenceStoreTest : public ::testing::Test {
  protected:
    TempDir dir;
    // Initialised from dir, so it must stay declared after it.
    std::string path = dir.file("preferences.sqlite");
};

TEST_F(PreferenceStoreTest, StoresIntsAndStringsUnderKeys) {
    PreferenceStore store(path);
    ASSERT_TRUE(store.isOpen());
    EXPECT_FALSE(store.hasKey("bg_music"));
    // The fallback 7 comes back because the key is absent; reading does not create the key.
    EXPECT_EQ(store.getInt("bg_music", 7), 7);
    EXPECT_EQ(store.getString("language", "none"), "none");

    EXPECT_TRUE(store.setInt("bg_music", 2));
    EXPECT_TRUE(store.setString("language", "es"));
    EXPECT_TRUE(store.setString("empty", ""));
    EXPECT_TRUE(store.hasKey("bg_music"));
    EXPECT_TRUE(store.hasKey("empty"));
    EXPECT_EQ(store.getInt("bg_music"), 2);
    EXPECT_EQ(store.getString("language"), "es");
    EXPECT_EQ(store.getString("empty", "fallback"), "");

    EXPECT_TRUE(store.setInt("bg_music", -5));
    EXPECT_EQ(store.getInt("bg_music"), -5);
    EXPECT_TRUE(store.deleteKey("bg_music"));
    EXPECT_FALSE(store.hasKey("bg_music"));
    EXPECT_EQ(store.getInt("bg_music", 1), 1);
    // Deleting a key that was never set succeeds, so true means the key is gone, not that
    // something was removed.
    EXPECT_TRUE(store.deleteKey("never-set"));
}

TEST_F(PreferenceStoreTest, AKeyHoldsOneKindOfValue) {
    PreferenceStore store(path);
    store.setString("sound_effects", "1");
    // The string "1" is not converted to an int, so the fallback is returned.
    EXPECT_EQ(store.getInt("sound_effects", -1), -1);
    // Writing the other kind replaces the value under the key, which is why the string read that
    // follows finds nothing of its kind.
    store.setInt("sound_effects", 1);
    EXPECT_EQ(store.getString("sound_effects", "fallback"), "fallback");
    EXPECT_EQ(store.getInt("sound_effects", -1), 1);
}

TEST_F(PreferenceStoreTest, KeysAndValuesAreDataNeverSql) {
    PreferenceStore store(path);
    // The quote and parenthesis would end a literal if the text were pasted into a statement, and
    // the rest would then run as SQL.
    const std::string nasty = "x'); DROP TABLE preferences; --";
    // The explicit length 6 is needed because construction from a plain C string would stop at the
    // zero byte after "a". The six bytes are a, zero, b, 0xff, a double quote and a single quote.
    const std::string binary("a\0b\xff\"'", 6);
    ASSERT_TRUE(store.setString(nasty, nasty));
    ASSERT_TRUE(store.setString("binary", binary));
    store.setString("other", "kept");
    EXPECT_EQ(store.getString(nasty), nasty);
    EXPECT_EQ(store.getString("binary"), binary);
    // Reading an unrelated key shows that the table survived the hostile key and value.
    EXPECT_EQ(store.getString("other"), "kept");
}

TEST_F(PreferenceStoreTest, ValuesOutliveTheProcessThatWroteThem) {
    {
        // The inner scope destroys this store before the next one opens, so the values can only
        // come from the file.
        PreferenceStore store(path);
        store.setString("user_json", R"({"availableColections":[],"favoriteEpisodes":[]})");
        store.setInt("bg_music", 0);
    }
    PreferenceStore reopened(path);
    EXPECT_EQ(reopened.getString("user_json"),
              R"({"availableColections":[],"favoriteEpisodes":[]})");
    // The fallback 1 differs from the stored 0, so a lost key could not pass for the stored value.
    EXPECT_EQ(reopened.getInt("bg_music", 1), 0);
    EXPECT_TRUE(reopened.deleteAll());
    EXPECT_FALSE(reopened.hasKey("user_json"));
}

TEST_F(PreferenceStoreTest, TheProcessWideStoreIsTheOneOpenedLast) {
    ASSERT_TRUE(PreferenceStore::open(path));
    EXPECT_EQ(PreferenceStore::instance().path(), path);
    PreferenceStore::instance().setString("language", "pt");
    // A separate store on the same file sees the write while the process-wide store is still in
    // place.
    EXPECT_EQ(PreferenceStore(path).getString("language"), "pt");

    const auto second = dir.file("second.sqlite");
    ASSERT_TRUE(PreferenceStore::open(second));
    EXPECT_FALSE(PreferenceStore::instance().hasKey("language"));
}

TEST_F(PreferenceStoreTest, AStoreThatCannotOpenReadsAbsentAndRefusesWrites) {
    // The parent folders do not exist and the store does not create them, which makes opening
    // fail.
    PreferenceStore store(dir.file("missing/folder/preferences.sqlite"));
    EXPECT_FALSE(store.isOpen());
    EXPECT_FALSE(store.setInt("bg_music", 1));
    EXPECT_FALSE(store.hasKey("bg_music"));
    EXPECT_EQ(store.getInt("bg_music", 3), 3);
    EXPECT_EQ(store.getString("language", "en"), "en");
}

// A value of `size` bytes that says which write it came from and is easy to
// check for tearing: every byte is the same letter.
std::string generation(int n, std::size_t size) {
    // The letter repeats every 26 writes: n = 1 gives 'b' and n = 27 gives 'b' again.
    return std::string(size, static_cast<char>('a' + n % 26));
}

bool isWholeGeneration(const std::string& value, std::size_t size) {
    // The length is compared first, so a truncated value fails even when its remaining bytes all
    // match.
    if (value.size() != size || value[0] < 'a' || value[0] > 'z')
        return false;
    return value.find_first_not_of(value[0]) == std::string::npos;
}

TEST_F(PreferenceStoreTest, AProcessKilledMidWriteLeavesTheOldOrTheNewValue) {
    // 4 MiB takes many database pages, so replacing the value lasts long enough for a kill to land
    // inside it.
    constexpr std::size_t kSize = 4 << 20;
    {
        // Closed by its scope before the first fork, because an SQLite connection must not be
        // carried into a child process.
        PreferenceStore store(path);
        ASSERT_TRUE(store.setString("user_json", generation(0, kSize)));
        ASSERT_TRUE(store.setInt("counter", 0));
    }
    // A fixed seed gives the same sequence of delays on each run.
    std::mt19937 random(12345);
    for (int round = 0; round < 6; ++round) {
        // The child sends one byte through this pipe after its first round of writes, so the
        // parent does not kill it before anything is committed.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            PreferenceStore store(path);
            // The count is far more than the child can finish before the kill, so it is still
            // writing when the signal arrives.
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
        // The parent has closed its own write end, so if the child dies early this read returns 0
        // instead of blocking forever.
        ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the writer never committed";
        ::close(ready[0]);
        // Waits 0 to 39 ms so that the kill falls at a different point of the write in different
        // rounds.
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 40));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Confirms that the signal ended the child, rather than the child reaching its own exit.
        // The wait before it also means the writer is gone before the file is reopened.
        ASSERT_TRUE(WIFSIGNALED(status));

        PreferenceStore store(path);
        ASSERT_TRUE(store.isOpen());
        const std::string value = store.getString("user_json");
        EXPECT_TRUE(isWholeGeneration(value, kSize))
            << "round " << round << ": torn value of " << value.size() << " bytes";
        // Each stored counter is 0 or more, so the fallback -1 would reveal a lost key.
        EXPECT_GE(store.getInt("counter", -1), 0);
        // The store stays writable after the crash.
        EXPECT_TRUE(store.setString("user_json", generation(0, kSize)));
    }
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeAll(const std::string& path, const std::string& bytes) {
    // The temporary stream is flushed and closed at the end of this statement, so the bytes are in
    // the file before a store opens it.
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
        // Taken straight after construction, so the message about damage has to come from opening
        // the store, not from a later read.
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
    // Read after the store has closed, and kept so that the file set aside can be compared byte
    // for byte later.
    std::string bytes = readAll(path);
    ASSERT_GT(bytes.size(), 4 * 4096u);
    // Overwrites bytes 8192 to 12287 and leaves the first 8192 alone, so the header still looks
    // like a database.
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
    // The name ending in 1 is already taken by the first damaged file, so the second one gets 2.
    EXPECT_EQ(readAll(path + ".damaged-2"), bytes);
}

}  // namespace
}  // namespace platform
