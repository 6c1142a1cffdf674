#include "platform/io/HttpClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "platform/io/Files.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using pomtik::test::HttpTestServer;
using pomtik::test::TempDir;

std::string randomBytes(std::size_t size, unsigned seed) {
    std::mt19937_64 random(seed);
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        const auto word = random();
        std::memcpy(bytes.data() + i, &word, 8);
    }
    return bytes;
}

class HttpClientTest : public ::testing::Test {
  protected:
    void SetUp() override { client.setStallLimitSeconds(30); }
    void TearDown() override {
        client.setStallLimitSeconds(30);
        client.setUserAgent("");
    }

    // The frame loop: one poll per frame until the request is done, with an
    // optional look at the request after every frame.
    void runFrames(const std::shared_ptr<HttpRequest>& request,
                   const std::function<void()>& eachFrame = {}, std::chrono::seconds limit = 20s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!request->isDone() && std::chrono::steady_clock::now() < deadline) {
            client.poll();
            if (eachFrame)
                eachFrame();
            std::this_thread::sleep_for(4ms);
        }
        ASSERT_TRUE(request->isDone()) << "still running after " << limit.count() << " s";
    }

    HttpClient& client = HttpClient::instance();
    HttpTestServer server;
    TempDir dir;
    std::string target = dir.file("ep07.zip");
};

TEST_F(HttpClientTest, ALargeFileIsStreamedToDiskWithRisingProgress) {
    const std::string content = randomBytes(20 << 20, 7);
    ASSERT_TRUE(writeFile(dir.file("source.bin"), content));
    // A rest halfway, so frames see the transfer under way however fast the
    // machine moves the rest.
    server.serveFile("/android/ep07/ep07.zip", dir.file("source.bin"), content.size() / 2,
                     std::chrono::milliseconds(300));

    auto request = client.get(server.url("/android/ep07/ep07.zip"), target);
    std::vector<float> seen;
    runFrames(request, [&] {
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
    const auto partway =
        std::count_if(seen.begin(), seen.end(), [](float p) { return p > 0 && p < 1; });
    EXPECT_GT(partway, 0) << "progress never showed a download under way";
    EXPECT_EQ(client.runningCount(), 0);
}

struct FailureCase {
    const char* name;
    std::function<void(HttpTestServer&)> arrange;
    bool networkError;
    long status;
};

TEST_F(HttpClientTest, FailuresAreReportedByKind) {
    const std::string body = randomBytes(300000, 3);
    const FailureCase cases[] = {
        {"not found", [](HttpTestServer& s) { s.answerStatus("/f", 404); }, false, 404},
        {"server error", [](HttpTestServer& s) { s.answerStatus("/f", 500); }, false, 500},
        {"gone after redirect",
         [](HttpTestServer& s) {
             s.redirect("/f", "/missing");
             s.answerStatus("/missing", 410);
         },
         false, 410},
        {"body cut short", [&](HttpTestServer& s) { s.cutShort("/f", body, 100000); }, true, 200},
        {"stalled", [](HttpTestServer& s) { s.stall("/f", 1 << 20, 5000, 20s); }, true, 200},
    };
    client.setStallLimitSeconds(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(server);
        auto request = client.get(server.url("/f"), target);
        runFrames(request);
        EXPECT_FALSE(request->succeeded());
        EXPECT_EQ(request->isNetworkError(), c.networkError);
        EXPECT_EQ(request->isHttpError(), c.status >= 400);
        EXPECT_EQ(request->statusCode(), c.status);
        EXPECT_FALSE(request->error().empty());
        EXPECT_LT(request->progress(), 1.0f);
    }
}

TEST_F(HttpClientTest, ARefusedConnectionIsANetworkError) {
    const int port = pomtik::test::closedLocalPort();
    ASSERT_GT(port, 0);
    auto request = client.get("http://127.0.0.1:" + std::to_string(port) + "/x.zip", target);
    runFrames(request);
    EXPECT_TRUE(request->isNetworkError());
    EXPECT_FALSE(request->isHttpError());
    EXPECT_EQ(request->statusCode(), 0);
    EXPECT_FALSE(request->error().empty());
}

TEST_F(HttpClientTest, AnErrorPageIsLeftInTheFileButNotAsSuccess) {
    server.answerStatus("/ep07.zip", 404, "no such bundle");
    auto request = client.get(server.url("/ep07.zip"), target);
    runFrames(request);
    EXPECT_TRUE(request->isHttpError());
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
    EXPECT_EQ(readFile(target), "the bundle");
    EXPECT_EQ(server.hits("/old"), 1);
    EXPECT_EQ(server.hits("/new"), 1);
}

TEST_F(HttpClientTest, RequestsCallThemselvesWhatTheAppSays) {
    server.echoHeader("/agent", "User-Agent");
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
    for (int frame = 0; frame < 20; ++frame) {
        client.poll();
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(client.runningCount(), 2);
    EXPECT_FALSE(aborted->isDone());

    aborted->abort();
    EXPECT_TRUE(aborted->isDone());
    EXPECT_TRUE(aborted->isNetworkError());
    EXPECT_EQ(aborted->error(), "aborted");
    dropped.reset();
    EXPECT_EQ(client.runningCount(), 0);
    client.poll();
    aborted->abort();  // a second abort changes nothing
    EXPECT_EQ(aborted->error(), "aborted");
}

TEST_F(HttpClientTest, AFileThatCannotBeCreatedFailsAtOnce) {
    server.serveText("/ep07.zip", "bundle");
    auto request = client.get(server.url("/ep07.zip"), dir.file("no/such/folder/ep07.zip"));
    EXPECT_TRUE(request->isDone());
    EXPECT_TRUE(request->isNetworkError());
    EXPECT_NE(request->error().find("cannot write"), std::string::npos);
    EXPECT_EQ(server.hits("/ep07.zip"), 0);
}

TEST_F(HttpClientTest, TransfersGoOnBetweenPollsAndReportAtTheNext) {
    const std::string body = randomBytes(3 << 20, 11);
    server.serveText("/ep07.zip", body);
    auto request = client.get(server.url("/ep07.zip"), target);
    // No poll for a while, as in a long frame: the transfer does not wait
    // for one, but what the request says only changes when the next comes.
    std::this_thread::sleep_for(1500ms);
    EXPECT_FALSE(request->isDone());
    EXPECT_EQ(request->bytesReceived(), 0u);
    client.poll();
    EXPECT_TRUE(request->succeeded()) << request->error();
    EXPECT_EQ(request->bytesReceived(), body.size());
    EXPECT_TRUE(readFile(target) == body);
    EXPECT_EQ(client.runningCount(), 0);
}

TEST_F(HttpClientTest, SeveralRequestsRunSideBySide) {
    std::vector<std::string> bodies;
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (int i = 0; i < 4; ++i) {
        bodies.push_back(randomBytes(500000 + i, 100 + i));
        const std::string path = "/b" + std::to_string(i);
        server.serveText(path, bodies.back());
        requests.push_back(client.get(server.url(path), dir.file("b" + std::to_string(i))));
    }
    for (auto& request : requests)
        runFrames(request);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(requests[i]->succeeded());
        EXPECT_TRUE(readFile(dir.file("b" + std::to_string(i))) == bodies[i]) << i;
    }
}

}  // namespace
}  // namespace platform
