// The demo content server as `make run` starts and stops it: nginx serving
// the content tree the way a content-delivery host does.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/io/Files.h"
#include "platform/io/HttpClient.h"
#include "platform/io/HttpRequest.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Needs the content tree to have been generated in the build folder beforehand.
const fs::path kContent = fs::path(POMTIK_BINARY_DIR) / "content";
const std::string kScript = std::string(POMTIK_SOURCE_DIR) + "/tools/serve_content.sh";
// Serves both as URL path and as file name. The leading slash is cut off before joining it to
// kContent, since an absolute right-hand side would replace the whole path.
const std::string kArchive = "/videos/android/pt_sleepy_snail/pt_sleepy_snail.zip";

// Returns the status of std::system, where 0 means success. The quotes keep paths with spaces in
// one piece, and the script's output is discarded.
int script(const std::string& action, int port) {
    const std::string command = "'" + kScript + "' " + action + " '" + kContent.string() + "' " +
                                std::to_string(port) + " >/dev/null 2>&1";
    return std::system(command.c_str());
}

// Drives the client by hand until the request is done or ten seconds have passed. After a timeout
// the request comes back unfinished, so callers must check its state.
std::shared_ptr<platform::HttpRequest> fetch(const std::string& url, const std::string& file) {
    auto request = platform::HttpClient::instance().get(url, file);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!request->isDone() && std::chrono::steady_clock::now() < deadline) {
        platform::HttpClient::instance().poll();
        platform::HttpClient::instance().waitForActivity(5);
    }
    return request;
}

TEST(ContentServer, ServesArchivesWithRangesAndValidatorsUntilItIsStopped) {
    ASSERT_TRUE(fs::exists(kContent / kArchive.substr(1))) << "run 'make content' first";
    const int port = pomtik::test::closedLocalPort();
    ASSERT_EQ(script("start", port), 0);
    pomtik::test::TempDir dir;
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + kArchive;
    auto request = fetch(url, dir.file("a.zip"));
    // Stopped before any result is checked, and remembered for later; the finished request still
    // holds its headers.
    const bool stopped = script("stop", port) == 0;

    EXPECT_TRUE(request->succeeded()) << request->error();
    EXPECT_EQ(request->header("Accept-Ranges"), "bytes");
    EXPECT_FALSE(request->header("ETag").empty());
    EXPECT_FALSE(request->header("Last-Modified").empty());
    EXPECT_EQ(platform::readFile(dir.file("a.zip")),
              platform::readFile((kContent / kArchive.substr(1)).string()));
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(fetch(url, dir.file("b.zip"))->isNetworkError()) << "nothing answers once stopped";
    std::error_code ignored;
    // Removes the folder named after the content tree and the port. The error code overload keeps
    // a failed removal from throwing.
    fs::remove_all(kContent.string() + "-server-" + std::to_string(port), ignored);
}

}  // namespace
