/*
 * Checks what follows from a bundle name, a story name with a two-letter language at its end: the
 * subtitles, whether the book is on the device, and where its files and its zip are found. Folder
 * and zip carry the whole name, while the page files inside drop the language. BookElement goes
 * the other way and builds the bundle name from a tile index and the current language. Paths hang
 * from the harness's data folder, so a harness is built before any book is made or path asked for.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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
    // Page 0 has an entry like the others, but no text; the words begin on page 1. Fifteen entries
    // therefore cover pages 0 to 14.
    EXPECT_TRUE(book.subtitles->front().empty());
    EXPECT_FALSE((*book.subtitles)[1].empty());
    // Both sides are pointers, so this holds only if the two books point at one list, not at equal
    // copies.
    EXPECT_EQ(book.subtitles, again.subtitles) << "every book of a bundle shares the list";
    EXPECT_EQ(book.subtitles, BookSubtitles::subtitles().at("acigarraeaformigaes"));
    // A language the table lacks and a name in the wrong case both throw: the lookup is exact and
    // falls back on nothing.
    for (const char* unknown : {"acigarraeaformigafr", "ACIGARRAEAFORMIGAES", ""})
        EXPECT_THROW(Book(unknown, 15), std::out_of_range) << unknown;
}

// What may stand under a book's name in the data folder, and whether it is
// the book on the device. What is not is removed when the library asks, and
// nothing beside it is touched.
TEST(BookTest, OnTheDeviceOnlyAsAFolderHoldingItsFirstPage) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> files;  // below the bundle's name
        bool folder;
        bool downloaded;
    };
    // What counts is a first page that is a regular file with something in it. Narration alone, a
    // zero-byte picture or a folder of that name do not make a book. The last case holds pages 0
    // and 16 and none between, and still counts, so the other pages are not looked for.
    const Case cases[] = {
        {"nothing", {}, false, false},
        {"a file in its place", {{"", "file"}}, false, false},
        {"an empty folder", {}, true, false},
        {"only the narration", {{"os3porquinhos_00.mp3", "mp3"}}, true, false},
        {"an empty first page", {{"os3porquinhos_00.jpg", ""}}, true, false},
        {"the first page as a folder", {{"os3porquinhos_00.jpg/x", "x"}}, true, false},
        {"the first page", {{"os3porquinhos_00.jpg", "jpeg"}}, true, true},
        {"every page",
         {{"os3porquinhos_00.jpg", "jpeg"}, {"os3porquinhos_16.jpg", "jpeg"}},
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built inside the loop, so each case has its own harness and not what the case before
        // left behind.
        test::Harness harness;
        const std::string folder = harness.dataDir().file("os3porquinhospt");
        // The zip begins with the bundle's full name and the other neighbour shares its story
        // name, so a removal that matched by prefix would take one of them along.
        const std::string beside = harness.dataDir().file("os3porquinhospt.zip");
        ASSERT_TRUE(platform::writeFile(beside, "zip"));
        ASSERT_TRUE(platform::writeFile(harness.dataDir().file("os3porquinhosen"), "file"));
        if (c.folder) {
            ASSERT_TRUE(platform::createDirectory(folder));
        }
        for (const auto& [name, bytes] : c.files) {
            // An entry with no name is written at the bundle's own path, as a file where the
            // folder should be. For "os3porquinhos_00.jpg/x" the parent created below is the .jpg
            // itself, which makes the first page a folder.
            const std::string path = *name ? folder + "/" + name : folder;
            ASSERT_TRUE(platform::createDirectory(std::filesystem::path(path).parent_path()));
            ASSERT_TRUE(platform::writeFile(path, bytes));
        }
        Book book("os3porquinhospt", 17);
        EXPECT_EQ(book.isDownloaded(), c.downloaded);
        const bool somethingThere = c.folder || !c.files.empty();
        // True means something was removed, so it is false both for a complete book and when
        // nothing was there to begin with.
        EXPECT_EQ(Book::RemoveIfIncomplete(book.bundle), somethingThere && !c.downloaded);
        EXPECT_EQ(std::filesystem::exists(folder), c.downloaded);
        // Asked again after the removal, as clearing an incomplete book must not change the answer
        // and a complete one must still be found.
        EXPECT_EQ(book.isDownloaded(), c.downloaded);
        EXPECT_EQ(platform::readFile(beside), "zip");
        EXPECT_EQ(platform::readFile(harness.dataDir().file("os3porquinhosen")), "file")
            << "another bundle's name is its own business";
    }
}

TEST(BookTest, ATileIndexAndTheLanguageNameTheBundleAndItsPages) {
    test::Harness harness;
    struct Case {
        int index;
        const char* language;
        const char* bundle;
        int pages;
    };
    // Indexes 0 to 4 pick the five stories. Both 7 and -1 give the same story as 4, and "fr", a
    // language without a bundle, gives the English one.
    const Case cases[] = {
        {0, "pt", "os3porquinhospt", 17}, {1, "en", "achapeuzinhovermelhoen", 20},
        {2, "es", "agalinharuivaes", 18}, {3, "pt", "acigarraeaformigapt", 15},
        {4, "en", "opatinhofeioen", 18},  {7, "es", "opatinhofeioes", 18},
        {-1, "pt", "opatinhofeiopt", 18}, {2, "fr", "agalinharuivaen", 18},
    };
    // One tile serves all the cases, so the bundle and page count have to be worked out from
    // bookIndex and the current language at each call, not kept from the first.
    auto* tile = platform::Object::create("Tile")->addComponent<BookElement>();
    for (const Case& c : cases) {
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
    // The folder keeps the language and the file drops it: acigarraeaformigaen holds
    // acigarraeaformiga_03.jpg.
    EXPECT_EQ(BookProvider::PagePath("acigarraeaformigaen", 3, ".jpg"),
              platform::pathJoin(book, "acigarraeaformiga_03.jpg"));
    EXPECT_EQ(
        BookProvider::PagePath("os3porquinhospt", 0, ".mp3"),
        platform::pathJoin(platform::pathJoin(data, "os3porquinhospt"), "os3porquinhos_00.mp3"));
    EXPECT_EQ(BookProvider::PagePath("acigarraeaformigaen", 12, ".mp3"),
              platform::pathJoin(book, "acigarraeaformiga_12.mp3"));
    // Two digits are the least, not the most, so 100 is written in full. PagePath is given no page
    // count and does not check the index against one.
    EXPECT_EQ(BookProvider::PagePath("acigarraeaformigaen", 100, ".jpg"),
              platform::pathJoin(book, "acigarraeaformiga_100.jpg"));

    // ResolveBookPath is the local zip, beside the book's folder in the data folder;
    // ResolveZipPath is the remote one.
    EXPECT_EQ(BookDownloader::ResolveBookPath("agalinharuivapt"),
              platform::pathJoin(data, "agalinharuivapt.zip"));
    const std::string remote = BookDownloader::ResolveZipPath("agalinharuivapt");
    // Just the end is compared, so this check does not depend on which server the run uses.
    EXPECT_TRUE(remote.ends_with("/pomtik/v4/historias/agalinharuivapt/agalinharuivapt.zip"))
        << remote;
    EXPECT_EQ(remote, BookDownloader::BASE_URL() + "agalinharuivapt/agalinharuivapt.zip");

    // A run pointed at another content server fetches books from there too.
    ContentHost::setAddress("http://cdn.example/");
    // The address set above ends in a slash and the result still has a single one before the path.
    // It also differs from the earlier calls, so the server is looked up at each call.
    EXPECT_EQ(BookDownloader::ResolveZipPath("opatinhofeioes"),
              "http://cdn.example/pomtik/v4/historias/opatinhofeioes/opatinhofeioes.zip");
}

}  // namespace
}  // namespace pomtik
