#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/IBundleDownloader.h"
#include "support/DownloadReceiver.h"
#include "support/Harness.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

namespace pomtik::test {

// A downloader's tests on a fresh data folder, with a server of their own.
// `Bundles` says which downloader, where the server keeps a bundle, how a
// whole one is served and which bundles the shared tests fetch:
//
//   using Downloader = ...;
//   static void begin(const HttpTestServer&);
//   static std::string address(const HttpTestServer&, const std::string& bundle);
//   static std::string remotePath(const std::string& bundle);
//   template <class Fixture> static std::string serveWhole(Fixture&, const std::string& bundle);
//   static constexpr const char* kHead, * kBack;  // two bundles the server knows
template <class Bundles>
class DownloaderFixture : public ::testing::Test {
  public:
    using Downloader = typename Bundles::Downloader;

    DownloaderFixture() { Bundles::begin(server); }

    std::string address(const std::string& bundle) const {
        return Bundles::address(server, bundle);
    }
    void request(DownloadReceiver& receiver, const std::string& bundle) {
        downloader().StartDownload(address(bundle), bundle, receiver.onProgress(),
                                   receiver.onFinish(), receiver.onError(),
                                   [] { FAIL() << "cancel is never called"; });
    }
    DownloadReceiver receiver(const std::string& name) {
        return DownloadReceiver{name, &events, {}};
    }
    std::string data(const std::string& name) const { return harness.dataDir().file(name); }
    std::set<std::string> dataFolder() const { return harness.dataFolderNames(); }
    static Downloader& downloader() { return Downloader::instance(); }

    Harness harness;
    HttpTestServer server;
    TempDir served;
    std::vector<std::string> events;
};

}  // namespace pomtik::test

namespace pomtik {

// What every bundle downloader does alike, run over each of them; instantiated
// beside each downloader's own tests (gtest looks the suite up from there).
template <class Bundles>
class BundleDownloaderTest : public test::DownloaderFixture<Bundles> {};

TYPED_TEST_SUITE_P(BundleDownloaderTest);

TYPED_TEST_P(BundleDownloaderTest,
             ARebindAtTheHeadRedirectsTheRunningFetchFurtherBackOnlyItsCallbacks) {
    using namespace std::chrono_literals;
    const std::string head = TypeParam::kHead;
    const std::string back = TypeParam::kBack;
    // The head stalls for a while, then the connection drops, and the retry
    // finds it gone: an error.
    this->server.inSequence([&] {
        this->server.stall(TypeParam::remotePath(head), 100000, 1000, 1500ms);
        this->server.answerStatus(TypeParam::remotePath(head), 404);
    });
    TypeParam::serveWhole(*this, back);
    auto oldHead = this->receiver("old head");
    auto newHead = this->receiver("new head");
    auto oldBack = this->receiver("old back");
    auto newBack = this->receiver("new back");
    this->request(oldHead, head);
    this->request(oldBack, back);
    test::runUntil(this->harness, [&] { return !oldHead.progress.empty(); });
    this->harness.frames(3);

    this->downloader().RebindView(this->address(back), back, newBack.onProgress(),
                                  newBack.onFinish(), newBack.onError(), {});
    this->harness.frames(3);
    const std::size_t beforeHeadRebind = oldHead.progress.size();
    EXPECT_GT(beforeHeadRebind, 1u) << "the running fetch still reports to its receiver";

    this->downloader().RebindView(this->address(head), head, newHead.onProgress(),
                                  newHead.onFinish(), newHead.onError(), {});
    this->harness.frames(3);
    EXPECT_EQ(oldHead.progress.size(), beforeHeadRebind);
    EXPECT_FALSE(newHead.progress.empty());

    test::runUntil(this->harness, [&] { return newBack.callbacks() == 1; });
    EXPECT_EQ(oldHead.callbacks(), 0);
    EXPECT_EQ(newHead.errors, 1);
    EXPECT_EQ(oldBack.callbacks() + static_cast<int>(oldBack.progress.size()), 0);
    EXPECT_EQ(newBack.finished, 1);
    EXPECT_FALSE(newBack.progress.empty());
    EXPECT_THROW(this->downloader().RebindView("", head, {}, {}, {}, {}), std::logic_error)
        << "only a queued bundle can be rebound";
}

TYPED_TEST_P(BundleDownloaderTest, CancellingIsNotImplementedAndChangesNothing) {
    const std::string bundle = TypeParam::kBack;
    auto r = this->receiver(bundle);
    this->request(r, bundle);
    EXPECT_THROW(this->downloader().CancelDownload(this->address(bundle)), NotImplementedError);
    EXPECT_THROW(this->downloader().CancelAllDownloads(), NotImplementedError);
    EXPECT_TRUE(this->downloader().IsInDownloadQueue(bundle));
    EXPECT_EQ(this->downloader().downloadQueue->size(), 1u);
}

REGISTER_TYPED_TEST_SUITE_P(BundleDownloaderTest,
                            ARebindAtTheHeadRedirectsTheRunningFetchFurtherBackOnlyItsCallbacks,
                            CancellingIsNotImplementedAndChangesNothing);

}  // namespace pomtik
