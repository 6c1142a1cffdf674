/*
 * Checks how a book is named, found and described before anything is loaded or fetched. A bundle
 * name leads to the shared subtitle list, the folder on the device, the page files and the remote
 * archive, and a tile derives that name from its index and the current language. The language and
 * the content address are global, so the tests set them before asking and the address is put back
 * at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "books/Book.h"
#include "books/BookDownloader.h"
#include "books/BookElement.h"
#include "books/BookProvider.h"
#include "platform/core/Object.h"
#include "platform/io/Files.h"
#include "shell/ContentHost.h"
#include "shell/ProjectManager.h"
#include "support/Harness.h"

namespace pomtik {
namespace {

TEST(BookTest, TakesItsSubtitlesFromTheTableAndNeedsAnEntryThere) {
    test::Harness harness;
    Book book("acigarraeaformigaes", 15);
    Book again("acigarraeaformigaes", 15);
    ASSERT_EQ(book.subtitles->size(), 15u);
    EXPECT_TRUE(book.subtitles->front().empty());
    EXPECT_FALSE((*book.subtitles)[1].empty());
    // Compares the pointers, so equal text in two separate lists would not pass.
    EXPECT_EQ(book.subtitles, again.subtitles) << "every book of a bundle shares the list";
    EXPECT_EQ(book.subtitles, BookSubtitles::subtitles().at("acigarraeaformigaes"));
    // The constructor looks the bundle up in the table, so a name that is not there, even if only
    // its case differs, leaves no book behind.
    for (const char* unknown : {"acigarraeaformigafr", "ACIGARRAEAFORMIGAES", ""})
        EXPECT_THROW(Book(unknown, 15), std::out_of_range) << unknown;
}

TEST(BookTest, IsDownloadedWhenAFolderOfItsNameSitsInTheDataFolder) {
    test::Harness harness;
    Book book("os3porquinhospt", 17);
    EXPECT_FALSE(book.isDownloaded());
    // An archive or a file of that name is not a book.
    ASSERT_TRUE(platform::writeFile(harness.dataDir().file("os3porquinhospt.zip"), "zip"));
    // Has exactly the name of a bundle but is a file, which separates a test for a folder from a
    // test for mere existence.
    ASSERT_TRUE(platform::writeFile(harness.dataDir().file("os3porquinhosen"), "file"));
    EXPECT_FALSE(book.isDownloaded());
    EXPECT_FALSE(Book("os3porquinhosen", 17).isDownloaded());
    // Nothing inside is looked at: an empty folder counts.
    ASSERT_TRUE(platform::createDirectory(harness.dataDir().file("os3porquinhospt")));
    EXPECT_TRUE(book.isDownloaded());
}

TEST(BookTest, ATileIndexAndTheLanguageNameTheBundleAndItsPages) {
    test::Harness harness;
    struct Case {
        int index;
        const char* language;
        const char* bundle;
        int pages;
    };
    // Indices outside 0 to 4 fall to the last story: 7 and -1 both give opatinhofeio. A language
    // without books falls back to English, so index 2 with "fr" gives agalinharuivaen.
    const Case cases[] = {
        {0, "pt", "os3porquinhospt", 17}, {1, "en", "achapeuzinhovermelhoen", 20},
        {2, "es", "agalinharuivaes", 18}, {3, "pt", "acigarraeaformigapt", 15},
        {4, "en", "opatinhofeioen", 18},  {7, "es", "opatinhofeioes", 18},
        {-1, "pt", "opatinhofeiopt", 18}, {2, "fr", "agalinharuivaen", 18},
    };
    // One tile serves all the cases, so its answers have to be worked out at each call and not
    // remembered from the first.
    auto* tile = platform::Object::create("Tile")->addComponent<BookElement>();
    for (const Case& c : cases) {
        // Set before the tile is asked, because the bundle name ends in the language current at
        // that moment.
        ProjectManager::setCurrentLanguage(c.language);
        tile->bookIndex = c.index;
        EXPECT_EQ(tile->GetBookBundle(), c.bundle) << c.index << " " << c.language;
        EXPECT_EQ(tile->GetBookPageCount(), c.pages) << c.index;
    }
}

TEST(BookTest, FilesAndAddressesFollowTheBundleName) {
    test::Harness harness;
    const std::string data = harness.dataDir().str();
    const std::string book = platform::pathJoin(data, "acigarraeaformigaen");
    // The folder keeps the language but the file name drops it: acigarraeaformigaen holds
    // acigarraeaformiga_03.jpg.
    EXPECT_EQ(BookProvider::PagePath("acigarraeaformigaen", 3, ".jpg"),
              platform::pathJoin(book, "acigarraeaformiga_03.jpg"));
    EXPECT_EQ(
        BookProvider::PagePath("os3porquinhospt", 0, ".mp3"),
        platform::pathJoin(platform::pathJoin(data, "os3porquinhospt"), "os3porquinhos_00.mp3"));
    EXPECT_EQ(BookProvider::PagePath("acigarraeaformigaen", 12, ".mp3"),
              platform::pathJoin(book, "acigarraeaformiga_12.mp3"));
    // Two digits are the least and not the limit: 3 becomes 03, while 100 stays as it is.
    EXPECT_EQ(BookProvider::PagePath("acigarraeaformigaen", 100, ".jpg"),
              platform::pathJoin(book, "acigarraeaformiga_100.jpg"));

    // The archive lies beside the book's folder and not in it, with the same name and a .zip
    // ending.
    EXPECT_EQ(BookDownloader::ResolveBookPath("agalinharuivapt"),
              platform::pathJoin(data, "agalinharuivapt.zip"));
    const std::string remote = BookDownloader::ResolveZipPath("agalinharuivapt");
    EXPECT_TRUE(remote.ends_with("/pomtik/v4/historias/agalinharuivapt/agalinharuivapt.zip"))
        << remote;
    // The bundle name is added straight to the base, so the base has to end in a slash.
    EXPECT_EQ(remote, BookDownloader::BASE_URL() + "agalinharuivapt/agalinharuivapt.zip");

    // A run pointed at another content server fetches books from there too.
    ContentHost::setAddress("http://cdn.example/");
    EXPECT_EQ(BookDownloader::ResolveZipPath("opatinhofeioes"),
              "http://cdn.example/pomtik/v4/historias/opatinhofeioes/opatinhofeioes.zip");
    // Put back because the address would otherwise stay changed for later tests in the same
    // process.
    ContentHost::setAddress(ContentHost::buildAddress());
}

}  // namespace
}  // namespace pomtik
