#pragma once
#include <string>

#include "content/Download.h"
#include "content/IVideoDownloader.h"

namespace pomtik {

class IBookDownloader {
  public:
    virtual ~IBookDownloader() = default;
    // `fileName` is the bundle name, which is also the queue key.
    virtual void StartDownload(const std::string& url, const std::string& fileName,
                               ProgressCallback onProgress, DownloadCallback onFinish,
                               DownloadCallback onError, DownloadCallback onCancel) = 0;
    // Neither is supported: both throw NotImplementedError and change nothing.
    virtual void CancelDownload(const std::string& url) = 0;
    virtual void CancelAllDownloads() = 0;
};

}  // namespace pomtik
