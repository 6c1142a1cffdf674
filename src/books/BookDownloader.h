#pragma once
#include <string>

#include "books/IBookDownloader.h"
#include "content/BundleQueue.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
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
// order are BundleQueue's.
class BookDownloader : public platform::ComponentOf<BookDownloader>,
                       public IBookDownloader,
                       public BundleQueue {
  public:
    using Download = pomtik::Download;

    static constexpr const char* BOOK_SUFIX = ".zip";
    // Where bundles come from, ending in "/"; moves with the run's content host.
    static std::string BASE_URL();

    static BookDownloader& instance();

    // Appends even when the bundle is queued already: it is fetched again.
    void StartDownload(const std::string& url, const std::string& bundle,
                       ProgressCallback onProgress, DownloadCallback onFinish,
                       DownloadCallback onError, DownloadCallback onCancel) override;
    void CancelDownload(const std::string& url) override;
    void CancelAllDownloads() override;

    // Deletes the bundle's book folder (and an archive a stopped run left
    // behind, with its resume record) from the data folder. Refused, changing
    // nothing, while the bundle waits or downloads, and for a name that is
    // not a plain folder name; false as well when something could not go.
    bool RemoveDownload(const std::string& bundle);
    // Hands a queued request's callbacks to a new receiver; for the running
    // request, progress reports go to it from the next poll on. The bundle
    // must be queued (std::logic_error otherwise).
    void RebindView(const std::string& url, const std::string& bundle, ProgressCallback onProgress,
                    DownloadCallback onFinish, DownloadCallback onError, DownloadCallback onCancel);

    static std::string ResolveZipPath(const std::string& bundle);
    static std::string ResolveBookPath(const std::string& bundle);

    // Unpacks the book's page files of the archive into OutputFolder /
    // bundle and deletes the archive whatever happened. They are written
    // into a working folder first, which takes the book folder's place only
    // when each of the book's `pageCount` pages has a picture that decodes
    // and a narration that plays, so a book folder is either whole or absent;
    // nothing but a folder of the book's own is ever replaced. Otherwise
    // BadBundle, or Storage when the entries did not fit on the disk, with a
    // log line. Touches no app state, so it may run on the background worker.
    static platform::DownloadFailure UnpackBook(const std::string& FileZipPath,
                                                const std::string& OutputFolder,
                                                const std::string& bundle, int pageCount);
    // The same, with the page count the subtitle table gives the bundle (a
    // bundle it does not know is no book); true when the book is in place.
    static bool ExtractZipContent(const std::string& FileZipPath, const std::string& OutputFolder,
                                  const std::string& bundle);

    void FixedUpdate() override;
    void OnDestroy() override;

  private:
    std::string ArchivePathFor(const std::string& bundle) const override;
    UnpackBundle UnpackerFor(const std::string& bundle) const override;
    bool EndsInFinish(const BundleOutcome& outcome) const override;

    static platform::Ref<BookDownloader> _instance;
};

}  // namespace pomtik
