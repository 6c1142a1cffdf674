// What a book download does with each fault a real network or a broken
// content host brings: the one callback, why it failed (which the tile turns
// into its panel), what is left in the data folder, and that the next
// request for the same bundle is still served.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "books/Book.h"
#include "books/BookDownloader.h"
#include "books/BookSubtitles.h"
#include "content/ContentTestSupport.h"
#include "platform/io/Files.h"
#include "shell/ContentHost.h"
#include "support/DiskLimit.h"
#include "support/DownloadFaults.h"
#include "support/HostileBundles.h"

namespace pomtik {
namespace {

using platform::DownloadFailure;
using test::ZipEntries;

constexpr const char* kBundle = "agalinharuivaen";

std::string fixture(const char* name) {
    return platform::readFile(std::string(POMTIK_MEDIA_FIXTURES) + "/" + name).value_or("");
}

std::string pageName(std::size_t page, const char* extension) {
    char number[24];
    std::snprintf(number, sizeof number, "%02zu", page);
    return std::string(kBundle) + "/agalinharuiva_" + number + extension;
}

class BookDownloadFaultTest : public test::BundleFaultTest {
  public:
    BookDownloadFaultTest()
        : BundleFaultTest("/pomtik/v4/historias/agalinharuivaen/agalinharuivaen.zip", kBundle) {
        ContentHost::setAddress(server.url(""));
        makeArchives(book("good"), book("other"));
    }

    // Every page with its picture and narration, a version mark in a timing
    // file (one of the files a book owns), and some weight so that a cut
    // half-way lands in the body.
    static ZipEntries book(const std::string& version) {
        ZipEntries entries = {{std::string(kBundle) + "/", ""}};
        const auto pages = BookSubtitles::subtitles().at(kBundle)->size();
        for (std::size_t page = 0; page < pages; ++page) {
            entries.emplace_back(pageName(page, ".jpg"), fixture("page.jpg"));
            entries.emplace_back(pageName(page, ".mp3"), fixture("tone.mp3"));
        }
        entries.emplace_back(pageName(0, ".json"), version);
        entries.emplace_back(pageName(1, ".json"), test::noise(300000, 17));
        return entries;
    }
    // The good book with one entry's bytes replaced, or the entry left out.
    static ZipEntries bookWith(const std::string& name, const std::string* bytes) {
        ZipEntries entries;
        for (auto& entry : book("good")) {
            if (entry.first != name)
                entries.push_back(entry);
            else if (bytes)
                entries.emplace_back(name, *bytes);
        }
        return entries;
    }
    std::string version() const {
        return platform::readFile(harness.dataDir().file(pageName(0, ".json"))).value_or("none");
    }

    // The book downloader as a book tile drives it.
    test::DownloaderUnderFault books() {
        return {
            .address = BookDownloader::ResolveZipPath(kBundle),
            .start =
                [](const std::string& url, DownloadCallback onFinish, DownloadCallback onError) {
                    BookDownloader::instance().StartDownload(
                        url, kBundle, [](float) {}, std::move(onFinish), std::move(onError), {});
                },
            .lastFailure = [] { return BookDownloader::instance().lastFailure; },
            // A bundle that arrives but is no book is a failed download.
            .unusableBundleFinishes = false,
            .unpacked = {kBundle},
            .expectInPlace =
                [this](const test::ServerFault& fault) {
                    EXPECT_FALSE(std::filesystem::exists(harness.dataDir().path().parent_path() /
                                                         "climbed.txt"));
                    EXPECT_EQ(Book(kBundle, 18).isDownloaded(),
                              fault.failure == DownloadFailure::None);
                    if (fault.failure == DownloadFailure::None) {
                        EXPECT_EQ(version(), fault.otherVersion ? "other" : "good");
                    }
                },
        };
    }
};

TEST_F(BookDownloadFaultTest, EachFaultEndsInOneCallbackAndTheNextRequestIsServed) {
    const std::string notAPicture = "<html>not found</html>";
    const std::string notASound = std::string(5000, 'x');
    std::vector<test::ServerFault> faults = serverFaults();
    const test::ServerFault unusable[] = {
        {"an entry climbing out of its folder",
         [this] {
             ZipEntries entries = book("good");
             entries.emplace_back(std::string(kBundle) + "/../../climbed.txt", "outside");
             entries.emplace_back("../climbed.txt", "outside");
             serve("climbing.zip", entries);
         },
         DownloadFailure::BadBundle, test::Left::Nothing, 1},
        {"an archive missing a page",
         [this] { serve("missing.zip", bookWith(pageName(17, ".jpg"), nullptr)); },
         DownloadFailure::BadBundle, test::Left::Nothing, 1},
        {"a page that is not a picture",
         [&] { serve("notpicture.zip", bookWith(pageName(3, ".jpg"), &notAPicture)); },
         DownloadFailure::BadBundle, test::Left::Nothing, 1},
        {"a narration that is not a sound",
         [&] { serve("notsound.zip", bookWith(pageName(0, ".mp3"), &notASound)); },
         DownloadFailure::BadBundle, test::Left::Nothing, 1},
    };
    faults.insert(faults.end(), std::begin(unusable), std::end(unusable));
    expectEach(faults, books());
}

TEST_F(BookDownloadFaultTest, AHostileBundleWritesNothingButItsOwnPages) {
    test::OwnBundle own{.entries = {}, .ownedEntry = pageName(0, ".jpg"), .inPlace = kBundle};
    for (const auto& [name, data] : book("good"))
        if (!name.ends_with("/"))
            own.entries.push_back({name, data});
    test::expectHostileBundlesHarmless(*this, books(), own);
}

TEST_F(BookDownloadFaultTest, AFullDiskOrNoNetworkFailsWithoutLeavingAnything) {
    expectFullDiskAndOfflineFail(books());
}

TEST_F(BookDownloadFaultTest, ABookThatDoesNotFitOnceUnpackedFailsWithoutLeavingAnything) {
    // The archive fits, but a page it holds does not once unpacked.
    const std::string blank(4 << 20, '\0');
    ZipEntries roomy = bookWith(pageName(2, ".json"), nullptr);
    roomy.emplace_back(pageName(2, ".json"), blank);
    serve("roomy.zip", roomy);
    const auto roomySize = platform::fileSize(served.file("roomy.zip")).value_or(0);
    ASSERT_LT(roomySize, 2u << 20);
    {
        test::DiskLimit full(2u << 20);
        EXPECT_EQ(request(books(), BookDownloader::ResolveZipPath(kBundle)), "error");
    }
    EXPECT_EQ(BookDownloader::instance().lastFailure, DownloadFailure::Storage);
    EXPECT_EQ(harness.dataFolderNames(), std::set<std::string>{})
        << "neither the archive nor what was unpacked stays";
}

}  // namespace
}  // namespace pomtik
