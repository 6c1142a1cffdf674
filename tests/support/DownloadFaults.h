#pragma once
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "content/Download.h"
#include "platform/io/ResumableDownload.h"
#include "support/Harness.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

namespace pomtik::test {

using ZipEntries = std::vector<std::pair<std::string, std::string>>;

// What a request leaves in the data folder.
enum class Left {
    Nothing,
    Partial,  // the archive so far and its resume record, for the next request to continue
    Bundle,   // what the downloader unpacks from a whole bundle
};

// One way the content host, or the network on the way, lets a bundle's
// download down, and what that does to it.
struct ServerFault {
    const char* name;
    std::function<void()> serve;        // sets the server up for the case
    platform::DownloadFailure failure;  // None: the bundle arrived
    Left left;
    int requests;                // that reached the server
    bool nextContinues = false;  // the next request asks only for the rest
    bool otherVersion = false;   // the bundle that arrived is the other version
    bool refused = false;        // asked of a port where nothing listens
};

// One downloader as the fault cases drive it, and what is expected of it.
struct DownloaderUnderFault {
    // The bundle's address as a tile asks for it.
    std::string address;
    // Queues the bundle's request at `url`, as a tile does.
    std::function<void(const std::string& url, DownloadCallback onFinish, DownloadCallback onError)>
        start;
    std::function<platform::DownloadFailure()> lastFailure;
    // Whether a bundle that arrives whole but is not usable (BadBundle) ends
    // in the finish callback; every other failure ends in the error callback.
    bool unusableBundleFinishes = false;
    // What a bundle that arrived leaves in the data folder.
    std::set<std::string> unpacked;
    // Checks what a request that ended as `fault` says left in place: the
    // version that arrived, and nothing outside the data folder.
    std::function<void(const ServerFault& fault)> expectInPlace;
};

// A harness, the fault server with one bundle's address, and the two whole
// versions of the bundle it hands out ("good.zip" and "other.zip").
class BundleFaultTest : public ::testing::Test {
  public:
    BundleFaultTest(std::string path, std::string bundle);

    // Writes the two versions; the good one is served unless a case says otherwise.
    void makeArchives(const ZipEntries& good, const ZipEntries& other);
    // The bundle's address serves an archive of these entries.
    void serve(const std::string& name, const ZipEntries& entries);
    void good(FileServing serving = {});

    // The faults that every downloader meets in its transfer, the same way.
    std::vector<ServerFault> serverFaults();
    // Runs each fault from an empty data folder: the request ends in exactly
    // one callback, with the failure, what is left and the requests the case
    // names; then the next request for the bundle, from a server that has
    // it, is served, continuing where the case says it can.
    void expectEach(const std::vector<ServerFault>& faults, const DownloaderUnderFault& downloader);
    // A disk too small for the archive, then no network: errors that leave
    // nothing and try no more; then the bundle arrives.
    void expectFullDiskAndOfflineFail(const DownloaderUnderFault& downloader);

    // The one callback a request got: "finish" or "error".
    std::string request(const DownloaderUnderFault& downloader, const std::string& url);
    void emptyDataFolder();
    void setOffline(bool offline);

    Harness harness;
    HttpTestServer server;
    TempDir served;
    const std::string path;
    const std::string bundle;
    std::uint64_t goodSize = 0;
};

}  // namespace pomtik::test
