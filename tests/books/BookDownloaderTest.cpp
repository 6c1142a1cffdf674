/*
 * Runs the book downloader against a local HTTP server and checks what the receivers are told and
 * what is left in the data folder. The usual path is that pagesOf lists a book's entries,
 * serveArchive zips them and puts them on the server, a request queues the download, and runUntil
 * runs frames until the receiver has its callback. BookBundles supplies the book-specific parts
 * both to the shared typed suite and to the fixture used by the tests here. One test calls
 * UnpackBook directly, without server or queue, to see the kind of each error.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "books/Book.h"
#include "books/BookDownloader.h"
#include "books/BookSubtitles.h"
#include "content/ContentTestSupport.h"
#include "platform/io/Files.h"
#include "shell/ContentHost.h"
#include "support/BundleDownloaderSuite.h"
#include "support/DiskLimit.h"
#include "support/DownloadReceiver.h"
#include "support/Harness.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

namespace pomtik {
namespace {

using namespace std::chrono_literals;
using Entries = std::vector<std::pair<std::string, std::string>>;

using Receiver = test::DownloadReceiver;

// A page picture and a narration that decode, as the reader needs them.
const std::string& picture() {
    // Read once and shared by every page. A fixture that cannot be read becomes an empty string
    // here, so it shows up later as a book that fails to download.
    static const std::string bytes =
        platform::readFile(std::string(POMTIK_MEDIA_FIXTURES) + "/page.jpg").value_or("");
    return bytes;
}
const std::string& narration() {
    static const std::string bytes =
        platform::readFile(std::string(POMTIK_MEDIA_FIXTURES) + "/tone.mp3").value_or("");
    return bytes;
}

std::string remotePath(const std::string& bundle) {
    return "/pomtik/v4/historias/" + bundle + "/" + bundle + ".zip";
}

// Every page of the book, with a picture and a narration.
Entries pagesOf(const std::string& bundle) {
    // The folder keeps the whole bundle name while the page files drop its last two characters:
    // os3porquinhosen holds os3porquinhos_00.jpg.
    const std::string prefix = bundle.substr(0, bundle.size() - 2);
    // The folder's own entry comes first, so page 0's picture is at index 1 and the list is one
    // longer than the number of files. Tests below count on both.
    Entries entries = {{bundle + "/", ""}};
    // The page count comes from the subtitles, so a bundle built here has as many pages as the
    // book's text.
    const auto pages = BookSubtitles::subtitles().at(bundle)->size();
    for (std::size_t page = 0; page < pages; ++page) {
        char number[24];
        std::snprintf(number, sizeof number, "%02zu", page);
        entries.emplace_back(bundle + "/" + prefix + "_" + number + ".jpg", picture());
        entries.emplace_back(bundle + "/" + prefix + "_" + number + ".mp3", narration());
    }
    return entries;
}

// Book bundles, on a content host the test's server stands in for.
struct BookBundles {
    using Downloader = BookDownloader;
    static constexpr const char* kHead = "os3porquinhosen";
    static constexpr const char* kBack = "opatinhofeioen";

    static void begin(const test::HttpTestServer& server) {
        // Has to run before address() is used for a request, so that the resolved address leads to
        // the test's server.
        ContentHost::setAddress(server.url(""));
    }
    static std::string address(const test::HttpTestServer&, const std::string& bundle) {
        return BookDownloader::ResolveZipPath(bundle);
    }
    // The qualified call matters: a plain remotePath would find this member first and call itself
    // without end.
    static std::string remotePath(const std::string& bundle) { return pomtik::remotePath(bundle); }
    // A book bundle as the server lays it out: its archive under its own folder.
    template <class Fixture>
    static std::string serveArchive(Fixture& t, const std::string& bundle, const Entries& entries) {
        const std::string zipPath = t.served.file(bundle + ".zip");
        test::makeZip(zipPath, entries);
        t.server.serveFile(remotePath(bundle), zipPath);
        // The returned path is the one the server counts hits under, not the file's place on disk.
        return remotePath(bundle);
    }
    template <class Fixture>
    static std::string serveWhole(Fixture& t, const std::string& bundle) {
        return serveArchive(t, bundle, pagesOf(bundle));
    }
};

// Runs the shared downloader tests with BookBundles as their type parameter, so its static members
// must keep the names and signatures those tests call.
INSTANTIATE_TYPED_TEST_SUITE_P(Books, BundleDownloaderTest, BookBundles);

class BookDownloaderTest : public test::DownloaderFixture<BookBundles> {
  public:
    std::string serveArchive(const std::string& bundle, const Entries& entries) {
        return BookBundles::serveArchive(*this, bundle, entries);
    }
    // Serves a ready-made file at the bundle's address, which lets a test offer an archive it has
    // damaged after zipping.
    std::string serveFile(const std::string& bundle, const std::string& file) {
        const std::string path = remotePath(bundle);
        server.serveFile(path, file);
        return path;
    }
    static std::string remotePath(const std::string& bundle) { return pomtik::remotePath(bundle); }
    // The stored name of one of the book's page files.
    static std::string pageFile(const std::string& bundle, int page, const char* extension) {
        // Gives the same names as pagesOf, so an entry added with another extension lands among
        // the book's own files: page 0 of os3porquinhospt with .json is
        // os3porquinhospt/os3porquinhos_00.json.
        char number[24];
        std::snprintf(number, sizeof number, "%02d", page);
        return bundle + "/" + bundle.substr(0, bundle.size() - 2) + "_" + number + extension;
    }
};

TEST_F(BookDownloaderTest, BundlesAreFetchedOneAfterAnotherEachReportingToItsOwnReceiver) {
    Entries big = pagesOf("os3porquinhospt");
    // Added last on purpose: big.back() is compared with the unpacked file at the end of the test.
    big.emplace_back(pageFile("os3porquinhospt", 0, ".json"), test::noise(3 << 20));
    serveArchive("os3porquinhospt", big);
    // agalinharuivapt is not on the server: 404.
    server.serveText(remotePath("acigarraeaformigapt"), "<html>not an archive</html>");
    auto pigs = receiver("pigs");
    auto hen = receiver("hen");
    auto ants = receiver("ants");
    std::vector<bool> pigsQueuedWhileFetched;
    // Starts as true so that the check below also fails if the finish callback never runs.
    bool pigsQueuedInItsFinish = true;
    // Called directly instead of through request, because the queue has to be looked at from
    // inside the callbacks. The wrapped receiver is still called, so its events are recorded as
    // for the others.
    downloader().StartDownload(
        BookDownloader::ResolveZipPath("os3porquinhospt"), "os3porquinhospt",
        [&](float value) {
            pigsQueuedWhileFetched.push_back(downloader().IsInDownloadQueue("os3porquinhospt"));
            pigs.onProgress()(value);
        },
        [&] {
            pigsQueuedInItsFinish = downloader().IsInDownloadQueue("os3porquinhospt");
            pigs.onFinish()();
        },
        pigs.onError(), {});
    request(hen, "agalinharuivapt");
    request(ants, "acigarraeaformigapt");
    EXPECT_TRUE(downloader().IsInDownloadQueue("agalinharuivapt"));
    // The ants were asked for last, so their callback means that the two bundles before them are
    // done. The extra frames then give a stray second callback time to show up in the counts.
    test::runUntil(harness, [&] { return ants.callbacks() == 1; });
    harness.frames(5);

    // The order shows that no bundle starts before the one ahead of it has ended, and that a
    // failure does not stop the queue.
    EXPECT_EQ(events, (std::vector<std::string>{"progress pigs", "finish pigs", "progress hen",
                                                "error hen", "progress ants", "error ants"}));
    for (const auto* r : {&pigs, &hen, &ants}) {
        EXPECT_EQ(r->callbacks(), 1) << r->name;
        for (float value : r->progress) {
            EXPECT_GE(value, 0.0f);
            EXPECT_LE(value, 1.0f);
        }
    }
    // Without this, a download that reported no progress would compare two empty vectors and pass.
    ASSERT_FALSE(pigsQueuedWhileFetched.empty());
    EXPECT_EQ(pigsQueuedWhileFetched, std::vector<bool>(pigsQueuedWhileFetched.size(), true));
    EXPECT_FALSE(pigsQueuedInItsFinish);
    EXPECT_FALSE(downloader().IsInDownloadQueue("acigarraeaformigapt"));

    EXPECT_EQ(dataFolder(), std::set<std::string>{"os3porquinhospt"})
        << "an unpacked archive goes, a missing one and an answer that is not an archive leave "
           "nothing";
    EXPECT_EQ(platform::readFile(data("os3porquinhospt/os3porquinhos_00.json")), big.back().second);
    EXPECT_EQ(platform::readFile(data("os3porquinhospt/os3porquinhos_01.jpg")), picture());
    EXPECT_EQ(platform::readFile(data("os3porquinhospt/os3porquinhos_01.mp3")), narration());
    EXPECT_TRUE(Book("os3porquinhospt", 17).isDownloaded());
    EXPECT_FALSE(Book("agalinharuivapt", 18).isDownloaded());
    EXPECT_FALSE(Book("acigarraeaformigapt", 15).isDownloaded());
}

TEST_F(BookDownloaderTest, AnArchiveThatIsNotWholeAndSafeNeverBecomesABook) {
    const std::string bundle = "opatinhofeiopt";
    const std::string outside = harness.dataDir().path().parent_path().string();
    // The file would land in the data folder's parent, which other runs may share, so the process
    // id keeps another run's file from being taken for this one's.
    const std::string escapee = "escaped-" + std::to_string(::getpid()) + ".txt";

    // Valid, but the data of its large entry is damaged half-way.
    Entries pages = pagesOf(bundle);
    pages.emplace_back(pageFile(bundle, 0, ".json"), test::noise(400000));
    const std::string damaged = served.file("damaged.zip");
    test::makeZip(damaged, pages);
    std::string bytes = *platform::readFile(damaged);
    // XOR with a nonzero value is sure to change the byte. The noise is the last entry, so 200000
    // bytes from the end falls within its data and leaves the zip directory at the very end
    // intact.
    bytes[bytes.size() - 200000] ^= 0x5A;
    ASSERT_TRUE(platform::writeFile(damaged, bytes));
    // The first half of a good archive, served in full.
    const std::string truncated = served.file("truncated.zip");
    test::makeZip(truncated, pages);
    std::string whole = *platform::readFile(truncated);
    // A zip keeps its directory at the end, so the first half has none even though the download
    // itself is complete.
    ASSERT_TRUE(platform::writeFile(truncated, whole.substr(0, whole.size() / 2)));
    // Entries that would be written outside the data folder.
    Entries slip = pagesOf(bundle);
    slip.emplace_back("../" + escapee, "outside");
    const std::string slipped = served.file("slip.zip");
    test::makeZip(slipped, slip);
    Entries nested = pagesOf(bundle);
    // Goes into the book's folder and then up twice, so a check of the leading folder name alone
    // would let it through.
    nested.emplace_back(bundle + "/../../" + escapee, "outside");
    const std::string nestedSlip = served.file("nested.zip");
    test::makeZip(nestedSlip, nested);

    for (const std::string& archive : {damaged, truncated, slipped, nestedSlip}) {
        SCOPED_TRACE(archive);
        // Each archive takes over the same address, so the cases differ in content and not in the
        // request.
        serveFile(bundle, archive);
        auto r = receiver(archive);
        request(r, bundle);
        test::runUntil(harness, [&] { return r.callbacks() == 1; });
        EXPECT_EQ(r.errors, 1) << "a bundle that is no book is a failed download";
        EXPECT_EQ(downloader().lastFailure, platform::DownloadFailure::BadBundle);
        EXPECT_EQ(dataFolder(), std::set<std::string>{}) << "no book, no archive, no leftovers";
        EXPECT_FALSE(Book(bundle, 18).isDownloaded());
        EXPECT_FALSE(platform::fileExists(platform::pathJoin(outside, escapee)));
    }
}

TEST_F(BookDownloaderTest, AnUnpackingThatFailsSaysWhyByKindAndLeavesNothing) {
    const std::string bundle = "opatinhofeiopt";
    const int pages = static_cast<int>(BookSubtitles::subtitles().at(bundle)->size());
    const std::string wholeZip = served.file("whole.zip");
    test::makeZip(wholeZip, pagesOf(bundle));
    const std::string whole = *platform::readFile(wholeZip);
    Entries noPicture = pagesOf(bundle);
    // Index 0 is the folder entry, so this takes out page 0's picture and leaves its narration.
    noPicture.erase(noPicture.begin() + 1);
    Entries slip = pagesOf(bundle);
    slip.emplace_back("../escaped.txt", "outside");
    Entries large = pagesOf(bundle);
    // Four MiB of spaces compress to very little, so the archive stays small while its unpacked
    // content exceeds the 1 MiB limit of the last case.
    large.emplace_back(pageFile(bundle, 0, ".json"), std::string(4 << 20, ' '));
    struct Case {
        const char* what;
        std::function<void(const std::string& archive)> make;
        std::uint64_t diskLimit;  // 0: the disk has room
        platform::ErrorKind kind;
    };
    const Case cases[] = {
        {"no archive", [](const std::string&) {}, 0, platform::ErrorKind::NotFound},
        {"an archive cut short",
         [&](const std::string& a) {
             ASSERT_TRUE(platform::writeFile(a, whole.substr(0, whole.size() / 2)));
         },
         0, platform::ErrorKind::Corrupt},
        {"an entry escaping the folder", [&](const std::string& a) { test::makeZip(a, slip); }, 0,
         platform::ErrorKind::Unsafe},
        {"a page without its picture", [&](const std::string& a) { test::makeZip(a, noPicture); },
         0, platform::ErrorKind::Corrupt},
        {"pages that do not fit", [&](const std::string& a) { test::makeZip(a, large); }, 1u << 20,
         platform::ErrorKind::NoRoom},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string archive = served.file(bundle + ".zip");
        c.make(archive);
        test::TempDir out;
        platform::Status unpacked;
        {
            // The limit lasts as long as this object. The archive is made before it and the checks
            // come after the block, so it is the unpacking that meets the full disk.
            std::optional<test::DiskLimit> full;
            if (c.diskLimit)
                full.emplace(c.diskLimit);
            unpacked = BookDownloader::UnpackBook(archive, out.str(), bundle, pages);
        }
        ASSERT_FALSE(unpacked);
        EXPECT_EQ(unpacked.error().kind, c.kind) << unpacked.error().message;
        EXPECT_TRUE(std::filesystem::is_empty(out.path())) << "nothing half-written is left";
        // The archive is gone after a failure too, which also leaves the path free for the next
        // case.
        EXPECT_FALSE(platform::fileExists(archive));
    }
}

TEST_F(BookDownloaderTest, ABookFolderIsNeverSeenHalfWritten) {
    const std::string bundle = "achapeuzinhovermelhoen";
    Entries pages = pagesOf(bundle);
    // Eighteen entries of 2 MiB make the unpacking long enough to span frames, so the checks in
    // between have something to observe.
    for (int page = 2; page < 20; ++page)
        pages.emplace_back(pageFile(bundle, page, ".json"), test::noise(2 << 20));
    serveArchive(bundle, pages);
    auto r = receiver("red");
    request(r, bundle);
    bool sawPartBook = false;
    int framesWhileUnpacking = 0;
    // The condition is evaluated repeatedly while frames run, so it also serves as the probe that
    // looks at the folder during the unpacking.
    test::runUntil(harness, [&] {
        const auto names = dataFolder();
        if (names.count(bundle + ".unpacking") && !names.count(bundle))
            ++framesWhileUnpacking;
        // Covers the moment when the book already counts as downloaded but its receiver has not
        // been told: by then every file must be in place.
        if (Book(bundle, 20).isDownloaded() && r.callbacks() == 0) {
            std::size_t files = 0;
            for ([[maybe_unused]] const auto& entry :
                 std::filesystem::directory_iterator(data(bundle)))
                ++files;
            // One less than the entries, because the folder's own entry is not a file inside it.
            if (files != pages.size() - 1)
                sawPartBook = true;
        }
        return r.callbacks() == 1;
    });
    EXPECT_EQ(r.finished, 1);
    EXPECT_FALSE(sawPartBook);
    EXPECT_GT(framesWhileUnpacking, 0) << "frames kept running while the book was unpacked";
    EXPECT_EQ(dataFolder(), std::set<std::string>{bundle});
}

TEST_F(BookDownloaderTest, ARepeatedRequestFetchesAndUnpacksTheBookAgain) {
    const std::string bundle = "agalinharuivaes";
    const std::string path = serveArchive(bundle, pagesOf(bundle));
    auto first = receiver("first");
    auto second = receiver("second");
    request(first, bundle);
    request(second, bundle);
    test::runUntil(harness, [&] { return first.callbacks() == 1; });
    EXPECT_TRUE(downloader().IsInDownloadQueue(bundle)) << "the second request still waits";
    // The reader may have the book open meanwhile; the second unpacking replaces its files.
    ASSERT_TRUE(platform::writeFile(data(bundle + "/agalinharuiva_00.mp3"), "changed"));
    test::runUntil(harness, [&] { return second.callbacks() == 1; });
    // Two hits mean that the second request was neither merged with the first nor answered from
    // the files already there.
    EXPECT_EQ(server.hits(path), 2);
    EXPECT_EQ(first.finished + second.finished, 2);
    EXPECT_EQ(platform::readFile(data(bundle + "/agalinharuiva_00.mp3")), narration());
    EXPECT_EQ(dataFolder(), std::set<std::string>{bundle});
    EXPECT_FALSE(downloader().IsInDownloadQueue(bundle));
}

TEST_F(BookDownloaderTest, ABookNeverReplacesWhatIsNotItsOwnFolder) {
    const std::string bundle = "opatinhofeioes";
    serveArchive(bundle, pagesOf(bundle));
    test::TempDir elsewhere;
    ASSERT_TRUE(platform::writeFile(elsewhere.file("kept.txt"), "someone else's"));
    struct Case {
        const char* name;
        std::function<void()> make;  // what holds the book folder's name
    };
    const Case cases[] = {
        {"a file", [&] { ASSERT_TRUE(platform::writeFile(data(bundle), "not a book")); }},
        {"a link to another folder",
         [&] { std::filesystem::create_directory_symlink(elsewhere.path(), data(bundle)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        // symlink_status describes the link itself. Following it would report a directory, and a
        // link replaced by a real book folder would go unnoticed.
        const auto before = std::filesystem::symlink_status(data(bundle)).type();
        auto r = receiver(c.name);
        request(r, bundle);
        test::runUntil(harness, [&] { return r.callbacks() == 1; });
        EXPECT_EQ(r.errors, 1);
        EXPECT_EQ(std::filesystem::symlink_status(data(bundle)).type(), before);
        EXPECT_EQ(dataFolder(), std::set<std::string>{bundle}) << "nothing else is left";
        EXPECT_EQ(platform::readFile(elsewhere.file("kept.txt")), "someone else's");
        // Together with the unchanged text, a count of one shows that nothing was written or
        // deleted through the link.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(elsewhere.path()),
                                std::filesystem::directory_iterator()),
                  1);
        // Frees the name for the next case. For a link this removes the link and not the folder it
        // points to.
        std::filesystem::remove(data(bundle));
    }
}

}  // namespace
}  // namespace pomtik
