#pragma once
#include <string>

#include "books/IBookDownloader.h"
#include "content/BundleDownloader.h"
#include "platform/io/ResumableDownload.h"

namespace pomtik {

// Fetches book bundles one at a time, in request order, into the data folder,
// unpacks each into its book folder and calls the receiver back on the main
// thread. Lives on a host object of its own that survives scene changes, so a
// download keeps running while the child reads or plays elsewhere.
//
// The archive is bundle + ".zip" while it downloads, continued after a cut
// or a restart of the app and retried through short failures (see
// TransferBundle). It unpacks on the background worker into a folder of its
// own beside the books, which becomes the book folder only once every page's
// picture decodes and its narration plays. A bundle writes nothing but the
// files of its pages, inside its own folder: any other entry is skipped, and
// an archive with an entry that could land anywhere else, or that claims far
// more bytes than it holds, is refused whole. A bundle that is damaged,
// incomplete or refused leaves no book at all and ends in the error callback
// (lastFailure BadBundle, where the tile shows the server's panel), like a
// failed transfer or a full disk (Storage). The queue and its one-at-a-time
// order are BundleQueue's; instance(), the requests, RebindView, removal
// and the rule for misuse are BundleDownloader's.
class BookDownloader : public BundleDownloader<BookDownloader> {
  public:
    using Download = pomtik::Download;

    // Its host object's name.
    static constexpr const char* kName = "BookDownloader";
    static constexpr const char* BOOK_SUFIX = ".zip";
    // Where bundles come from, ending in "/"; moves with the run's content host.
    static std::string BASE_URL();

    static std::string ResolveZipPath(const std::string& bundle);
    static std::string ResolveBookPath(const std::string& bundle);

    // Unpacks the book's page files of the archive into OutputFolder /
    // bundle and deletes the archive whatever happened. They are written
    // into a working folder first, which takes the book folder's place only
    // when each of the book's `pageCount` pages has a picture that decodes
    // and a narration that plays, so a book folder is either whole or absent;
    // nothing but a folder of the book's own is ever replaced. Otherwise the
    // error, of kind NoRoom when the entries did not fit on the disk, with a
    // log line. Touches no app state, so it may run on the background worker.
    static platform::Status UnpackBook(const std::string& FileZipPath,
                                       const std::string& OutputFolder, const std::string& bundle,
                                       int pageCount);
    // The same, with the page count the subtitle table gives the bundle (a
    // bundle it does not know is no book); true when the book is in place.
    static bool ExtractZipContent(const std::string& FileZipPath, const std::string& OutputFolder,
                                  const std::string& bundle);

  private:
    std::string ArchivePathFor(const std::string& bundle) const override;
    UnpackBundle UnpackerFor(const std::string& bundle) const override;
    // The book's folder.
    bool RemoveUnpacked(const std::string& bundle) const override;
};

}  // namespace pomtik
