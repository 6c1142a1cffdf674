#pragma once
#include <stdexcept>
#include <string>

#include "content/Download.h"

namespace pomtik {

// What the cancel operations of the downloaders fail with.
class NotImplementedError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

// What a tile asks of a bundle downloader, books and episodes alike.
class IBundleDownloader {
  public:
    virtual ~IBundleDownloader() = default;
    // `fileName` is the bundle name, which is also the queue key.
    virtual void StartDownload(const std::string& url, const std::string& fileName,
                               ProgressCallback onProgress, DownloadCallback onFinish,
                               DownloadCallback onError, DownloadCallback onCancel) = 0;
    // Neither is supported: both throw NotImplementedError and change nothing.
    virtual void CancelDownload(const std::string& url) = 0;
    virtual void CancelAllDownloads() = 0;
};

}  // namespace pomtik
