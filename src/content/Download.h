#pragma once
#include <functional>
#include <string>

namespace pomtik {

using DownloadCallback = std::function<void()>;
using ProgressCallback = std::function<void(float)>;

// One queued request for a bundle and the receiver's callbacks.
class Download {
  public:
    std::string url;
    std::string bundle;
    ProgressCallback onProgress;
    DownloadCallback onFinish;
    DownloadCallback onError;
    // Carried along; nothing ever calls it.
    DownloadCallback onCancel;
};

}  // namespace pomtik
