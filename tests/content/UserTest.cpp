/*
 * Checks how the user's record is stored as JSON in the preferences, under "user_json", and how it
 * is read back. The user manager loads the record, replacing an unreadable one with an empty
 * record after copying the old value to a backup key. Changes to the favourites write the whole
 * record again, so the tests compare the stored text exactly. A test that needs a particular
 * record must store it before the manager is first used.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/User.h"
#include "content/UserManager.h"
#include "platform/io/PreferenceStore.h"
#include "support/Harness.h"
#include "support/LogLines.h"

namespace pomtik {
namespace {

// Compared character by character, so the key spelling, the member order and the lack of spaces
// all count.
constexpr const char* kEmptyRecord = R"({"availableColections":[],"favoriteEpisodes":[]})";

class UserTest : public ::testing::Test {
  protected:
    static platform::PreferenceStore& prefs() { return platform::PreferenceStore::instance(); }
    // Keeps the set's own iteration order, which lets the tests check that ids stay in the order
    // they were added.
    static std::vector<std::string> listOf(const StringSet& set) {
        return {set.begin(), set.end()};
    }

    test::Harness harness;
};

TEST_F(UserTest, ANewRecordIsWrittenAsTwoEmptyArrays) {
    EXPECT_EQ(User().ToJson(), kEmptyRecord);
}

TEST_F(UserTest, FirstStartStoresAnEmptyRecordAndTheFirstFavouriteStoresIt) {
    ASSERT_FALSE(prefs().hasKey("user_json"));
    // The first use of the manager is what writes the empty record; the key was absent just
    // before.
    User& user = *UserManager::instance().user;
    EXPECT_EQ(prefs().getString("user_json"), kEmptyRecord);
    EXPECT_TRUE(user.favoriteEpisodes.empty());

    user.AddToFavorites("pt-songs-1-01");
    EXPECT_EQ(prefs().getString("user_json"),
              R"({"availableColections":[],"favoriteEpisodes":["pt-songs-1-01"]})");
    EXPECT_EQ(&UserManager::instance(), &UserManager::instance());
}

TEST_F(UserTest, CarriedCollectionIdsAreWrittenBackAsRead) {
    // The favourites come first here and there is an unknown member. Writing puts
    // availableColections first, keeps c2 before c1 and leaves "extra" out.
    prefs().setString("user_json",
                      R"({"favoriteEpisodes":["x"],"extra":1,"availableColections":["c2","c1"]})");
    User& user = *UserManager::instance().user;
    user.AddToFavorites("y");
    EXPECT_EQ(prefs().getString("user_json"),
              R"({"availableColections":["c2","c1"],"favoriteEpisodes":["x","y"]})");
    user.RemoveFromFavorites("x");
    EXPECT_EQ(prefs().getString("user_json"),
              R"({"availableColections":["c2","c1"],"favoriteEpisodes":["y"]})");
}

TEST_F(UserTest, AddingAPresentIdOrRemovingAnAbsentOneStoresTheSameRecordAgain) {
    User& user = *UserManager::instance().user;
    user.AddToFavorites("a");
    user.AddToFavorites("b");
    const std::string stored = prefs().getString("user_json");

    // Deleting the key shows that the call really writes: if an unchanged set skipped the save,
    // the key would stay missing.
    ASSERT_TRUE(prefs().deleteKey("user_json"));
    user.AddToFavorites("a");
    EXPECT_EQ(prefs().getString("user_json"), stored);
    EXPECT_EQ(listOf(user.favoriteEpisodes), (std::vector<std::string>{"a", "b"}));

    ASSERT_TRUE(prefs().deleteKey("user_json"));
    user.RemoveFromFavorites("zzz");
    EXPECT_EQ(prefs().getString("user_json"), stored);
}

TEST_F(UserTest, ReadingAcceptsMembersInAnyOrderAndDropsDuplicates) {
    const auto user =
        User::GetUserFromJson(R"({"favoriteEpisodes":["b","a","b"],"availableColections":["c"]})");
    ASSERT_TRUE(user);
    // The repeated "b" counts once, at its first position.
    EXPECT_EQ(listOf(user->favoriteEpisodes), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(listOf(user->availableColections), std::vector<std::string>{"c"});
    // Missing members are not an error; they read as empty sets.
    const auto bare = User::GetUserFromJson("{}");
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->favoriteEpisodes.empty());
}

TEST_F(UserTest, AnUnreadableRecordIsKeptAsideAndTheAppStartsWithAnEmptyOne) {
    // Broken syntax, a wrong top-level type and wrong member or element types are all refused as a
    // whole. One bad member is enough, even when the other is valid.
    const char* cases[] = {
        "not json at all",
        "[]",
        R"("text")",
        R"({"favoriteEpisodes":"a"})",
        R"({"favoriteEpisodes":[1,2]})",
        R"({"availableColections":{"a":1},"favoriteEpisodes":[]})",
        R"({"favoriteEpisodes":["a")",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(User::GetUserFromJson(text));
        // Clears the backup of the previous pass too; otherwise this text would go to a numbered
        // backup key instead.
        prefs().deleteAll();
        prefs().setString("user_json", text);
        test::LogLines capture;
        // The manager already exists after the first pass, so the reload has to be asked for.
        UserManager::instance().UpdateUser();
        const std::string log = capture.text();

        EXPECT_EQ(prefs().getString("user_json_backup"), text);
        EXPECT_EQ(prefs().getString("user_json"), kEmptyRecord);
        ASSERT_TRUE(UserManager::instance().user);
        EXPECT_TRUE(UserManager::instance().user->favoriteEpisodes.empty());
        EXPECT_NE(log.find("user_json_backup"), std::string::npos) << log;
    }
}

TEST_F(UserTest, ARecordStoredAsANumberIsKeptAsideAsANumber) {
    prefs().setInt("user_json", 42);
    UserManager::instance();
    // The default of -1 would show up if the backup were missing or had been stored as text.
    EXPECT_EQ(prefs().getInt("user_json_backup", -1), 42);
    EXPECT_EQ(prefs().getString("user_json"), kEmptyRecord);
}

TEST_F(UserTest, ASecondUnreadableRecordNeverOverwritesTheFirstBackup) {
    // With the first backup key taken, the newer record goes to the key ending in "_2" and the
    // older text stays untouched.
    prefs().setString("user_json_backup", "first broken record");
    prefs().setString("user_json", "second broken record");
    UserManager::instance();
    EXPECT_EQ(prefs().getString("user_json_backup"), "first broken record");
    EXPECT_EQ(prefs().getString("user_json_backup_2"), "second broken record");

    // Marking a favourite again works on the fresh record.
    UserManager::instance().user->AddToFavorites("again");
    EXPECT_EQ(prefs().getString("user_json"),
              R"({"availableColections":[],"favoriteEpisodes":["again"]})");
}

}  // namespace
}  // namespace pomtik
