/*
 * Drives ResumableDownload against HTTP servers and compares the file on disk, its sidecar, the
 * reported failure and the requests the server saw. A base fixture holds the target path in a
 * temporary folder and a run() loop that moves the app's clock, the HTTP client and the download
 * forward together; one derived fixture puts nginx behind it, the other a scriptable server. A
 * test first sets up the answers or the files on disk and then constructs the download, because
 * the constructor may already resume or finish it, and calls run() last. HttpClient is one shared
 * instance, so a setting changed in a test must be put back there.
 */
#include "platform/io/ResumableDownload.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <thread>

#include "platform/core/Time.h"
#include "platform/io/Files.h"
#include "platform/io/HttpClient.h"
#include "platform/io/Json.h"
#include "support/DiskLimit.h"
#include "support/Harness.h"
#include "support/HttpTestServer.h"
#include "support/StaticServer.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using pomtik::test::FileServing;
using pomtik::test::HttpTestServer;
using pomtik::test::StaticServer;
using pomtik::test::TempDir;

class ResumableDownloadTest : public ::testing::Test {
  protected:
    // Frames on the app's clock, with real time passing for the servers,
    // until the download is done or `stop` says so.
    void run(ResumableDownload& download, const std::function<bool()>& stop = {},
             std::chrono::seconds limit = 20s) {
        // Measured on the steady clock, not the app's, which can stand still in this loop. A
        // download that hangs then ends in a failed assertion instead of blocking the whole run.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // An empty std::function is false, so without `stop` the loop runs until the download is
        // done. `stop` is asked before each step, which leaves the download just as it was when
        // the condition first held.
        while (!download.isDone() && !(stop && stop()) &&
               std::chrono::steady_clock::now() < deadline) {
            // With `networkTakesNoTime`, the app's clock stands still while
            // a request is out: only the download's own waits move it, so
            // a busy machine's slow answers do not count as waiting.
            if (networkTakesNoTime && HttpClient::instance().runningCount() > 0) {
                // No frame runs on this path, so the client is polled by hand before update()
                // looks for its result.
                HttpClient::instance().waitForActivity(20);
                HttpClient::instance().poll();
                download.update();
                continue;
            }
            harness.frames(1);
            download.update();
            // Lets a little real time pass in each round; without it the frames would race ahead
            // of servers that work in real time.
            HttpClient::instance().waitForActivity(2);
        }
        // A fatal assertion in a helper leaves only the helper. The calling test goes on after a
        // timeout, so callers still check the result themselves.
        ASSERT_TRUE(download.isDone() || (stop && stop())) << "still running";
    }
    // Must be set before run(). Each test gets a fresh fixture object, so it is false again for
    // the next one.
    bool networkTakesNoTime = false;
    // A missing file counts as 0 bytes, so a `stop` condition can ask before the download has
    // created anything.
    std::uint64_t onDisk() const { return fileSize(target).value_or(0); }

    // Members are initialised in the order they are declared: `dir` has to stay above `target`,
    // whose initialiser asks it for a path.
    pomtik::test::Harness harness;
    TempDir dir;
    std::string target = dir.file("ep07.zip");
};

// The real content server: nginx serving a folder.
class StaticServerDownloadTest : public ResumableDownloadTest {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests may use `server`
        // without checking it for null.
        ASSERT_TRUE(createDirectory(content));
        // nginx started by root reads as nobody.
        std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
        ASSERT_TRUE(writeFile(source, original));
        server = std::make_unique<StaticServer>(content);
        ASSERT_TRUE(server->running()) << "nginx did not start (scripts/install-deps.sh)";
    }
    // A download stopped part-way, as when the app quits or is killed.
    std::uint64_t interrupted() {
        // Held by pointer so that it can be destroyed in mid-transfer. The size is read only after
        // the reset, so it is what a later download will find on disk.
        auto first = std::make_unique<ResumableDownload>(server->url("/ep07.zip"), target);
        run(*first, [&] { return onDisk() > 0; });
        // Had the whole file arrived before the loop stopped, there would be nothing left to
        // resume and the tests built on this would show nothing.
        EXPECT_FALSE(first->isDone()) << first->error();
        first.reset();
        return onDisk();
    }

    std::string content = dir.file("content");
    std::string source = dir.file("content/ep07.zip");
    // Large enough that a transfer on the loopback is seen under way.
    std::string original = pomtik::test::noise(48 << 20, 1);
    // A pointer, because the server can start only once SetUp has made its folder. As a member of
    // the derived class it is destroyed before `dir` in the base, so the folder outlives it.
    std::unique_ptr<StaticServer> server;
};

// Nothing passes from the first object to the second in memory: the length of the partial file and
// the sidecar beside it are all that the second one has to go on.
TEST_F(StaticServerDownloadTest, AnInterruptedDownloadContinuesWithTheRestOfTheFile) {
    const std::uint64_t kept = interrupted();
    ASSERT_GT(kept, 0u);
    ASSERT_LT(kept, original.size());
    EXPECT_TRUE(fileExists(ResumableDownload::sidecarPath(target)));
    const auto partials = ResumableDownload::partials(dir.str());
    ASSERT_EQ(partials.size(), 1u);
    EXPECT_EQ(partials[0].name, "ep07");
    EXPECT_EQ(partials[0].bytes, kept);
    EXPECT_EQ(partials[0].total, original.size()) << "the whole size, from the sidecar";

    ResumableDownload second(server->url("/ep07.zip"), target);
    // Checked before run(), so the constructor must already have read the state from disk. With 12
    // MiB of the 48 MiB kept, progress would start at 0.25.
    EXPECT_NEAR(second.progress(), static_cast<double>(kept) / original.size(), 1e-6)
        << "the bar starts where the last download stopped";
    run(second);
    EXPECT_TRUE(second.succeeded()) << second.error();
    EXPECT_EQ(readFile(target), original);
    // The sidecar stays after success, with bytes equal to total. A missing sidecar becomes an
    // empty text, which fails the check below instead of dereferencing an empty optional.
    const auto record = Json::parse(readFile(ResumableDownload::sidecarPath(target)).value_or(""));
    ASSERT_TRUE(record && record->isObject()) << "the record says the file is whole";
    EXPECT_EQ((*record)["bytes"].asInt(), static_cast<std::int64_t>(original.size()));
    EXPECT_EQ((*record)["total"].asInt(), static_cast<std::int64_t>(original.size()));

    const auto log = server->transferLog();
    ASSERT_EQ(log.size(), 2u);
    // The interrupted transfer is log[0], the resumed one log[1]. The range must start at exactly
    // `kept`: one byte lower or higher would repeat or lose a byte at the seam.
    EXPECT_NE(log[1].find(" 206 "), std::string::npos) << log[1];
    EXPECT_NE(log[1].find("range=\"bytes=" + std::to_string(kept) + "-\""), std::string::npos)
        << log[1];
    EXPECT_EQ(log[1].find("if_range=\"\""), std::string::npos) << "sent with its validator";
}

// The second request carries a validator for the old file. It no longer matches, so the server
// ignores the range and answers 200 with the whole new file, which must replace the partial one.
TEST_F(StaticServerDownloadTest, AFileChangedOnTheServerIsFetchedWholeAgain) {
    ASSERT_GT(interrupted(), 0u);
    const std::string changed = pomtik::test::noise(1 << 20, 2);
    ASSERT_TRUE(writeFile(source, changed));
    // HTTP dates count whole seconds, so a rewrite within the same second could keep its
    // Last-Modified. Five seconds ahead makes the change visible by date as well as by size.
    std::filesystem::last_write_time(source, std::filesystem::file_time_type::clock::now() + 5s);

    ResumableDownload second(server->url("/ep07.zip"), target);
    run(second);
    EXPECT_TRUE(second.succeeded()) << second.error();
    EXPECT_EQ(readFile(target), changed);
    const auto log = server->transferLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[1].find(" 200 "), std::string::npos) << log[1];
}

// Faults a real network brings, from the test server.
class RetryTest : public ResumableDownloadTest {
  public:
    // Public, because the cases of a test reach these members through a RetryTest&, and a derived
    // class may use protected members of its base only through its own type.
    std::string url() const { return server.url(path); }

    HttpTestServer server;
    const std::string path = "/ep07.zip";
    // Kept apart from `dir`, so that the files being served do not turn up beside the target,
    // where tests list partials.
    TempDir served;
};

TEST_F(RetryTest, TransientFailuresAreRetriedAfterGrowingWaitsPermanentOnesEndAtOnce) {
    const std::string body = pomtik::test::noise(200000, 3);
    const std::string file = served.file("ep07.zip");
    ASSERT_TRUE(writeFile(file, body));
    struct Case {
        const char* name;
        std::function<void(RetryTest&)> serve;
        DownloadFailure failure;
        int attempts;
        double atLeastSeconds;  // on the app's clock, from start to end
        double lessThanSeconds;
    };
    // The file name is captured by copy and the fixture comes in as an argument, so the cases can
    // call this from within their own functions.
    const auto good = [file](RetryTest& t) { t.server.serveFile(t.path, file); };
    // The time bounds prove that the waits grow. One wait takes under 2 s, so three equal ones
    // would stay under 6 s, yet three waits together must take at least 7.5 s. Four attempts are
    // the most made here: the first and three retries.
    const Case cases[] = {
        {"500 then the file",
         [&](RetryTest& t) {
             t.server.inSequence([&] {
                 t.server.answerStatus(t.path, 500);
                 good(t);
             });
         },
         DownloadFailure::None, 2, 0.5, 2.0},
        {"every transient status, then the file",
         [&](RetryTest& t) {
             t.server.inSequence([&] {
                 for (int status : {408, 429, 502})
                     t.server.answerStatus(t.path, status);
                 good(t);
             });
         },
         DownloadFailure::None, 4, 7.5, 9.0},
        {"503 until the retries run out", [](RetryTest& t) { t.server.answerStatus(t.path, 503); },
         DownloadFailure::Server, 4, 7.5, 9.0},
        {"503 with a Retry-After of 3 s",
         [&](RetryTest& t) {
             t.server.inSequence([&] {
                 // The server's own delay replaces the usual first wait: at least 3 s, where a
                 // plain 500 is retried in under 2 s.
                 t.server.answerStatus(t.path, 503, {}, {{"Retry-After", "3"}});
                 good(t);
             });
         },
         DownloadFailure::None, 2, 3.0, 4.0},
        {"503 with a Retry-After of two minutes",
         [](RetryTest& t) {
             // A delay this long is not waited out. The download gives up after its first attempt,
             // although a 503 is otherwise retried.
             t.server.answerStatus(t.path, 503, {}, {{"Retry-After", "120"}});
         },
         DownloadFailure::Server, 1, 0, 0.5},
        {"504 then 404",
         [&](RetryTest& t) {
             t.server.inSequence([&] {
                 // The permanent status ends the download at the second attempt, with retries
                 // still left.
                 t.server.answerStatus(t.path, 504);
                 t.server.answerStatus(t.path, 404);
             });
         },
         DownloadFailure::Server, 2, 0.5, 2.0},
        {"404", [](RetryTest& t) { t.server.answerStatus(t.path, 404); }, DownloadFailure::Server,
         1, 0, 0.5},
        {"410", [](RetryTest& t) { t.server.answerStatus(t.path, 410); }, DownloadFailure::Server,
         1, 0, 0.5},
        {"403", [](RetryTest& t) { t.server.answerStatus(t.path, 403); }, DownloadFailure::Server,
         1, 0, 0.5},
    };
    // The times asked of each case are the download's waits alone.
    networkTakesNoTime = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one target. A whole file and its record left by the case before would
        // count as finished, and no request would be made.
        ResumableDownload::discard(target);
        c.serve(*this);
        // Taken before the download is constructed, so that time passing in the constructor is
        // counted too.
        const double start = Time::time();
        ResumableDownload download(url(), target);
        run(download);
        const double took = Time::time() - start;
        EXPECT_EQ(download.failure(), c.failure) << download.error();
        EXPECT_EQ(download.outcome().ok(), c.failure == DownloadFailure::None);
        // The error may be read only when there is one. The failing cases in this table all end on
        // an HTTP status, hence the one kind.
        if (!download.outcome()) {
            EXPECT_EQ(download.outcome().error().kind, ErrorKind::Server);
        }
        EXPECT_EQ(download.attempts(), c.attempts);
        EXPECT_GE(took, c.atLeastSeconds);
        EXPECT_LT(took, c.lessThanSeconds);
        if (c.failure == DownloadFailure::None)
            EXPECT_EQ(readFile(target), body);
        else
            EXPECT_FALSE(fileExists(target)) << "an error page never lands in the file";
    }
}

TEST_F(RetryTest, ARefusedConnectionIsRetriedAndOfflineNothingIsTried) {
    // Nothing listens on this port, so the connection is refused before any HTTP is spoken. That
    // counts as transient and uses up the same four attempts as a lasting 503.
    const std::string refused =
        "http://127.0.0.1:" + std::to_string(pomtik::test::closedLocalPort()) + "/ep07.zip";
    ResumableDownload download(refused, target);
    run(download);
    EXPECT_EQ(download.failure(), DownloadFailure::Network);
    ASSERT_FALSE(download.outcome());
    EXPECT_EQ(download.outcome().error().kind, ErrorKind::Network);
    EXPECT_EQ(download.attempts(), 4);

    RetryPolicy offline;
    offline.online = [] { return false; };
    // Done straight from the constructor, without run(). The address belongs to a live server, so
    // zero hits below means that nothing was sent, not that a request failed.
    ResumableDownload nothing(url(), target, offline);
    EXPECT_TRUE(nothing.isDone());
    EXPECT_EQ(nothing.failure(), DownloadFailure::Offline);
    ASSERT_FALSE(nothing.outcome());
    EXPECT_EQ(nothing.outcome().error().kind, ErrorKind::Offline);
    EXPECT_EQ(nothing.attempts(), 0);
    EXPECT_EQ(server.hits(path), 0);
}

TEST_F(RetryTest, AFileThatDoesNotFitEndsAtOnceAndLeavesNothingBehind) {
    const std::string file = served.file("ep07.zip");
    ASSERT_TRUE(writeFile(file, pomtik::test::noise(3 << 20, 6)));
    server.serveFile(path, file, FileServing{});
    // Declared outside the block so that its result can be read after the disk limit is gone.
    std::unique_ptr<ResumableDownload> download;
    {
        // 65,536 bytes of room for a file of 3,145,728. The limit lasts until the end of the
        // block, so it covers the whole transfer but not the checks.
        pomtik::test::DiskLimit full(64 << 10);
        download = std::make_unique<ResumableDownload>(url(), target);
        run(*download);
    }
    EXPECT_EQ(download->failure(), DownloadFailure::Storage);
    ASSERT_FALSE(download->outcome());
    EXPECT_EQ(download->outcome().error().kind, ErrorKind::NoRoom) << download->error();
    EXPECT_EQ(download->attempts(), 1) << "a full disk is not retried";
    EXPECT_FALSE(fileExists(target));
    EXPECT_FALSE(fileExists(ResumableDownload::sidecarPath(target)));
}

TEST_F(RetryTest, EachRetryContinuesWhereTheLastOneWasCut) {
    const std::string body = pomtik::test::noise(300000, 4);
    const std::string file = served.file("ep07.zip");
    ASSERT_TRUE(writeFile(file, body));
    // cutAt counts from the start of the file, not of the response: the second answer begins at
    // 100000 and stops at 200000. Counted per response, the third request would have to ask for
    // bytes=300000-.
    server.inSequence([&] {
        server.serveFile(path, file, FileServing{.cutAt = 100000});
        server.serveFile(path, file, FileServing{.cutAt = 200000});
        server.serveFile(path, file);
    });
    ResumableDownload download(url(), target);
    run(download);
    EXPECT_TRUE(download.succeeded()) << download.error();
    EXPECT_EQ(readFile(target), body);
    const auto requests = server.requests(path);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].range, "");
    EXPECT_EQ(requests[1].range, "bytes=100000-");
    EXPECT_EQ(requests[2].range, "bytes=200000-");
    EXPECT_EQ(requests[2].status, 206);
    // A resumed request carries If-Range, so that a file changed in between comes back whole
    // instead of being joined to old bytes.
    EXPECT_FALSE(requests[2].ifRange.empty());
}

TEST_F(RetryTest, AServerThatIgnoresRangesOrChangedItsFileStartsAgainCleanly) {
    const std::string first = pomtik::test::noise(300000, 5);
    const std::string second = pomtik::test::noise(250000, 6);
    ASSERT_TRUE(writeFile(served.file("first.zip"), first));
    ASSERT_TRUE(writeFile(served.file("second.zip"), second));
    // `cut` is how the first file is served until it breaks off at 120000 bytes; `then` and
    // `thenFile` are what the retry meets.
    struct Case {
        const char* name;
        FileServing cut;
        FileServing then;
        std::string thenFile;
        std::string expected;
    };
    const Case cases[] = {
        {"ranges ignored",
         {.ranges = false, .cutAt = 120000},
         {.ranges = false},
         served.file("first.zip"),
         first},
        {"a new ETag",
         {.etag = "\"v1\"", .cutAt = 120000},
         {.etag = "\"v2\""},
         served.file("second.zip"),
         second},
        {"a new Last-Modified only",
         {.withEtag = false, .cutAt = 120000},
         {.withEtag = false},
         served.file("second.zip"),
         second},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResumableDownload::discard(target);
        // With no ETag, the date is the only sign of a change. Ten seconds between the two files
        // is well over the one-second step of Last-Modified.
        if (c.expected == second)  // the changed file is newer than the first
            std::filesystem::last_write_time(
                c.thenFile, std::filesystem::last_write_time(served.file("first.zip")) + 10s);
        server.inSequence([&] {
            server.serveFile(path, served.file("first.zip"), c.cut);
            server.serveFile(path, c.thenFile, c.then);
        });
        ResumableDownload download(url(), target);
        run(download);
        EXPECT_TRUE(download.succeeded()) << download.error();
        EXPECT_EQ(readFile(target), c.expected);
        // The list keeps growing over the cases, so the last entry is the one that belongs to this
        // case.
        const auto requests = server.requests(path);
        ASSERT_GE(requests.size(), 2u);
        EXPECT_EQ(requests.back().range, "bytes=120000-");
        // The range was asked for, but 200 means that the body starts at byte 0. Appending it to
        // the 120,000 bytes kept would give 370,000 bytes instead of 250,000, so the partial has
        // to be dropped first.
        EXPECT_EQ(requests.back().status, 200);
    }
}

TEST_F(RetryTest, AStallPastTheLimitIsRetriedAndATrickleIsNot) {
    const std::string body = pomtik::test::noise(60000, 7);
    const std::string file = served.file("ep07.zip");
    ASSERT_TRUE(writeFile(file, body));
    // A pause of 2.5 s is now past the limit of 1 s, so the first transfer is dropped with 20,000
    // bytes kept and the retry starts from there.
    HttpClient::instance().setStallLimitSeconds(1);
    server.inSequence([&] {
        server.serveFile(path, file, FileServing{.pauseAt = 20000, .pause = 2500ms});
        server.serveFile(path, file, FileServing{.trickle = 2ms, .trickleBytes = 1000});
    });
    ResumableDownload download(url(), target);
    run(download);
    // Put back before the first ASSERT_ that follows, which could otherwise leave the test early
    // and pass the short limit on to the tests after it.
    HttpClient::instance().setStallLimitSeconds(30);
    EXPECT_TRUE(download.succeeded()) << download.error();
    EXPECT_EQ(readFile(target), body);
    const auto requests = server.requests(path);
    ASSERT_EQ(requests.size(), 2u) << "the trickle was not cut as a stall";
    EXPECT_EQ(requests[1].range, "bytes=20000-");
}

TEST_F(RetryTest, PartialsUntouchedForAWeekGoAndTheOthersAreListed) {
    // Eight days is one more than the seven given to deleteStalePartials below.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::days(8);
    for (const char* name : {"old.zip", "old.zip.resume", "orphan.zip.resume", "new.zip",
                             "new.zip.resume", "old_video.m4v", "new_video.m4v.checking",
                             "new_video.m4v.checking.part", "new.zip.resume.tmp-12-1"}) {
        // Five bytes, which is the size expected below. As JSON the text is a bare number and not
        // a record, so the sidecars give no total.
        ASSERT_TRUE(writeFile(dir.file(name), "12345"));
        // "old" also matches old_video.m4v. It is just as old as old.zip, so its survival shows
        // that the kind of file decides and not the age alone.
        if (std::string(name).starts_with("old") || std::string(name).starts_with("orphan"))
            std::filesystem::last_write_time(dir.file(name), old);
    }
    ASSERT_TRUE(createDirectory(dir.file("book.unpacking")));
    // A file inside the folder means that removing it has to be recursive.
    ASSERT_TRUE(writeFile(dir.file("book.unpacking/book_00.jpg"), "half a book"));
    ASSERT_TRUE(createDirectory(dir.file("book")));
    // Only old.zip with its sidecar is counted. The orphaned sidecar, the .checking files, the
    // .tmp file and the .unpacking folder go too, but do not add to the number.
    EXPECT_EQ(ResumableDownload::deleteStalePartials(dir.str(), std::chrono::days(7)), 1);
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"new.zip", "new.zip.resume", "old_video.m4v", "book"}))
        << "a video is never a partial; leftovers of interrupted writes go at once";
    const auto partials = ResumableDownload::partials(dir.str());
    ASSERT_EQ(partials.size(), 1u);
    EXPECT_EQ(partials[0].name, "new");
    EXPECT_EQ(partials[0].bytes, 5u);
    EXPECT_EQ(partials[0].total, 0u) << "a sidecar that cannot be read tells no size";
}

TEST_F(RetryTest, AFileThatIsAlreadyWholeIsNotFetchedAgain) {
    const std::string body = pomtik::test::noise(200000, 8);
    const std::string file = served.file("ep07.zip");
    ASSERT_TRUE(writeFile(file, body));
    const std::string whole = std::to_string(body.size());
    // The validator is an ETag and its quotes are part of it, so they are escaped once more inside
    // the JSON text.
    auto record = [&](std::uint64_t bytes, std::uint64_t total, const std::string& address) {
        return "{\"url\":\"" + address +
               "\",\"validator\":\"\\\"v1\\\"\",\"bytes\":" + std::to_string(bytes) +
               ",\"total\":" + std::to_string(total) + "}";
    };
    struct Case {
        const char* name;
        std::string kept;    // the file as the last run left it
        std::string record;  // its sidecar
        std::function<void()> serve;
        std::vector<std::string> ranges;  // of the requests made, in order
    };
    // A record is believed only if it fits the file beside it and the address asked for. 150,000
    // bytes under a record of 200,000, or a record for address "x", lead to a fresh request
    // without a range.
    const Case cases[] = {
        {"a record saying the file is whole",
         body,
         record(body.size(), body.size(), url()),
         [&] { server.serveFile(path, file); },
         {}},
        {"a 416 that gives the size the file has",
         body,
         record(0, body.size(), url()),
         [&] {
             // The file has all 200,000 bytes but its record does not say so. The download asks
             // from 200000 on, and a 416 naming that same size proves the file whole without a
             // second request.
             server.answerStatus(path, 416, "", {{"Content-Range", "bytes */" + whole}});
         },
         {"bytes=" + whole + "-"}},
        {"a 416 that gives another size",
         body.substr(0, 150000),
         record(0, 0, url()),
         [&] {
             // Here the 416 names 100000 while 150,000 bytes are on disk, so they cannot belong to
             // the served file. They are dropped and the next request has no range.
             server.inSequence([&] {
                 server.answerStatus(path, 416, "", {{"Content-Range", "bytes */100000"}});
                 server.serveFile(path, file);
             });
         },
         {"bytes=150000-", ""}},
        {"a whole record of a shorter file",
         body.substr(0, 150000),
         record(body.size(), body.size(), url()),
         [&] { server.serveFile(path, file); },
         {""}},
        {"a whole record of another address",
         body,
         record(body.size(), body.size(), "x"),
         [&] { server.serveFile(path, file); },
         {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server's list spans all the cases, so only the requests after this point belong to
        // the present one.
        const std::size_t before = server.requests(path).size();
        ASSERT_TRUE(writeFile(target, c.kept));
        ASSERT_TRUE(writeFile(ResumableDownload::sidecarPath(target), c.record));
        c.serve();
        ResumableDownload download(url(), target);
        run(download);
        EXPECT_TRUE(download.succeeded()) << download.error();
        EXPECT_EQ(download.progress(), 1.0f);
        EXPECT_EQ(readFile(target), body);
        std::vector<std::string> ranges;
        const auto requests = server.requests(path);
        for (std::size_t i = before; i < requests.size(); ++i)
            ranges.push_back(requests[i].range);
        EXPECT_EQ(ranges, c.ranges);
        // Whole now, and said to be: the next download asks nothing.
        ResumableDownload again(url(), target);
        // Finished without run(), and the count of requests stays the same: each way of finishing
        // must have left a record that marks the file as whole.
        EXPECT_TRUE(again.succeeded());
        EXPECT_EQ(server.requests(path).size(), requests.size());
    }
}

// An empty file alone holds nothing to resume, so it goes whatever its age. With a sidecar beside
// it, even one that says nothing, it counts as a started download and stays.
TEST_F(RetryTest, AnEmptyFileWithoutARecordIsNoPartialAndGoesAtStart) {
    ASSERT_TRUE(writeFile(dir.file("empty.zip"), ""));
    ASSERT_TRUE(writeFile(dir.file("started.zip"), ""));
    ASSERT_TRUE(writeFile(dir.file("started.zip.resume"), "{}"));
    ASSERT_TRUE(writeFile(dir.file("kept.zip"), "12345"));
    const auto partials = ResumableDownload::partials(dir.str());
    std::set<std::string> listed;
    for (const auto& partial : partials)
        listed.insert(partial.name);
    EXPECT_EQ(listed, (std::set<std::string>{"kept", "started"}));
    EXPECT_EQ(ResumableDownload::deleteStalePartials(dir.str(), std::chrono::days(7)), 1);
    EXPECT_FALSE(fileExists(dir.file("empty.zip")));
    EXPECT_TRUE(fileExists(dir.file("started.zip")));
    EXPECT_TRUE(fileExists(dir.file("kept.zip")));
}

TEST_F(RetryTest, WhatArrivesReachesTheFileWithinSixtyFourKilobytes) {
    const std::string body = pomtik::test::noise(1 << 20, 9);
    const std::string file = served.file("ep07.zip");
    ASSERT_TRUE(writeFile(file, body));
    // 64 KiB is 65,536 bytes, so the file must reach 634,464 bytes while the connection is still
    // open and silent.
    constexpr std::size_t kRest = 700000;
    // The body rests for longer than any test; the server's stop ends it.
    server.serveFile(path, file, FileServing{.pauseAt = kRest, .pause = 600s});
    ResumableDownload download(url(), target);
    run(download, [&] { return onDisk() >= kRest - (64 << 10); });
    EXPECT_FALSE(download.isDone());
    EXPECT_GE(onDisk(), kRest - (64 << 10)) << "a kill now loses at most 64 KiB";
    // The server has sent nothing past the pause, so more than this on disk would mean bytes
    // written twice.
    EXPECT_LE(onDisk(), kRest);
    server.stop();
}

}  // namespace
}  // namespace platform
