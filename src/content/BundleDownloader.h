#pragma once
#include <stdexcept>
#include <string>
#include <utility>

#include "content/BundleQueue.h"
#include "content/IBundleDownloader.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Services.h"
#include "platform/io/Files.h"
#include "platform/io/ResumableDownload.h"

namespace pomtik {

// What every bundle downloader is: one component on a host object of its
// own that survives scene changes, reached through instance(), keeping a
// BundleQueue that it advances at each fixed step. A downloader derives as
//
//   class BookDownloader : public BundleDownloader<BookDownloader>
//
// and says only what is its own: kName (its host object's name, and the
// name its errors carry), where its archive goes (ArchivePathFor), how the
// archive is unpacked and checked (UnpackerFor) and what a removal deletes
// besides the archive (RemoveUnpacked).
//
// Misuse has one rule: a caller error throws and changes nothing. The
// cancel operations, which no downloader supports, throw NotImplementedError;
// RebindView of a bundle that is not queued throws std::logic_error, since
// a receiver that went on waiting would wait for callbacks that never come.
// instance() and everything else run on the main thread only, like the rest
// of the engine's objects, so none of it takes a lock.
template <class Derived>
class BundleDownloader : public platform::ComponentOf<Derived>,
                         public IBundleDownloader,
                         public BundleQueue {
  public:
    static Derived& instance() {
        auto& live = platform::live<Derived>();
        if (!live) {
            platform::Object* host = platform::Object::create(Derived::kName);
            platform::Object::DontDestroyOnLoad(host);
            live = host->template addComponent<Derived>();
        }
        return *live;
    }

    // Appends even when the bundle is queued already: it is fetched again.
    void StartDownload(const std::string& url, const std::string& bundle,
                       ProgressCallback onProgress, DownloadCallback onFinish,
                       DownloadCallback onError, DownloadCallback onCancel) override {
        Enqueue(Download{url, bundle, std::move(onProgress), std::move(onFinish),
                         std::move(onError), std::move(onCancel)});
    }
    void CancelDownload(const std::string&) override {
        throw NotImplementedError(std::string(Derived::kName) +
                                  "::CancelDownload is not implemented");
    }
    void CancelAllDownloads() override {
        throw NotImplementedError(std::string(Derived::kName) +
                                  "::CancelAllDownloads is not implemented");
    }

    // Deletes what the bundle unpacked to, and an archive a stopped run left
    // behind with its resume record, from the data folder. Refused, changing
    // nothing, while the bundle waits or downloads, and for a name that is
    // not a plain file name; false as well when something could not go.
    bool RemoveDownload(const std::string& bundle) {
        if (!MayRemove(bundle))
            return false;
        const std::string archive = ArchivePathFor(bundle);
        const bool unpacked = RemoveUnpacked(bundle);
        const bool partial = platform::deleteFile(archive).ok();
        const bool record =
            platform::deleteFile(platform::ResumableDownload::sidecarPath(archive)).ok();
        return unpacked && partial && record;
    }

    // Hands a queued request's callbacks to a new receiver; for the running
    // request, progress reports go to it from the next poll on. `url` is not
    // used. The bundle must be queued (std::logic_error otherwise).
    void RebindView(const std::string&, const std::string& bundle, ProgressCallback onProgress,
                    DownloadCallback onFinish, DownloadCallback onError,
                    DownloadCallback onCancel) {
        if (!Rebind(bundle, std::move(onProgress), std::move(onFinish), std::move(onError),
                    std::move(onCancel)))
            throw std::logic_error(std::string(Derived::kName) + "::RebindView: \"" + bundle +
                                   "\" is not queued");
    }

    void FixedUpdate() override { StartNext(this->object()); }
    void OnDestroy() override {
        if (auto& live = platform::live<Derived>(); live.get() == this)
            live.reset();
    }

  protected:
    BundleDownloader() = default;
    BundleDownloader(const BundleDownloader&) = default;

  private:
    // Deletes the bundle's unpacked files from the data folder; true when
    // nothing of them is left.
    virtual bool RemoveUnpacked(const std::string& bundle) const = 0;
};

}  // namespace pomtik
