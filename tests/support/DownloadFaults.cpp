/*
 * Puts a bundle downloader through broken transfers against a local HTTP server and checks what
 * each one leaves behind. serverFaults() builds a table in which every row pairs a way to set up
 * the server with the expected outcome, and expectEach() plays the rows one by one, following each
 * with a request to a healthy server. request() starts a download and steps the harness until a
 * callback comes. The rows share one server address, one data folder and the archives written by
 * makeArchives(), which has to run before any of them is served.
 */
#include "support/DownloadFaults.h"

#include <chrono>

#include "platform/device/Device.h"
#include "platform/io/Files.h"
#include "platform/io/HttpClient.h"
#include "support/DiskLimit.h"
#include "support/RunUntil.h"
#include "support/ZipWriter.h"

namespace pomtik::test {

using namespace std::chrono_literals;
using platform::DownloadFailure;

BundleFaultTest::BundleFaultTest(std::string path, std::string bundle)
    : path(std::move(path)), bundle(std::move(bundle)) {}

// Measures the good archive once written, because the cut points and the disk limit are fractions
// of its size.
void BundleFaultTest::makeArchives(const ZipEntries& goodEntries, const ZipEntries& otherEntries) {
    makeZip(served.file("good.zip"), goodEntries);
    makeZip(served.file("other.zip"), otherEntries);
    goodSize = platform::fileSize(served.file("good.zip")).value_or(0);
}

// The name should differ from good.zip and other.zip, which good() and the fault cases serve by
// name.
void BundleFaultTest::serve(const std::string& name, const ZipEntries& entries) {
    makeZip(served.file(name), entries);
    server.serveFile(path, served.file(name));
}

void BundleFaultTest::good(FileServing serving) {
    server.serveFile(path, served.file("good.zip"), std::move(serving));
}

std::vector<ServerFault> BundleFaultTest::serverFaults() {
    // A function rather than a number, so the size is read when a case is served and not when the
    // table is built. An archive of 9000 bytes is cut at 4500.
    const auto half = [this] { return goodSize / 2; };
    // Each row gives the name, the setup, the failure, what is left and the number of requests,
    // then the flags. The refused row expects 0 requests because it is sent to another port. The
    // rows hold this, so they must not outlive the test object.
    return {
        {"refused", [] {}, DownloadFailure::Network, Left::Nothing, 0, false, false, true},
        {"reset part-way every time", [=, this] { good({.cutAt = half()}); },
         DownloadFailure::Network, Left::Partial, 4, true},
        {"reset part-way once",
         [=, this] {
             server.inSequence([&] {
                 good({.cutAt = half()});
                 good();
             });
         },
         DownloadFailure::None, Left::Bundle, 2},
        {"404", [this] { server.answerStatus(path, 404); }, DownloadFailure::Server, Left::Nothing,
         1},
        {"500 then 200",
         [this] {
             // Unlike the 404 above, which is final after one request, a 500 is expected to be
             // tried again.
             server.inSequence([&] {
                 server.answerStatus(path, 500);
                 good();
             });
         },
         DownloadFailure::None, Left::Bundle, 2},
        {"503 with Retry-After",
         [this] {
             server.inSequence([&] {
                 server.answerStatus(path, 503, {}, {{"Retry-After", "2"}});
                 good();
             });
         },
         DownloadFailure::None, Left::Bundle, 2},
        {"stall past the limit",
         [=, this] {
             // The pause of 2.5 seconds must stay longer than the 1 second stall limit set in
             // expectEach(), or the first answer would simply finish and the second request would
             // never come.
             server.inSequence([&] {
                 good({.pauseAt = half(), .pause = 2500ms});
                 good();
             });
         },
         DownloadFailure::None, Left::Bundle, 2},
        {"a trickle", [this] { good({.trickle = 1ms, .trickleBytes = 4096}); },
         DownloadFailure::None, Left::Bundle, 1},
        {"not a zip", [this] { server.serveText(path, "<html>maintenance</html>"); },
         DownloadFailure::BadBundle, Left::Nothing, 1},
        {"a truncated archive",
         [this] {
             // Two thirds of the file, 6000 of 9000 bytes, is served as if it were whole. The
             // transfer itself succeeds and the damage shows only on opening, as a zip keeps its
             // directory at the end; hence BadBundle after one request.
             const auto whole = platform::readFile(served.file("good.zip")).value_or("");
             ASSERT_TRUE(platform::writeFile(served.file("truncated.zip"),
                                             whole.substr(0, whole.size() * 2 / 3)));
             server.serveFile(path, served.file("truncated.zip"));
         },
         DownloadFailure::BadBundle, Left::Nothing, 1},
        {"a server that ignores Range",
         [=, this] {
             // The second answer starts again from the first byte, so it has to replace the half
             // already stored; appending it would spoil the archive.
             server.inSequence([&] {
                 good({.ranges = false, .cutAt = half()});
                 good({.ranges = false});
             });
         },
         DownloadFailure::None, Left::Bundle, 2},
        {"a validator that changes between attempts",
         [=, this] {
             // Half of v1 continued with the rest of v2 would be a mixture, so the changed ETag
             // must lead to a full copy of the other version.
             server.inSequence([&] {
                 good({.etag = "\"v1\"", .cutAt = half()});
                 server.serveFile(path, served.file("other.zip"), {.etag = "\"v2\""});
             });
         },
         DownloadFailure::None, Left::Bundle, 2, false, true},
    };
}

void BundleFaultTest::expectEach(const std::vector<ServerFault>& faults,
                                 const DownloaderUnderFault& downloader) {
    const auto leftBy = [&](Left left) -> std::set<std::string> {
        switch (left) {
            case Left::Partial:
                return {bundle + ".zip", bundle + ".zip.resume"};
            case Left::Bundle:
                return downloader.unpacked;
            case Left::Nothing:
                break;
        }
        return {};
    };
    // Describes the healthy follow-up in the form expectInPlace() takes; otherVersion stays false,
    // so the good version is expected.
    const ServerFault arrived{"the next request", {}, DownloadFailure::None, Left::Bundle, 1};
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        // Otherwise a partial archive from the previous case could be continued and change the
        // request counts.
        emptyDataFolder();
        fault.serve();
        platform::HttpClient::instance().setStallLimitSeconds(1);
        const std::string url = fault.refused
                                    ? "http://127.0.0.1:" + std::to_string(closedLocalPort()) + path
                                    : downloader.address;
        // An unusable bundle may still end in the finish callback for some downloaders, but
        // lastFailure() must report BadBundle either way.
        const bool finishes =
            fault.failure == DownloadFailure::None ||
            (downloader.unusableBundleFinishes && fault.failure == DownloadFailure::BadBundle);
        // The server's count runs on through all the cases, so only the difference belongs to this
        // one.
        const int before = server.hits(path);
        EXPECT_EQ(request(downloader, url), finishes ? "finish" : "error");
        platform::HttpClient::instance().setStallLimitSeconds(30);
        EXPECT_EQ(downloader.lastFailure(), fault.failure);
        EXPECT_EQ(harness.dataFolderNames(), leftBy(fault.left));
        EXPECT_EQ(server.hits(path) - before, fault.requests);
        downloader.expectInPlace(fault);

        // The next request for the bundle, from a server that has it.
        good();
        EXPECT_EQ(request(downloader, downloader.address), "finish");
        EXPECT_EQ(downloader.lastFailure(), DownloadFailure::None);
        EXPECT_EQ(harness.dataFolderNames(), downloader.unpacked);
        downloader.expectInPlace(arrived);
        const auto requests = server.requests(path);
        ASSERT_FALSE(requests.empty());
        // An empty range means the whole file was asked for. Where nextContinues is true, the last
        // request must therefore carry a range.
        EXPECT_EQ(requests.back().range.empty(), !fault.nextContinues) << requests.back().range;
    }
}

// Compares the server's count with exactly 1, so this path must not have been requested before in
// the same test.
void BundleFaultTest::expectFullDiskAndOfflineFail(const DownloaderUnderFault& downloader) {
    good();
    {
        // The limit holds for the whole process, so the block ends it before anything else is
        // written. An archive of 9000 bytes meets it at 3000.
        DiskLimit full(goodSize / 3);
        EXPECT_EQ(request(downloader, downloader.address), "error");
    }
    EXPECT_EQ(downloader.lastFailure(), DownloadFailure::Storage);
    EXPECT_EQ(harness.dataFolderNames(), std::set<std::string>{})
        << "the partial archive goes at once";
    EXPECT_EQ(server.hits(path), 1) << "a full disk is not retried";

    setOffline(true);
    EXPECT_EQ(request(downloader, downloader.address), "error");
    setOffline(false);
    EXPECT_EQ(downloader.lastFailure(), DownloadFailure::Offline);
    EXPECT_EQ(server.hits(path), 1) << "offline, nothing is tried";

    EXPECT_EQ(request(downloader, downloader.address), "finish");
    EXPECT_EQ(harness.dataFolderNames(), downloader.unpacked);
}

std::string BundleFaultTest::request(const DownloaderUnderFault& downloader,
                                     const std::string& url) {
    std::string told;
    int callbacks = 0;
    downloader.start(
        url,
        [&] {
            told = "finish";
            ++callbacks;
        },
        [&] {
            told = "error";
            ++callbacks;
        });
    runUntil(
        harness, [&] { return callbacks > 0; }, 30s);
    // Goes on for 18 more frames after the first callback, so that a second one would be counted.
    // If none came within the 30 seconds, the count is 0 and the returned text is empty.
    harness.seconds(0.3);
    EXPECT_EQ(callbacks, 1) << "exactly one callback";
    return told;
}

// A name may be a file or a folder, so both deletions are tried. The preference files are not
// among the names and stay, as their store is open.
void BundleFaultTest::emptyDataFolder() {
    for (const auto& name : harness.dataFolderNames()) {
        platform::deleteDirectory(harness.dataDir().file(name));
        platform::deleteFile(harness.dataDir().file(name));
    }
}

// Starts from the current settings so that the others chosen by the harness are kept.
void BundleFaultTest::setOffline(bool offline) {
    platform::DeviceSettings settings = platform::Device::instance().settings();
    settings.offline = offline;
    platform::Device::instance().configure(settings);
}

}  // namespace pomtik::test
