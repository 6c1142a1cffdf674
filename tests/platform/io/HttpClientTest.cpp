/*
 * Drives the HTTP client against a local test server and checks what ends up in the target file
 * and what the request reports. The client moves bytes on its own thread, while a request's
 * reported state changes when the test calls poll(), so the tests poll in a loop as a frame loop
 * would. The client is one shared instance, so settings changed by a test are put back afterwards.
 * Later tests use gates, rests and stalls on the server to hold a transfer at a chosen point, then
 * abort, drop, cut or resume it there.
 */
#include "platform/io/HttpClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "platform/core/FrameLoop.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/io/Files.h"
#include "support/DiskLimit.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using pomtik::test::HttpTestServer;
using pomtik::test::TempDir;

class HttpClientTest : public ::testing::Test {
  protected:
    void SetUp() override { client.setStallLimitSeconds(30); }
    // The client outlives the fixture, so a short stall limit or an agent name left behind would
    // leak into the next test.
    void TearDown() override {
        client.setStallLimitSeconds(30);
        client.setUserAgent("");
    }

    // The frame loop: one poll per frame until the request is done, with an
    // optional look at the request after every frame.
    void runFrames(const std::shared_ptr<HttpRequest>& request,
                   const std::function<void()>& eachFrame = {}, std::chrono::seconds limit = 20s) {
        // A steady clock keeps the limit right even if the system time is changed during the run.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!request->isDone() && std::chrono::steady_clock::now() < deadline) {
            client.poll();
            // Calling an empty std::function throws, so the default argument has to be skipped.
            if (eachFrame)
                eachFrame();
            std::this_thread::sleep_for(4ms);
        }
        // A failed ASSERT leaves this helper but not the test that called it; the caller goes on
        // with a request that is still running.
        ASSERT_TRUE(request->isDone()) << "still running after " << limit.count() << " s";
    }

    HttpClient& client = HttpClient::instance();
    HttpTestServer server;
    TempDir dir;
    // Must be declared after dir, because members are initialised in the order of their
    // declaration.
    std::string target = dir.file("ep07.zip");
};

TEST_F(HttpClientTest, ALargeFileIsStreamedToDiskWithRisingProgress) {
    // 20 << 20 is 20971520 bytes, so the rest below comes after 10485760 of them, with progress at
    // about 0.5.
    const std::string content = pomtik::test::noise(20 << 20, 7);
    ASSERT_TRUE(writeFile(dir.file("source.bin"), content));
    // A rest halfway, so frames see the transfer under way however fast the
    // machine moves the rest.
    server.serveFile("/android/ep07/ep07.zip", dir.file("source.bin"), content.size() / 2,
                     std::chrono::milliseconds(300));

    auto request = client.get(server.url("/android/ep07/ep07.zip"), target);
    std::vector<float> seen;
    runFrames(request, [&] {
        // The poll that ends the request is followed by one more call of this function. Leaving it
        // out keeps seen to values taken while the transfer ran.
        if (request->isDone())
            return;
        const float progress = request->progress();
        EXPECT_NEAR(progress, static_cast<double>(request->bytesReceived()) / content.size(), 1e-6);
        seen.push_back(progress);
    });

    EXPECT_TRUE(request->succeeded()) << request->error();
    EXPECT_FALSE(request->isNetworkError());
    EXPECT_FALSE(request->isHttpError());
    EXPECT_EQ(request->statusCode(), 200);
    EXPECT_TRUE(request->error().empty());
    EXPECT_EQ(request->progress(), 1.0f);
    EXPECT_EQ(request->bytesReceived(), content.size());
    EXPECT_TRUE(readFile(target) == content) << "the file differs from what was served";

    ASSERT_FALSE(seen.empty());
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_GE(seen[i], seen[i - 1]);
    // Values of exactly 0 or 1 do not count: a client that jumped from nothing to done would pass
    // the rising check above but not this one.
    const auto partway =
        std::count_if(seen.begin(), seen.end(), [](float p) { return p > 0 && p < 1; });
    EXPECT_GT(partway, 0) << "progress never showed a download under way";
    EXPECT_EQ(client.runningCount(), 0);
}

// A body that rests (a slow network, a server holding the line) has every
// byte that arrived in its file, so a process killed there keeps them.
TEST_F(HttpClientTest, ABodyThatRestsHasEveryByteThatArrivedOnDisk) {
    const std::string content = pomtik::test::noise(1 << 20, 9);
    ASSERT_TRUE(writeFile(dir.file("source.bin"), content));
    // Not a multiple of any buffer: the last bytes before the rest would sit
    // in memory.
    const std::size_t rest = 600'001;
    // The server holds the body at the rest until the gate opens, so the checks below do not race
    // against the remaining bytes.
    auto gate = std::make_shared<pomtik::test::Gate>();
    server.serveFile("/resting", dir.file("source.bin"), rest, gate);
    auto request = client.get(server.url("/resting"), target);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    std::error_code error;
    // On failure file_size returns the largest value of its type, which would end this loop at
    // once. The wait therefore relies on the target existing as soon as get() has returned.
    while (std::filesystem::file_size(target, error) < rest &&
           std::chrono::steady_clock::now() < deadline) {
        client.poll();
        std::this_thread::sleep_for(4ms);
    }
    EXPECT_EQ(std::filesystem::file_size(target, error), rest);
    EXPECT_FALSE(request->isDone()) << "the body is still held at the rest";
    // Compares the content and not just the length, so a file grown to the right size ahead of its
    // bytes would fail.
    EXPECT_TRUE(readFile(target) == content.substr(0, rest));
    gate->open();
    runFrames(request);
    EXPECT_TRUE(request->succeeded()) << request->error();
    EXPECT_TRUE(readFile(target) == content);
}

// One way for a download to fail: arrange sets up the path "/f" on the server, and the other
// fields say what the request must report.
struct FailureCase {
    const char* name;
    std::function<void(HttpTestServer&)> arrange;
    bool networkError;
    // The status line may arrive well before a transfer breaks, so a network error can carry a 200
    // here.
    long status;
    ErrorKind kind;
};

TEST_F(HttpClientTest, FailuresAreReportedByKind) {
    const std::string body = pomtik::test::noise(300000, 3);
    const FailureCase cases[] = {
        {"not found", [](HttpTestServer& s) { s.answerStatus("/f", 404); }, false, 404,
         ErrorKind::Server},
        {"range not satisfiable", [](HttpTestServer& s) { s.answerStatus("/f", 416); }, false, 416,
         ErrorKind::Server},
        {"server error", [](HttpTestServer& s) { s.answerStatus("/f", 500); }, false, 500,
         ErrorKind::Server},
        {"gone after redirect",
         [](HttpTestServer& s) {
             s.redirect("/f", "/missing");
             s.answerStatus("/missing", 410);
         },
         false, 410, ErrorKind::Server},
        {"body cut short", [&](HttpTestServer& s) { s.cutShort("/f", body, 100000); }, true, 200,
         ErrorKind::Network},
        {"stalled", [](HttpTestServer& s) { s.stall("/f", 1 << 20, 5000, 20s); }, true, 200,
         ErrorKind::Network},
    };
    // Brings the stalled case to its end after about a second, well inside the 20 seconds that
    // runFrames allows and that the server stalls for.
    client.setStallLimitSeconds(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one server and one path, so what is arranged here has to take the place
        // of the previous case's answer.
        c.arrange(server);
        auto request = client.get(server.url("/f"), target);
        runFrames(request);
        EXPECT_FALSE(request->succeeded());
        EXPECT_EQ(request->isNetworkError(), c.networkError);
        // Derived from the status alone: 404 counts as an HTTP error, while a body cut short after
        // a 200 does not.
        EXPECT_EQ(request->isHttpError(), c.status >= 400);
        EXPECT_EQ(request->statusCode(), c.status);
        EXPECT_FALSE(request->error().empty());
        // A failed request must not look complete, even when its error page arrived in full.
        EXPECT_LT(request->progress(), 1.0f);
        const Status outcome = request->outcome();
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error().kind, c.kind) << outcome.error().message;
        EXPECT_EQ(outcome.error().message, request->error());
    }
}

TEST_F(HttpClientTest, ABodyThatDoesNotFitOnTheDiskIsNoRoom) {
    const std::string body = pomtik::test::noise(3 << 20, 5);
    server.serveText("/ep07.zip", body);
    std::shared_ptr<HttpRequest> request;
    {
        // The body has 3145728 bytes and the limit is 65536, so writing fails partway. The request
        // is run to its end inside the block, while the limit still holds.
        pomtik::test::DiskLimit full(64 << 10);
        request = client.get(server.url("/ep07.zip"), target);
        runFrames(request);
    }
    const Status outcome = request->outcome();
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().kind, ErrorKind::NoRoom) << outcome.error().message;
    EXPECT_TRUE(request->isStorageFull());
    EXPECT_FALSE(request->succeeded());
}

TEST_F(HttpClientTest, ARefusedConnectionIsANetworkError) {
    const int port = pomtik::test::closedLocalPort();
    ASSERT_GT(port, 0);
    auto request = client.get("http://127.0.0.1:" + std::to_string(port) + "/x.zip", target);
    runFrames(request);
    EXPECT_TRUE(request->isNetworkError());
    EXPECT_FALSE(request->isHttpError());
    // No response came, so there is no status to report and 0 stands for that.
    EXPECT_EQ(request->statusCode(), 0);
    EXPECT_FALSE(request->error().empty());
    ASSERT_FALSE(request->outcome());
    EXPECT_EQ(request->outcome().error().kind, ErrorKind::Network);
}

TEST_F(HttpClientTest, AnErrorPageIsLeftInTheFileButNotAsSuccess) {
    server.answerStatus("/ep07.zip", 404, "no such bundle");
    auto request = client.get(server.url("/ep07.zip"), target);
    runFrames(request);
    EXPECT_TRUE(request->isHttpError());
    // A plain get() writes whatever body arrives, so a caller has to look at the outcome before
    // using the file. A range request behaves differently and leaves the kept bytes alone on an
    // error.
    EXPECT_EQ(readFile(target), "no such bundle");
}

TEST_F(HttpClientTest, RedirectsAreFollowedAndOnlyTheFinalBodyIsKept) {
    server.redirect("/old", "/older");
    server.redirect("/older", "/new");
    server.serveText("/new", "the bundle");
    auto request = client.get(server.url("/old"), target);
    runFrames(request);
    EXPECT_TRUE(request->succeeded()) << request->error();
    EXPECT_EQ(request->statusCode(), 200);
    // The exact comparison would also catch text from one of the redirect answers written ahead of
    // the final body.
    EXPECT_EQ(readFile(target), "the bundle");
    EXPECT_EQ(server.hits("/old"), 1);
    EXPECT_EQ(server.hits("/new"), 1);
}

TEST_F(HttpClientTest, RequestsCallThemselvesWhatTheAppSays) {
    server.echoHeader("/agent", "User-Agent");
    // The second round starts with the first agent still set on the shared client, so it also
    // shows that a later setting replaces an earlier one.
    for (const char* agent : {"Storybox/2", ""}) {
        SCOPED_TRACE(agent);
        client.setUserAgent(agent);
        auto request = client.get(server.url("/agent"), target);
        runFrames(request);
        ASSERT_TRUE(request->succeeded()) << request->error();
        EXPECT_EQ(readFile(target), agent);
    }
}

TEST_F(HttpClientTest, AnExistingFileIsReplacedWhole) {
    // Far longer than the five bytes served, so a file that was overwritten but not cut would keep
    // a tail of these.
    ASSERT_TRUE(writeFile(target, std::string(100000, 'o')));
    server.serveText("/ep07.zip", "short");
    auto request = client.get(server.url("/ep07.zip"), target);
    runFrames(request);
    ASSERT_TRUE(request->succeeded());
    EXPECT_EQ(readFile(target), "short");
}

TEST_F(HttpClientTest, AbortingOrDroppingARequestStopsItsTransfer) {
    server.stall("/slow", 1 << 20, 1000, 20s);
    auto aborted = client.get(server.url("/slow"), target);
    auto dropped = client.get(server.url("/slow"), dir.file("other.zip"));
    // Gives both transfers time to get under way, at least 40 ms in all. They cannot finish, as
    // the server stalls them for 20 seconds.
    for (int frame = 0; frame < 20; ++frame) {
        client.poll();
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(client.runningCount(), 2);
    EXPECT_FALSE(aborted->isDone());

    aborted->abort();
    // No poll lies between the abort and this check: abort() settles the request's state itself.
    EXPECT_TRUE(aborted->isDone());
    EXPECT_TRUE(aborted->isNetworkError());
    EXPECT_EQ(aborted->error(), "aborted");
    dropped.reset();
    // Dropping the last reference takes the transfer off the count at once, again without a poll.
    EXPECT_EQ(client.runningCount(), 0);
    // Polling now shows that the client no longer needs either request, one of which does not
    // exist any more.
    client.poll();
    aborted->abort();  // a second abort changes nothing
    EXPECT_EQ(aborted->error(), "aborted");
}

// The completion is taken by value, so the coroutine keeps its own copy across the wait. The
// vector is a bare pointer and has to outlive the routine.
Routine noteEnd(Completion<void> finished, std::vector<std::string>* heard) {
    const Status got = co_await finished;
    heard->push_back(got ? "done" : got.error().message);
}

struct AwaitedEnd {
    const char* name;
    const char* path;
    // Takes the shared pointer by reference so that a case can empty the test's own handle, which
    // is what drops the request.
    std::function<void(std::shared_ptr<HttpRequest>&)> whileRunning;  // none: let it run
    // Compared as a prefix, because the message for a dropped request goes on after the colon.
    std::string heard;
};

// A routine awaiting a request hears its end once, as the request's outcome.
TEST_F(HttpClientTest, ARoutineAwaitingARequestHearsItsOutcomeOnce) {
    server.serveText("/whole", "bundle");
    server.answerStatus("/missing", 404);
    server.stall("/slow", 1 << 20, 1000, 20s);
    const AwaitedEnd cases[] = {
        {"served", "/whole", {}, "done"},
        {"not found", "/missing", {}, "HTTP 404"},
        {"aborted", "/slow", [](std::shared_ptr<HttpRequest>& r) { r->abort(); }, "aborted"},
        {"dropped", "/slow", [](std::shared_ptr<HttpRequest>& r) { r.reset(); },
         "dropped while running: "},
    };
    for (const AwaitedEnd& c : cases) {
        SCOPED_TRACE(c.name);
        Object* owner = Object::create("waiter");
        auto request = client.get(server.url(c.path), target);
        std::vector<std::string> heard;
        startRoutine(*owner, noteEnd(request->finished(), &heard));
        // Five frames run first so that the routine is already waiting when the request is aborted
        // or dropped; hearing anything before then is a failure.
        if (c.whileRunning) {
            for (int frame = 0; frame < 5; ++frame) {
                client.poll();
                FrameLoop::frame(1.0 / 60);
            }
            EXPECT_TRUE(heard.empty()) << "heard before the request ended";
            c.whileRunning(request);
        }
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        // Both calls are needed: poll() brings the request to its end, and the frame lets the
        // waiting routine go on.
        while (heard.empty() && std::chrono::steady_clock::now() < deadline) {
            client.poll();
            FrameLoop::frame(1.0 / 60);
            std::this_thread::sleep_for(2ms);
        }
        // One frame more than needed, so that a second resumption would show up in the size check.
        FrameLoop::frame(1.0 / 60);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_TRUE(heard[0].starts_with(c.heard)) << heard[0];
        // Null after the dropped case, where just the text heard is left to check.
        if (request) {
            EXPECT_EQ(heard[0], request->outcome() ? "done" : request->error());
        }
        // The routine's owner goes, and a frame runs, before heard leaves scope at the end of this
        // round.
        Object::Destroy(owner);
        FrameLoop::frame(1.0 / 60);
    }
}

TEST_F(HttpClientTest, AFileThatCannotBeCreatedFailsAtOnce) {
    server.serveText("/ep07.zip", "bundle");
    auto request = client.get(server.url("/ep07.zip"), dir.file("no/such/folder/ep07.zip"));
    // Checked without a poll: the file is opened inside get(), so the failure is known when it
    // returns.
    EXPECT_TRUE(request->isDone());
    EXPECT_TRUE(request->isNetworkError());
    EXPECT_NE(request->error().find("cannot write"), std::string::npos);
    ASSERT_FALSE(request->outcome());
    // The kind is finer than the flag above: isNetworkError() is true for this local failure too,
    // while the kind names the missing folder.
    EXPECT_EQ(request->outcome().error().kind, ErrorKind::NotFound);
    // The server was not asked, as there was nowhere to put its answer.
    EXPECT_EQ(server.hits("/ep07.zip"), 0);
}

TEST_F(HttpClientTest, SeveralRequestsRunSideBySide) {
    std::vector<std::string> bodies;
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (int i = 0; i < 4; ++i) {
        // Length and seed both differ by i, so a body in the wrong file fails the comparison
        // below.
        bodies.push_back(pomtik::test::noise(500000 + i, 100 + i));
        const std::string path = "/b" + std::to_string(i);
        server.serveText(path, bodies.back());
        requests.push_back(client.get(server.url(path), dir.file("b" + std::to_string(i))));
    }
    // Waiting for the first request polls the shared client and so moves the others too; one that
    // is already done passes through at once.
    for (auto& request : requests)
        runFrames(request);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(requests[i]->succeeded());
        EXPECT_TRUE(readFile(dir.file("b" + std::to_string(i))) == bodies[i]) << i;
    }
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// Keeps the first 40000 of 100000 bytes and asks for the rest. A 206 is written from 40000 on, a
// 200 carries the whole content and replaces the file from 0, and an error page is not written.
// The first three cases end with the full content and the last with the 40000 kept bytes.
TEST_F(HttpClientTest, ARangeRequestWritesOnlyABodyThatBelongsInTheFile) {
    const std::string content = pomtik::test::noise(100000, 9);
    ASSERT_TRUE(writeFile(dir.file("source.bin"), content));
    const std::string kept = content.substr(0, 40000);
    struct Case {
        const char* name;
        std::function<void(HttpTestServer&)> serve;
        std::string ifRange;
        std::string expected;
        long status;
        std::uint64_t bodyOffset;
    };
    const Case cases[] = {
        {"continued", [&](HttpTestServer& s) { s.serveFile("/f", dir.file("source.bin")); }, "",
         content, 206, 40000},
        {"ranges ignored",
         [&](HttpTestServer& s) {
             s.serveFile("/f", dir.file("source.bin"), pomtik::test::FileServing{.ranges = false});
         },
         "", content, 200, 0},
        {"validator no longer matches",
         [&](HttpTestServer& s) { s.serveFile("/f", dir.file("source.bin")); }, "\"old\"", content,
         200, 0},
        {"an error page", [](HttpTestServer& s) { s.answerStatus("/f", 503); }, "", kept, 503, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFile(target, kept));
        c.serve(server);
        std::string validatorSeen;
        // The callback notes the ETag as the body starts, so validatorSeen also tells whether it
        // ran.
        HttpRange range{40000, c.ifRange,
                        [&](const HttpRequest& r) { validatorSeen = r.header("ETag"); }};
        auto request = client.getRange(server.url("/f"), target, range);
        runFrames(request);
        EXPECT_EQ(request->statusCode(), c.status);
        EXPECT_EQ(readFile(target), c.expected) << "nothing but the right bytes in the file";
        if (c.status < 400) {
            EXPECT_TRUE(request->succeeded()) << request->error();
            EXPECT_EQ(request->bodyOffset(), c.bodyOffset);
            // The size of the whole file, not of the body: 100000 even for the 206, whose body has
            // 60000 bytes.
            EXPECT_EQ(request->totalBytes(), content.size());
            EXPECT_FALSE(validatorSeen.empty()) << "told before the first byte is written";
        } else {
            EXPECT_TRUE(validatorSeen.empty()) << "an error page does not start a body";
        }
    }
    // The server's log runs over the whole table in order, so index 0 is the continued case and
    // index 2 the one with the old validator.
    const auto requests = server.requests("/f");
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].range, "bytes=40000-");
    EXPECT_EQ(requests[2].ifRange, "\"old\"");
}

}  // namespace
}  // namespace platform

// The transfers run on the client's thread; these look for what that must
// never show: a report changing outside poll(), a byte written after its
// owner let go, one transfer's bytes in another's file.
namespace platform {
namespace {

// Returns whether the condition came true within the limit. It is tested before the clock, so one
// that already holds succeeds whatever the limit, and it gets another look after the last sleep.
// It may have effects of its own, and several callers poll inside it.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s,
               std::chrono::microseconds rest = 2ms) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(rest);
    }
    return true;
}

TEST_F(HttpClientTest, WhatARequestReportsChangesOnlyInsidePoll) {
    const std::string content = pomtik::test::noise(3 << 20, 11);
    ASSERT_TRUE(writeFile(dir.file("source.bin"), content));
    server.serveFile("/f", dir.file("source.bin"));

    // The whole body reaches the file without a single poll...
    auto request = client.get(server.url("/f"), target);
    // Watches the file and not the request, because asking the request would need a poll and spoil
    // what is being shown.
    ASSERT_TRUE(waitUntil([&] { return fileSize(target).value_or(0) == content.size(); }));
    // Leaves the client's thread time to finish the transfer after its last byte, so the checks
    // below see an ended transfer that has not been reported.
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(request->isDone());
    EXPECT_EQ(request->bytesReceived(), 0u);
    EXPECT_EQ(request->progress(), 0.0f);
    EXPECT_EQ(request->statusCode(), 0);
    EXPECT_EQ(request->header("Content-Length"), "");
    EXPECT_EQ(client.runningCount(), 1);
    // ...and the next poll reports all of it at once.
    client.poll();
    EXPECT_TRUE(request->succeeded()) << request->error();
    EXPECT_EQ(request->bytesReceived(), content.size());
    EXPECT_EQ(request->header("Content-Length"), std::to_string(content.size()));
    EXPECT_EQ(client.runningCount(), 0);

    // A continued body waits for onBodyStart, which runs in poll(), before
    // its first byte goes into the file.
    const std::string kept = content.substr(0, 40000);
    ASSERT_TRUE(writeFile(target, kept));
    int calls = 0;
    // The file's size as the callback finds it; 40000 means that nothing was added before the
    // callback ran.
    std::uint64_t fileAtCall = 0;
    auto range = client.getRange(server.url("/f"), target,
                                 HttpRange{40000, "", [&](const HttpRequest& r) {
                                               ++calls;
                                               fileAtCall = fileSize(target).value_or(0);
                                               EXPECT_EQ(r.bodyOffset(), 40000u);
                                               EXPECT_EQ(r.totalBytes(), content.size());
                                               EXPECT_FALSE(r.header("ETag").empty());
                                           }});
    // Long enough for the whole body to arrive, were it let through.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(readFile(target) == kept) << "no byte before onBodyStart has run";
    EXPECT_FALSE(range->isDone());
    runFrames(range, [&] {
        if (calls > 0 && !range->isDone()) {
            // Covers the frames between the callback and the end, in which the status must be
            // readable although the request is not done.
            EXPECT_EQ(range->statusCode(), 206) << "known from the start of the body";
        }
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(fileAtCall, kept.size());
    EXPECT_TRUE(range->succeeded()) << range->error();
    EXPECT_TRUE(readFile(target) == content);
}

TEST_F(HttpClientTest, ARequestLetGoOfWritesNothingMoreAndItsFileCanBeReusedAtOnce) {
    // 48 MiB is meant to outlast the few polls before the request is let go of; the check after
    // the wait catches a transfer that was over too soon.
    const std::string big = pomtik::test::noise(48 << 20, 12);
    ASSERT_TRUE(writeFile(dir.file("big.bin"), big));
    server.serveFile("/big", dir.file("big.bin"));
    // Held after 1 MiB until the server stops.
    server.serveFile("/resting", dir.file("big.bin"), 1 << 20,
                     std::make_shared<pomtik::test::Gate>());
    server.serveText("/small", "the next bundle");
    struct Case {
        const char* name;
        const char* path;
        bool range;
        // Polled each frame until this holds; none: let go of unpolled, after
        // `unpolled` (long enough for a body to reach onBodyStart).
        std::function<bool(const HttpRequest&)> until;
        bool abort;  // else dropped
        std::chrono::milliseconds unpolled{0};
    };
    // Bytes reported by a poll prove that the transfer has begun, so letting go then happens in
    // the middle of it.
    const auto under = [](const HttpRequest& r) { return r.bytesReceived() > 0; };
    const Case cases[] = {
        {"dropped before its transfer began", "/big", false, {}, false},
        {"dropped while bytes pour in", "/big", false, under, false},
        {"aborted while bytes pour in", "/big", false, under, true},
        {"dropped in a rest of the body", "/resting", false,
         [](const HttpRequest& r) { return r.bytesReceived() >= (1u << 20); }, false},
        {"dropped while its body waits for onBodyStart", "/big", true, {}, false, 300ms},
        {"a continued body aborted while bytes pour in", "/big", true, under, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives the range cases their kept start, matching the offset of 1000 they ask from. For
        // the plain cases it is old content to be replaced.
        ASSERT_TRUE(writeFile(target, big.substr(0, 1000)));
        int bodyStarts = 0;
        std::shared_ptr<HttpRequest> request =
            c.range
                ? client.getRange(server.url(c.path), target,
                                  HttpRange{1000, "", [&](const HttpRequest&) { ++bodyStarts; }})
                : client.get(server.url(c.path), target);
        std::this_thread::sleep_for(c.unpolled);
        if (c.until) {
            // Also ends when the request is done, so that a transfer that finished or failed early
            // is reported right below and does not use up the whole limit.
            ASSERT_TRUE(waitUntil([&] {
                client.poll();
                return request->isDone() || c.until(*request);
            }));
            EXPECT_FALSE(request->isDone()) << "over before it could be let go of";
        }
        if (c.abort) {
            request->abort();
            EXPECT_TRUE(request->isDone());
        } else {
            request.reset();
        }
        EXPECT_EQ(client.runningCount(), 0);
        // Taken right after letting go. A write that was still on its way would change the size
        // during the 50 ms that follow.
        const auto left = fileSize(target);
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(fileSize(target), left) << "written to after it was let go of";
        // True just for the case that waits for onBodyStart without a poll: its callback cannot
        // have run, so the first 1000 bytes must be as they were.
        if (c.unpolled > 0ms) {
            EXPECT_EQ(bodyStarts, 0);
            EXPECT_TRUE(readFile(target) == big.substr(0, 1000)) << "the kept bytes untouched";
        }

        // Uses the same target at once, while remains of the old transfer could do the most harm.
        auto next = client.get(server.url("/small"), target);
        runFrames(next);
        EXPECT_TRUE(next->succeeded()) << next->error();
        // A late write from the old transfer would have to land in this pause to be seen by the
        // last check.
        std::this_thread::sleep_for(20ms);
        EXPECT_EQ(readFile(target), "the next bundle");
    }
}

TEST_F(HttpClientTest, ManyTransfersSideBySideEachFillOnlyTheirOwnFile) {
    constexpr int kCount = 24;
    std::vector<std::string> bodies;
    std::vector<std::shared_ptr<HttpRequest>> requests;
    // Sized before the requests start, because the callbacks hold a reference to it and count in
    // place.
    std::vector<int> bodyStarts(kCount, 0);
    for (int i = 0; i < kCount; ++i) {
        // Sizes step by 4099 bytes, from 1048576 for i = 0 to 1052675 for i = 1, so the bodies
        // differ in length as well as content.
        bodies.push_back(pomtik::test::noise((1 << 20) + 4099 * i, 200 + i));
        const std::string name = "b" + std::to_string(i);
        ASSERT_TRUE(writeFile(dir.file(name + ".src"), bodies.back()));
        // Some rest part-way, so that some are under way while others end.
        server.serveFile("/" + name, dir.file(name + ".src"), i % 3 == 0 ? 300000 : 0,
                         i % 3 == 0 ? 150ms : 0ms);
        // Even numbers download whole files. Odd ones keep 5000 bytes and continue from there, so
        // both kinds run at the same time.
        if (i % 2 == 0) {
            requests.push_back(client.get(server.url("/" + name), dir.file(name)));
        } else {
            ASSERT_TRUE(writeFile(dir.file(name), bodies.back().substr(0, 5000)));
            // The callback copies i, since it runs in a later poll when the loop has moved on.
            requests.push_back(client.getRange(
                server.url("/" + name), dir.file(name),
                HttpRange{5000, "", [&, i](const HttpRequest&) { ++bodyStarts[i]; }}));
        }
    }
    // Every fifth is dropped a few frames in, whatever it is doing then.
    for (int frame = 0; client.runningCount() > 0 && frame < 5000; ++frame) {
        client.poll();
        // The fourth frame empties the handles 0, 5, 10, 15 and 20. The check loop has to skip
        // these, as they are null.
        if (frame == 3)
            for (int i = 0; i < kCount; i += 5)
                requests[i].reset();
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(client.runningCount(), 0);
    for (int i = 0; i < kCount; ++i) {
        SCOPED_TRACE(i);
        if (i % 5 == 0)
            continue;
        ASSERT_TRUE(requests[i]->isDone());
        EXPECT_TRUE(requests[i]->succeeded()) << requests[i]->error();
        EXPECT_TRUE(readFile(dir.file("b" + std::to_string(i))) == bodies[i]);
        if (i % 2 == 1) {
            EXPECT_EQ(requests[i]->bodyOffset(), 5000u);
            // Exactly one call: the start of a body must not be announced again as further pieces
            // arrive.
            EXPECT_EQ(bodyStarts[i], 1);
        }
    }
}

// A body whose connection closes while it waits for onBodyStart ends as the
// cut it is (a transient failure, worth a retry), however the poll that runs
// the callback falls against the end.
TEST_F(HttpClientTest, ABodyCutWhileItWaitsForOnBodyStartEndsAsACut) {
    const std::string body = pomtik::test::noise(200000, 14);
    server.cutShort("/cut", body, 3000);
    // The order of the callback and the cut depends on timing, so a single pass proves little; a
    // hundred rounds give the different orders a chance to occur.
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        int calls = 0;
        auto request = client.getRange(server.url("/cut"), target,
                                       HttpRange{0, "", [&](const HttpRequest&) { ++calls; }});
        // Polled without a rest, so that a poll often falls between the
        // body's start and the end of its connection.
        ASSERT_TRUE(waitUntil(
            [&] {
                client.poll();
                return request->isDone();
            },
            10s, 0us));
        EXPECT_TRUE(request->isNetworkError());
        // rfind with position 0 can match just at the start of the text, so this tests for a
        // prefix.
        EXPECT_EQ(request->error().rfind("transfer closed", 0), 0u) << request->error();
        EXPECT_EQ(calls, 1) << "the file was emptied for the body, so the callback ran";
    }
}

// The client lives as long as the process, so a process may end while its
// transfers run: it must end at once and cleanly, the files keeping what
// arrived.
TEST(HttpClientExitTest, TheProcessEndsCleanlyWithTransfersRunning) {
    // This style runs the test binary anew for the child instead of carrying on from a bare fork,
    // which suits a process with threads. The child goes through the lines above the exit check as
    // well, so it has its own folder and source file.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    const std::string big = pomtik::test::noise(32 << 20, 13);
    ASSERT_TRUE(writeFile(dir.file("big.bin"), big));
    // The child's exit code tells what went wrong: 3 if the big download had already ended, so
    // that nothing was pouring, and 4 if fewer than two stalled requests had reached the server.
    // Just 0 passes, which a crash during the exit would not give.
    EXPECT_EXIT(
        {
            // Let go of after the client's thread has stopped (statics end
            // in the reverse order of their making)...
            static std::shared_ptr<HttpRequest> early;
            // The test server is never torn down: its threads serve on to the
            // end, and a server destroyed while it serves is not what is
            // tested here (it was, under load, a use after free in its library).
            static HttpTestServer& server = *new HttpTestServer;
            server.serveFile("/big", dir.file("big.bin"));
            server.stall("/stalled", 1 << 20, 1000, 20s);
            auto& client = HttpClient::instance();
            early = client.get(server.url("/stalled"), dir.file("early.out"));
            // ...and before it, while it writes.
            static auto pouring = client.get(server.url("/big"), dir.file("big.out"));
            static auto stalled = client.get(server.url("/stalled"), dir.file("stalled.out"));
            // Every request has reached its handler before the end: a request
            // still being read by the server when the process ends would meet
            // the server library's own tables already torn down (a use after
            // free in the test server on a loaded machine, not in the client).
            const auto deadline = std::chrono::steady_clock::now() + 60s;
            while ((pouring->bytesReceived() == 0 || server.hits("/stalled") < 2) &&
                   !pouring->isDone() && std::chrono::steady_clock::now() < deadline) {
                // The loop's condition needs this, since bytesReceived() stays at 0 until a poll
                // reports progress.
                client.poll();
                std::this_thread::sleep_for(1ms);
            }
            std::exit(pouring->isDone() ? 3 : server.hits("/stalled") < 2 ? 4 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace platform
