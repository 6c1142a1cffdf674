/*
 * Checks the file helpers against a real temporary folder: joining paths, reading and writing,
 * replacing files whole, renaming, deleting trees and finding the data folder. Failures are
 * expected back as a Status or Result with a kind and a message, not as exceptions. The data
 * folder tests change the process's environment and the library's own settings, so their fixture
 * saves and restores the variables around each test.
 */
#include "platform/io/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "support/DiskLimit.h"
#include "support/TempDir.h"

namespace platform {
namespace {

using pomtik::test::TempDir;
namespace fs = std::filesystem;

TEST(PathJoin, JoinsWithExactlyOneSeparator) {
    struct Case {
        const char* first;
        const char* second;
        const char* joined;
    };
    // Separators on both sides of the seam collapse into one: "/data//" and "/ep07.zip" give
    // "/data/ep07.zip". An empty side adds no separator, and a first part that is just "/" keeps
    // its slash.
    const Case cases[] = {
        {"/data", "ep07.zip", "/data/ep07.zip"},
        {"/data/", "ep07.zip", "/data/ep07.zip"},
        {"/data//", "/ep07.zip", "/data/ep07.zip"},
        {"/data", "book/page_00.jpg", "/data/book/page_00.jpg"},
        {"", "ep07.zip", "ep07.zip"},
        {"/data", "", "/data"},
        {"/", "ep07.zip", "/ep07.zip"},
        {"relative", "x", "relative/x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pathJoin(c.first, c.second), c.joined) << c.first << " + " << c.second;
    }
}

class FilesTest : public ::testing::Test {
  protected:
    TempDir dir;
};

TEST_F(FilesTest, WriteThenReadGivesTheSameBytes) {
    // The length is given because the text holds a zero byte, at which a plain C string would end:
    // 6 + 1 + 4 + 1 = 12 bytes. The total is 200012, and a write or read that stops at the zero
    // would show.
    const std::string content = std::string("binary\0data\n", 12) + std::string(200000, 'z');
    const auto path = dir.file("a.bin");
    ASSERT_TRUE(writeFile(path, content));
    EXPECT_TRUE(fileExists(path));
    EXPECT_EQ(readFile(path), content);
    EXPECT_EQ(fileSize(path), content.size());
}

TEST_F(FilesTest, WriteReplacesTheWholeFileAndLeavesNoTemporaryBehind) {
    const auto path = dir.file("record.json");
    ASSERT_TRUE(writeFile(path, std::string(5000, 'o')));
    ASSERT_TRUE(writeFile(path, "new"));
    EXPECT_EQ(readFile(path), "new");
    // Counting what is in the folder finds a leftover whatever it is called; the one entry
    // expected is record.json itself.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(FilesTest, FailuresComeBackAsErrorsOfTheirKind) {
    const auto missingFolder = dir.file("no/such/folder/file.txt");
    // A file where a folder is wanted, and a folder where a file is wanted.
    ASSERT_TRUE(writeFile(dir.file("plain"), "x"));
    struct Case {
        const char* what;
        Status status;
        std::optional<ErrorKind> kind;  // none: any kind but a full disk
    };
    // The operations run here, in order, as the table is filled; the loop below just looks at
    // their results. The file "plain" has to exist before this point, as four of the cases lean on
    // it or its folder.
    const Case cases[] = {
        {"write into a missing folder", writeFile(missingFolder, "x"), ErrorKind::NotFound},
        {"read a missing file", readFile(missingFolder).status(), ErrorKind::NotFound},
        {"size of a missing file", fileSize(missingFolder).status(), ErrorKind::NotFound},
        {"rename a missing file", renamePath(missingFolder, dir.file("b")), ErrorKind::NotFound},
        {"a folder over a file", createDirectory(dir.file("plain")), std::nullopt},
        {"a folder below a file", createDirectory(dir.file("plain/below")), std::nullopt},
        {"delete a folder as a file", deleteFile(dir.str()), std::nullopt},
        {"delete a file as a folder", deleteDirectory(dir.file("plain")), std::nullopt},
    };
    for (const auto& c : cases) {
        // Stops at the first unexpected success, since error() below needs a failed status.
        ASSERT_FALSE(c.status) << c.what;
        EXPECT_FALSE(c.status.error().message.empty()) << c.what;
        if (c.kind) {
            EXPECT_EQ(c.status.error().kind, *c.kind) << c.what << ": " << c.status.error().message;
        } else {
            EXPECT_NE(c.status.error().kind, ErrorKind::NoRoom) << c.what;
        }
    }
    // The two deletes of the wrong sort must have failed without removing anything.
    EXPECT_TRUE(directoryExists(dir.str()));
    EXPECT_TRUE(fileExists(dir.file("plain")));
}

TEST_F(FilesTest, AWriteThatDoesNotFitIsNoRoomAndKeepsTheOldContent) {
    const auto path = dir.file("record.json");
    ASSERT_TRUE(writeFile(path, "old"));
    Status written;
    {
        // 5000 bytes cannot fit under a limit of 1000. The limit ends with this block, so the
        // checks that follow run without it.
        pomtik::test::DiskLimit full(1000);
        written = writeFile(path, std::string(5000, 'n'));
    }
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().kind, ErrorKind::NoRoom) << written.error().message;
    // The old text survives because the new content does not go straight into record.json: a
    // direct write would have cut the file before running out of room.
    EXPECT_EQ(readFile(path), "old");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1) << "the temporary file is gone";
}

TEST_F(FilesTest, FoldersAreCreatedAndDeletedAsTrees) {
    const auto deep = dir.file("book/pages/big");
    ASSERT_TRUE(createDirectory(deep));
    EXPECT_TRUE(directoryExists(deep));
    EXPECT_FALSE(fileExists(deep));
    EXPECT_TRUE(createDirectory(deep)) << "an existing folder is fine";
    ASSERT_TRUE(writeFile(pathJoin(deep, "p.jpg"), "jpeg"));

    ASSERT_TRUE(deleteDirectory(dir.file("book")));
    EXPECT_FALSE(directoryExists(dir.file("book")));
    EXPECT_TRUE(deleteDirectory(dir.file("book"))) << "nothing there is not a failure";
    EXPECT_TRUE(deleteFile(dir.file("never-there")));
}

TEST_F(FilesTest, RenameMovesFilesAndFoldersIntoPlace) {
    ASSERT_TRUE(writeFile(dir.file("ep.part"), "video"));
    // The target exists already, so the rename has to replace it and not fail on it.
    ASSERT_TRUE(writeFile(dir.file("ep.m4v"), "old video"));
    ASSERT_TRUE(renamePath(dir.file("ep.part"), dir.file("ep.m4v")));
    EXPECT_EQ(readFile(dir.file("ep.m4v")), "video");
    EXPECT_FALSE(fileExists(dir.file("ep.part")));

    // A folder moves with what is in it, so a tree can be built under a temporary name and then
    // put in place in one step.
    ASSERT_TRUE(createDirectory(dir.file(".book.tmp/inner")));
    ASSERT_TRUE(renamePath(dir.file(".book.tmp"), dir.file("book")));
    EXPECT_TRUE(directoryExists(dir.file("book/inner")));
}

// The data folder is the one the app names in XDG_DATA_HOME, then in HOME,
// unless set explicitly.
class DataFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saveEnv("XDG_DATA_HOME", savedXdg);
        saveEnv("HOME", savedHome);
        setDataFolder("");
        setDataFolderName("storybox");
    }
    // Runs before the fixture's members are destroyed, so the environment no longer points into
    // dir when dir goes.
    void TearDown() override {
        restoreEnv("XDG_DATA_HOME", savedXdg);
        restoreEnv("HOME", savedHome);
        setDataFolder("");
        setDataFolderName("");
    }
    static void saveEnv(const char* name, std::optional<std::string>& into) {
        // getenv gives null for a variable that is not set. The optional then stays empty, and
        // restoreEnv unsets the variable instead of leaving it set to an empty text. The value is
        // copied because a later setenv may invalidate the pointer.
        if (const char* v = std::getenv(name))
            into = v;
    }
    static void restoreEnv(const char* name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    std::optional<std::string> savedXdg, savedHome;
    TempDir dir;
};

TEST_F(DataFolderTest, ComesFromTheEnvironmentAndIsCreatedOnFirstUse) {
    ::setenv("XDG_DATA_HOME", dir.file("xdg").c_str(), 1);
    EXPECT_EQ(dataFolder(), dir.file("xdg/storybox"));
    EXPECT_TRUE(directoryExists(dir.file("xdg/storybox")));

    // Between the two lookups the folder is set anew, so the second one is worked out from HOME
    // and does not repeat the first answer.
    setDataFolder("");
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", dir.file("home").c_str(), 1);
    EXPECT_EQ(dataFolder(), dir.file("home/.local/share/storybox"));
    EXPECT_TRUE(directoryExists(dir.file("home/.local/share/storybox")));
}

TEST_F(DataFolderTest, AnAppThatNamesNoFolderStaysOutOfTheSharedDataFolder) {
    ::setenv("XDG_DATA_HOME", dir.file("xdg").c_str(), 1);
    setDataFolderName("");
    const std::string folder = dataFolder();
    EXPECT_NE(folder, dir.file("xdg"));
    // Stricter than the check before it: a folder somewhere below the shared one is ruled out too.
    EXPECT_FALSE(folder.starts_with(dir.file("xdg"))) << folder;
    EXPECT_TRUE(directoryExists(folder));
}

TEST_F(DataFolderTest, AnExplicitFolderWins) {
    ::setenv("XDG_DATA_HOME", dir.file("xdg").c_str(), 1);
    setDataFolder(dir.file("given"));
    EXPECT_EQ(dataFolder(), dir.file("given"));
    EXPECT_TRUE(directoryExists(dir.file("given")));
    // The folder from the environment is not even created when an explicit one is given.
    EXPECT_FALSE(directoryExists(dir.file("xdg")));
}

}  // namespace
}  // namespace platform
