#include "platform/io/ZipArchive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/MainThread.h"
#include "platform/io/BackgroundWork.h"
#include "platform/io/Files.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

namespace platform {
namespace {

using pomtik::test::makeZip;
using pomtik::test::TempDir;

std::string patterned(std::size_t size) {
    std::string text;
    text.reserve(size);
    for (std::size_t i = 0; text.size() < size; ++i)
        text += "page " + std::to_string(i * 7919) + ";";
    text.resize(size);
    return text;
}

class ZipArchiveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        makeZip(archivePath, {
                                 {"ep07/", ""},
                                 {"ep07/ep07_video.m4v", video},
                                 {"ep07/notes/", ""},
                                 {"ep07/notes/credits.txt", "made by us"},
                                 {"empty.txt", ""},
                             });
    }

    TempDir dir;
    std::string archivePath = dir.file("ep07.zip");
    std::string video = patterned(1 << 20);
};

TEST_F(ZipArchiveTest, ListsEntriesInArchiveOrder) {
    ZipArchive zip;
    ASSERT_TRUE(zip.open(archivePath)) << zip.error();
    const auto entries = zip.entries();
    ASSERT_EQ(entries.size(), 5u);
    const std::tuple<const char*, bool, std::uint64_t> expected[] = {
        {"ep07/", true, 0},       {"ep07/ep07_video.m4v", false, video.size()},
        {"ep07/notes/", true, 0}, {"ep07/notes/credits.txt", false, 10},
        {"empty.txt", false, 0},
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, std::get<0>(expected[i]));
        EXPECT_EQ(entries[i].isFolder, std::get<1>(expected[i])) << entries[i].name;
        EXPECT_EQ(entries[i].size, std::get<2>(expected[i])) << entries[i].name;
    }
}

TEST_F(ZipArchiveTest, StreamsOneEntryIntoAFile) {
    ZipArchive zip;
    ASSERT_TRUE(zip.open(archivePath));
    const auto out = dir.file("ep07_video.m4v");
    ASSERT_TRUE(writeFile(out, "an older, longer file that must go entirely"));
    ASSERT_TRUE(zip.extractEntry("ep07/ep07_video.m4v", out)) << zip.error();
    EXPECT_TRUE(readFile(out) == video);
    EXPECT_FALSE(fileExists(out + ".part"));

    ASSERT_TRUE(zip.extractEntry(std::size_t{4}, dir.file("empty.txt")));
    EXPECT_EQ(readFile(dir.file("empty.txt")), "");
}

TEST_F(ZipArchiveTest, AskingForAnEntryThatIsNotAFileFails) {
    ZipArchive zip;
    ASSERT_TRUE(zip.open(archivePath));
    const auto out = dir.file("out");
    EXPECT_FALSE(zip.extractEntry("ep07/ep07_video.mp4", out));
    EXPECT_FALSE(zip.extractEntry("EP07/ep07_video.m4v", out)) << "names match exactly";
    EXPECT_FALSE(zip.extractEntry("ep07/", out));
    EXPECT_FALSE(zip.extractEntry(std::size_t{99}, out));
    EXPECT_FALSE(zip.error().empty());
    EXPECT_FALSE(fileExists(out));
}

TEST_F(ZipArchiveTest, ExtractsEverythingUnderAFolder) {
    ZipArchive zip;
    ASSERT_TRUE(zip.open(archivePath));
    const auto result = zip.extractAll(dir.file("data"));
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.filesWritten, 3);
    EXPECT_TRUE(result.refused.empty());
    EXPECT_TRUE(readFile(dir.file("data/ep07/ep07_video.m4v")) == video);
    EXPECT_EQ(readFile(dir.file("data/ep07/notes/credits.txt")), "made by us");
    EXPECT_EQ(readFile(dir.file("data/empty.txt")), "");
}

TEST_F(ZipArchiveTest, EntriesThatWouldLeaveTheFolderAreRefused) {
    const auto evil = dir.file("evil.zip");
    makeZip(evil, {
                      {"book/page_00.jpg", "jpeg"},
                      {"../escape", "outside"},
                      {"book/../../escape2", "outside"},
                      {"/tmp/absolute-escape-pomtik", "outside"},
                      {"book/page_01.jpg", "jpeg 2"},
                  });
    ZipArchive zip;
    ASSERT_TRUE(zip.open(evil));
    const auto result = zip.extractAll(dir.file("data/inner"));
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.refused, (std::vector<std::string>{"../escape", "book/../../escape2",
                                                        "/tmp/absolute-escape-pomtik"}));
    EXPECT_EQ(result.filesWritten, 2);
    EXPECT_EQ(readFile(dir.file("data/inner/book/page_01.jpg")), "jpeg 2");
    EXPECT_FALSE(fileExists(dir.file("data/escape")));
    EXPECT_FALSE(fileExists(dir.file("escape2")));
    EXPECT_FALSE(fileExists("/tmp/absolute-escape-pomtik"));
}

TEST(ZipEntryNames, OnlyNamesInsideTheFolderAreSafe) {
    const std::pair<const char*, bool> cases[] = {
        {"book/page.jpg", true}, {"a", true},     {"dir/", true},         {"a..b/c", true},
        {"..a/b", true},         {"./a", true},   {"../escape", false},   {"..", false},
        {"a/../../b", false},    {"a/..", false}, {"/etc/passwd", false}, {"", false},
    };
    for (const auto& [name, safe] : cases) {
        EXPECT_EQ(ZipArchive::isSafeEntryName(name), safe) << name;
    }
}

TEST_F(ZipArchiveTest, FilesThatAreNotZipArchivesFailAtOpen) {
    ASSERT_TRUE(writeFile(dir.file("page.html"), "<html>404 Not Found</html>"));
    ASSERT_TRUE(writeFile(dir.file("empty.zip"), ""));
    const auto whole = readFile(archivePath);
    ASSERT_TRUE(whole);
    ASSERT_TRUE(writeFile(dir.file("truncated.zip"), whole->substr(0, whole->size() / 2)));
    for (const char* name : {"page.html", "empty.zip", "truncated.zip", "missing.zip"}) {
        ZipArchive zip;
        EXPECT_FALSE(zip.open(dir.file(name))) << name;
        EXPECT_FALSE(zip.isOpen());
        EXPECT_FALSE(zip.error().empty()) << name;
        EXPECT_TRUE(zip.entries().empty());
        EXPECT_FALSE(zip.extractAll(dir.file("out")).ok);
    }
}

TEST_F(ZipArchiveTest, DamagedEntryDataLeavesNoFileBehind) {
    const std::string content = patterned(200000);
    const auto damaged = dir.file("damaged.zip");
    makeZip(damaged, {{"ep/ep_video.m4v", content}}, /*compress=*/false);
    auto bytes = *readFile(damaged);
    const auto at = bytes.find(content.substr(0, 64));
    ASSERT_NE(at, std::string::npos);
    bytes[at + 100000] ^= 0x20;  // stored data: the CRC no longer matches
    ASSERT_TRUE(writeFile(damaged, bytes));

    ZipArchive zip;
    ASSERT_TRUE(zip.open(damaged));
    const auto out = dir.file("ep_video.m4v");
    EXPECT_FALSE(zip.extractEntry("ep/ep_video.m4v", out));
    EXPECT_FALSE(zip.error().empty());
    EXPECT_FALSE(fileExists(out));
    EXPECT_FALSE(fileExists(out + ".part"));
}

TEST_F(ZipArchiveTest, ExtractionInTheBackgroundReportsBackOnTheMainThreadInOrder) {
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::pair<int, bool>> finished;
    std::vector<std::thread::id> doneThreads;
    for (int i = 0; i < 3; ++i) {
        const auto folder = dir.file("out" + std::to_string(i));
        runInBackground(
            [this, folder] {
                ZipArchive zip;
                return zip.open(archivePath) && zip.extractAll(folder).ok;
            },
            [&, i](bool ok) {
                finished.emplace_back(i, ok);
                doneThreads.push_back(std::this_thread::get_id());
            });
    }
    EXPECT_TRUE(finished.empty()) << "completions wait for the frame loop";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (finished.size() < 3 && std::chrono::steady_clock::now() < deadline) {
        drainMainThreadQueue();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(finished, (std::vector<std::pair<int, bool>>{{0, true}, {1, true}, {2, true}}));
    for (const auto id : doneThreads)
        EXPECT_EQ(id, mainThread);
    EXPECT_TRUE(readFile(dir.file("out2/ep07/ep07_video.m4v")) == video);
}

}  // namespace
}  // namespace platform
