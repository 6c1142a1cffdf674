// What a book download does with each fault a real network or a broken
// content host brings: the one callback, why it failed (which the tile turns
// into its panel), what is left in the data folder, and that the next
// request for the same bundle is still served.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "books/Book.h"
#include "books/BookDownloader.h"
#include "books/BookSubtitles.h"
#include "content/ContentTestSupport.h"
#include "platform/device/Device.h"
#include "platform/io/Files.h"
#include "shell/ContentHost.h"
#include "support/DiskLimit.h"
#include "support/Harness.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

namespace pomtik {
namespace {

using namespace std::chrono_literals;
using platform::DownloadFailure;
using test::FileServing;
using Entries = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kBundle = "agalinharuivaen";
constexpr const char* kPath = "/pomtik/v4/historias/agalinharuivaen/agalinharuivaen.zip";

std::string fixture(const char* name) {
    return platform::readFile(std::string(POMTIK_MEDIA_FIXTURES) + "/" + name).value_or("");
}

std::string pageName(std::size_t page, const char* extension) {
    char number[24];
    std::snprintf(number, sizeof number, "%02zu", page);
    return std::string(kBundle) + "/agalinharuiva_" + number + extension;
}

// Bytes that do not compress, so offsets in the archive are offsets in a file.
std::string noise(std::size_t size) {
    std::mt19937 random(17);
    std::string bytes(size, '\0');
    for (char& b : bytes)
        b = static_cast<char>(random());
    return bytes;
}

class BookDownloadFaultTest : public ::testing::Test {
  public:
    BookDownloadFaultTest() {
        ContentHost::setAddress(server.url(""));
        makeZip("good.zip", book("good"));
        makeZip("other.zip", book("other"));
        goodSize = platform::fileSize(served.file("good.zip")).value_or(0);
    }
    ~BookDownloadFaultTest() override { ContentHost::setAddress(ContentHost::buildAddress()); }

    // Every page with its picture and narration, a version mark, and some
    // weight so that a cut half-way lands in the body.
    static Entries book(const std::string& version) {
        Entries entries = {{std::string(kBundle) + "/", ""}};
        const auto pages = BookSubtitles::subtitles().at(kBundle)->size();
        for (std::size_t page = 0; page < pages; ++page) {
            entries.emplace_back(pageName(page, ".jpg"), fixture("page.jpg"));
            entries.emplace_back(pageName(page, ".mp3"), fixture("tone.mp3"));
        }
        entries.emplace_back(std::string(kBundle) + "/version.txt", version);
        entries.emplace_back(std::string(kBundle) + "/extras.bin", noise(300000));
        return entries;
    }
    // The good book with one entry's bytes replaced, or the entry left out.
    static Entries bookWith(const std::string& name, const std::string* bytes) {
        Entries entries;
        for (auto& entry : book("good")) {
            if (entry.first != name)
                entries.push_back(entry);
            else if (bytes)
                entries.emplace_back(name, *bytes);
        }
        return entries;
    }
    void makeZip(const std::string& name, const Entries& entries) {
        test::makeZip(served.file(name), entries);
    }
    void serve(const std::string& name, const Entries& entries) {
        makeZip(name, entries);
        server.serveFile(kPath, served.file(name));
    }
    void good(FileServing serving = {}) {
        server.serveFile(kPath, served.file("good.zip"), std::move(serving));
    }
    // The bundle's request as the tile makes it; the one callback it got.
    std::string request(const std::string& url = BookDownloader::ResolveZipPath(kBundle)) {
        std::string told;
        int callbacks = 0;
        BookDownloader::instance().StartDownload(
            url, kBundle, [](float) {},
            [&] {
                told = "finish";
                ++callbacks;
            },
            [&] {
                told = "error";
                ++callbacks;
            },
            {});
        test::runUntil(
            harness, [&] { return callbacks > 0; }, 30s);
        harness.seconds(0.3);
        EXPECT_EQ(callbacks, 1) << "exactly one callback";
        return told;
    }
    std::set<std::string> dataFolder() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(harness.dataDir().path())) {
            const std::string name = entry.path().filename().string();
            if (!name.starts_with("prefs.sqlite"))
                names.insert(name);
        }
        return names;
    }
    void emptyDataFolder() {
        for (const auto& name : dataFolder()) {
            platform::deleteDirectory(harness.dataDir().file(name));
            platform::deleteFile(harness.dataDir().file(name));
        }
    }
    std::string version() const {
        return platform::readFile(harness.dataDir().file(std::string(kBundle) + "/version.txt"))
            .value_or("none");
    }
    void setOffline(bool offline) {
        platform::DeviceSettings settings = platform::Device::instance().settings();
        settings.offline = offline;
        platform::Device::instance().configure(settings);
    }

    test::Harness harness;
    test::HttpTestServer server;
    test::TempDir served;
    std::uint64_t goodSize = 0;
};

struct Fault {
    const char* name;
    std::function<void(BookDownloadFaultTest&)> serve;
    // A bundle that arrives but is no book finishes, and the tile finds no book.
    const char* callback;
    DownloadFailure failure;  // the tile shows the storage panel for Storage, else by network
    std::set<std::string> left;
    int requests;                  // that reached the server
    bool nextContinues = false;    // the next request asks only for the rest
    const char* version = "good";  // for a book in place: which one
};

const std::set<std::string> kBook = {kBundle};
const std::set<std::string> kNothing = {};
const std::set<std::string> kPartial = {"agalinharuivaen.zip", "agalinharuivaen.zip.resume"};

TEST_F(BookDownloadFaultTest, EachFaultEndsInOneCallbackAndTheNextRequestIsServed) {
    const auto half = [](BookDownloadFaultTest& t) { return t.goodSize / 2; };
    const std::string notAPicture = "<html>not found</html>";
    const std::string notASound = std::string(5000, 'x');
    const Fault faults[] = {
        {"refused", [](BookDownloadFaultTest&) {}, "error", DownloadFailure::Network, kNothing, 0},
        {"reset part-way every time", [&](BookDownloadFaultTest& t) { t.good({.cutAt = half(t)}); },
         "error", DownloadFailure::Network, kPartial, 4, true},
        {"reset part-way once",
         [&](BookDownloadFaultTest& t) {
             t.server.inSequence([&] {
                 t.good({.cutAt = half(t)});
                 t.good();
             });
         },
         "finish", DownloadFailure::None, kBook, 2},
        {"404", [](BookDownloadFaultTest& t) { t.server.answerStatus(kPath, 404); }, "error",
         DownloadFailure::Server, kNothing, 1},
        {"500 then 200",
         [](BookDownloadFaultTest& t) {
             t.server.inSequence([&] {
                 t.server.answerStatus(kPath, 500);
                 t.good();
             });
         },
         "finish", DownloadFailure::None, kBook, 2},
        {"503 with Retry-After",
         [](BookDownloadFaultTest& t) {
             t.server.inSequence([&] {
                 t.server.answerStatus(kPath, 503, {}, {{"Retry-After", "2"}});
                 t.good();
             });
         },
         "finish", DownloadFailure::None, kBook, 2},
        {"stall past the limit",
         [&](BookDownloadFaultTest& t) {
             t.server.inSequence([&] {
                 t.good({.pauseAt = half(t), .pause = 2500ms});
                 t.good();
             });
         },
         "finish", DownloadFailure::None, kBook, 2},
        {"a trickle",
         [](BookDownloadFaultTest& t) { t.good({.trickle = 1ms, .trickleBytes = 4096}); }, "finish",
         DownloadFailure::None, kBook, 1},
        {"not a zip",
         [](BookDownloadFaultTest& t) { t.server.serveText(kPath, "<html>maintenance</html>"); },
         "finish", DownloadFailure::BadBundle, kNothing, 1},
        {"a truncated archive",
         [](BookDownloadFaultTest& t) {
             const auto whole = platform::readFile(t.served.file("good.zip")).value_or("");
             ASSERT_TRUE(platform::writeFile(t.served.file("truncated.zip"),
                                             whole.substr(0, whole.size() * 2 / 3)));
             t.server.serveFile(kPath, t.served.file("truncated.zip"));
         },
         "finish", DownloadFailure::BadBundle, kNothing, 1},
        {"an entry climbing out of its folder",
         [](BookDownloadFaultTest& t) {
             Entries entries = book("good");
             entries.emplace_back(std::string(kBundle) + "/../../climbed.txt", "outside");
             entries.emplace_back("../climbed.txt", "outside");
             t.serve("climbing.zip", entries);
         },
         "finish", DownloadFailure::BadBundle, kNothing, 1},
        {"an archive missing a page",
         [](BookDownloadFaultTest& t) {
             t.serve("missing.zip", bookWith(pageName(17, ".jpg"), nullptr));
         },
         "finish", DownloadFailure::BadBundle, kNothing, 1},
        {"a page that is not a picture",
         [&](BookDownloadFaultTest& t) {
             t.serve("notpicture.zip", bookWith(pageName(3, ".jpg"), &notAPicture));
         },
         "finish", DownloadFailure::BadBundle, kNothing, 1},
        {"a narration that is not a sound",
         [&](BookDownloadFaultTest& t) {
             t.serve("notsound.zip", bookWith(pageName(0, ".mp3"), &notASound));
         },
         "finish", DownloadFailure::BadBundle, kNothing, 1},
        {"a server that ignores Range",
         [&](BookDownloadFaultTest& t) {
             t.server.inSequence([&] {
                 t.good({.ranges = false, .cutAt = half(t)});
                 t.good({.ranges = false});
             });
         },
         "finish", DownloadFailure::None, kBook, 2},
        {"a validator that changes between attempts",
         [&](BookDownloadFaultTest& t) {
             t.server.inSequence([&] {
                 t.good({.etag = "\"v1\"", .cutAt = half(t)});
                 t.server.serveFile(kPath, t.served.file("other.zip"), {.etag = "\"v2\""});
             });
         },
         "finish", DownloadFailure::None, kBook, 2, false, "other"},
    };
    const std::string outside = harness.dataDir().path().parent_path().string();
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        emptyDataFolder();
        fault.serve(*this);
        platform::HttpClient::instance().setStallLimitSeconds(1);
        const bool refused = std::string(fault.name) == "refused";
        const std::string url =
            refused ? "http://127.0.0.1:" + std::to_string(test::closedLocalPort()) + kPath
                    : BookDownloader::ResolveZipPath(kBundle);
        const int before = server.hits(kPath);
        EXPECT_EQ(request(url), fault.callback);
        platform::HttpClient::instance().setStallLimitSeconds(30);
        EXPECT_EQ(BookDownloader::instance().lastFailure, fault.failure);
        EXPECT_EQ(dataFolder(), fault.left);
        EXPECT_EQ(server.hits(kPath) - before, fault.requests);
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(outside) / "climbed.txt"));
        EXPECT_EQ(Book(kBundle, 18).isDownloaded(), fault.failure == DownloadFailure::None);
        if (fault.failure == DownloadFailure::None) {
            EXPECT_EQ(version(), fault.version);
        }

        // The next request for the bundle, from a server that has it.
        good();
        EXPECT_EQ(request(), "finish");
        EXPECT_EQ(BookDownloader::instance().lastFailure, DownloadFailure::None);
        EXPECT_EQ(dataFolder(), kBook);
        EXPECT_EQ(version(), "good");
        const auto requests = server.requests(kPath);
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().range.empty(), !fault.nextContinues) << requests.back().range;
    }
}

TEST_F(BookDownloadFaultTest, AFullDiskOrNoNetworkFailsWithoutLeavingAnything) {
    good();
    {
        test::DiskLimit full(goodSize / 3);
        EXPECT_EQ(request(), "error");
    }
    EXPECT_EQ(BookDownloader::instance().lastFailure, DownloadFailure::Storage);
    EXPECT_EQ(dataFolder(), kNothing) << "the partial archive goes at once";
    EXPECT_EQ(server.hits(kPath), 1) << "a full disk is not retried";

    // The archive fits, but a page it holds does not once unpacked.
    Entries roomy = book("good");
    roomy.emplace_back(std::string(kBundle) + "/blank.bin", std::string(4 << 20, '\0'));
    serve("roomy.zip", roomy);
    const auto roomySize = platform::fileSize(served.file("roomy.zip")).value_or(0);
    ASSERT_LT(roomySize, 2u << 20);
    {
        test::DiskLimit full(2u << 20);
        EXPECT_EQ(request(), "error");
    }
    EXPECT_EQ(BookDownloader::instance().lastFailure, DownloadFailure::Storage);
    EXPECT_EQ(dataFolder(), kNothing) << "neither the archive nor what was unpacked stays";

    good();
    setOffline(true);
    const int before = server.hits(kPath);
    EXPECT_EQ(request(), "error");
    setOffline(false);
    EXPECT_EQ(BookDownloader::instance().lastFailure, DownloadFailure::Offline);
    EXPECT_EQ(server.hits(kPath), before) << "offline, nothing is tried";

    EXPECT_EQ(request(), "finish");
    EXPECT_EQ(dataFolder(), kBook);
}

}  // namespace
}  // namespace pomtik
